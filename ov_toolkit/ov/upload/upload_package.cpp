/*
 * Holds what the different kinds of upload package share: two parallel lists of local paths and
 * remote names, a state, and their form in a JSON state file. Files enter through add_file, which
 * add_files and add_dir also end in, so both lists grow together. A subclass reports its course
 * through change_state, whose signals the provider's queue receives. For saving it fills an object
 * with write_common_state and passes it to write_state_file; for restoring it goes the other way,
 * through read_state_file and then read_common_state.
 */
#include "ov/upload/upload_package.h"

#include "ov/core/exiftool_leftover.h"
#include "ov/upload/upload_state_file.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>

#include <mutex>

namespace ov {

namespace {

QJsonArray to_array(const QStringList& list)
{
    return QJsonArray::fromStringList(list);
}

// A missing member keeps `list`; anything but an array of strings is refused.
bool read_string_list(const QJsonObject& object, const char* key, QStringList& list)
{
    // An absent key gives an undefined value, which is not the same as a JSON null: null is no
    // array and is refused.
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined())
        return true;
    if (!value.isArray())
        return false;
    // Collected apart from `list`, so that a wrong element in the middle of the array leaves the
    // caller's list as it was.
    QStringList result;
    const QJsonArray array = value.toArray();
    result.reserve(array.size());
    for (const QJsonValue& element : array) {
        if (!element.isString())
            return false;
        result.append(element.toString());
    }
    list = result;
    return true;
}

// Follows the rule of read_string_list for a single text: an absent key keeps `text`, while a null
// or a number is refused.
bool read_string(const QJsonObject& object, const char* key, QString& text)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined())
        return true;
    if (!value.isString())
        return false;
    text = value.toString();
    return true;
}

} // namespace

upload_package::upload_package()
{
    register_meta_type();
}

upload_package::~upload_package() = default;

void upload_package::register_meta_type()
{
    // Each package constructor comes through here, so the flag limits the work to the first call
    // in the process. The second registration adds the name without the namespace, because queued
    // connections look a type up by the name written in the signal.
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<ov::upload_package_state>();
        qRegisterMetaType<ov::upload_package_state>("upload_package_state");
    });
}

QString upload_package::state_to_name(upload_package_state state)
{
    switch (state) {
    case upload_package_state::waiting:
        return tr("Waiting");
    case upload_package_state::uploading:
        return tr("Uploading");
    case upload_package_state::paused:
        return tr("Paused");
    case upload_package_state::done:
        return tr("Done");
    case upload_package_state::error:
        return tr("Error");
    }
    // Reached only by a number outside the enumeration, for instance one made by a cast.
    return QStringLiteral("Unknown");
}

// Gives the untranslated name, which the provider uses in its log lines whatever language the
// interface has.
QString upload_package::state_to_printable(upload_package_state state)
{
    switch (state) {
    case upload_package_state::waiting:
        return QStringLiteral("upload_package_state::waiting");
    case upload_package_state::uploading:
        return QStringLiteral("upload_package_state::uploading");
    case upload_package_state::paused:
        return QStringLiteral("upload_package_state::paused");
    case upload_package_state::done:
        return QStringLiteral("upload_package_state::done");
    case upload_package_state::error:
        return QStringLiteral("upload_package_state::error");
    }
    return QStringLiteral("undefined");
}

QString upload_package::get_local_base_dir() const
{
    return local_base_dir;
}

// Both checks come before the assignment, so a refused folder leaves the earlier base folder in
// place.
bool upload_package::set_local_base_dir(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isReadable())
        return false;
    QDir dir(folder);
    if (!dir.makeAbsolute())
        return false;
    QString path = dir.absolutePath();
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    local_base_dir = path;
    return true;
}

// Appends to both lists or to neither: entry i of local_files belongs to entry i of
// relative_files. With the reference /shot, the path /shot/left/b.jpg gets the remote name
// left/b.jpg. A path added twice is listed twice.
bool upload_package::add_file(const QString& path, const QString& relative_dir)
{
    if (!QFileInfo::exists(path))
        return false;
    const QString& reference = relative_dir.isEmpty() ? local_base_dir : relative_dir;
    local_files.append(path);
    relative_files.append(QDir(reference).relativeFilePath(path));
    return true;
}

// The call stands left of &&, so a missing path does not keep the later ones from being added;
// false means that at least one was left out, not that nothing was added.
bool upload_package::add_files(const QStringList& paths, const QString& relative_dir)
{
    const QString& reference = relative_dir.isEmpty() ? local_base_dir : relative_dir;
    bool all = true;
    for (const QString& path : paths)
        all = add_file(path, reference) && all;
    return all;
}

bool upload_package::add_dir(const QString& folder, bool recursive, const QString& relative_dir)
{
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isReadable())
        return false;
    // Fixed at the outermost folder and handed down through the recursion. Were it taken anew in
    // each subfolder, left/b.jpg and right/b.jpg would both be called b.jpg.
    const QString reference = relative_dir.isEmpty() ? folder : relative_dir;
    // A link leads to a file or folder elsewhere, which is no result in this folder: whatever it
    // points to is never sent.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Dirs | QDir::Files | QDir::Readable | QDir::NoDotAndDotDot | QDir::NoSymLinks,
        QDir::DirsFirst | QDir::Name | QDir::LocaleAware);
    bool all = true;
    for (const QFileInfo& entry : entries) {
        // A subfolder passed over because `recursive` is off does not count as a failure, and an
        // empty folder gives true.
        if (entry.isDir()) {
            if (recursive)
                all = add_dir(entry.absoluteFilePath(), true, reference) && all;
        } else if (!ov::is_exiftool_leftover(entry.fileName())) {
            // What ExifTool leaves beside a picture when it is killed while writing in place is
            // no result of a shot, whichever program ran it.
            all = add_file(entry.absoluteFilePath(), reference) && all;
        }
    }
    return all;
}

upload_package_state upload_package::get_state() const
{
    return state;
}

// The base answer goes by the state alone; remove_package of the provider refuses a package for
// which this is true.
bool upload_package::transfer_under_way() const
{
    return get_state() == upload_package_state::uploading;
}

void upload_package::shutdown()
{
}

void upload_package::change_state(upload_package_state new_state)
{
    // Stored before the signals go out, so that a directly connected receiver calling get_state
    // sees the new value.
    state = new_state;
    emit state_changed(this, new_state);
    emit changed(this);
}

// The caller must start nothing more when this returns true. The flag is not cleared, so a package
// that is resumed reports paused again at its next such point.
bool upload_package::paused_as_stopped()
{
    if (!stopping)
        return false;
    change_state(upload_package_state::paused);
    return true;
}

void upload_package::write_common_state(QJsonObject& object) const
{
    object.insert(QStringLiteral("state"), static_cast<int>(state));
    object.insert(QStringLiteral("local_files"), to_array(local_files));
    object.insert(QStringLiteral("relative_files"), to_array(relative_files));
    object.insert(QStringLiteral("auto_clean_uuid"), auto_clean_uuid);
    object.insert(QStringLiteral("userdata"), QJsonObject::fromVariantMap(userdata));
}

bool upload_package::read_common_state(const QJsonObject& object)
{
    // The members are read into locals and copied to the fields only at the end; a damaged member
    // found late thus cannot leave a half restored package.
    upload_package_state read_state = upload_package_state::waiting;
    const QJsonValue state_value = object.value(QLatin1String("state"));
    if (!state_value.isUndefined()) {
        if (!state_value.isDouble())
            return false;
        const double number = state_value.toDouble();
        // The range is tested before the conversion to int, and the second test refuses fractions:
        // 2 is read as paused, 2.5 and 5 are refused.
        if (!(number >= 0 && number <= 4) || number != static_cast<int>(number))
            return false;
        read_state = static_cast<upload_package_state>(static_cast<int>(number));
    }

    // Starting from the present values is what lets an absent member keep its default.
    QStringList read_local = local_files;
    QStringList read_relative = relative_files;
    QString read_uuid = auto_clean_uuid;
    if (!read_string_list(object, "local_files", read_local)
        || !read_string_list(object, "relative_files", read_relative)
        || !read_string(object, "auto_clean_uuid", read_uuid))
        return false;
    // Every file travels with its remote name; a list without its partner cannot be sent.
    if (read_local.size() != read_relative.size())
        return false;

    QVariantMap read_userdata = userdata;
    const QJsonValue userdata_value = object.value(QLatin1String("userdata"));
    if (!userdata_value.isUndefined()) {
        if (!userdata_value.isObject())
            return false;
        read_userdata = userdata_value.toObject().toVariantMap();
    }

    // Set directly and not through change_state: restoring sends no signals.
    state = read_state;
    local_files = read_local;
    relative_files = read_relative;
    auto_clean_uuid = read_uuid;
    userdata = read_userdata;
    return true;
}

bool upload_package::read_state_file(const QString& path, QJsonObject& object)
{
    QString error;
    // Only a damaged file is worth a warning; the caller gets false in the other failures too and
    // cannot tell them apart.
    switch (upload_state_file::read(path, object, &error)) {
    case upload_state_file::read_result::ok:
        return true;
    case upload_state_file::read_result::damaged:
        qWarning("Can't read saved state %s: %s", qUtf8Printable(path), qUtf8Printable(error));
        return false;
    default:
        return false;
    }
}

bool upload_package::write_state_file(
    const QString& folder, std::size_t index, const QJsonObject& object) const
{
    const QString path = folder + QLatin1Char('/') + upload_state_file::file_name(index, id);
    qInfo("Saving state of \"%s\" to \"%s\"", qUtf8Printable(id), qUtf8Printable(path));
    QString error;
    // Two texts come back: `error` goes into the log line, save_error stays with the package,
    // where the provider fetches it for its report to the user.
    if (!upload_state_file::write(path, object, &error, &save_error)) {
        qWarning("Could not write the upload state of \"%s\" to \"%s\": %s", qUtf8Printable(id),
            qUtf8Printable(path), qUtf8Printable(error));
        return false;
    }
    save_error.clear();
    return true;
}

} // namespace ov

// The crop-and-resize hand-off: finalised folders enqueued as tasks of the crop-and-resize tool,
// which runs on its own and keeps its own queue.
#include "pipeline/tools/tessaline_params.h"
#include "pipeline/workspace/file_copier.h"

#include "config/application_config.h"
#include "config/settings_keys.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>

namespace {

const QString vasquill_endpoint = QStringLiteral("ov.vasquill.icp");
// Bounds one Enqueue call, not a whole sweep: a connected tool that stays silent can cost
// send_all_to_vasquill() this long per folder, so 40 s for four folders.
constexpr int enqueue_timeout_ms = 10000;
// Prefix for the warnings of the two-argument overload. It is a plain literal and does not follow
// a change of that signature.
const char* const send_function
    = "bool file_copier::send_to_vasquill(const path_type, const QString &)";

// The tool's code for the kind of pictures a folder holds; -1 for a folder it does not take.
int image_source_of(path_type type)
{
    // These numbers go to the tool as they stand, so renumbering them would change the kind it
    // files the pictures under. A new path_type falls to -1 and is refused until it gets a case
    // here.
    switch (type) {
    case path_type::originals:
        return 0;
    case path_type::extracted:
        return 1;
    case path_type::details:
        return 2;
    case path_type::extracted_details:
        return 3;
    case path_type::interior_360_original:
        return 4;
    case path_type::videos:
        return 5;
    default:
        return -1;
    }
}

// Reads the stored setting anew at each call, so a switch changed during a sweep counts from the
// next folder on.
bool enabled(const settings_keys::entry& key)
{
    QSettings settings;
    return key.value(settings).toBool();
}

// Returns bare names, not paths, sorted by name in the locale's order. A folder that does not
// exist gives an empty list, so loops over the result simply do not run.
QStringList entries(const QString& folder, QDir::Filters filters)
{
    return QDir(folder).entryList(filters, QDir::Name | QDir::LocaleAware);
}

} // namespace

// More than a query: when there is no connection it tries to start one, and the result is that
// attempt's.
bool file_copier::vasquill_present()
{
    if (vasquill_client.is_connected())
        return true;
    return vasquill_client.start(vasquill_endpoint);
}

// Resolves the folder within the current product and passes it on with the current shot's project,
// product and label. With a subfolder, the type no longer picks the folder, just the picture code:
// originals with "Original Doppel" sends that folder with code 0.
bool file_copier::send_to_vasquill(path_type type, const QString& subfolder)
{
    if (!vasquill_present()) {
        qWarning("%s called for type %d but VQL is not present. Not sending data.", send_function,
            int(type));
        return false;
    }
    QString folder;
    if (subfolder.isEmpty()) {
        folder = get_path(type);
    } else if (folder_name_problem(QString(), subfolder).isEmpty()) {
        // An empty product folder must leave the result empty: the subfolder alone would be looked
        // up relative to the working directory. The two are joined without a separator, so this
        // relies on get_path() ending in a slash.
        const QString product_folder = get_path(path_type::project_root);
        if (!product_folder.isEmpty())
            folder = product_folder + subfolder;
    } else {
        qWarning(
            "%s: refusing the subfolder '%s', which is no plain folder name. Not sending data.",
            send_function, qUtf8Printable(subfolder));
        return false;
    }
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        qWarning("%s: Called for type %d but folder does not exist. Not sending data.",
            send_function, int(type));
        return false;
    }
    return send_to_vasquill(folder, project_name, product_id, label_name, type);
}

// Gate for both ways of sending, the single folder and the sweep. The names are checked as well as
// the path because they travel in the task as separate fields; the first one with a problem ends
// the check.
bool file_copier::vasquill_source_allowed(
    const QString& source_path, const QStringList& names) const
{
    for (const QString& name : names) {
        const QString problem = folder_name_problem(QStringLiteral("name"), name);
        if (!problem.isEmpty()) {
            qWarning("file_copier: not sending '%s' to VQL: %s", qUtf8Printable(source_path),
                qUtf8Printable(problem));
            return false;
        }
    }
    if (!workspace_usable() || !stays_inside_workspace(source_path)) {
        qWarning("file_copier: not sending '%s' to VQL: it lies outside the workspace",
            qUtf8Printable(source_path));
        return false;
    }
    return true;
}

// Both ways of sending meet here. The kind and the names are checked before the tool is contacted,
// so a refused folder never starts a connection. True means that the tool answered the request
// with a value that reads as true.
bool file_copier::send_to_vasquill(const QString& source_path, const QString& project,
    const QString& product, const QString& label, path_type type)
{
    const int image_source = image_source_of(type);
    if (image_source < 0) {
        // No code to send it with: the tool would file the pictures under some other kind.
        qCritical("Unsupported path_type for Vasquill integration: %d", int(type));
        return false;
    }
    if (!vasquill_source_allowed(source_path, { project, product, label }))
        return false;

    tessaline_params task;
    task.source_path = source_path;
    // The refusal above leaves 0 to 5 here; a -1 would wrap to 255 in this cast.
    task.image_source = quint8(image_source);
    task.project = project;
    task.product_id = product;
    task.label = label;

    // A tool that went away is tried once more; without it the request would wait out its
    // whole time-out.
    bool accepted = false;
    if (vasquill_present())
        accepted = vasquill_client
                       .call_sync(QStringLiteral("Enqueue"), task.to_map(), enqueue_timeout_ms)
                       .toBool();
    qInfo("Send '%s' to VQL task queue: %s.", qUtf8Printable(source_path),
        accepted ? "Success" : "Error");
    return accepted;
}

// Recovers the label from the file names, since a sweep has no shot to ask. With root "/work/P1/"
// and product "A7", "P1-A7_front_003_B.jpg" loses its extension, then "_B", then "_003"; what
// follows "P1-A7_" is the label "front". The first file that fits decides, and an empty string
// means that none did.
QString file_copier::vasquill_label(
    const QString& folder, const QString& root, const QString& product_folder)
{
    QString root_name = root;
    while (root_name.endsWith(QLatin1Char('/')))
        root_name.chop(1);
    const QString key = root_name.section(QLatin1Char('/'), -1) + QLatin1Char('-') + product_folder;
    for (const QString& file : entries(folder, QDir::Files)) {
        QString name = file.section(QLatin1Char('.'), 0, 0);
        if (name.endsWith(QLatin1String("_B")) || name.endsWith(QLatin1String("_M")))
            name.chop(2);
        const int last = name.lastIndexOf(QLatin1Char('_'));
        if (last >= 0)
            name.truncate(last);
        // The underscore must follow the key directly, or product "A7" would also match files of
        // "A70". A name without a label, such as "P1-A7_003.jpg", is down to "P1-A7" by now and is
        // passed over.
        if (name.startsWith(key) && name.midRef(key.size()).startsWith(QLatin1Char('_')))
            return name.mid(key.size() + 1);
    }
    return QString();
}

// Treats each subfolder of the root as a product and sends those of its picture folders that exist
// and are switched on in the settings. One refused folder makes the result false but does not stop
// the sweep.
bool file_copier::send_all_to_vasquill(const QString& root)
{
    qInfo("Looking for subfolders in '%s' to send to VQL", qUtf8Printable(root));
    if (!workspace_usable() || !stays_inside_workspace(root)) {
        qWarning("file_copier: not sending '%s' to VQL: it lies outside the workspace",
            qUtf8Printable(root));
        return false;
    }
    const QString base = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    const application_config& config = *application_config::instance();
    bool all_accepted = true;

    for (const QString& product : entries(base, QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString product_folder = base + product + QLatin1Char('/');
        const auto folder_of = [&](path_type type) { return product_folder + get_path_name(type); };
        const auto exists = [](const QString& folder) { return QFileInfo(folder).isDir(); };
        const auto label_from
            = [&](path_type type) { return vasquill_label(folder_of(type), root, product); };
        QString label;
        // Captures the label by reference, so each call sends the label as it stands at that
        // moment; it has to be set before the call.
        const auto send
            = [&](const QString& folder, path_type type, const settings_keys::entry& key) {
                  // The call stands left of the && on purpose: the other way round, the first
                  // failure would keep all later folders from being sent.
                  if (exists(folder) && enabled(key))
                      all_accepted = send_to_vasquill(folder, project_name, product, label, type)
                          && all_accepted;
              };

        if (!config.details_only) {
            // One label serves all folders of the product. The originals' names are asked first,
            // the details' names when those yield nothing.
            if (exists(folder_of(path_type::originals)))
                label = label_from(path_type::originals);
            if (label.isEmpty() && exists(folder_of(path_type::details)))
                label = label_from(path_type::details);
            send(folder_of(path_type::originals), path_type::originals,
                settings_keys::send_originals_to_vql);
            send(folder_of(path_type::extracted), path_type::extracted,
                settings_keys::send_extracted_originals_to_vql);
            // This branding has further folders with fixed names; they go out under the same codes
            // and switches as the regular originals and extracted pictures.
            if (config.branding_id == QLatin1String("ryx")) {
                for (const char* name : { "Original Einzel", "Original Doppel", "Original 360" })
                    send(product_folder + QLatin1String(name), path_type::originals,
                        settings_keys::send_originals_to_vql);
                for (const char* name :
                    { "Freisteller Einzel", "Freisteller Doppel", "Freisteller 360" })
                    send(product_folder + QLatin1String(name), path_type::extracted,
                        settings_keys::send_extracted_originals_to_vql);
            }
        }
        if (config.enable_detail_shot) {
            // The lookup above is skipped in a details-only setup, so the label is read from the
            // details themselves.
            if (config.details_only && exists(folder_of(path_type::details)))
                label = label_from(path_type::details);
            send(folder_of(path_type::details), path_type::details,
                settings_keys::send_details_to_vql);
            send(folder_of(path_type::extracted_details), path_type::extracted_details,
                settings_keys::send_extracted_details_to_vql);
        }
        // Has no label lookup of its own and goes out with the label found so far, which may be
        // empty.
        if (config.enable_interior_mode)
            send(folder_of(path_type::interior_360_original), path_type::interior_360_original,
                settings_keys::send_interior_equirectangular_to_vql);
        if (config.enable_video_support) {
            // In a details-only setup the videos' own names replace the label taken from the
            // details.
            if (config.details_only && exists(folder_of(path_type::videos)))
                label = label_from(path_type::videos);
            send(
                folder_of(path_type::videos), path_type::videos, settings_keys::send_videos_to_vql);
        }
        // Lets the window repaint and react between products. Other slots can run here, so members
        // such as project_name may differ for the next product.
        QCoreApplication::processEvents();
    }
    // Also true when there was nothing to send, so it does not prove that a task was enqueued.
    return all_accepted;
}

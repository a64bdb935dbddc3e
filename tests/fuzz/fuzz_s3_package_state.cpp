// The S3 package's ".item" state file over arbitrary bytes: a package read back must hold
// together (paired file lists, an index within them, a known state), survive writing and
// reading again unchanged, and the S3 provider's restore takes it whole or sets it aside.
#include "ov/upload/s3/amazon_s3_upload_package.h"
#include "ov/upload/s3/amazon_s3_upload_provider.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

void silent(QtMsgType, const QMessageLogContext&, const QString&) { }

QString folder;

// The state is compared as an int so that a number outside the enum read from the file is caught.
// An index equal to the file count is allowed: with 2 files, 0, 1 and 2 pass and 3 aborts.
bool holds_together(const ov::amazon_s3_upload_package& p)
{
    const int state = static_cast<int>(p.get_state());
    return p.get_local_files().size() == p.get_relative_files().size()
        && p.get_current_file_index() >= 0
        && p.get_current_file_index() <= p.get_local_files().size() && state >= 0 && state <= 4
        && p.is_restored();
}

// A field is covered by the round-trip check only if it is compared here.
bool same(const ov::amazon_s3_upload_package& a, const ov::amazon_s3_upload_package& b)
{
    return a.get_id() == b.get_id() && a.get_prefix() == b.get_prefix()
        && a.get_local_files() == b.get_local_files()
        && a.get_relative_files() == b.get_relative_files()
        && a.get_done_files() == b.get_done_files() && a.get_failed_files() == b.get_failed_files()
        && a.get_current_file_index() == b.get_current_file_index()
        && a.get_notification_flag() == b.get_notification_flag()
        && a.get_auto_clean_uuid() == b.get_auto_clean_uuid();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Static, because the application object must outlive every input; Qt also keeps a reference
    // to argc.
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler(silent);
    // Lives until the process exits, so the path kept in folder stays valid for all inputs.
    static QTemporaryDir dir;
    folder = dir.path();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const QString path = folder + QStringLiteral("/001-1.item");
    {
        // The inner scope closes the file, which flushes the bytes to disk before load opens the
        // same path.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::abort();
    }
    const auto first = ov::amazon_s3_upload_package::load(path);
    if (first) {
        if (!holds_together(*first))
            std::abort();
        // get_progress and can_restart read the lists; they must not trip over them.
        const float progress = first->get_progress();
        // The small margin absorbs float rounding. A value above 1 is tolerated only when the file
        // lists more done files than local ones.
        if (progress > 1.0f + 1e-6f && first->get_done_files().size() <= first->get_local_files().size())
            std::abort();
        (void)first->can_restart();
        (void)first->object_key(first->get_current_file_index());

        // A new folder for each save, so the single entry found below can only come from this
        // save, whatever name it chose.
        QTemporaryDir again;
        if (!first->save(again.path(), 3))
            std::abort();
        const QStringList written = QDir(again.path()).entryList({ QStringLiteral("*.item") });
        if (written.size() != 1)
            std::abort();
        const auto second = ov::amazon_s3_upload_package::load(again.filePath(written.first()));
        if (!second || !same(*first, *second))
            std::abort();
    }

    {
        ov::amazon_s3_upload_provider provider { ov::amazon_s3_configuration() };
        provider.restore_state(folder);
        const int rows = provider.rowCount();
        // One row is expected exactly when load gave a package that is not done; a finished or
        // unreadable one must leave none.
        if (rows > 1 || (rows == 1) != static_cast<bool>(first && first->get_state() != ov::upload_package_state::done))
            std::abort();
    }
    // Runs after the provider is gone and clears whatever it left, hidden files too, so the next
    // input starts with an empty folder.
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(folder + QLatin1Char('/') + name);
    return 0;
}

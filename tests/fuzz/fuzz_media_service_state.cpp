// The media-service package's ".item" state file over arbitrary bytes: a package read back holds
// together (paired file lists, addresses for every file or none, a position within the files, a
// known state and kind), writes and reads again unchanged, and the provider's restore takes it
// whole or sets it aside.
#include "fuzz_support.h"
#include "uploads/media_service/tarsken_media_service_package.h"
#include "uploads/media_service/tarsken_media_service_provider.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

// Shared by the initializer and every run; an empty string means the set-up has not happened yet.
QString folder;

// The index may equal the number of files: with 3 files, 0 to 3 pass, and 3 is one past the last.
// The address list must be empty or have one entry per file.
bool holds_together(const tarsken_media_service_package& p)
{
    const int files = p.get_local_files().size();
    const int state = static_cast<int>(p.get_state());
    return p.get_relative_files().size() == files
        && (p.presigned_url_list().isEmpty() || p.presigned_url_list().size() == files)
        && p.get_current_file_index() >= 0 && p.get_current_file_index() <= files && state >= 0
        && state <= 4 && (p.get_package_kind() == 1 || p.get_package_kind() == 2);
}

// Compares what must survive saving and loading. The state is not compared, so a reload that
// changes it does not abort here.
bool same(const tarsken_media_service_package& a, const tarsken_media_service_package& b)
{
    return a.get_id() == b.get_id() && a.get_vin() == b.get_vin()
        && a.get_view_type() == b.get_view_type() && a.get_revision() == b.get_revision()
        && a.get_local_files() == b.get_local_files()
        && a.get_relative_files() == b.get_relative_files()
        && a.presigned_url_list() == b.presigned_url_list()
        && a.get_done_files() == b.get_done_files() && a.get_failed_files() == b.get_failed_files()
        && a.get_current_file_index() == b.get_current_file_index()
        && a.get_package_kind() == b.get_package_kind()
        && a.get_upload_params() == b.get_upload_params()
        && a.get_auto_clean_uuid() == b.get_auto_clean_uuid();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::application();
    // Static, because QTemporaryDir deletes its directory when destroyed, and the path kept in
    // folder must stay usable for every later run.
    static QTemporaryDir dir;
    folder = dir.path();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (folder.isEmpty())
        LLVMFuzzerInitialize(nullptr, nullptr);
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const QString path = folder + QStringLiteral("/001-1.item");
    {
        // The block closes the file, which flushes Qt's write buffer, before load opens the same
        // path.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::abort();
    }
    const auto first = tarsken_media_service_package::load(path);
    if (first) {
        if (!holds_together(*first))
            std::abort();
        const float progress = first->get_progress();
        // A file with more done files than files is refused as damaged.
        if (progress > 1.0f + 1e-6f)
            std::abort();
        (void)first->can_restart();
        (void)first->can_resume();

        // A new directory for each accepted package, so the listing below can hold only what this
        // save wrote and must find exactly one item file.
        QTemporaryDir again;
        if (!first->save(again.path(), 3))
            std::abort();
        const QStringList written = QDir(again.path()).entryList({ QStringLiteral("*.item") });
        if (written.size() != 1)
            std::abort();
        const auto second = tarsken_media_service_package::load(again.filePath(written.first()));
        if (!second || !same(*first, *second))
            std::abort();
    }
    {
        tarsken_media_service_provider provider;
        provider.restore_state(folder);
        // The folder holds one item, so there is one row at most, and none when load refused the
        // same bytes. No row for an accepted package is tolerated.
        if (provider.rowCount() > 1 || (provider.rowCount() == 1 && !first))
            std::abort();
    }
    // Hidden files go too: anything left behind could reach the next input's restore and upset its
    // row count. The provider is already destroyed by now.
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(folder + QLatin1Char('/') + name);
    fuzz_support::settle_events();
    return 0;
}

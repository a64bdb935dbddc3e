// The finalisation journal over arbitrary bytes, as the next start reads it from the workspace:
// a journal read back must hold together (a known stage, every move with both paths and the
// identity of its file), survive writing and reading again unchanged, and one that cannot be read
// is set aside, never used.
#include "pipeline/workspace/finalisation_journal.h"

#include "fuzz_support.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QString folder;

bool same(const finalisation_journal& a, const finalisation_journal& b)
{
    if (a.project != b.project || a.product_id != b.product_id || a.label != b.label
        || a.shot_name != b.shot_name || a.tags != b.tags || a.at != b.at || a.queued != b.queued
        || a.uploads != b.uploads || a.moves.size() != b.moves.size())
        return false;
    for (std::size_t i = 0; i < a.moves.size(); ++i) {
        const finalisation_journal::move& x = a.moves[i];
        const finalisation_journal::move& y = b.moves[i];
        if (x.from != y.from || x.to != y.to || x.picture != y.picture || x.folder != y.folder
            || x.needs_metadata != y.needs_metadata || x.uploaded != y.uploaded
            || x.source != y.source || x.replaced != y.replaced)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::application();
    static QTemporaryDir dir;
    folder = dir.path();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const QString path = finalisation_journal::path_in(folder);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::abort();
    }
    // What a journal that cannot be read still tells of its shot is read from any bytes.
    finalisation_journal::damage damage;
    const std::optional<finalisation_journal> first = finalisation_journal::load(folder, &damage);
    if (first) {
        if (int(first->at) < 0 || first->at > finalisation_journal::stage::recorded
            || first->project.isEmpty())
            std::abort();
        // Every move names its paths and the very file it moves.
        for (const finalisation_journal::move& planned : first->moves) {
            if (planned.from.isEmpty() || planned.to.isEmpty() || !planned.source.valid())
                std::abort();
        }
        (void)first->pictures_into(folder);
        (void)first->others_into(folder);
        if (!first->save(folder))
            std::abort();
        const std::optional<finalisation_journal> second = finalisation_journal::load(folder);
        if (!second || !same(*first, *second))
            std::abort();
    } else if (QFile::exists(path)) {
        // Not read: set aside, so that no later start takes it for a plan.
        std::abort();
    }
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(folder + QLatin1Char('/') + name);
    return 0;
}

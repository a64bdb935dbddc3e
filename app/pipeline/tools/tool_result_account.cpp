#include "pipeline/tools/tool_result_account.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>

namespace {

const QByteArray png_signature = QByteArray::fromHex("89504e470d0a1a0a");
// The IEND chunk: no data, its type, its CRC.
const QByteArray png_end = QByteArray::fromHex("0000000049454e44ae426082");
const QByteArray jpeg_start = QByteArray::fromHex("ffd8");
const QByteArray jpeg_end = QByteArray::fromHex("ffd9");
// Encoders and cameras may pad a JPEG after its end marker, and writers may put bytes after a
// PNG's end that decoders pass over: the end is looked for in as much of the file's end.
constexpr qint64 tail_bytes = 64 * 1024;

} // namespace

int tool_result_account::snapshot::freed() const
{
    return int(beyond.size()) + int(std::count_if(groups.begin(), groups.end(), [](const group& g) {
        return g.freed();
    }));
}

QList<QStringList> tool_result_account::snapshot::unfreed() const
{
    QList<QStringList> left;
    for (const group& g : groups) {
        if (!g.freed())
            left << g.pictures;
    }
    return left;
}

QStringList tool_result_account::snapshot::broken() const
{
    QStringList files;
    for (const group& g : groups) {
        if (!g.result.isEmpty() && !g.whole && g.broken_pictures.isEmpty())
            files << g.result;
    }
    return files;
}

QStringList tool_result_account::snapshot::broken_pictures() const
{
    QStringList files;
    for (const group& g : groups)
        files += g.broken_pictures;
    return files;
}

int tool_result_account::snapshot::position_of(const QString& path) const
{
    for (int i = 0; i < groups.size(); ++i) {
        if (groups.at(i).freed() && groups.at(i).result == path)
            return i;
    }
    return -1;
}

QStringList tool_result_account::snapshot::results() const
{
    QStringList files;
    for (const group& g : groups) {
        if (g.freed())
            files << g.result;
    }
    return files + beyond;
}

tool_result_account::snapshot tool_result_account::look(
    const QFileInfoList& camera, const QFileInfoList& results, int per_position)
{
    const int per = std::max(1, per_position);
    snapshot seen;
    QHash<QString, int> group_of;
    // When each group's first picture was written: no result of it can be older.
    QList<QDateTime> taken;
    for (int first = 0; first < camera.size(); first += per) {
        if (first + per > camera.size()) {
            for (int i = first; i < camera.size(); ++i)
                seen.loose << camera.at(i).absoluteFilePath();
            break;
        }
        group next;
        for (int i = first; i < first + per; ++i) {
            next.pictures << camera.at(i).absoluteFilePath();
            if (!whole_picture(camera.at(i).absoluteFilePath()))
                next.broken_pictures << camera.at(i).absoluteFilePath();
            group_of.insert(camera.at(i).completeBaseName(), int(seen.groups.size()));
        }
        seen.groups << next;
        taken << camera.at(first).lastModified();
    }

    const auto stray = [&seen](const QString& path, stray_reason why) {
        seen.strays << path;
        seen.stray_reasons.insert(path, why);
    };
    const auto older_than_group = [&taken](const QFileInfo& file, int index) {
        return file.lastModified() < taken.at(index);
    };
    // Beyond the last group a result has no picture of its own to be compared with: one older
    // than every picture of the camera folder was there before the shot's pictures.
    QDateTime first_taken;
    for (const QFileInfo& picture : camera) {
        if (!first_taken.isValid() || picture.lastModified() < first_taken)
            first_taken = picture.lastModified();
    }
    QList<bool> copies;
    for (const QFileInfo& file : results)
        copies << copy_of_any(file, camera);

    seen.by_name = false;
    for (int i = 0; i < results.size() && !seen.by_name; ++i) {
        const int index = group_of.value(results.at(i).completeBaseName(), -1);
        seen.by_name = index >= 0 && !copies.at(i) && !older_than_group(results.at(i), index);
    }
    int next_in_order = 0;
    for (int i = 0; i < results.size(); ++i) {
        const QFileInfo& file = results.at(i);
        const QString path = file.absoluteFilePath();
        if (copies.at(i)) {
            stray(path, stray_reason::copy_of_picture);
            continue;
        }
        if (!seen.by_name && next_in_order >= seen.groups.size()) {
            if (first_taken.isValid() && file.lastModified() < first_taken)
                stray(path, stray_reason::before_picture);
            else if (whole_picture(path))
                seen.beyond << path;
            continue;
        }
        const int index
            = seen.by_name ? group_of.value(file.completeBaseName(), -1) : next_in_order;
        if (index < 0) {
            stray(path, stray_reason::no_picture);
            continue;
        }
        if (older_than_group(file, index)) {
            stray(path, stray_reason::before_picture);
            continue;
        }
        if (!seen.by_name)
            ++next_in_order;
        group& owner = seen.groups[index];
        const bool whole = whole_picture(path);
        if (!owner.result.isEmpty()) {
            // Two files for one group: the whole one is its result, and of two whole ones (or
            // two broken ones) the newer, which the program saved last.
            const bool newer = file.lastModified() > QFileInfo(owner.result).lastModified();
            if (owner.whole != whole ? owner.whole : !newer) {
                stray(path, stray_reason::second_result);
                continue;
            }
            stray(owner.result, stray_reason::second_result);
        }
        owner.result = path;
        owner.whole = whole;
    }
    return seen;
}

bool tool_result_account::copy_of_any(const QFileInfo& file, const QFileInfoList& pictures)
{
    // A copy keeps the picture's type: a result saved in the camera's own format holds pixels
    // the program changed, and test and demo pictures of one colour may be the same bytes.
    const auto same_kind = [&file](const QFileInfo& picture) {
        return picture.size() == file.size()
            && picture.suffix().compare(file.suffix(), Qt::CaseInsensitive) == 0;
    };
    // Most results match no picture by size and type: they are not opened at all.
    if (std::none_of(pictures.begin(), pictures.end(), same_kind))
        return false;
    // A file in no picture format the program reads is kept by it as it is: that copy is its
    // result.
    QFile candidate(file.absoluteFilePath());
    if (!candidate.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = candidate.read(8);
    if (!head.startsWith(png_signature) && !head.startsWith(jpeg_start))
        return false;
    for (const QFileInfo& picture : pictures) {
        if (!same_kind(picture))
            continue;
        QFile other(picture.absoluteFilePath());
        if (!other.open(QIODevice::ReadOnly) || !candidate.seek(0))
            continue;
        bool same = true;
        while (same && !candidate.atEnd())
            same = candidate.read(64 * 1024) == other.read(64 * 1024);
        if (same && other.atEnd())
            return true;
    }
    return false;
}

bool tool_result_account::whole_picture(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    if (size <= 0)
        return false;
    const QByteArray head = file.read(8);
    const bool png = head.startsWith(png_signature);
    if (!png && !head.startsWith(jpeg_start))
        return true;
    // The last bytes say it of most pictures; only one padded, or with bytes after its end, is
    // read further back.
    for (const qint64 bytes : { qint64(64), tail_bytes }) {
        if (!file.seek(std::max<qint64>(0, size - bytes)))
            return false;
        QByteArray tail = file.read(bytes);
        if (png && tail.contains(png_end))
            return true;
        // Padding is zeros or fill bytes (0xff); a marker's 0xff is followed by its code.
        while (!png && (tail.endsWith('\0') || tail.endsWith('\xff')))
            tail.chop(1);
        if (!png && tail.endsWith(jpeg_end))
            return true;
        if (bytes >= size)
            break;
    }
    return false;
}

void tool_result_account::sent(const QString& first_picture, int pictures)
{
    ledger.insert(first_picture, { delivery::sent, pictures });
}

void tool_result_account::taken(const QString& first_picture, bool saved)
{
    const auto found = ledger.find(first_picture);
    if (found != ledger.end() && !saved)
        refused_saves.insert(first_picture);
    if (found == ledger.end() || found->state == delivery::taken)
        return;
    found->state = delivery::taken;
    taken_pictures += found->pictures;
}

void tool_result_account::not_delivered(const QString& first_picture)
{
    const auto found = ledger.constFind(first_picture);
    if (found != ledger.constEnd() && found->state == delivery::sent)
        ledger.erase(found);
}

void tool_result_account::owe_again(const QList<QStringList>& groups)
{
    for (const QStringList& g : groups) {
        if (!g.isEmpty())
            ledger.remove(g.first());
    }
}

bool tool_result_account::handed(const QString& first_picture) const
{
    return ledger.contains(first_picture);
}

QList<QStringList> tool_result_account::owed(const snapshot& from) const
{
    QList<QStringList> groups;
    for (const group& g : from.groups) {
        if (g.freed() || !g.broken_pictures.isEmpty() || given_up(g))
            continue;
        const bool broken = !g.result.isEmpty();
        if (broken || !handed(g.pictures.first()))
            groups << g.pictures;
    }
    return groups;
}

void tool_result_account::came_back_broken(const snapshot& from)
{
    for (const group& g : from.groups) {
        if (!g.result.isEmpty() && !g.whole && g.broken_pictures.isEmpty())
            broken_before.insert(g.pictures.first(), QFileInfo(g.result).lastModified());
    }
}

QList<QStringList> tool_result_account::beyond_freeing(const snapshot& from) const
{
    QList<QStringList> groups;
    for (const group& g : from.groups) {
        if (!g.freed() && (!g.broken_pictures.isEmpty() || given_up(g)))
            groups << g.pictures;
    }
    return groups;
}

bool tool_result_account::given_up(const group& g) const
{
    // The first broken result is the program's first try; handed over again, a second broken
    // one says that it cannot free the picture.
    const auto before = broken_before.constFind(g.pictures.first());
    return before != broken_before.constEnd() && !g.result.isEmpty() && !g.whole
        && QFileInfo(g.result).lastModified() > *before;
}

void tool_result_account::forget()
{
    ledger.clear();
    broken_before.clear();
    refused_saves.clear();
    taken_pictures = 0;
}

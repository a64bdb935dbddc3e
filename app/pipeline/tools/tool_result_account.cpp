#include "pipeline/tools/tool_result_account.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QVector>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>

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
        if (!g.result.isEmpty() && !g.whole && !g.writing && g.broken_pictures.isEmpty())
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

QStringList tool_result_account::snapshot::results_of_broken_pictures() const
{
    QStringList files;
    for (const group& g : groups) {
        if (!g.result.isEmpty() && !g.broken_pictures.isEmpty())
            files << g.result;
    }
    return files;
}

QStringList tool_result_account::snapshot::not_filed() const
{
    if (!order_unsure)
        return results_of_broken_pictures();
    QStringList files;
    for (const group& g : groups) {
        if (!g.result.isEmpty())
            files << g.result;
    }
    return files + unplaced;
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

namespace {

// The camera pictures by their size: a copy has a picture's size, and most results have none.
using size_index = QHash<qint64, QVector<int>>;

bool copy_in(
    const QFileInfo& file, qint64 size, const QFileInfoList& pictures, const size_index& sizes)
{
    const auto found = sizes.constFind(size);
    if (size <= 0 || found == sizes.constEnd())
        return false;
    // A file in no picture format the program reads is kept by it as it is: that copy is its
    // result.
    QFile candidate(file.absoluteFilePath());
    if (!candidate.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = candidate.read(8);
    if (!head.startsWith(png_signature) && !head.startsWith(jpeg_start))
        return false;
    for (const int index : *found) {
        QFile other(pictures.at(index).absoluteFilePath());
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

} // namespace

tool_result_account::snapshot tool_result_account::look(
    const QFileInfoList& camera, const QFileInfoList& results, int per_position)
{
    return look_with(camera, results, per_position, nullptr);
}

tool_result_account::snapshot tool_result_account::look_at(
    const QFileInfoList& camera, const QFileInfoList& results, int per_position)
{
    return look_with(camera, results, per_position, this);
}

tool_result_account::snapshot tool_result_account::look_with(const QFileInfoList& camera,
    const QFileInfoList& results, int per_position, tool_result_account* account)
{
    const int per = std::max(1, per_position);
    // Each file's size and time, read once.
    QVector<file_state> pictures_state(camera.size());
    for (int i = 0; i < camera.size(); ++i)
        pictures_state[i] = state_of(camera.at(i).absoluteFilePath());
    QVector<file_state> results_state(results.size());
    for (int i = 0; i < results.size(); ++i)
        results_state[i] = state_of(results.at(i).absoluteFilePath());
    const auto whole = [account](const QFileInfo& file, const file_state& state) {
        return account ? account->whole_at(file.absoluteFilePath(), state)
                       : whole_picture(file.absoluteFilePath());
    };
    snapshot seen;
    QHash<QString, int> group_of;
    // The names of the pictures that are no group's first.
    QSet<QString> later_picture;
    size_index sizes;
    for (int i = 0; i < camera.size(); ++i)
        sizes[pictures_state.at(i).size] << i;
    for (int first = 0; first < camera.size(); first += per) {
        if (first + per > camera.size()) {
            for (int i = first; i < camera.size(); ++i)
                seen.loose << camera.at(i).absoluteFilePath();
            break;
        }
        group next;
        for (int i = first; i < first + per; ++i) {
            next.pictures << camera.at(i).absoluteFilePath();
            if (!whole(camera.at(i), pictures_state.at(i)))
                next.broken_pictures << camera.at(i).absoluteFilePath();
            // The programs name a result after the first picture of its pair: one named after
            // another picture was made of pictures paired otherwise.
            if (i == first)
                group_of.insert(camera.at(i).completeBaseName(), int(seen.groups.size()));
            else
                later_picture.insert(camera.at(i).completeBaseName());
        }
        seen.groups << next;
    }

    const auto stray = [&seen](const QString& path, stray_reason why) {
        seen.strays << path;
        seen.stray_reasons.insert(path, why);
    };
    const arrivals* record = account && account->arrived.armed ? &account->arrived : nullptr;
    // Without an arming every file may have been there before the shot.
    const auto there_at_arming = [&](int i) {
        if (!record)
            return true;
        const auto was = record->results_before.constFind(results.at(i).fileName());
        return was != record->results_before.constEnd() && *was == results_state.at(i);
    };
    const auto kept_group = [&](int index) {
        if (!record)
            return true;
        for (const QString& picture : seen.groups.at(index).pictures) {
            if (!record->pictures_before.contains(QFileInfo(picture).fileName()))
                return false;
        }
        return true;
    };
    // `index`: the group the file would belong to, -1 beyond the last. What came after the
    // arming is the shot's; what was there then is the result of a picture kept with it, or an
    // earlier one's. No time of two writers (a camera's clock, the program's) decides it: without
    // an arming (after a restart) a result kept beside its picture is its result.
    const auto from_before = [&](int i, int index) {
        if (!there_at_arming(i))
            return false;
        if (index < 0)
            return record != nullptr;
        return !kept_group(index);
    };
    const auto count_arrival = [&](int i) {
        if (!record || !there_at_arming(i))
            seen.arrived.insert(results.at(i).absoluteFilePath());
    };
    QVector<bool> copies(results.size());
    for (int i = 0; i < results.size(); ++i)
        copies[i] = copy_in(results.at(i), results_state.at(i).size, camera, sizes);

    seen.by_name = false;
    for (int i = 0; i < results.size() && !seen.by_name; ++i) {
        const int index = group_of.value(results.at(i).completeBaseName(), -1);
        seen.by_name = index >= 0 && !copies.at(i) && !from_before(i, index);
    }
    // Of two files that claim one group: the whole one, then the one named after the group's
    // first picture, then the newer.
    // The result file (an index into `results`) each group holds.
    QVector<int> held(seen.groups.size(), -1);
    const auto wins = [&](int index, int i, bool file_whole) {
        const group& owner = seen.groups.at(index);
        if (owner.whole != file_whole)
            return file_whole;
        const QString first = QFileInfo(owner.pictures.first()).completeBaseName();
        const bool owner_named = results.at(held.at(index)).completeBaseName() == first;
        const bool file_named = results.at(i).completeBaseName() == first;
        if (owner_named != file_named)
            return file_named;
        return results_state.at(i).modified > results_state.at(held.at(index)).modified;
    };
    const auto hold = [&](int index, int i, bool file_whole) {
        seen.groups[index].result = results.at(i).absoluteFilePath();
        seen.groups[index].whole = file_whole;
        held[index] = i;
    };
    if (seen.by_name) {
        for (int i = 0; i < results.size(); ++i) {
            const QFileInfo& file = results.at(i);
            const QString path = file.absoluteFilePath();
            if (copies.at(i)) {
                stray(path, stray_reason::copy_of_picture);
                continue;
            }
            const int index = group_of.value(file.completeBaseName(), -1);
            if (index < 0) {
                stray(path,
                    later_picture.contains(file.completeBaseName()) ? stray_reason::other_pairing
                                                                    : stray_reason::no_picture);
                continue;
            }
            if (from_before(i, index)) {
                stray(path, stray_reason::before_picture);
                continue;
            }
            // Made of pictures paired otherwise, before its group was handed over again.
            if (account
                && account->void_for_redo(
                    seen.groups.at(index).pictures.first(), path, results_state.at(i))) {
                stray(path, stray_reason::other_pairing);
                continue;
            }
            count_arrival(i);
            const bool file_whole = whole(file, results_state.at(i));
            if (held.at(index) >= 0) {
                if (!wins(index, i, file_whole)) {
                    stray(path, stray_reason::second_result);
                    continue;
                }
                stray(seen.groups.at(index).result, stray_reason::second_result);
            }
            hold(index, i, file_whole);
        }
    } else {
        const int groups = int(seen.groups.size());
        QList<int> in_order;
        for (int i = 0; i < results.size(); ++i) {
            const QFileInfo& file = results.at(i);
            if (copies.at(i)) {
                stray(file.absoluteFilePath(), stray_reason::copy_of_picture);
                continue;
            }
            const int next = int(in_order.size());
            if (from_before(i, next < groups ? next : -1)) {
                stray(file.absoluteFilePath(), stray_reason::before_picture);
                continue;
            }
            count_arrival(i);
            in_order << i;
        }
        // Placed by an earlier look, a result stays with its group whatever is set aside
        // afterwards: a group handed over again for a broken result took the result numbered on
        // after the others, and its broken first try is a second result, also once it is gone.
        QVector<bool> placed(groups, false);
        QList<int> rest;
        for (const int i : in_order) {
            const QString name = results.at(i).fileName();
            if (account && account->superseded_.contains(name)) {
                stray(results.at(i).absoluteFilePath(), stray_reason::second_result);
                continue;
            }
            int pinned = -1;
            if (account) {
                const QString first = account->pinned_.value(name);
                for (int k = 0; !first.isEmpty() && k < groups && pinned < 0; ++k) {
                    if (seen.groups.at(k).pictures.first() == first)
                        pinned = k;
                }
            }
            if (pinned >= 0 && !placed.at(pinned)) {
                hold(pinned, i, whole(results.at(i), results_state.at(i)));
                placed[pinned] = true;
                continue;
            }
            rest << i;
        }
        QList<int> open;
        for (int k = 0; k < groups; ++k) {
            if (!placed.at(k))
                open << k;
        }
        const int count = int(rest.size());
        const int free_groups = int(open.size());
        if (groups == 0) {
            // Their pictures lie elsewhere: every whole one counts, as before the names were
            // looked at.
            for (const int i : rest) {
                if (whole(results.at(i), results_state.at(i)))
                    seen.beyond << results.at(i).absoluteFilePath();
            }
        }
        for (int k = 0; k < std::min(count, free_groups); ++k) {
            const int i = rest.at(k);
            hold(open.at(k), i, whole(results.at(i), results_state.at(i)));
        }
        if (free_groups > 0 && count > free_groups) {
            // The program numbers on: the results of the groups handed to it again for a broken
            // result come after the others, in the order they were handed over.
            QList<int> again;
            for (const int k : open) {
                const group& g = seen.groups.at(k);
                if (account && !g.whole
                    && account->arrived.handed_again.contains(g.pictures.first()))
                    again << k;
            }
            const int extra = count - free_groups;
            if (extra <= again.size()) {
                for (int e = 0; e < extra; ++e) {
                    const int i = rest.at(free_groups + e);
                    const group& g = seen.groups.at(again.at(e));
                    stray(g.result, stray_reason::second_result);
                    account->superseded_.insert(QFileInfo(g.result).fileName(), g.pictures.first());
                    account->pinned_.insert(results.at(i).fileName(), g.pictures.first());
                    hold(again.at(e), i, whole(results.at(i), results_state.at(i)));
                }
            } else {
                seen.order_unsure = true;
                for (int e = 0; e < extra; ++e)
                    seen.unplaced << results.at(rest.at(free_groups + e)).absoluteFilePath();
            }
        } else if (count > 0 && count < free_groups) {
            // A program that works in order and ended leaves its missing results at its end: as
            // long as every result there is one of the program that ended, the first groups
            // have them, and the rest are owed to the program started anew.
            const bool left_by_ended = account && !account->results_of_ended_program_.isEmpty()
                && std::all_of(rest.begin(), rest.end(), [&](int i) {
                       return account->results_of_ended_program_.contains(results.at(i).fileName());
                   });
            if (!left_by_ended)
                seen.order_unsure = true;
        }
    }
    for (int k = 0; k < seen.groups.size(); ++k) {
        group& g = seen.groups[k];
        if (account && held.at(k) >= 0 && !g.whole
            && !account->settled(
                g.result, results_state.at(held.at(k)), int(seen.arrived.size()))) {
            g.writing = true;
            seen.writing << g.result;
        }
    }
    return seen;
}

bool tool_result_account::copy_of_any(const QFileInfo& file, const QFileInfoList& pictures)
{
    size_index sizes;
    for (int i = 0; i < pictures.size(); ++i)
        sizes[state_of(pictures.at(i).absoluteFilePath()).size] << i;
    return copy_in(file, state_of(file.absoluteFilePath()).size, pictures, sizes);
}

void tool_result_account::arm(const QFileInfoList& camera, const QFileInfoList& results)
{
    ++generation_;
    arrived = arrivals();
    arrived.armed = true;
    redo_.clear();
    pinned_.clear();
    superseded_.clear();
    results_of_ended_program_.clear();
    for (const QFileInfo& file : results)
        arrived.results_before.insert(file.fileName(), state_of(file.absoluteFilePath()));
    for (const QFileInfo& picture : camera)
        arrived.pictures_before.insert(picture.fileName());
    observed.clear();
}

void tool_result_account::saved_reported(const QFileInfoList& results)
{
    ++generation_;
    ++arrived.reports;
    arrived.at_report.clear();
    for (const QFileInfo& file : results)
        arrived.at_report.insert(file.absoluteFilePath(), state_of(file.absoluteFilePath()));
}

tool_result_account::file_state tool_result_account::state_of(const QString& path)
{
    std::error_code error;
    const std::filesystem::path native(QFile::encodeName(path).toStdString());
    const std::uintmax_t size = std::filesystem::file_size(native, error);
    if (error)
        return {};
    const std::filesystem::file_time_type modified
        = std::filesystem::last_write_time(native, error);
    if (error)
        return {};
    return { qint64(size),
        qint64(std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch())
                   .count()) };
}

qint64 tool_result_account::folder_stamp(const QString& path)
{
    std::error_code error;
    const std::filesystem::file_time_type modified = std::filesystem::last_write_time(
        std::filesystem::path(QFile::encodeName(path).toStdString()), error);
    if (error)
        return 0;
    return qint64(
        std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count());
}

bool tool_result_account::whole_at(const QString& path, const file_state& now)
{
    const auto known = observed.constFind(path);
    if (known != observed.constEnd() && known->state == now)
        return known->whole;
    const bool whole = whole_picture(path);
    observed.insert(path, { now, clock_ms(), whole });
    return whole;
}

bool tool_result_account::settled(const QString& path, const file_state& now, int came) const
{
    // Every result that came is reported saved, this one as it stands.
    const auto at_report = arrived.at_report.constFind(path);
    if (arrived.reports >= came && at_report != arrived.at_report.constEnd() && *at_report == now)
        return true;
    const auto seen = observed.constFind(path);
    return seen != observed.constEnd() && seen->state == now
        && clock_ms() - seen->since >= settle_ms;
}

qint64 tool_result_account::clock_ms() const
{
    if (clock_source)
        return clock_source();
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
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
    const auto again = redo_.find(first_picture);
    if (again != redo_.end() && !again->handed) {
        again->handed = true;
        ++generation_;
    }
}

void tool_result_account::redo(const QList<QStringList>& groups)
{
    for (const QStringList& g : groups) {
        if (g.isEmpty())
            continue;
        // Handed again, its results so far stay void: a new redo begins from here.
        redo_[g.first()].handed = false;
        ledger.remove(g.first());
    }
    ++generation_;
}

bool tool_result_account::void_for_redo(
    const QString& first_picture, const QString& path, const file_state& state)
{
    const auto again = redo_.find(first_picture);
    if (again == redo_.end())
        return false;
    const QString seen = path + QLatin1Char(':') + QString::number(state.size) + QLatin1Char(':')
        + QString::number(state.modified);
    // Until the group is handed over again every result of it was made of another pairing; after
    // that only one written since counts.
    if (!again->handed) {
        again->void_states.insert(seen);
        return true;
    }
    return again->void_states.contains(seen);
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
    // Handed over by order, a pair would be freed at another's position.
    if (from.order_unsure)
        return groups;
    for (const group& g : from.groups) {
        if (g.freed() || g.writing || !g.broken_pictures.isEmpty() || given_up(g))
            continue;
        const bool broken = !g.result.isEmpty();
        if (broken || !handed(g.pictures.first()))
            groups << g.pictures;
    }
    return groups;
}

void tool_result_account::came_back_broken(const snapshot& from)
{
    ++generation_;
    for (const group& g : from.groups) {
        if (!g.result.isEmpty() && !g.whole && !g.writing && g.broken_pictures.isEmpty()) {
            broken_before.insert(g.pictures.first(), state_of(g.result).modified);
            arrived.handed_again.insert(g.pictures.first());
        }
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
    return before != broken_before.constEnd() && !g.result.isEmpty() && !g.whole && !g.writing
        && state_of(g.result).modified > *before;
}

void tool_result_account::program_started_anew(const QFileInfoList& results)
{
    ++generation_;
    results_of_ended_program_.clear();
    for (const QFileInfo& file : results)
        results_of_ended_program_.insert(file.fileName());
    forget();
}

void tool_result_account::results_set_aside()
{
    ++generation_;
    pinned_.clear();
    superseded_.clear();
    results_of_ended_program_.clear();
    arrived.handed_again.clear();
    broken_before.clear();
    observed.clear();
}

void tool_result_account::forget()
{
    ++generation_;
    ledger.clear();
    broken_before.clear();
    refused_saves.clear();
    taken_pictures = 0;
}

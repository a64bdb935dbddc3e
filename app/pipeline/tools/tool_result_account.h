#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfoList>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <algorithm>
#include <functional>

// The background-removal program's account of a shot's pictures: which camera pictures have a
// whole result, which the program still owes, and which it was sent and took.
//
// The folders say the first two (look): the camera pictures, in the camera's numbering, go in
// groups of one position's pictures (a photo and its mask, or a photo alone); a result belongs to
// the group whose picture's name it carries (its name without the extension is the picture's
// own, as the programs name a result after the first picture of its pair). A file of the export
// folder that carries no picture's name is no result. Only where no result carries a picture's
// name are the results matched by their order, the first results to the first groups. A result
// counts once it is a whole picture: one a full disk cut short is no result of its group.
//
// Whether a file is the shot's result is judged by what the shot saw arrive, not by comparing
// file times that different clocks wrote (a camera or a program may stamp a picture with its
// capture time): the export folder's files as the shot was armed were there before it (an earlier
// product's, under a name the camera gives again), unless they are the results of pictures kept
// with them; what came after is the shot's. Without an arming (after a restart) a result kept
// beside the picture it is named after is its result.
// A file that holds a camera picture's bytes, under whatever name and type, is a copy of it; none
// of these is a result, and none decides whether the results keep the pictures' names. Of two
// files that claim one group the whole one counts, then the one named after the group's first
// picture (as the programs name their results), then the newer: the program saved it again.
//
// Matched by their order, results never go beyond the shot's positions nor two to one position:
// where their number does not fit the groups and no hand-over explains it, the snapshot says that
// order cannot tell which group lacks its result (order_unsure), and nothing is owed blind.
//
// A result still being written is neither whole nor broken: it is judged once the program has
// reported every result that came, or once it stood unchanged for a while.
//
// The program's replies say the third: a group handed over counts as taken once the program
// has replied to it, not once it was written to the connection; what a closed connection did
// not deliver is owed again.
//
// Thread: GUI thread (look reads files on the calling thread).
class tool_result_account {
public:
    // One position's camera pictures and the result that belongs to them.
    struct group {
        // Absolute paths in the camera's numbering, the photo first.
        QStringList pictures;
        // The result that belongs to the group; empty when none.
        QString result;
        // The result is a whole picture.
        bool whole = false;
        // Its camera pictures that are no whole picture (empty, or cut short by a full disk):
        // nothing can free the group.
        QStringList broken_pictures;
        // Its result is not whole yet and its writer may still be at work on it.
        bool writing = false;
        // A whole result of a cut picture is no result of the position: the program makes one of
        // whatever part of the picture it can read, and the position would be filed with half a
        // product.
        bool freed() const { return !result.isEmpty() && whole && broken_pictures.isEmpty(); }
    };

    // Why a file of the export folder is no result of the shot.
    enum class stray_reason {
        // It carries the name of no picture of the shot.
        no_picture,
        // It holds the bytes of a camera picture of the shot.
        copy_of_picture,
        // A second result of a picture, older than the one that counts, or not whole beside it.
        second_result,
        // It is older than the picture it would belong to.
        before_picture,
        // It carries the name of a picture that is no group's first: made of pictures paired
        // otherwise (a program that paired a late picture of another shot with this shot's).
        other_pairing,
    };

    // What the folders hold at one look.
    struct snapshot {
        // The complete groups of the camera folder, in its numbering.
        QList<group> groups;
        // Camera pictures after the last complete group (a mask still to come).
        QStringList loose;
        // Files of the export folder that are no result of the shot (see stray_reason), in the
        // folder's order, and why each is none.
        QStringList strays;
        QHash<QString, stray_reason> stray_reasons;
        // Matched by their order: the whole results beyond the last group, counted as freed as
        // every result was before the names were looked at (their pictures lie elsewhere).
        QStringList beyond;
        // The results were matched by the pictures' names (false: by their order).
        bool by_name = false;
        // Matched by their order, the results do not fit the groups: which group lacks its
        // result, or which result is a second one, cannot be told.
        bool order_unsure = false;
        // Matched by their order, results that no position takes (see order_unsure).
        QStringList unplaced;
        // Results not whole yet whose writer may still be at work on them.
        QStringList writing;
        // The files that came as results after the shot's arming (all of them without an
        // arming): what the shot's results are counted from.
        QSet<QString> arrived;

        int freed() const;
        // The groups without a whole result, as lists of their pictures.
        QList<QStringList> unfreed() const;
        // The results of groups that are no whole picture (groups whose camera pictures are
        // whole), their writers done with them.
        QStringList broken() const;
        // The camera pictures of the complete groups that are no whole picture.
        QStringList broken_pictures() const;
        // The results the program made of camera pictures that are no whole picture.
        QStringList results_of_broken_pictures() const;
        // The files that stand as results but are not filed: those of broken pictures, and
        // every one where the order cannot tell the positions.
        QStringList not_filed() const;
        // The group (from 0) whose result `path` is, or -1 for a file that is no whole result.
        int position_of(const QString& path) const;
        // The whole results that count for the shot: those of the groups in their order, then
        // those beyond the last group.
        QStringList results() const;
    };

    // `camera`: the camera folder's pictures in the camera's numbering; `results`: the export
    // folder's files in natural order; `per_position`: the pictures of one group. The files'
    // modification times and sizes are those of the QFileInfo given. Without the account's
    // record: as after a restart, every result judged settled.
    static snapshot look(
        const QFileInfoList& camera, const QFileInfoList& results, int per_position);
    // The same with what this account saw arrive: the arming, the program's reports, and what
    // earlier looks saw of each file (kept, so that an unchanged file is not read again).
    snapshot look_at(const QFileInfoList& camera, const QFileInfoList& results, int per_position);

    // The shot is armed: the export folder's files `results` and the camera folder's pictures
    // `camera` were there before it.
    void arm(const QFileInfoList& camera, const QFileInfoList& results);
    // The program reported a result saved; `results` is the export folder as it stands.
    void saved_reported(const QFileInfoList& results);
    bool armed() const { return arrived.armed; }
    // Changes whenever something a look depends on besides the folders changes (the arming, a
    // report, a hand-over again): a look kept from before is no longer the account's.
    quint64 generation() const { return generation_; }
    // A folder's last change (ns): a file added, removed or renamed in it changes it.
    static qint64 folder_stamp(const QString& path);

    // Whether the file, a PNG or JPEG picture, holds the same bytes as one of `pictures`,
    // whatever its name and type.
    static bool copy_of_any(const QFileInfo& file, const QFileInfoList& pictures);

    // Whether the file is a whole picture: its format's end is there (PNG, JPEG; padding after
    // a JPEG's end and bytes after a PNG's end, which decoders pass over, are allowed), or, for
    // a format without one, it is not empty. Reads at most its last 64 KiB.
    static bool whole_picture(const QString& path);

    // The program's side. A group is named by its first picture.
    // The group's commands were written to the connection.
    void sent(const QString& first_picture, int pictures);
    // The program replied to them: it took the group. `saved` false: it answered that it cannot
    // save it (it does not know the save); handed again, it would answer so again.
    void taken(const QString& first_picture, bool saved = true);
    // Its connection closed before the program replied: the group is owed again.
    void not_delivered(const QString& first_picture);
    // What the program took of these groups left no whole result (the export folder could not
    // take it): they are owed again.
    void owe_again(const QList<QStringList>& groups);
    // Sent, and taken or on its way, on this connection.
    bool handed(const QString& first_picture) const;
    // The groups of `from` the program is owed: without a whole result, and not handed (a
    // group whose result came back broken is owed again all the same). A group with a camera
    // picture that is no whole picture is owed nothing, nor one whose result came back broken
    // again after it was handed over again for a broken one: the program would only save a
    // broken result again.
    QList<QStringList> owed(const snapshot& from) const;
    // The groups of `from` whose results came back broken are handed over again (the export
    // folder took them: no fault of its own); a broken result newer than these is the second.
    void came_back_broken(const snapshot& from);
    // The groups of `from` that are not freed and are owed nothing for good (see owed).
    QList<QStringList> beyond_freeing(const snapshot& from) const;
    // The program made the results of these groups of pictures paired otherwise (a late picture
    // of the shot before among them): none of their results counts until the group is handed
    // over again (sent), and then only one written since; they are owed.
    void redo(const QList<QStringList>& groups);
    // Groups to be handed over again (see redo).
    bool redo_pending() const
    {
        return std::any_of(redo_.begin(), redo_.end(), [](const redone& r) { return !r.handed; });
    }
    // Pictures handed over and taken since the last forget.
    int pictures_taken() const { return taken_pictures; }
    // Groups taken since the last forget whose save the program refused.
    int saves_refused() const { return int(refused_saves.size()); }
    // The shot's pictures are gone, or the program is a new one: nothing was handed to it.
    void forget();
    // The program is a new one, the last having ended with `results` in the export folder: a
    // program that works in order left its missing results at its end (see look), and nothing
    // was handed to the new one.
    void program_started_anew(const QFileInfoList& results);
    // The export folder's results were set aside whole: nothing placed or superseded before
    // holds, and the program may number its results from the first again.
    void results_set_aside();

    // A result not reported by the program is judged once it stood unchanged this long.
    static constexpr qint64 settle_ms = 10 * 1000;
    // The clock (ms, any origin) by which a result stands unchanged; a steady clock of its own
    // unless one is handed in.
    void set_clock(std::function<qint64()> ms) { clock_source = std::move(ms); }

private:
    // A file's size and last change (ns, of the file system's clock), read in one go: local
    // times cost the C library a look at the time zone at every conversion.
    struct file_state {
        qint64 size = -1;
        qint64 modified = 0;
        bool operator==(const file_state& other) const
        {
            return size == other.size && modified == other.modified;
        }
    };
    struct arrivals {
        bool armed = false;
        QHash<QString, file_state> results_before;
        QSet<QString> pictures_before;
        int reports = 0;
        // The export folder's files as the last report found them, by path.
        QHash<QString, file_state> at_report;
        // The groups, by their first picture, handed over again for a broken result in this
        // shot: kept past a forget of the program's side, since their results stay in the
        // folder until the shot is filed.
        QSet<QString> handed_again;
    };
    struct observation {
        file_state state;
        // When a look first saw the file as it is (the account's clock, ms).
        qint64 since = 0;
        // Whether it was a whole picture then.
        bool whole = false;
    };
    static snapshot look_with(const QFileInfoList& camera, const QFileInfoList& results,
        int per_position, tool_result_account* account);
    static file_state state_of(const QString& path);
    bool whole_at(const QString& path, const file_state& state);
    bool settled(const QString& path, const file_state& state, int came) const;
    qint64 clock_ms() const;

    arrivals arrived;
    quint64 generation_ = 0;
    QHash<QString, observation> observed;
    mutable QElapsedTimer clock;
    std::function<qint64()> clock_source;

    enum class delivery { sent, taken };
    struct handed_group {
        delivery state = delivery::sent;
        int pictures = 0;
    };
    QHash<QString, handed_group> ledger;
    int taken_pictures = 0;
    QSet<QString> refused_saves;
    // The groups, by their first picture, handed over again for a broken result, and when that
    // result was saved.
    QHash<QString, qint64> broken_before;
    bool given_up(const group& g) const;
    struct redone {
        bool handed = false;
        // The results ("path:size:modified") seen before it was handed over again.
        QSet<QString> void_states;
    };
    QHash<QString, redone> redo_;
    // Results (file names) placed at their groups (by first picture) by an earlier look, and
    // the broken first tries they replaced.
    QHash<QString, QString> pinned_;
    QHash<QString, QString> superseded_;
    // The export folder's files when the program last started anew.
    QSet<QString> results_of_ended_program_;
    // Whether the group's result `path`, as `state` has it, is void for a redo (recorded so).
    bool void_for_redo(const QString& first_picture, const QString& path, const file_state& state);
};

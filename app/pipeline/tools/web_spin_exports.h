#pragma once

#include "pipeline/tools/ipc_command.h"

#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QMap>

#include <functional>
#include <optional>
#include <vector>

// What the web-spin export folder holds at one look: how many files (at any depth), its newest
// index.html (invalid: none) and the frames that index names (image files it references that are
// there; -1 when it names none, and the frames cannot be told from it).
struct web_spin_folder {
    int files = 0;
    QDateTime index_written;
    int frames = -1;
};

// The web-spin exports of this run, each with the shot it belongs to, from its start to its end.
// The web-spin program makes one export at a time, answers another Export "false" meanwhile, and
// its report names no export: only the oldest export is ever in the program, a report settles
// it, and the next goes out once it has ended.
//
// Every export ends with one of these outcomes, and the caller acts on each:
// - reply: the program reported it, or its output is whole though a closed connection lost the
//   report (made);
// - refusal: the program answered its Export "false" (told, not counted as delivered), except on
//   a connection taken up again, where the program answers so while it makes it;
// - closed connection: not an end; the commands without a reply go out again on the connection
//   made again (sent_on tells on which it went);
// - program end: every export ends (clear), told as a failure;
// - silence past its bound: the shot's own export is overdue and waits on (a late report still
//   ends it); an ended shot's export ends there;
// - cancel or finalisation of its shot (shot_over): one never handed to the program is dropped,
//   one in the program ends as it ends, and what it wrote is no web spin of the next shot;
// - restart: nothing of a run before is known (the ledger starts empty).
//
// No window and no connection: the copier sends what this says is due and shows what ended.
// GUI thread only.
class web_spin_exports {
public:
    struct record {
        quint64 id = 0;
        // The shot it belongs to (counted by shot_over).
        quint64 shot = 0;
        // Builds the commands when the program is first connected: the settings packet and the
        // tour's hotspots are read then.
        std::function<QList<ipc_command>()> build;
        QList<ipc_command> commands;
        // The commands the program has replied to, from the first.
        int replied = 0;
        // The connection the owed commands last went out on (0: none yet).
        quint64 sent_on = 0;
        bool overdue = false;
        // A command answered "false": the export will not be made.
        bool refused = false;
        // Its commands went out on more than one connection: the program may have taken the
        // Export before the close, and then answers the Export sent again "false" because it is
        // at work on it.
        bool resent = false;
        // The export folder's index.html when the commands first went out.
        QDateTime index_before;
        // The files it is made of, as they were when it was started: name -> "size:modified".
        QMap<QString, QString> inputs;
        // Since the program took it (its commands first went out).
        QElapsedTimer taken;
    };

    // What the last export of the shot under way made, once it ended as made: the files it was
    // made of, and its index.html as it was written then (what the export wrote last).
    struct made_spin {
        QMap<QString, QString> inputs;
        QDateTime index_written;
    };
    // How the last export of the shot under way ended when it left no web spin.
    enum class unfinished {
        none,
        program_end, // the program ended during it
        refused, // the program refused it
        nothing_written, // reported made, but no index.html of it was written
        bound, // it did not report within its bound and the program ended
    };

    // An export of the shot under way made of `inputs` (see record); its id.
    quint64 add(
        std::function<QList<ipc_command>()> build, const QMap<QString, QString>& inputs = {});
    // The export `job` ended as made, its index.html written at `index_written`: the web spin
    // of its shot, if that is the shot under way.
    void made(const record& job, const QDateTime& index_written);
    // The export `job` ended without a web spin.
    void ended_unfinished(const record& job, unfinished how);
    // The web spin the shot under way has made (none: none made, or one made since ended
    // unfinished), and how its last export ended when it made none.
    const std::optional<made_spin>& made_of_shot() const { return made_; }
    unfinished unfinished_of_shot() const { return unfinished_; }
    bool empty() const { return records.empty(); }
    int size() const { return int(records.size()); }
    // The export in the program, or next to go to it; null when none.
    record* front() { return records.empty() ? nullptr : &records.front(); }
    const record* front() const { return records.empty() ? nullptr : &records.front(); }
    record* find(quint64 id);
    bool of_shot(const record& job) const { return job.shot == shot; }
    // The exports of the shot under way, and those of them past their report bound.
    int of_shot() const;
    int overdue_of_shot() const;

    // How the front export goes to the program on `connection`, whose export folder's
    // index.html was last written at `index_now`.
    enum class sending {
        none, // nothing to send, or it went out on this connection already
        first, // its commands, built now
        again, // the commands a closed connection left without a reply
        made, // all replied to and its output whole: its report went with the connection
    };
    // Marks what goes out as sent on `connection` (except for `made`, which the caller settles).
    sending send_front(quint64 connection, const QDateTime& index_now);

    // The program replied to command `index` of export `id`, "false" when `no`.
    enum class reply_taken {
        ignored, // no longer the front export (it has ended)
        noted,
        refused, // the Export itself refused: the export ends
    };
    reply_taken replied(quint64 id, int index, bool no);

    // The front export has had every command taken and its output is whole (index.html, written
    // last, newer than before it went out).
    bool front_made(const QDateTime& index_now) const;

    // Removes and returns the front export as it ends; empty record when none.
    record take_front();
    // The program ended or was told to quit: every export ends, one of the shot under way that
    // the program had as ended unfinished.
    void clear();

    // The shot under way was filed or cancelled: its exports never handed to the program are
    // dropped. True when the front export belongs to an ended shot and is past its bound: it
    // holds no later export, and the caller ends it.
    bool shot_over();

private:
    std::vector<record> records;
    std::optional<made_spin> made_;
    unfinished unfinished_ = unfinished::none;
    quint64 shot = 0;
    quint64 next_id = 1;
};

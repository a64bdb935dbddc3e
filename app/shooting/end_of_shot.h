#pragma once

#include "pipeline/tools/tool_result_account.h"
#include "pipeline/tools/web_spin_exports.h"

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

// What a shot's end depends on, from its arming to its end, and the one verdict Finalize acts on.
// Every entry belongs to one shot and ends with it: the shot's pictures (those in the camera
// folder when it was armed, those that came after), the operator's answers for this shot, and
// the pictures that came after a shot had ended, which belong to no shot. No window: the window
// hands in what the copier and the programs report and shows what the verdict names.
//
// GUI thread only.
class end_of_shot {
public:
    // How something under way ended.
    enum class outcome {
        reply, // done, as asked
        refusal, // a reply that says no
        closed, // the connection closed before the reply
        program_end, // the program ended
        silence, // no word within its bound
        cancel, // the shot was cancelled
        finalised, // the shot was filed
        restart, // the program started anew: nothing of an earlier run is known
    };

    // The questions a shot's end may ask, each answered once for the shot and for the state it
    // was asked in.
    enum class question {
        // The web-spin export did not report within its bound: file the shot without it.
        without_web_spin,
        // The camera missed triggers: file the pictures that came.
        files_what_came,
        // Camera pictures no program can free (empty or cut, or saved broken twice): file the
        // shot without their positions.
        files_without_them,
    };

    // What Finalize's press is told. `go_on`: nothing of the shot's end holds the filing, and
    // the press goes on to the checks of the pictures themselves.
    enum class verdict_kind {
        go_on,
        // Something under way ends by itself and the press says so; `what` names it.
        wait,
        // The operator chooses between the named ways on.
        choose,
    };
    enum class waited_for {
        none,
        web_spin, // an export of this shot is being made
        program_busy, // the background-removal program is at work
        program_silent, // the background-removal program does not answer
    };
    enum class choice {
        none,
        without_web_spin_or_wait,
        files_what_came_or_cancel,
        // Which pictures came late for the shot before cannot be told: clean up and shoot
        // again, or cancel.
        clean_up_or_cancel,
        // Camera pictures no program can free: file the shot without their positions, clean
        // up, or cancel.
        files_without_them_or_clean_up,
        // The web spin in its folder is not whole, or not the shot's, or not made of the
        // positions filed: make it again, or file the shot without a web spin.
        web_spin_again_or_without,
    };
    // Why the web spin cannot be filed with the shot.
    enum class spin_fault {
        none,
        // No web spin is there, and the shot's export ended without one.
        not_made,
        // What is there has no index.html: an export that did not finish.
        unfinished_output,
        // A web spin is there that no export of this shot wrote.
        not_the_shots,
        // The shot's web spin was made of other files than the positions filed now.
        positions_differ,
    };
    struct verdict {
        verdict_kind kind = verdict_kind::go_on;
        waited_for what = waited_for::none;
        choice ways = choice::none;
        // For files_what_came_or_cancel: the pictures the camera did not deliver.
        int missed = 0;
        // For clean_up_or_cancel: the pictures in doubt, the shot's pictures that came and its
        // triggers, and the pictures the shot before still owed.
        QStringList doubt;
        int came = 0;
        int triggered = 0;
        int owed = 0;
        // For web_spin_again_or_without: why, how the shot's last export ended, what the folder
        // holds, the positions filed, and which of them the web spin lacks or holds beside them.
        spin_fault spin = spin_fault::none;
        web_spin_exports::unfinished spin_end = web_spin_exports::unfinished::none;
        int spin_files = 0;
        int spin_frames = -1;
        int positions = 0;
        QStringList missing;
        QStringList extra;
        // go_on: whether the web spin is filed with the shot (false: as the operator chose, the
        // shot goes without it, and the folder is not filed).
        bool file_web_spin = true;
    };

    // What the press reads from the copier, the programs and the shot, once.
    struct facts {
        // A web-spin start is due within this press, or the shot's exports under way and how
        // many of them are past their report bound.
        bool web_spin_scheduled = false;
        int web_spin_exports = 0;
        int web_spin_overdue = 0;
        // The background-removal program is asked about at all (the shot removes backgrounds),
        // and what it answered.
        bool removal_checked = false;
        enum class program { idle, busy, silent };
        // Asked only when the verdict comes to it: the question waits for the program's answer.
        std::function<program()> removal;
        // The shot's pictures: the sequence has ended, the camera has missed `missed` of them
        // (no picture for longer than a late one takes), and the groups that came and still have
        // no result (none without background removal).
        bool sequence_over = false;
        int missed = 0;
        int owed = 0;
        // The groups of camera pictures no program can free (its sequence over).
        int beyond_freeing = 0;
        // Given when the press is about to file the shot: the web-spin folder, and the files the
        // shot files that its web spin is made of (name -> "size:modified").
        std::optional<web_spin_folder> spin;
        QMap<QString, QString> positions;
    };

    // The shot under way; counts from 1 at the first arming of this run.
    quint64 shot() const { return shot_; }
    bool armed() const { return armed_; }

    // Before a shot starts, the camera folder holds `camera_files` (file names). Those that came
    // after the last shot of this run ended are no pictures of the new shot: returned, for the
    // caller to set aside and tell, before the operator is asked about what is left over. After
    // a restart (no shot ended in this run) everything there is kept, as the operator left it.
    // With `left_out`: those of them the last shot was filed without (see leave_out), which no
    // other shot takes either; they are not among the returned.
    QStringList pictures_of_no_shot(
        const QStringList& camera_files, QStringList* left_out = nullptr);
    // Likewise the export folder's files `results` that came while the last shot was filed (what
    // the program made of a picture that came then): no result of any shot. Empty after a
    // cancel or a restart, whose folder the operator keeps.
    QStringList results_of_no_shot(const QStringList& results) const;
    // A shot begins with `camera_files` in the camera folder: kept from before, not its own.
    void arm(const QStringList& camera_files);
    // The shot's sequence triggered the camera for `pictures` pictures.
    void pictures_triggered(int pictures) { triggered_ += pictures; }
    int triggered() const { return triggered_; }
    // The camera folder holds `camera_files`, those that came first first; the triggers counted
    // now were given before this look. While an ended shot's triggers still owe pictures, those
    // of the new ones that belong to it are returned, for the caller to set aside and tell: a
    // picture seen before this shot triggered the camera, and, once more pictures came than
    // this shot has triggered, the earliest in the camera's numbering where the names carry it
    // (one stem, numbers that rose as the ended shot's came, none of them taken again). Where
    // nothing tells which, the pictures that came are in doubt (in_doubt) and none is returned.
    QStringList pictures_came(const QStringList& camera_files);
    // The pictures of this shot of which one or more may be the ended shot's late ones, while
    // nothing tells which: nothing of the shot completes or is filed as if it could be told.
    const QStringList& in_doubt() const { return in_doubt_; }
    // The pictures are no longer where the shot's doubt found them (cleaned up): no doubt.
    void pictures_gone(const QStringList& camera_files);
    // The shot's own pictures that came, in their order.
    const QStringList& came() const { return came_; }
    // Pictures an ended shot's triggers still owe: the next shot sets them aside as they come.
    int owed_by_ended_shot() const { return owed_by_ended_; }
    // The shot ended (`how`: cancel, finalised or restart) with `camera_files` left in the
    // camera folder and `results` in the export folder: kept by the operator, and taken as such
    // by the next shot, except, when it was filed, what came while it was. What its triggers
    // have not delivered is owed; a restart knows of no trigger.
    void end(outcome how, const QStringList& camera_files, const QStringList& results = {});
    // The last shot ended (or none has been armed) and the next is not yet armed.
    bool between_shots() const { return !armed_; }

    // The automatic web spin has been started for this shot (between shots, for the part a
    // restart left whole): it starts once for it. It ends with the shot, not earlier: a pair
    // freed while the shot is being filed would otherwise start a second export of it, and the
    // next shot's own would then never start.
    bool& web_spin_by_itself() { return web_spin_by_itself_; }
    bool web_spin_by_itself() const { return web_spin_by_itself_; }
    // The shot is being filed, from the press that files it to its end: it completes nothing and
    // starts nothing any more. `camera_files` and `results` are the camera and export folders'
    // files as the filing begins: the shot is filed with them, and what comes after belongs to
    // no shot.
    void filing_begun(const QStringList& camera_files, const QStringList& results);
    // The filing stopped before it filed anything (a move the operator gave up): the shot is
    // under way again.
    void filing_given_up();
    bool filing() const { return filing_; }
    // Of `camera_files`, those that came since the filing began; empty while none is filed.
    QStringList came_while_filed(const QStringList& camera_files) const;
    // The names of the camera folder's pictures as the filing began.
    const QSet<QString>& camera_when_filed() const { return camera_at_filing_; }
    // The names of the export folder's files as the filing began.
    const QSet<QString>& results_when_filed() const { return results_at_filing_; }

    // The groups of camera pictures (paths) the operator chose to file the shot without: their
    // positions stay empty, and the shot is complete without their results.
    void leave_out(const QList<QStringList>& groups) { left_out_ = groups; }
    const QList<QStringList>& left_out() const { return left_out_; }
    // Every picture (path) of the groups left out.
    QSet<QString> left_out_pictures() const;
    // The names of the pictures the last shot was filed without that were in the camera folder
    // when it was filed.
    const QStringList& left_out_when_filed() const { return left_out_at_end_; }

    // The operator's answer to `q`, given for the state `state` names (the missed count, the
    // exports under way): an answer holds for this shot while that state lasts.
    void answer(question q, bool yes, int state = 0);
    bool answered_yes(question q, int state = 0) const;
    // Answered yes for this shot, in whatever state.
    bool answered_yes_ever(question q) const;
    // The pictures the camera missed that the operator chose to file the shot without (the state
    // of a "yes" to files_what_came for this shot); 0 when none.
    int missed_filed_without() const;

    // The web-spin exports of this run, each with its shot (see web_spin_exports): the copier
    // that talks to the web-spin program keeps them here, and the verdict reads them.
    web_spin_exports& exports() { return exports_; }
    const web_spin_exports& exports() const { return exports_; }
    // The background-removal program's account of the shot's pairs (see tool_result_account):
    // handed over, on which connection taken, refused, owed again, given up. The copier that
    // talks to the program keeps it here; it is forgotten with the shot.
    tool_result_account& pairs() { return pairs_; }

    // The one verdict of the head of Finalize's press: a web spin of this shot still being made
    // first (filed without it, the product would lack it); then a camera that missed triggers,
    // whose offer gives the way on even while the program answers "busy" (it holds a lone
    // picture for a mask that never comes); then the program's own state.
    verdict decide(const facts& now) const;
    // The web spin's part of the verdict (see facts::spin), once nothing else holds the press.
    verdict judge_web_spin(const facts& now) const;

private:
    struct given {
        question asked;
        bool yes = false;
        int state = 0;
        quint64 shot = 0;
    };
    quint64 shot_ = 0;
    bool armed_ = false;
    std::optional<outcome> last_end_;
    QSet<QString> left_at_end_;
    int triggered_ = 0;
    QStringList came_;
    // Every name judged since the arming: at it, and as it came.
    QSet<QString> seen_;
    int owed_by_ended_ = 0;
    // The ended shot's own pictures, as they came.
    QStringList ended_came_;
    // The triggers this shot had given when each of its pictures was first seen.
    QHash<QString, int> triggered_at_;
    QStringList in_doubt_;
    // Of `pictures`, the `count` that the camera's numbering names as the ended shot's; nothing
    // when the names do not tell.
    std::optional<QStringList> named_as_ended(const QStringList& pictures, int count) const;
    QList<QStringList> left_out_;
    QStringList left_out_at_end_;
    QList<given> answers_;
    bool web_spin_by_itself_ = false;
    bool filing_ = false;
    QSet<QString> camera_at_filing_;
    QSet<QString> results_at_filing_;
    // The export folder's files that came while the last shot was filed.
    QSet<QString> results_after_filing_;
    web_spin_exports exports_;
    tool_result_account pairs_;
};

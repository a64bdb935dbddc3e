#pragma once

#include "pipeline/tools/tool_result_account.h"
#include "pipeline/tools/web_spin_exports.h"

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
    };
    struct verdict {
        verdict_kind kind = verdict_kind::go_on;
        waited_for what = waited_for::none;
        choice ways = choice::none;
        // For files_what_came_or_cancel: the pictures the camera did not deliver.
        int missed = 0;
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
    // A shot begins with `camera_files` in the camera folder: kept from before, not its own.
    void arm(const QStringList& camera_files);
    // The shot's sequence triggered the camera for `pictures` pictures.
    void pictures_triggered(int pictures) { triggered_ += pictures; }
    int triggered() const { return triggered_; }
    // The camera folder holds `camera_files`, those that came first first. The pictures new
    // since the last look come in that order; while an ended shot's triggers still owe pictures,
    // one that comes with more pictures in than this shot has triggered is the ended shot's
    // (the camera delivers in order): returned, for the caller to set aside and tell.
    QStringList pictures_came(const QStringList& camera_files);
    // The shot's own pictures that came, in their order.
    const QStringList& came() const { return came_; }
    // Pictures an ended shot's triggers still owe: the next shot sets them aside as they come.
    int owed_by_ended_shot() const { return owed_by_ended_; }
    // The shot ended (`how`: cancel, finalised or restart) with `camera_files` left in the
    // camera folder: kept by the operator, and taken as such by the next shot. What its triggers
    // have not delivered is owed; a restart knows of no trigger.
    void end(outcome how, const QStringList& camera_files);
    // The last shot ended (or none has been armed) and the next is not yet armed.
    bool between_shots() const { return !armed_; }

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
    QList<QStringList> left_out_;
    QStringList left_out_at_end_;
    QList<given> answers_;
    web_spin_exports exports_;
    tool_result_account pairs_;
};

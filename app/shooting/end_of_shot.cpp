#include "shooting/end_of_shot.h"

#include <QtCore/QPair>
#include <QtCore/QRegularExpression>

#include <algorithm>

QStringList end_of_shot::pictures_of_no_shot(const QStringList& camera_files, QStringList* left_out)
{
    QStringList late;
    if (armed_ || !last_end_ || *last_end_ == outcome::restart)
        return late;
    for (const QString& name : camera_files) {
        if (left_out_at_end_.contains(name)) {
            if (left_out)
                *left_out << name;
        } else if (!left_at_end_.contains(name)) {
            late << name;
        }
    }
    // Taken as the ended shot's: what they answer of its triggers is owed no more.
    owed_by_ended_ = std::max(0, owed_by_ended_ - int(late.size()));
    left_at_end_ += QSet<QString>(late.begin(), late.end());
    return late;
}

QStringList end_of_shot::results_of_no_shot(const QStringList& results) const
{
    QStringList late;
    if (armed_)
        return late;
    for (const QString& name : results) {
        if (results_after_filing_.contains(name))
            late << name;
    }
    return late;
}

void end_of_shot::filing_begun(const QStringList& camera_files, const QStringList& results)
{
    filing_ = true;
    camera_at_filing_ = QSet<QString>(camera_files.begin(), camera_files.end());
    results_at_filing_ = QSet<QString>(results.begin(), results.end());
}

void end_of_shot::filing_given_up()
{
    filing_ = false;
    camera_at_filing_.clear();
    results_at_filing_.clear();
}

QStringList end_of_shot::came_while_filed(const QStringList& camera_files) const
{
    QStringList came;
    if (!filing_)
        return came;
    for (const QString& name : camera_files) {
        if (!camera_at_filing_.contains(name))
            came << name;
    }
    return came;
}

void end_of_shot::arm(const QStringList& camera_files)
{
    ++shot_;
    armed_ = true;
    web_spin_by_itself_ = false;
    filing_given_up();
    results_after_filing_.clear();
    // Answers were given for the shot before.
    answers_.clear();
    left_at_end_.clear();
    left_out_.clear();
    left_out_at_end_.clear();
    triggered_ = 0;
    came_.clear();
    triggered_at_.clear();
    in_doubt_.clear();
    seen_ = QSet<QString>(camera_files.begin(), camera_files.end());
}

namespace {

// A camera picture's name as a camera numbers its files: the text before the number, and the
// number (the last run of digits before the suffix).
struct numbered_name {
    QString stem;
    qint64 number = -1;
};

std::optional<numbered_name> number_of(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^(.*?)(\\d{1,15})(\\.[^.]*)?$"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    return numbered_name { match.captured(1), match.captured(2).toLongLong() };
}

} // namespace

std::optional<QStringList> end_of_shot::named_as_ended(const QStringList& pictures, int count) const
{
    // The ended shot's pictures show how the camera numbers: one stem, and numbers that rose as
    // they came. A folder emptied and numbered anew (a downloader that takes the next free
    // number) gives this shot numbers the ended shot had: the names tell nothing then.
    std::optional<QString> stem;
    const auto same_stem = [&stem](const numbered_name& n) {
        if (!stem)
            stem = n.stem;
        return *stem == n.stem;
    };
    QSet<qint64> ended_numbers;
    qint64 last = -1;
    for (const QString& name : ended_came_) {
        const std::optional<numbered_name> n = number_of(name);
        if (!n || !same_stem(*n) || n->number <= last)
            return std::nullopt;
        last = n->number;
        ended_numbers.insert(n->number);
    }
    if (ended_numbers.isEmpty())
        return std::nullopt;
    QList<QPair<qint64, QString>> by_number;
    QSet<qint64> numbers;
    for (const QString& name : pictures) {
        const std::optional<numbered_name> n = number_of(name);
        if (!n || !same_stem(*n) || ended_numbers.contains(n->number)
            || numbers.contains(n->number))
            return std::nullopt;
        numbers.insert(n->number);
        by_number.append({ n->number, name });
    }
    std::sort(by_number.begin(), by_number.end());
    if (count <= 0 || count >= by_number.size())
        return std::nullopt;
    // The ended shot's late pictures take numbers its triggers took (within its own, or just
    // after its last); this shot's come after all of them.
    const qint64 debt_end = last + owed_by_ended_;
    if (by_number.at(count - 1).first > debt_end || by_number.at(count).first <= last)
        return std::nullopt;
    QStringList theirs;
    for (int i = 0; i < count; ++i)
        theirs << by_number.at(i).second;
    return theirs;
}

QStringList end_of_shot::pictures_came(const QStringList& camera_files)
{
    QStringList theirs;
    if (!armed_)
        return theirs;
    for (const QString& name : camera_files) {
        if (seen_.contains(name))
            continue;
        seen_.insert(name);
        came_ << name;
        triggered_at_.insert(name, triggered_);
    }
    if (owed_by_ended_ <= 0)
        return theirs;
    const auto take = [&](const QStringList& names) {
        for (const QString& name : names) {
            came_.removeOne(name);
            in_doubt_.removeOne(name);
            theirs << name;
            --owed_by_ended_;
        }
    };
    // Seen before this shot had triggered the camera: no trigger of its own brought it.
    QStringList before_first_trigger;
    for (const QString& name : qAsConst(came_)) {
        if (triggered_at_.value(name) == 0 && before_first_trigger.size() < owed_by_ended_)
            before_first_trigger << name;
    }
    take(before_first_trigger);
    // More pictures than this shot has triggered: as many of them are the ended shot's. Which
    // ones the camera's numbering tells, where it is one; the order they came in does not (a
    // camera that delivers a picture late delivers it after later ones), nor does the count.
    const int excess = std::min(int(came_.size()) - triggered_, owed_by_ended_);
    if (excess > 0 && in_doubt_.isEmpty()) {
        if (const std::optional<QStringList> named = named_as_ended(came_, excess))
            take(*named);
        else
            in_doubt_ = came_;
    }
    return theirs;
}

void end_of_shot::pictures_gone(const QStringList& camera_files)
{
    if (in_doubt_.isEmpty())
        return;
    const QSet<QString> there(camera_files.begin(), camera_files.end());
    bool gone = false;
    for (const QString& name : QStringList(came_)) {
        if (!there.contains(name)) {
            came_.removeOne(name);
            gone = true;
        }
    }
    if (!gone)
        return;
    // Whichever was the ended shot's went with them.
    in_doubt_.clear();
    owed_by_ended_ = 0;
}

void end_of_shot::end(outcome how, const QStringList& camera_files, const QStringList& results)
{
    // A cancel with no shot under way ends nothing: what the last shot owes stays owed. Pictures
    // left by a restart that are filed end as a shot does, with no trigger known of.
    if (!armed_ && how == outcome::cancel)
        return;
    // An earlier shot's debt ends with the shot that followed it: a picture later still is
    // told as one that came between shots.
    owed_by_ended_
        = how == outcome::restart || !armed_ ? 0 : std::max(0, triggered_ - int(came_.size()));
    const bool armed_before = armed_;
    armed_ = false;
    last_end_ = how;
    answers_.clear();
    web_spin_by_itself_ = false;
    left_at_end_ = QSet<QString>(camera_files.begin(), camera_files.end());
    results_after_filing_.clear();
    // Filed with what the folders held as the filing began: what came while it was filed is no
    // picture the operator keeps, nor a result of one.
    if (how == outcome::finalised && filing_) {
        left_at_end_ &= camera_at_filing_;
        for (const QString& name : results) {
            if (!results_at_filing_.contains(name))
                results_after_filing_.insert(name);
        }
    }
    filing_given_up();
    // Filed without them, they stay where the operator was told they stay, and belong to no
    // other shot; a cancelled shot's are its pictures like the rest.
    left_out_at_end_.clear();
    if (how == outcome::finalised) {
        for (const QStringList& group : qAsConst(left_out_)) {
            for (const QString& path : group) {
                const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
                if (left_at_end_.remove(name))
                    left_out_at_end_ << name;
            }
        }
    }
    left_out_.clear();
    // What came of the shot shows how the camera numbers its pictures, for the next shot's
    // judgement of a late one.
    ended_came_ = how == outcome::restart || !armed_before ? QStringList() : came_;
    triggered_ = 0;
    came_.clear();
    triggered_at_.clear();
    in_doubt_.clear();
    seen_.clear();
}

void end_of_shot::answer(question q, bool yes, int state)
{
    for (given& before : answers_) {
        if (before.asked == q) {
            before = { q, yes, state, shot_ };
            return;
        }
    }
    answers_.push_back({ q, yes, state, shot_ });
}

bool end_of_shot::answered_yes(question q, int state) const
{
    for (const given& before : answers_) {
        if (before.asked == q)
            return before.yes && before.state == state && before.shot == shot_;
    }
    return false;
}

bool end_of_shot::answered_yes_ever(question q) const
{
    return std::any_of(answers_.begin(), answers_.end(), [this, q](const given& before) {
        return before.asked == q && before.yes && before.shot == shot_;
    });
}

QSet<QString> end_of_shot::left_out_pictures() const
{
    QSet<QString> pictures;
    for (const QStringList& group : left_out_)
        pictures += QSet<QString>(group.begin(), group.end());
    return pictures;
}

int end_of_shot::missed_filed_without() const
{
    for (const given& before : answers_) {
        if (before.asked == question::files_what_came && before.yes && before.shot == shot_)
            return before.state;
    }
    return 0;
}

end_of_shot::verdict end_of_shot::decide(const facts& now) const
{
    verdict v;
    const bool without_web_spin
        = answered_yes(question::without_web_spin, now.web_spin_exports) && !now.web_spin_scheduled;
    if (!without_web_spin && (now.web_spin_scheduled || now.web_spin_exports > 0)) {
        if (now.web_spin_scheduled || now.web_spin_overdue < now.web_spin_exports) {
            v.kind = verdict_kind::wait;
            v.what = waited_for::web_spin;
        } else {
            v.kind = verdict_kind::choose;
            v.ways = choice::without_web_spin_or_wait;
        }
        return v;
    }
    // Filed now, a picture of another product could go into this one, or the shot's own one
    // position off: nothing the program does tells which.
    if (!in_doubt_.isEmpty()) {
        v.kind = verdict_kind::choose;
        v.ways = choice::clean_up_or_cancel;
        v.doubt = in_doubt_;
        v.came = int(came_.size());
        v.triggered = triggered_;
        v.owed = owed_by_ended_;
        return v;
    }
    // Pictures no program can free are offered before the program's "busy": one that holds
    // their partner for a mask that never comes answers so for good.
    if (now.sequence_over && now.beyond_freeing > 0
        && !answered_yes(question::files_without_them, now.beyond_freeing)) {
        v.kind = verdict_kind::choose;
        v.ways = choice::files_without_them_or_clean_up;
        return v;
    }
    // Every pair that came is freed and the camera will deliver no more: nothing the program
    // does frees the rest.
    if (now.sequence_over && now.missed > 0 && now.owed == 0) {
        // Answered, the program's "busy" holds nothing (it holds a lone picture for good); the
        // web spin filed is still judged.
        if (answered_yes(question::files_what_came, now.missed))
            return judge_web_spin(now);
        v.kind = verdict_kind::choose;
        v.ways = choice::files_what_came_or_cancel;
        v.missed = now.missed;
        return v;
    }
    if (now.removal_checked && now.removal) {
        const facts::program state = now.removal();
        if (state != facts::program::idle) {
            v.kind = verdict_kind::wait;
            v.what = state == facts::program::busy ? waited_for::program_busy
                                                   : waited_for::program_silent;
            return v;
        }
    }
    return judge_web_spin(now);
}

end_of_shot::verdict end_of_shot::judge_web_spin(const facts& now) const
{
    verdict v;
    if (!now.spin)
        return v;
    const web_spin_folder& folder = *now.spin;
    const std::optional<web_spin_exports::made_spin>& made = exports_.made_of_shot();
    const web_spin_exports::unfinished ended = exports_.unfinished_of_shot();
    const int positions = int(now.positions.size());
    const bool frames_fit = folder.frames < 0 || folder.frames == positions;
    // No web spin was made of the shot, and none ended without one: it is filed without, as
    // the operator left it.
    if (folder.files == 0 && !made && ended == web_spin_exports::unfinished::none)
        return v;
    v.spin_files = folder.files;
    v.spin_frames = folder.frames;
    v.positions = positions;
    v.spin_end = ended;
    if (folder.files == 0) {
        v.spin = spin_fault::not_made;
    } else if (!folder.index_written.isValid()) {
        v.spin = spin_fault::unfinished_output;
    } else if (made && folder.index_written == made->index_written) {
        // The shot's own export: whole when it was made of exactly the positions filed.
        for (auto it = now.positions.begin(); it != now.positions.end(); ++it) {
            if (made->inputs.value(it.key()) != it.value())
                v.missing << it.key();
        }
        for (auto it = made->inputs.begin(); it != made->inputs.end(); ++it) {
            if (!now.positions.contains(it.key()))
                v.extra << it.key();
        }
        if (v.missing.isEmpty() && v.extra.isEmpty() && frames_fit)
            return verdict();
        v.spin = spin_fault::positions_differ;
    } else if (!armed_ && !made && ended == web_spin_exports::unfinished::none) {
        // After a restart no export of this run made it: its own index and frames tell whether
        // it is the web spin of the positions left.
        if (frames_fit)
            return verdict();
        v.spin = spin_fault::positions_differ;
    } else {
        v.spin = spin_fault::not_the_shots;
    }
    // The operator chose to file the shot without a web spin: what the folder holds is not filed.
    if (answered_yes_ever(question::without_web_spin)) {
        verdict without;
        without.file_web_spin = false;
        return without;
    }
    v.kind = verdict_kind::choose;
    v.ways = choice::web_spin_again_or_without;
    return v;
}

#include "shooting/end_of_shot.h"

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

void end_of_shot::arm(const QStringList& camera_files)
{
    ++shot_;
    armed_ = true;
    // Answers were given for the shot before.
    answers_.clear();
    left_at_end_.clear();
    left_out_.clear();
    left_out_at_end_.clear();
    triggered_ = 0;
    came_.clear();
    seen_ = QSet<QString>(camera_files.begin(), camera_files.end());
}

QStringList end_of_shot::pictures_came(const QStringList& camera_files)
{
    QStringList none_of_ours;
    if (!armed_)
        return none_of_ours;
    for (const QString& name : camera_files) {
        if (seen_.contains(name))
            continue;
        seen_.insert(name);
        came_ << name;
        // More pictures than this shot has triggered: the earliest of them is the ended shot's.
        if (owed_by_ended_ > 0 && int(came_.size()) > triggered_) {
            --owed_by_ended_;
            none_of_ours << came_.takeFirst();
        }
    }
    return none_of_ours;
}

void end_of_shot::end(outcome how, const QStringList& camera_files)
{
    // A cancel with no shot under way ends nothing: what the last shot owes stays owed. Pictures
    // left by a restart that are filed end as a shot does, with no trigger known of.
    if (!armed_ && how == outcome::cancel)
        return;
    // An earlier shot's debt ends with the shot that followed it: a picture later still is
    // told as one that came between shots.
    owed_by_ended_
        = how == outcome::restart || !armed_ ? 0 : std::max(0, triggered_ - int(came_.size()));
    armed_ = false;
    last_end_ = how;
    answers_.clear();
    left_at_end_ = QSet<QString>(camera_files.begin(), camera_files.end());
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
    triggered_ = 0;
    came_.clear();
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
    // Every pair that came is freed and the camera will deliver no more: nothing the program
    // does frees the rest.
    if (now.sequence_over && now.missed > 0 && now.owed == 0) {
        if (answered_yes(question::files_what_came, now.missed))
            return v;
        v.kind = verdict_kind::choose;
        v.ways = choice::files_what_came_or_cancel;
        v.missed = now.missed;
        return v;
    }
    if (!now.removal_checked || !now.removal)
        return v;
    const facts::program state = now.removal();
    if (state != facts::program::idle) {
        v.kind = verdict_kind::wait;
        v.what
            = state == facts::program::busy ? waited_for::program_busy : waited_for::program_silent;
    }
    return v;
}

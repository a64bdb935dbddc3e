#include "pipeline/tools/web_spin_exports.h"

#include <algorithm>

quint64 web_spin_exports::add(
    std::function<QList<ipc_command>()> build, const QMap<QString, QString>& inputs)
{
    record job;
    job.id = next_id++;
    job.shot = shot;
    job.build = std::move(build);
    job.inputs = inputs;
    records.push_back(std::move(job));
    return records.back().id;
}

web_spin_exports::record* web_spin_exports::find(quint64 id)
{
    const auto job = std::find_if(
        records.begin(), records.end(), [id](const record& next) { return next.id == id; });
    return job == records.end() ? nullptr : &*job;
}

int web_spin_exports::of_shot() const
{
    return int(std::count_if(
        records.begin(), records.end(), [this](const record& job) { return job.shot == shot; }));
}

int web_spin_exports::overdue_of_shot() const
{
    return int(std::count_if(records.begin(), records.end(),
        [this](const record& job) { return job.shot == shot && job.overdue; }));
}

web_spin_exports::sending web_spin_exports::send_front(
    quint64 connection, const QDateTime& index_now)
{
    record* job = front();
    // The program answers what went out on a connection on it, or the connection fails.
    if (!job || job->sent_on == connection)
        return sending::none;
    sending how = sending::again;
    if (job->sent_on == 0) {
        job->commands = job->build();
        job->index_before = index_now;
        how = sending::first;
    } else if (job->replied >= job->commands.size() && front_made(index_now)) {
        return sending::made;
    }
    job->resent = job->sent_on != 0;
    job->sent_on = connection;
    return how;
}

web_spin_exports::reply_taken web_spin_exports::replied(quint64 id, int index, bool no)
{
    record* job = front();
    if (!job || job->id != id)
        return reply_taken::ignored;
    job->replied = std::max(job->replied, index + 1);
    if (no)
        job->refused = true;
    const bool last = index == job->commands.size() - 1;
    if (!last || !no)
        return reply_taken::noted;
    // An export the program took after refusing a command before it is made of what it held:
    // waited for, and set aside when it ends. An Export sent again on a connection taken up
    // again may be refused because the program is making it: its report, its output or its
    // bound ends it.
    if (!job->resent)
        return reply_taken::refused;
    job->refused = false;
    return reply_taken::noted;
}

bool web_spin_exports::front_made(const QDateTime& index_now) const
{
    const record* job = front();
    if (!job || job->sent_on == 0 || job->refused || job->commands.isEmpty()
        || job->replied < job->commands.size())
        return false;
    return index_now.isValid() && index_now != job->index_before;
}

web_spin_exports::record web_spin_exports::take_front()
{
    if (records.empty())
        return record();
    record job = std::move(records.front());
    records.erase(records.begin());
    return job;
}

bool web_spin_exports::shot_over()
{
    ++shot;
    made_.reset();
    unfinished_ = unfinished::none;
    // Never handed to the program, an export of the shot that ended has nothing to set aside.
    records.erase(std::remove_if(records.begin(), records.end(),
                      [this](const record& job) { return job.shot != shot && job.sent_on == 0; }),
        records.end());
    // One past its bound that the operator filed the shot without holds no later export.
    return !records.empty() && records.front().overdue && records.front().shot != shot;
}

void web_spin_exports::made(const record& job, const QDateTime& index_written)
{
    if (job.shot != shot)
        return;
    made_ = made_spin { job.inputs, index_written };
    unfinished_ = unfinished::none;
}

void web_spin_exports::ended_unfinished(const record& job, unfinished how)
{
    if (job.shot != shot)
        return;
    // What it wrote over the export made before is no longer that web spin.
    made_.reset();
    unfinished_ = how;
}

void web_spin_exports::clear()
{
    for (const record& job : records) {
        if (job.sent_on != 0)
            ended_unfinished(job, job.overdue ? unfinished::bound : unfinished::program_end);
    }
    records.clear();
}

#include "ov/core/app_nap_manager.h"

#include <QtCore/QtGlobal>

#include <memory>

// This system has no App Nap: an activity is a token of our own that records what was asked,
// and each begin and end is logged as the request the platform would receive.
namespace ov {

namespace {

struct activity_token {
    unsigned long long options;
    QString reason;
};

std::unique_ptr<activity_token> begin_activity(unsigned long long options, const QString& reason)
{
    qInfo("ov::app_nap_manager: begin activity with options 0x%08llX, reason \"%s\"", options,
        qUtf8Printable(reason));
    return std::make_unique<activity_token>(activity_token { options, reason });
}

void end_activity(const activity_token& token)
{
    qInfo("ov::app_nap_manager: end activity with options 0x%08llX, reason \"%s\"", token.options,
        qUtf8Printable(token.reason));
}

} // namespace

struct app_nap_manager::private_record {
    std::unique_ptr<activity_token> user_activity;
    std::unique_ptr<activity_token> background_activity;
};

app_nap_manager::app_nap_manager()
    : d(new private_record)
{
}

app_nap_manager::~app_nap_manager()
{
    delete d;
}

void app_nap_manager::start_user(const QString& reason)
{
    if (d->user_activity)
        return;
    d->user_activity = begin_activity(user_initiated_options, reason);
}

void app_nap_manager::stop_user()
{
    if (!d->user_activity)
        return;
    end_activity(*d->user_activity);
    d->user_activity.reset();
}

void app_nap_manager::start_background(const QString& reason)
{
    if (d->background_activity)
        return;
    d->background_activity = begin_activity(background_options, reason);
}

void app_nap_manager::stop_background()
{
    if (!d->background_activity)
        return;
    end_activity(*d->background_activity);
    d->background_activity.reset();
}

bool app_nap_manager::user_active() const
{
    return d->user_activity != nullptr;
}

bool app_nap_manager::background_active() const
{
    return d->background_activity != nullptr;
}

} // namespace ov

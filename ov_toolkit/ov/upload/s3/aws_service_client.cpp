/*
 * Fills a request description with the client's credentials and settings, checks that it can be
 * sent, and runs it as an aws_http_call on the shared request thread. The worker is made here,
 * moved to that thread and passed to each call. Failures found before sending take the same route
 * back as answers, through the event loop of the context object.
 */
#include "ov/upload/s3/aws_service_client.h"

#include "ov/upload/s3/aws_api.h"
#include "ov/upload/s3/aws_http_worker.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtCore/QTimer>

namespace ov {

namespace {

void register_outcome_type()
{
    // Queued signals carry a copy of the outcome between threads, which needs its type registered
    // with Qt; the static does this once.
    static const int id = qRegisterMetaType<ov::aws_outcome>();
    Q_UNUSED(id);
}

} // namespace

aws_service_client::aws_service_client(
    aws_credentials credentials, aws_client_configuration configuration, QByteArray service)
    : credentials(std::move(credentials))
    , config(std::move(configuration))
    , service(std::move(service))
    , thread(aws_api::io_thread())
{
    register_outcome_type();
    if (thread) {
        worker = new aws_http_worker;
        worker->moveToThread(thread.get());
    }
}

aws_service_client::~aws_service_client()
{
    // Deletion has to happen on the worker's own thread, where its network objects live, so it is
    // only posted from here.
    if (worker)
        worker->deleteLater();
}

QString aws_service_client::problem() const
{
    if (!thread)
        return tr("The AWS client is not initialised.");
    if (!credentials.usable())
        return tr("The access key or the secret key is missing.");
    return config.problem();
}

void aws_service_client::set_clock(std::function<QDateTime()> new_clock)
{
    clock = std::move(new_clock);
}

void aws_service_client::fail(const aws_error& error, QObject* context, handler on_outcome)
{
    aws_outcome outcome;
    // With `context` as receiver, the timer is dropped unheard if that object is destroyed first.
    outcome.error = error;
    // Like every outcome: later, from the event loop, never inside the caller's own call.
    QTimer::singleShot(0, context, [on_outcome, outcome] { on_outcome(outcome); });
}

aws_http_call::description aws_service_client::prepared(aws_http_call::description what) const
{
    what.credentials = credentials;
    what.region = config.region.toUtf8();
    what.service = service;
    what.clock = clock;
    what.timeout_ms = config.request_timeout_ms;
    what.answer_timeout_ms = config.answer_timeout_ms;
    what.follow_redirects = config.follow_redirects;
    return what;
}

void aws_service_client::dispatch(
    aws_http_call::description what, QObject* context, handler on_outcome) const
{
    // A null thread is caught here too, so thread.get() below is valid.
    const QString why = problem();
    if (!why.isEmpty()) {
        fail(aws_error::client_error(why), context, std::move(on_outcome));
        return;
    }

    // The order matters: connected first, so that no outcome can be missed, then moved, and only
    // then started by an event queued to the request thread.
    auto* call = new aws_http_call(std::move(what), worker);
    QObject::connect(
        call, &aws_http_call::finished, context,
        [on_outcome](const aws_outcome& outcome) { on_outcome(outcome); }, Qt::QueuedConnection);
    call->moveToThread(thread.get());
    QMetaObject::invokeMethod(
        call, [call] { call->start(); }, Qt::QueuedConnection);
}

} // namespace ov

#pragma once

#include "ov/upload/s3/aws_client_configuration.h"
#include "ov/upload/s3/aws_credentials.h"
#include "ov/upload/s3/aws_error.h"
#include "ov/upload/s3/aws_http_call.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>

#include <functional>
#include <memory>

class QObject;
class QThread;

namespace ov {

class aws_http_worker;

// What the S3 and SNS clients share: credentials, configuration, the request thread and the
// way an outcome comes back. A request is started from the caller's thread and runs on the
// request thread; its outcome is handed to `handler` on the thread of `context`, through the
// event loop, and never after `context` is gone. Destroying the client drops the requests it
// still runs, unanswered.
//
// Made, used and destroyed on one thread (the GUI thread).
class aws_service_client {
    Q_DECLARE_TR_FUNCTIONS(ov::aws_service_client)

public:
    using handler = std::function<void(const aws_outcome& outcome)>;

    aws_service_client(
        aws_credentials credentials, aws_client_configuration configuration, QByteArray service);
    virtual ~aws_service_client();
    aws_service_client(const aws_service_client&) = delete;
    aws_service_client& operator=(const aws_service_client&) = delete;

    const aws_client_configuration& configuration() const { return config; }
    // Empty when requests can be sent; otherwise why not (no keys, unusable configuration,
    // the API not initialised).
    QString problem() const;

    // The clock requests are signed with (UTC); tests fix it. Called on the request thread.
    void set_clock(std::function<QDateTime()> clock);

protected:
    // Adds credentials, region, service, clock and time limit to a request.
    aws_http_call::description prepared(aws_http_call::description what) const;
    // Runs a prepared request.
    void dispatch(aws_http_call::description what, QObject* context, handler on_outcome) const;
    // Hands `on_outcome` a failure without sending anything.
    static void fail(const aws_error& error, QObject* context, handler on_outcome);

    aws_credentials credentials;
    aws_client_configuration config;
    QByteArray service;

private:
    std::function<QDateTime()> clock;
    std::shared_ptr<QThread> thread;
    aws_http_worker* worker = nullptr;
};

} // namespace ov

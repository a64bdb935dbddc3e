#pragma once

#include "ov/upload/upload_package.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <map>
#include <memory>

namespace ov {

class aws_outcome;
class s3_client;
class sns_client;

// One upload job for Amazon S3: its files are put one after the other into one bucket, each
// under the key prefix + delimiter + its path relative to the folder it was added from, with
// one put in flight at a time. A failed put is tried again up to five times when the failure
// may pass; each file ends as done or failed. When every file is up and the package's
// notification switch is on, it publishes one SNS notification. Its progress is kept in a
// ".item" state file so that it survives a restart.
//
// Threads: everything runs on the package's (GUI) thread. The outcome of a put or a publish
// arrives from the client's request thread through the event loop, and only while the package
// exists. The clients are lent by the provider and shared: a package keeps using the clients it
// was given until it is processed again, even when the provider has made new ones meanwhile.
class amazon_s3_upload_package : public upload_package {
    Q_OBJECT

public:
    amazon_s3_upload_package(const QString& prefix, const QString& id);
    ~amazon_s3_upload_package() override;

    void process() override;
    void set_params(QVariantMap params) override;
    float get_progress() const override;
    bool can_restart() const override;
    void restart() override;
    QString get_error_string() const override;
    bool can_resume() const override;
    bool transfer_under_way() const override;
    void pause() override;
    void resume() override;
    bool save(const QString& folder, std::size_t index) const override;

    // Reads a ".item" file; empty when it is missing, unreadable or damaged.
    static std::shared_ptr<amazon_s3_upload_package> load(const QString& path);

    // The provider lends its clients before it processes the package. Without an S3 client
    // (no keys, no region, an unusable endpoint) the package fails with `missing_reason`.
    void set_clients(std::shared_ptr<const s3_client> s3, std::shared_ptr<const sns_client> sns,
        const QString& missing_reason = QString());

    void send_sns_notification(bool enabled);
    void set_placeholder_values(const std::map<char, QString>& values);

    bool is_started() const { return started; }
    // Lets the provider's next tick process the package anew.
    void clear_started() { started = false; }
    bool is_restored() const { return restored; }
    const QByteArray& get_prefix() const { return prefix; }
    const QVariantMap& get_upload_params() const { return upload_params; }
    const QStringList& get_done_files() const { return done_files; }
    const QStringList& get_failed_files() const { return failed_files; }
    int get_current_file_index() const { return current_file_index; }
    bool get_notification_flag() const { return notification; }
    bool is_request_in_flight() const { return in_flight; }

    // The key of the file at `index`: prefix, delimiter and relative path, byte for byte.
    QByteArray object_key(int index) const;

    static constexpr int retry_limit = 5;
    static constexpr float no_progress = -0.01f;

public slots:
    void upload_one_file();
    void send_sns_notification();

signals:
    void upload_next_file(QPrivateSignal);
    void notify_sns(QPrivateSignal);

private:
    void on_put_outcome(const QString& path, const aws_outcome& outcome);
    void publish_attempt(const QString& message);
    void on_publish_outcome(const QString& message, const aws_outcome& outcome);
    void pause_or_upload_next();
    void pause_or_send_sns_message();
    void move_to_next_file();

    QByteArray prefix;
    std::shared_ptr<const s3_client> s3;
    std::shared_ptr<const sns_client> sns;
    QString missing_client_reason;
    QString error_text;
    QStringList done_files;
    QStringList failed_files;
    int current_file_index = 0;
    bool notification = false;
    bool started = false;
    int retry_counter = 0;
    bool pause_requested = false;
    bool restored = false;
    QVariantMap upload_params;
    // A put or a publish is on its way; its outcome, and nothing else, goes on from there.
    bool in_flight = false;
};

} // namespace ov

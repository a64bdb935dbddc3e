#pragma once

#include "ov/upload/upload_package.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <cstdint>
#include <memory>

class QNetworkReply;

namespace ov {
class http_transfer;
}

// One view of one vehicle for the customer's media service, sent in two stages: an HTTP JSON
// request asks the service for one presigned upload address per file, then each file goes with
// a plain HTTP PUT to its address, one file at a time. "EXTERIOR" and "INTERIOR" ask for
// 360-degree image addresses and name every file; "DETAILS" asks for a number of plain image
// addresses. The service may refuse the revision and name the one it expects; the package then
// takes that revision and asks again.
//
// Made by the finalisation of a shot, queued, started and lent its network access manager by
// tarsken_media_service_provider. Everything runs on the GUI thread; network replies complete
// through the event loop and reach only a package that still exists.
class tarsken_media_service_package : public ov::upload_package {
    Q_OBJECT

public:
    // The service's endpoints below the base address.
    static const QString path_360_degree_images;
    static const QString path_images;
    // How long the presigned addresses are asked to stay valid.
    static constexpr int url_valid_for_seconds = 10800;
    // A transfer or request that moves no data for this long is given up.
    static constexpr int default_inactivity_timeout_ms = 60000;
    // A transfer whose answer has not ended this long after its file was sent is given up,
    // however the answer trickles.
    static constexpr int default_answer_timeout_ms = 120000;
    // The most an answer of the service may hold: it is read whole, and a list of addresses for
    // the files of one package is far smaller.
    static constexpr qint64 max_answer_bytes = 4 * 1024 * 1024;
    // The service may name a new revision this many times in a row before the package gives
    // up, and is asked again only after this pause.
    static constexpr int default_revision_retry_limit = 5;
    static constexpr int default_revision_retry_delay_ms = 1000;

    tarsken_media_service_package(const QString& vin, const QString& view_type, int revision);
    ~tarsken_media_service_package() override;

    // Reads an ".item" file; null when the file is missing, unreadable or damaged.
    static std::shared_ptr<tarsken_media_service_package> load(const QString& path);

    void process() override;
    // Keeps the stored parameters of a restored package that has some.
    void set_params(QVariantMap params) override;
    // -0.01 while waiting or without files, else the part of the files sent.
    float get_progress() const override;
    bool can_restart() const override;
    void restart() override;
    QString get_error_string() const override;
    bool can_resume() const override;
    bool transfer_under_way() const override;
    // The file in transfer is finished first; then the package reports paused.
    void pause() override;
    void resume() override;
    bool save(const QString& folder, std::size_t index) const override;

    // The current revision, raised when the service asked for another.
    int get_revision() const { return revision; }
    const QString& get_vin() const { return vin; }
    const QString& get_view_type() const { return view_type; }
    // 1: 360-degree image request, 2: image request.
    std::uint8_t get_package_kind() const { return package_kind; }
    bool is_processing() const { return processing; }
    // Lets the provider's next tick call process() again.
    void mark_not_started() { processing = false; }
    const QVariantMap& get_upload_params() const { return upload_params; }
    const QStringList& presigned_url_list() const { return presigned_urls; }
    const QStringList& get_done_files() const { return done_files; }
    const QStringList& get_failed_files() const { return failed_files; }
    int get_current_file_index() const { return current_file_index; }

    void set_inactivity_timeout(int ms) { inactivity_timeout_ms = ms; }
    void set_answer_timeout(int ms) { answer_timeout_ms = ms; }
    void set_revision_retry(int limit, int delay_ms)
    {
        revision_retry_limit = limit;
        revision_retry_delay_ms = delay_ms;
    }

    // The file names the address request carries: each relative path with the text after its
    // last "." in lower case (img/Front_01.JPG becomes img/Front_01.jpg).
    static QStringList request_file_names(const QStringList& relative_files);

signals:
    void presigned_urls_ready();
    void upload_next_file();

private slots:
    void get_presigned_urls();
    void on_presigned_urls_ready();
    void upload_one_file();

private:
    void upload_to_s3(const QString& url, const QString& file);
    void on_presigned_urls_answer(QNetworkReply* reply, const QByteArray& sent);
    // The current file could not be sent: count it, go on with the next one.
    void skip_file(const QString& file);
    // Why a transfer was given up by one of its limits, as the operator reads it; empty for any
    // other failure.
    static QString limit_text(const ov::http_transfer& transfer);
    void next_or_pause();
    bool busy() const;

    QStringList presigned_urls;
    QStringList done_files;
    QStringList failed_files;
    bool processing = false;
    int current_file_index = 0;
    bool paused = false;
    bool restartable = true;
    bool restored = false;
    QString error_string;
    QVariantMap upload_params;
    int revision = 0;
    QString vin;
    QString view_type;
    std::uint8_t package_kind = 1;

    // The request or the transfer in flight; only one at a time.
    QPointer<QNetworkReply> running;
    QPointer<ov::http_transfer> running_transfer;
    // A step is due from the event loop (the first transfer, a repeated request).
    bool step_scheduled = false;
    int revision_retries = 0;
    int revision_retry_limit = default_revision_retry_limit;
    int revision_retry_delay_ms = default_revision_retry_delay_ms;
    int inactivity_timeout_ms = default_inactivity_timeout_ms;
    int answer_timeout_ms = default_answer_timeout_ms;
    // The limits by which transfers of this attempt were given up, told with the count of
    // failed files.
    QStringList limit_texts;
};

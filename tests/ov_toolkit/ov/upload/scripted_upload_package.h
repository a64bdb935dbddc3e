#pragma once

#include "ov/upload/upload_package.h"

#include <memory>

// A package whose transfer the test drives: process() reports uploading, and each
// send_file(ok) settles the next file as sent or failed, like a real transfer's outcome from
// the event loop. With `automatic` set, process() and resume() send every file by themselves,
// one per event-loop pass. Its state file holds the common members plus its own counters.
class scripted_upload_package : public ov::upload_package {
    Q_OBJECT

public:
    explicit scripted_upload_package(const QString& id);

    static std::shared_ptr<scripted_upload_package> load(const QString& path);

    void process() override;
    void set_params(QVariantMap params) override;
    float get_progress() const override;
    bool can_restart() const override;
    void restart() override;
    QString get_error_string() const override;
    bool can_resume() const override;
    void pause() override;
    void resume() override;
    bool save(const QString& folder, std::size_t index) const override;

    // Settles the current file; after the last one the package reports done, or error with
    // "<n> files failed to upload." when any failed.
    void send_file(bool ok);
    // Ends the package at once in the error state with this text.
    void fail(const QString& error);
    // Adds a file entry without looking at the disk.
    void add_entry(const QString& local, const QString& relative);

    bool automatic = false;
    bool resumable = true;
    bool restored = false;
    int process_calls = 0;
    int pause_calls = 0;
    int resume_calls = 0;
    int done_count = 0;
    int failed_count = 0;
    QVariantMap params;
    QString error_text;

private:
    void settle(bool ok);
    void next_automatic();

    bool pause_requested = false;
};

#pragma once

#include <QtWidgets/QWidget>

namespace ov {

class upload_provider;
class upload_provider_settings;

// The widget the settings dialog shows for the upload provider: each provider supplies its own
// (upload_provider::create_settings_editor) and reports every edit with a record of the new
// values.
class upload_provider_settings_editor : public QWidget {
    Q_OBJECT

public:
    explicit upload_provider_settings_editor(QWidget* parent = nullptr);
    ~upload_provider_settings_editor() override;

    // Shows the record; the editor edits that record, which stays the caller's.
    virtual void load_settings(upload_provider_settings* settings, upload_provider* provider) = 0;
    // Hides what is not meant for the branding; the base shows everything.
    virtual void hide_branding(const QString& branding_id, bool flag);

signals:
    void settings_changed(ov::upload_provider_settings* settings);
};

} // namespace ov

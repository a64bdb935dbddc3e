#pragma once

#include "ov/upload/ui/upload_provider_settings_editor.h"

#include <QtCore/QSet>
#include <QtCore/QStringList>

class QGridLayout;

namespace ov {

class amazon_s3_upload_provider_settings;
class button_dark;
class checkbox;
class combobox;
class lineedit;

// The settings dialog's editor of the Amazon S3 provider: keys (the secret masked except while
// it is edited), bucket, region from a fixed list, delimiter, and the SNS notification with its
// topic and a message template that is checked before it is kept. Every change is stored in the
// record at once and reported with settings_changed.
class amazon_s3_upload_provider_settings_editor : public upload_provider_settings_editor {
    Q_OBJECT

public:
    struct region_entry {
        const char* name;
        const char* code;
    };
    static const std::vector<region_entry> regions;
    // The page the help button opens: the service's regions and endpoints.
    static const char* const regions_help_url;

    explicit amazon_s3_upload_provider_settings_editor(QWidget* parent = nullptr);
    ~amazon_s3_upload_provider_settings_editor() override;

    void load_settings(upload_provider_settings* settings, upload_provider* provider) override;

    // The errors of a message template, one text per error, in order: "%" + a character of
    // `valid` is a placeholder, "%%" an escaped percent sign, anything else after "%" an error.
    static QStringList validate_template(const QString& text, const QSet<QChar>& valid);
    // "%% = %" for the one placeholder row, rows joined with ", ".
    static QString placeholder_list();
    static QSet<QChar> placeholder_characters();

    amazon_s3_upload_provider_settings* record() const { return settings; }
    lineedit* access_key_edit() const { return access_key; }
    lineedit* secret_key_edit() const { return secret_key; }
    lineedit* bucket_edit() const { return bucket; }
    lineedit* delimiter_edit() const { return delimiter; }
    combobox* region_box() const { return region; }
    checkbox* sns_box() const { return sns_enabled; }
    button_dark* template_button() const { return sns_template; }
    lineedit* sns_arn_edit() const { return sns_arn; }
    button_dark* help_button() const { return help; }

protected:
    // For editors that add rows below these.
    QGridLayout* grid() const { return grid_layout; }
    int& last_row() { return row; }

private:
    void edit_template();
    void update_sns_fields();

    amazon_s3_upload_provider_settings* settings = nullptr;
    lineedit* secret_key = nullptr;
    lineedit* access_key = nullptr;
    lineedit* bucket = nullptr;
    lineedit* delimiter = nullptr;
    combobox* region = nullptr;
    checkbox* sns_enabled = nullptr;
    button_dark* sns_template = nullptr;
    lineedit* sns_arn = nullptr;
    button_dark* help = nullptr;
    int row = -1;
    QGridLayout* grid_layout = nullptr;
};

} // namespace ov

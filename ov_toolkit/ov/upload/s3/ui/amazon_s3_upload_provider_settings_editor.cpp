/*
 * Builds the form for the S3 settings and writes each edit straight into the loaded record,
 * followed by settings_changed. The member `settings` works as the switch: it is null until
 * load_settings has taken a record, and the handlers that write to the record return early while
 * it is null. The message template goes another way: edit_template repeats its dialog until
 * validate_template finds no error or the user cancels, and stores the text only in the first
 * case.
 */
#include "ov/upload/s3/ui/amazon_s3_upload_provider_settings_editor.h"

#include "ov/upload/s3/amazon_s3_upload_provider.h"
#include "ov/upload/s3/amazon_s3_upload_provider_settings.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/checkbox.h"
#include "ov/widgets/combobox.h"
#include "ov/widgets/input_dialog.h"
#include "ov/widgets/lineedit.h"
#include "ov/widgets/message_box.h"

#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

namespace ov {

// The name is what the box shows and is read as UTF-8; the code is what the record stores. The
// order here is the order in the box.
const std::vector<amazon_s3_upload_provider_settings_editor::region_entry>
    amazon_s3_upload_provider_settings_editor::regions = {
        { "US East (N. Virginia)", "us-east-1" },
        { "US East (Ohio)", "us-east-2" },
        { "US West (N. California)", "us-west-1" },
        { "US West (Oregon)", "us-west-2" },
        { "Asia Pacific (Hong Kong)", "ap-east-1" },
        { "Asia Pacific (Mumbai)", "ap-south-1" },
        { "Asia Pacific (Osaka-Local)", "ap-northeast-3" },
        { "Asia Pacific (Seoul)", "ap-northeast-2" },
        { "Asia Pacific (Singapore)", "ap-southeast-1" },
        { "Asia Pacific (Sydney)", "ap-southeast-2" },
        { "Asia Pacific (Tokyo)", "ap-northeast-1" },
        { "Canada (Central)", "ca-central-1" },
        { "Europe (Frankfurt)", "eu-central-1" },
        { "Europe (Ireland)", "eu-west-1" },
        { "Europe (London)", "eu-west-2" },
        { "Europe (Paris)", "eu-west-3" },
        { "Europe (Stockholm)", "eu-north-1" },
        { "Middle East (Bahrain)", "me-south-1" },
        { "South America (S\u00e3o Paulo)", "sa-east-1" },
    };

const char* const amazon_s3_upload_provider_settings_editor::regions_help_url
    = "https://docs.aws.amazon.com/general/latest/gr/s3.html";

namespace {

const pixel_argb icon_highlight { 0xFFF0F0F0u };
const pixel_argb icon_normal { 0xFF818885u };

button_dark* small_button(const QString& icon, QWidget* parent)
{
    auto* button = new button_dark(parent);
    button->setFixedSize(23, 22);
    button->set_icon(icon, -1, -1, icon_highlight, icon_normal);
    return button;
}

} // namespace

amazon_s3_upload_provider_settings_editor::amazon_s3_upload_provider_settings_editor(
    QWidget* parent)
    : upload_provider_settings_editor(parent)
{
    secret_key = new lineedit(this);
    access_key = new lineedit(this);
    bucket = new lineedit(this);
    delimiter = new lineedit(this);
    region = new combobox(true, this);
    sns_enabled = new checkbox(tr("Send SNS message after complete package"), this, false);
    sns_template
        = small_button(QStringLiteral(":/icons_for_small_Buttons_23x22or27x27/rename.png"), this);
    sns_arn = new lineedit(this);
    help = small_button(QStringLiteral(":/images/icon_help.png"), this);

    // Shown while it is typed, masked otherwise: nobody reads it over the operator's shoulder.
    secret_key->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    // The code travels as item data: the change handler reads it back with currentData and
    // load_settings finds the entry by it, so names can be reworded without touching stored
    // settings.
    for (const region_entry& entry : regions)
        region->addItem(QString::fromUtf8(entry.name), QString::fromLatin1(entry.code));

    grid_layout = new QGridLayout(this);
    grid_layout->setHorizontalSpacing(10);
    grid_layout->setContentsMargins(0, 0, 0, 0);
    grid_layout->setColumnStretch(1, 1);
    // Advances before placing: `row` starts at -1, so the first row is 0, and afterwards
    // last_row() is the last row in use, from which a derived editor goes on. The field covers
    // columns 1 and 2, the button sits in column 3.
    const auto add_row = [this](QWidget* label, QWidget* field, QWidget* button) {
        ++row;
        grid_layout->addWidget(label, row, 0);
        if (field)
            grid_layout->addWidget(field, row, 1, 1, 2);
        if (button)
            grid_layout->addWidget(button, row, 3);
    };
    add_row(new QLabel(tr("Access Key"), this), access_key, nullptr);
    add_row(new QLabel(tr("Secret Key"), this), secret_key, nullptr);
    add_row(new QLabel(tr("Bucket"), this), bucket, nullptr);
    add_row(new QLabel(tr("Region"), this), region, help);
    add_row(new QLabel(tr("Delimiter"), this), delimiter, nullptr);
    // The checkbox covers columns 0 to 2, which add_row cannot do, so the row is advanced by hand.
    // Access Key to Delimiter take rows 0 to 4, this one is 5 and the ARN 6.
    ++row;
    grid_layout->addWidget(sns_enabled, row, 0, 1, 3);
    grid_layout->addWidget(sns_template, row, 3);
    add_row(new QLabel(QStringLiteral("SNS ARN"), this), sns_arn, nullptr);

    // The member pointer names the field an edit writes to, so the line edits share one handler.
    // The inner lambda copies `edit` and `field`, as it outlives this call. editingFinished comes
    // on Return or loss of focus, not on each keystroke, and setText does not raise it.
    const auto on_edit
        = [this](lineedit* edit, QString amazon_s3_upload_provider_settings::*field) {
              connect(edit, &QLineEdit::editingFinished, this, [this, edit, field] {
                  if (!settings)
                      return;
                  settings->*field = edit->text();
                  emit settings_changed(settings);
              });
          };
    on_edit(access_key, &amazon_s3_upload_provider_settings::access_key);
    on_edit(secret_key, &amazon_s3_upload_provider_settings::secret_key);
    on_edit(bucket, &amazon_s3_upload_provider_settings::bucket);
    on_edit(delimiter, &amazon_s3_upload_provider_settings::delimiter);
    on_edit(sns_arn, &amazon_s3_upload_provider_settings::sns_arn);

    // Unlike editingFinished, this signal also comes when code changes the index, so the null
    // check is what keeps load_settings from writing through it.
    connect(region, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) {
        if (!settings)
            return;
        settings->region = region->currentData().toString();
        emit settings_changed(settings);
    });
    // clicked comes from the user and not from setChecked, which is why load_settings has to call
    // update_sns_fields itself.
    connect(sns_enabled, &QCheckBox::clicked, this, [this](bool) {
        if (!settings)
            return;
        settings->sns_enabled = sns_enabled->isChecked();
        update_sns_fields();
        emit settings_changed(settings);
    });
    connect(help, &QPushButton::clicked, this,
        [] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(regions_help_url))); });
    connect(sns_template, &QPushButton::clicked, this, [this] { edit_template(); });
}

amazon_s3_upload_provider_settings_editor::~amazon_s3_upload_provider_settings_editor() = default;

// Only the widgets are switched: the ARN and the template stay in the record while the
// notification is off, and are there again when it is turned on.
void amazon_s3_upload_provider_settings_editor::update_sns_fields()
{
    const bool on = sns_enabled->isChecked();
    sns_arn->setEnabled(on);
    sns_template->setEnabled(on);
}

void amazon_s3_upload_provider_settings_editor::load_settings(
    upload_provider_settings* record, upload_provider* provider)
{
    // When a second record is loaded, the previous one would otherwise receive the new region from
    // setCurrentIndex below. A null record leaves the editor detached, and later edits go nowhere.
    settings = nullptr;
    if (!record)
        return;
    auto* s3_record = dynamic_cast<amazon_s3_upload_provider_settings*>(record);
    if (!s3_record || !dynamic_cast<amazon_s3_upload_provider*>(provider)) {
        // The cast gives null for a record of another type, which also leaves the editor detached.
        settings = s3_record;
        return;
    }
    // Filled before the record is taken, so that filling reports nothing back into it.
    access_key->setText(s3_record->access_key);
    secret_key->setText(s3_record->secret_key);
    bucket->setText(s3_record->bucket);
    delimiter->setText(s3_record->delimiter);
    // Looks the region up by its code, not its name. A code outside the list gives -1, and the
    // record then keeps its region until the user picks an entry.
    const int index = region->findData(
        s3_record->region, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        region->setCurrentIndex(index);
    sns_enabled->setChecked(s3_record->sns_enabled);
    sns_arn->setText(s3_record->sns_arn);
    update_sns_fields();
    settings = s3_record;
}

QString amazon_s3_upload_provider_settings_editor::placeholder_list()
{
    QStringList rows;
    for (const auto& row : amazon_s3_upload_provider::placeholders)
        rows << QStringLiteral("%") + QLatin1Char(row.first) + QStringLiteral(" = ") + row.second;
    return rows.join(QStringLiteral(", "));
}

// Taken from the same table as placeholder_list, so what the dialog lists and what the check
// accepts cannot drift apart.
QSet<QChar> amazon_s3_upload_provider_settings_editor::placeholder_characters()
{
    QSet<QChar> characters;
    for (const auto& row : amazon_s3_upload_provider::placeholders)
        characters.insert(QLatin1Char(row.first));
    return characters;
}

QStringList amazon_s3_upload_provider_settings_editor::validate_template(
    const QString& text, const QSet<QChar>& valid)
{
    QStringList errors;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int l = 0; l < lines.size(); ++l) {
        const QString& line = lines.at(l);
        int i = 0;
        while (i < line.size()) {
            if (line.at(i) != QLatin1Char('%')) {
                ++i;
                continue;
            }
            // The text was split at line breaks first, so a placeholder cannot reach into the next
            // line.
            if (i == line.size() - 1) {
                errors << tr("Unterminated % in line %1 at column %2.").arg(l + 1).arg(i + 1);
                break;
            }
            const QChar next = line.at(i + 1);
            if (!valid.contains(next))
                errors << tr("Invalid placeholder '%1' in line %2 at column %3.")
                              .arg(next)
                              .arg(l + 1)
                              .arg(i + 1);
            // Steps over both characters, even after an error. Otherwise the second sign of "%%"
            // would be taken for the start of a new placeholder.
            i += 2;
        }
    }
    return errors;
}

void amazon_s3_upload_provider_settings_editor::edit_template()
{
    if (!settings)
        return;
    const QString list = placeholder_list();
    const QSet<QChar> valid = placeholder_characters();
    QString text = settings->sns_message_template;
    // Each round opens with the text last entered, so a rejected template comes back for
    // correction instead of being lost. Cancelling in any round leaves the record as it was.
    for (;;) {
        bool ok = false;
        const QString entered
            = input_dialog::get_multi_line_text(this, tr("Edit SNS message template"),
                tr("Valid SNS message template placeholders:\n%1").arg(list), text, &ok);
        if (!ok)
            return;
        text = entered;
        const QStringList errors = validate_template(text, valid);
        if (errors.isEmpty()) {
            settings->sns_message_template = text;
            emit settings_changed(settings);
            return;
        }
        QString listed;
        for (const QString& error : errors)
            listed += QStringLiteral("- ") + error + QLatin1Char('\n');
        // tr() replaces %n with the error count; arg() then fills the lowest numbered marker left,
        // which is %2.
        message_box::warning(this, tr("Invalid message template"),
            tr("The SNS message template is invalid. It contains the following %n errors:\n%2\n"
               "Please fix them or discard your changes.",
                nullptr, int(errors.size()))
                .arg(listed),
            QMessageBox::Ok, QMessageBox::Ok);
    }
}

} // namespace ov

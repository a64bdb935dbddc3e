/*
 * Adds a checkbox and a prefix field to the base S3 editor for each packet type the product
 * profile produces. The rows bypass the settings record: they are filled from the QSettings member
 * and write back to it directly, without a settings_changed signal. Widgets are filed by the
 * position of their id in the provider's packet_type_ids, and the two lookup methods search with
 * that same position.
 */
#include "uploads/s3/amazon_s3_upload_provider_settings_editor_ts.h"

#include "config/application_config.h"
#include "config/settings_keys.h"
#include "ov/widgets/checkbox.h"
#include "ov/widgets/lineedit.h"
#include "uploads/s3/amazon_s3_upload_provider_ts.h"

#include <QtWidgets/QGridLayout>

amazon_s3_upload_provider_settings_editor_ts::amazon_s3_upload_provider_settings_editor_ts(
    QWidget* parent)
    : ov::amazon_s3_upload_provider_settings_editor(parent)
{
    const auto config = application_config::instance();
    const bool photo_only = config->details_only;
    // The editor's order, which differs from the upload order: the web-spin export after the
    // detail kinds.
    QList<QPair<QString, QString>> rows;
    if (!photo_only) {
        // The labels are translated in the provider's context, so they share their translations
        // with the names from get_packet_types.
        rows.append({ QStringLiteral("originals"), amazon_s3_upload_provider_ts::tr("Originals") });
        rows.append({ QStringLiteral("extracted_originals"),
            amazon_s3_upload_provider_ts::tr("Extracted Originals") });
    }
    if (config->enable_detail_shot) {
        // Only the label changes for a photo-only profile; the id stays "details", and with it the
        // settings keys.
        rows.append({ QStringLiteral("details"),
            photo_only ? amazon_s3_upload_provider_ts::tr("Photos")
                       : amazon_s3_upload_provider_ts::tr("Details") });
        rows.append({ QStringLiteral("extracted_details"),
            photo_only ? amazon_s3_upload_provider_ts::tr("Extracted Photos")
                       : amazon_s3_upload_provider_ts::tr("Extracted Details") });
    }
    if (!photo_only)
        rows.append(
            { QStringLiteral("korvelle"), amazon_s3_upload_provider_ts::tr("360 Korvelle") });
    if (config->enable_interior_mode) {
        rows.append(
            { QStringLiteral("interior"), amazon_s3_upload_provider_ts::tr("360 Interior") });
        rows.append({ QStringLiteral("interior_tiles"),
            amazon_s3_upload_provider_ts::tr("360 Interior Tiles") });
    }

    for (const auto& row : rows) {
        // The slot is the position in packet_type_ids, not the row. With all kinds produced,
        // "korvelle" is the fifth row but slot 6. Each id used above must be in that list, since
        // indexOf would otherwise give -1 and the array index below would be out of range.
        const int slot = amazon_s3_upload_provider_ts::packet_type_ids.indexOf(row.first);
        const ov::settings_key::entry process
            = settings_keys::amazon_s3_process.with_suffix(row.first);
        const ov::settings_key::entry prefix
            = settings_keys::amazon_s3_prefix.with_suffix(row.first);
        auto* box = new ov::checkbox(
            tr("Upload %1 with prefix").arg(row.second), this, process.value(settings).toBool());
        auto* edit = new ov::lineedit(prefix.value(settings).toString(), this);
        edit->setEnabled(box->isChecked());
        // The entries are captured by value because the loop's own copies end with each pass,
        // while the handlers live on with the widgets. Switching a box off stores false and leaves
        // the prefix text and its key as they are.
        connect(box, &QCheckBox::clicked, this, [this, box, edit, process] {
            edit->setEnabled(box->isChecked());
            process.set_value(settings, box->isChecked());
        });
        connect(edit, &QLineEdit::editingFinished, this,
            [this, edit, prefix] { prefix.set_value(settings, edit->text()); });
        // The row counter is shared with the base editor; raising it first puts the new row below
        // the existing ones instead of on top of the last.
        ++last_row();
        grid()->addWidget(box, last_row(), 0);
        grid()->addWidget(edit, last_row(), 1);
        process_boxes[static_cast<std::size_t>(slot)] = box;
        prefix_edits[static_cast<std::size_t>(slot)] = edit;
    }
}

amazon_s3_upload_provider_settings_editor_ts::~amazon_s3_upload_provider_settings_editor_ts()
    = default;

ov::checkbox* amazon_s3_upload_provider_settings_editor_ts::process_box(const QString& id) const
{
    // Null comes about in two ways: an unknown id gives slot -1, and a known id without a row
    // finds its array element still at its initial null.
    const int slot = amazon_s3_upload_provider_ts::packet_type_ids.indexOf(id);
    return slot < 0 ? nullptr : process_boxes[static_cast<std::size_t>(slot)];
}

ov::lineedit* amazon_s3_upload_provider_settings_editor_ts::prefix_edit(const QString& id) const
{
    const int slot = amazon_s3_upload_provider_ts::packet_type_ids.indexOf(id);
    return slot < 0 ? nullptr : prefix_edits[static_cast<std::size_t>(slot)];
}

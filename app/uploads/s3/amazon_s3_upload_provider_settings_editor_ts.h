#pragma once

#include "ov/upload/s3/ui/amazon_s3_upload_provider_settings_editor.h"

#include <QtCore/QSettings>

#include <array>

namespace ov {
class checkbox;
class lineedit;
} // namespace ov

// The S3 editor with one row per packet type below its own rows: "Upload <label> with prefix"
// and the prefix. Both are written into the settings store as soon as they change, under the
// packet type's process and prefix keys; the prefix field is enabled only while its box is on.
class amazon_s3_upload_provider_settings_editor_ts
    : public ov::amazon_s3_upload_provider_settings_editor {
    Q_OBJECT

public:
    explicit amazon_s3_upload_provider_settings_editor_ts(QWidget* parent = nullptr);
    ~amazon_s3_upload_provider_settings_editor_ts() override;

    // By packet type id; null for a packet type the profile does not produce.
    ov::checkbox* process_box(const QString& id) const;
    ov::lineedit* prefix_edit(const QString& id) const;

private:
    QSettings settings;
    // In the order originals, extracted_originals, details, extracted_details, interior,
    // interior_tiles, korvelle.
    std::array<ov::checkbox*, 7> process_boxes {};
    std::array<ov::lineedit*, 7> prefix_edits {};
};

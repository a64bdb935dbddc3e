/*
 * Supplies an upload provider with one real setting, so the upload section of the settings dialog
 * can be tested without a service. The provider turns a stored map into a record and creates the
 * editor; the editor shows the record's bucket, writes the field back on editingFinished and emits
 * settings_changed with the same record. load_settings has to run before the field is edited,
 * because the handler dereferences the record.
 */
#pragma once

#include "ov/upload/ui/upload_provider_settings_editor.h"
#include "ov/upload/upload_provider.h"
#include "ov/upload/upload_provider_settings.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace settings_test {

// A provider record of two entries, one of them bookkeeping that must never reach the store.
class fake_upload_settings : public ov::upload_provider_settings {
public:
    QString bucket = QStringLiteral("default-bucket");

    QString get_identifier() const override { return QStringLiteral("fake_provider"); }
    bool read_from_map(const QVariantMap& map) override
    {
        // The current value is the fallback, so a map without the key leaves bucket as it was and
        // still counts as read.
        bucket = map.value(QStringLiteral("upload/fake/bucket"), bucket).toString();
        return true;
    }
    void write_to_map(QVariantMap& map, bool) const override
    {
        map.insert(QStringLiteral("upload/fake/bucket"), bucket);
        // The dialog tests search the store for names with a leading underscore to prove that this
        // entry was not flattened into a key of its own.
        map.insert(QStringLiteral("_fake_bookkeeping"), 1);
    }
};

class fake_upload_editor : public ov::upload_provider_settings_editor {
public:
    // Not owned: the editor changes the record it was given in place.
    fake_upload_settings* record = nullptr;
    QLineEdit* edit_bucket;
    QString hidden_for;
    bool hide_flag = false;

    explicit fake_upload_editor(QWidget* parent)
        : ov::upload_provider_settings_editor(parent)
        , edit_bucket(new QLineEdit(this))
    {
        edit_bucket->setObjectName(QStringLiteral("edit_fake_bucket"));
        (new QVBoxLayout(this))->addWidget(edit_bucket);
        connect(edit_bucket, &QLineEdit::editingFinished, this, [this] {
            record->bucket = edit_bucket->text();
            emit settings_changed(record);
        });
    }
    void load_settings(ov::upload_provider_settings* settings, ov::upload_provider*) override
    {
        // The cast is unchecked, so no other record type may be passed in here.
        record = static_cast<fake_upload_settings*>(settings);
        edit_bucket->setText(record->bucket);
    }
    void hide_branding(const QString& branding_id, bool flag) override
    {
        hidden_for = branding_id;
        hide_flag = flag;
    }
};

class fake_upload_provider : public ov::upload_provider {
public:
    QString get_name() const override { return QStringLiteral("Fake Upload Service"); }
    ov::upload_provider_settings* load_settings(const QVariantMap& map) const override
    {
        auto* record = new fake_upload_settings;
        // A map of another type, or without one, is skipped and the default bucket stays; the
        // caller gets a record either way.
        if (map.value(QStringLiteral("__type__")).toString() == record->get_identifier())
            record->read_from_map(map);
        return record;
    }
    QString get_settings_identifier() const override { return QStringLiteral("fake_provider"); }
    std::vector<ov::settings_key::entry> get_settings_keys() const override
    {
        return { { QStringLiteral("upload/fake/bucket"), QStringLiteral("default-bucket") } };
    }
    ov::upload_provider_settings_editor* create_settings_editor(QWidget* parent) const override
    {
        return new fake_upload_editor(parent);
    }
    void pause() override { }
    void resume() override { }
    bool set_credentials(const QVariantMap&) override { return true; }

protected:
    std::shared_ptr<ov::upload_package> load_package(const QString&) const override
    {
        return nullptr;
    }
};

} // namespace settings_test

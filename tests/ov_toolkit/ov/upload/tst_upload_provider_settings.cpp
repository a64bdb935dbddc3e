/*
 * Checks how a provider's settings travel between a QVariantMap, a settings record, an editor
 * widget and QSettings, with a scripted provider and two small local classes as the moving parts.
 * A stored map becomes a record through load_settings, the editor writes edits into that record,
 * and its signal lets a handler save the record back. The tests share the default QSettings store,
 * so each run starts by emptying it. Presets, foreign maps, unreadable maps and null records are
 * covered beside the plain path.
 */
#include "ov/upload/ui/upload_provider_settings_editor.h"
#include "scripted_upload_provider.h"

#include <QtCore/QSettings>
#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

// The least editor a provider can have: one field for the host, hide_branding not overridden.
class host_editor : public ov::upload_provider_settings_editor {
public:
    explicit host_editor(QWidget* parent)
        : ov::upload_provider_settings_editor(parent)
        , field(new QLineEdit(this))
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(field);
        // textEdited fires for typing but not for setText, so filling the field in load_settings
        // neither writes to the record nor emits settings_changed. Typing before a record has been
        // loaded is dropped.
        connect(field, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (!record)
                return;
            // The record has to be updated before the signal goes out, because receivers read the
            // new value through the pointer they are handed.
            record->host = text;
            emit settings_changed(record);
        });
    }
    void load_settings(ov::upload_provider_settings* settings, ov::upload_provider*) override
    {
        // The cast is unchecked: the caller must pass a non-null scripted_upload_settings. The
        // pointer is kept, not owned, so the record has to stay alive for as long as the field can
        // be edited.
        record = static_cast<scripted_upload_settings*>(settings);
        field->setText(record->host);
    }
    QLineEdit* field;
    scripted_upload_settings* record = nullptr;
};

// A record whose map carries, besides an ordinary key, bookkeeping keys that begin with "_".
class bookkeeping_record : public ov::upload_provider_settings {
public:
    QString get_identifier() const override { return "bookkeeping"; }
    bool read_from_map(const QVariantMap&) override { return true; }
    void write_to_map(QVariantMap& map, bool) const override
    {
        map.insert("upload/x/bucket", "photos");
        map.insert("__type__", "bookkeeping");
        map.insert("_row", 3);
        // An underscore past the first character does not make a key bookkeeping; a filter that
        // searched the whole key would wrongly drop this one.
        map.insert("a_key_with_underscore_inside", 1);
    }
};

} // namespace

// Qt Test runs the private slots by name: a slot ending in _data supplies the rows for the slot
// named without that suffix.
class tst_upload_provider_settings : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test and again before every data row, so a flag stored for one row cannot
    // leak into the next.
    void init() { QSettings().clear(); }

    void apply_to_settings_writes_only_ordinary_keys()
    {
        QSettings store;
        store.setValue("upload/x/region", "eu");
        bookkeeping_record().apply_to_settings(store);
        QCOMPARE(store.value("upload/x/bucket").toString(), QStringLiteral("photos"));
        QCOMPARE(store.value("a_key_with_underscore_inside").toInt(), 1);
        QVERIFY(!store.contains("__type__"));
        QVERIFY(!store.contains("_row"));
        // What the map does not hold stays as it was.
        QCOMPARE(store.value("upload/x/region").toString(), QStringLiteral("eu"));
    }

    void save_settings_tags_the_map()
    {
        scripted_upload_provider provider;
        scripted_upload_settings record;
        record.host = "media.local";
        record.user = "studio";
        // The whole map is compared, so an extra or missing key fails as surely as a wrong value.
        QCOMPARE(provider.save_settings(&record, false),
            QVariantMap({ { "__type__", "test_upload" }, { "upload/test/host", "media.local" },
                { "upload/test/user", "studio" }, { "_row", 1 } }));
        // A null record yields an empty map, without even the type tag.
        QVERIFY(provider.save_settings(nullptr, false).isEmpty());
    }

    // For a preset the record leaves out what its content flag excludes.
    void save_settings_for_a_preset_data()
    {
        QTest::addColumn<QVariant>("flag"); // invalid: not in the store (default true)
        QTest::addColumn<bool>("with_user");
        QTest::newRow("flag unset") << QVariant() << true;
        QTest::newRow("flag on") << QVariant(true) << true;
        QTest::newRow("flag off") << QVariant(false) << false;
    }
    void save_settings_for_a_preset()
    {
        QFETCH(QVariant, flag);
        QFETCH(bool, with_user);
        // This temporary QSettings and the one the provider reads work on the same location in one
        // process, so the value is visible at once without a sync.
        if (flag.isValid())
            QSettings().setValue("preset/store_test_user", flag);
        scripted_upload_provider provider;
        scripted_upload_settings record;
        const QVariantMap map = provider.save_settings(&record, true);
        QCOMPARE(map.value("__type__").toString(), QStringLiteral("test_upload"));
        QVERIFY(map.contains("upload/test/host"));
        QCOMPARE(map.contains("upload/test/user"), with_user);
        // Not for a preset: everything.
        QVERIFY(provider.save_settings(&record, false).contains("upload/test/user"));
    }

    void load_settings_data()
    {
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("host");
        const QVariantMap values { { "upload/test/host", "media.local" } };
        QVariantMap own = values;
        own.insert("__type__", "test_upload");
        QVariantMap other = values;
        other.insert("__type__", "amazon_s3");
        // Built from the provider's own kind of map, so the refusal can only come from the added
        // key and not from a type mismatch.
        QVariantMap refused = own;
        refused.insert("_readable", false);
        QTest::newRow("own kind") << own << true << "media.local";
        // Without a matching type tag the map's values are ignored: a record still comes back, but
        // its host is the default "localhost" and not "media.local".
        QTest::newRow("no type") << values << true << "localhost";
        QTest::newRow("another provider's") << other << true << "localhost";
        QTest::newRow("empty") << QVariantMap() << true << "localhost";
        QTest::newRow("unreadable") << refused << false << QString();
    }
    void load_settings()
    {
        QFETCH(QVariantMap, map);
        QFETCH(bool, result);
        QFETCH(QString, host);
        scripted_upload_provider provider;
        // The caller owns the record that load_settings returns.
        std::unique_ptr<ov::upload_provider_settings> record(provider.load_settings(map));
        QCOMPARE(bool(record), result);
        // The unreadable row returns no record, so its empty host is only a filler and is not
        // compared.
        if (record)
            QCOMPARE(static_cast<scripted_upload_settings*>(record.get())->host, host);
    }

    // The settings dialog's road: the stored map, the record, the editor, the edit, the store.
    void editor_round_trip()
    {
        QSettings store;
        scripted_upload_provider provider;
        provider.editor_factory = [](QWidget* parent) { return new host_editor(parent); };
        store.setValue("upload/settings",
            QVariantMap { { "__type__", "test_upload" }, { "upload/test/host", "old.local" } });

        QWidget dialog;
        // The dialog is the editor's parent and deletes it, hence the plain pointer.
        auto* editor = static_cast<host_editor*>(provider.create_settings_editor(&dialog));
        QVERIFY(editor);
        QCOMPARE(editor->parent(), &dialog);
        std::unique_ptr<ov::upload_provider_settings> record(
            provider.load_settings(store.value("upload/settings").toMap()));
        editor->load_settings(record.get(), &provider);
        QCOMPARE(editor->field->text(), QStringLiteral("old.local"));

        QSignalSpy changed(editor, &ov::upload_provider_settings_editor::settings_changed);
        // Plays the dialog's part by storing each edit twice: as separate keys, and as the tagged
        // map from which the next load_settings would build a record.
        connect(editor, &ov::upload_provider_settings_editor::settings_changed,
            [&](ov::upload_provider_settings* edited) {
                edited->apply_to_settings(store);
                store.setValue("upload/settings", provider.save_settings(edited, false));
            });
        // Clearing by setText emits nothing, so the count below comes from typing alone:
        // "new.local" has nine characters and gives nine signals.
        editor->field->setText(QString());
        QTest::keyClicks(editor->field, "new.local");
        QCOMPARE(changed.count(), 9);
        QCOMPARE(changed.last().at(0).value<ov::upload_provider_settings*>(), record.get());
        QCOMPARE(store.value("upload/test/host").toString(), QStringLiteral("new.local"));
        QCOMPARE(store.value("upload/settings").toMap().value("upload/test/host").toString(),
            QStringLiteral("new.local"));
        // Closes the circle: the provider takes the edited host back from the store.
        provider.set_parameters(store);
        QCOMPARE(provider.host, QStringLiteral("new.local"));
    }

    void hide_branding_of_the_base_changes_nothing()
    {
        QWidget dialog;
        // Declared after the dialog so that it is destroyed first and leaves the dialog's child
        // list; the other order would have the dialog delete an object on the stack.
        host_editor editor(&dialog);
        // A child counts as visible only once its window is shown, so the checks below depend on
        // this call.
        dialog.show();
        QVERIFY(editor.field->isVisible());
        editor.hide_branding("tarsken", true);
        editor.hide_branding(QString(), false);
        QVERIFY(editor.isVisible());
        QVERIFY(editor.field->isVisible());
    }
};

// Supplies a main with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_upload_provider_settings)
#include "tst_upload_provider_settings.moc"

// The media-service settings record (maps, presets, the settings store) and its editor in the
// settings dialog.
#include "config/settings_keys.h"
#include "uploads/media_service/tarsken_media_service_provider.h"
#include "uploads/media_service/tarsken_media_service_settings.h"
#include "uploads/media_service/ui/tarsken_media_service_settings_editor.h"

#include <QtCore/QSettings>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>

#include <memory>

namespace {

// Both key names are written out in full, so a key renamed in the application makes these tests
// fail: settings and presets already stored under the old name would no longer be found.
const QString env_key = QStringLiteral("upload/tarsken_s3/api_env");
const QString country_key = QStringLiteral("upload/tarsken_s3/dealer_country");

// A record of another provider.
class other_record : public ov::upload_provider_settings {
public:
    // Differs from the media-service record both in its class and in this identifier, so the
    // editor has nothing in it to edit.
    QString get_identifier() const override { return "amazon_s3"; }
    bool read_from_map(const QVariantMap&) override { return true; }
    void write_to_map(QVariantMap&, bool) const override { }
};

// Matches the visible caption exactly, so a changed caption breaks the lookup. Returns nullptr
// when no button fits, and the tests dereference the result directly.
QRadioButton* radio(QWidget& editor, const QString& text)
{
    for (QRadioButton* button : editor.findChildren<QRadioButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

QLabel* label(QWidget& editor, const QString& text)
{
    // findChildren searches nested widgets too, so the lookup does not depend on how the editor
    // groups its rows.
    for (QLabel* l : editor.findChildren<QLabel*>()) {
        if (l->text() == text)
            return l;
    }
    return nullptr;
}

} // namespace

// Follows the record through the forms it takes: the variant map the provider loads and saves, the
// flat keys in QSettings, and the widgets of the editor. The provider is built anew in each test
// that needs one, so what tests could share is the default settings store, which init() empties.
class tst_tarsken_media_service_settings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A default-constructed QSettings picks its storage from these two names. They must be set
        // before the first such object, which init() creates, and being the test's own they keep
        // clear() away from other applications' settings.
        QCoreApplication::setOrganizationName(QStringLiteral("tst_tarsken_media_service_settings"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_tarsken_media_service_settings"));
        // Changes the environment of this process only, and does so before any test creates a
        // provider. The address is the local machine.
        qputenv("TARSKEN_API_URL", "http://127.0.0.1:9");
    }

    // Qt Test calls this before every data row as well as every plain test, so flags stored by one
    // row of save_settings cannot leak into the next.
    void init() { QSettings().clear(); }

    void load_settings_data()
    {
        // The column types must equal those named in QFETCH, hence the unsigned literals in the
        // rows. A plain string literal streamed into a row becomes a QString.
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<unsigned int>("api_env");
        QTest::addColumn<QString>("country");
        QTest::newRow("own map") << QVariantMap { { "__type__", "tarsken_s3" }, { env_key, 2u },
            { country_key, "at" } }
                                 << 2u << "at";
        // A map of the right type that lacks the environment gives 0, the number an absent value
        // converts to. The maps refused below leave 1 and an empty country, so 0 and 1 tell "read
        // but absent" from "not read".
        QTest::newRow("own map without environment")
            << QVariantMap { { "__type__", "tarsken_s3" }, { country_key, "at" } } << 0u << "at";
        QTest::newRow("another provider's map")
            << QVariantMap { { "__type__", "amazon_s3" }, { env_key, 2u }, { country_key, "at" } }
            << 1u << "";
        // Without "__type__" the map is refused as a whole: the environment 2 in it is ignored and
        // the record stays at 1.
        QTest::newRow("no type") << QVariantMap { { env_key, 2u } } << 1u << "";
        QTest::newRow("empty") << QVariantMap() << 1u << "";
    }

    void load_settings()
    {
        QFETCH(QVariantMap, map);
        QFETCH(unsigned int, api_env);
        QFETCH(QString, country);
        tarsken_media_service_provider provider;
        // The caller owns the returned record. One is expected even for a refused or empty map, so
        // a null result fails the check below.
        std::unique_ptr<ov::upload_provider_settings> record(provider.load_settings(map));
        // The cast gives null both for a null record and for one of another class, and QVERIFY
        // then leaves the test before the fields are read.
        auto* own = dynamic_cast<tarsken_media_service_settings*>(record.get());
        QVERIFY(own);
        QCOMPARE(own->api_env, api_env);
        QCOMPARE(own->dealer_country, country);
        QCOMPARE(own->get_identifier(), QString("tarsken_s3"));
    }

    // What a preset keeps follows the operator's choice; the settings store gets everything.
    void save_settings_data()
    {
        QTest::addColumn<bool>("for_preset");
        QTest::addColumn<bool>("store_env");
        QTest::addColumn<bool>("store_country");
        QTest::addColumn<QStringList>("keys");
        // Listed in sorted order, because the test sorts the keys it finds: the underscore of
        // "__type__" comes before "u", and "api_env" before "dealer_country".
        const QStringList all { "__type__", env_key, country_key };
        // Both flags are off and still all three keys are expected, which shows that the flags
        // count for presets only.
        QTest::newRow("store") << false << false << false << all;
        QTest::newRow("preset, both") << true << true << true << all;
        QTest::newRow("preset, no environment")
            << true << false << true << QStringList { "__type__", country_key };
        QTest::newRow("preset, no country")
            << true << true << false << QStringList { "__type__", env_key };
        QTest::newRow("preset, neither") << true << false << false << QStringList { "__type__" };
    }

    void save_settings()
    {
        QFETCH(bool, for_preset);
        QFETCH(bool, store_env);
        QFETCH(bool, store_country);
        QFETCH(QStringList, keys);
        // save_settings takes no flags as arguments, so they are passed through the default store.
        // QSettings objects in one process that use the same store see each other's changes at
        // once, so no sync() is needed.
        QSettings store;
        store.setValue(settings_keys::preset::store_tarsken_env.key, store_env);
        store.setValue(settings_keys::preset::store_tarsken_country.key, store_country);
        tarsken_media_service_settings record;
        record.api_env = 2;
        record.dealer_country = "fr";
        tarsken_media_service_provider provider;
        const QVariantMap map = provider.save_settings(&record, for_preset);
        QStringList found = map.keys();
        found.sort();
        QCOMPARE(found, keys);
        QCOMPARE(map.value("__type__").toString(), QString("tarsken_s3"));
        // The key list was compared above, so this guard hides no absent key. It only skips the
        // value check in rows that leave the key out, where an absent value would read as 0 and
        // not 2.
        if (map.contains(env_key))
            QCOMPARE(map.value(env_key).toInt(), 2);
        if (map.contains(country_key))
            QCOMPARE(map.value(country_key).toString(), QString("fr"));
    }

    void apply_to_settings_writes_both_keys()
    {
        tarsken_media_service_settings record;
        record.api_env = 2;
        record.dealer_country = "nl";
        QSettings store;
        record.apply_to_settings(store);
        QCOMPARE(store.value(env_key).toInt(), 2);
        QCOMPARE(store.value(country_key).toString(), QString("nl"));
        // The type marker belongs to the map form, where it tells whose record it is. In the store
        // the keys carry the provider's name themselves.
        QVERIFY(!store.contains("__type__"));
        // And the provider reads them back.
        tarsken_media_service_provider provider;
        // Only the dealer ID is added by hand. The country must come from what apply_to_settings
        // wrote, so "nl" makes the full trip from record to store to upload parameters, where it
        // is named "country".
        store.setValue(settings_keys::tarsken_dealer_id.key, "D9");
        provider.set_parameters(store);
        QCOMPARE(provider.get_upload_params().value("country").toString(), QString("nl"));
    }

    void editor_shows_and_edits_the_record()
    {
        tarsken_media_service_provider provider;
        // With no parent given, the unique_ptr is the editor's only owner.
        std::unique_ptr<ov::upload_provider_settings_editor> editor(
            provider.create_settings_editor(nullptr));
        QVERIFY(dynamic_cast<tarsken_media_service_settings_editor*>(editor.get()));
        // Connected before load_settings, so the count of 1 after the first edit also proves that
        // filling the widgets reports no change.
        QSignalSpy changed(editor.get(), &ov::upload_provider_settings_editor::settings_changed);
        tarsken_media_service_settings record;
        record.api_env = 2;
        record.dealer_country = "de";
        editor->load_settings(&record, &provider);
        editor->show();

        auto* country = editor->findChild<QLineEdit*>();
        QVERIFY(country);
        // The record holds "de" and the field shows it in capitals. The way back lowers the case:
        // "Fra" in the field is stored as "fra".
        QCOMPARE(country->text(), QString("DE"));
        QCOMPARE(country->maxLength(), 3);
        QVERIFY(country->maximumWidth() <= 45);
        QVERIFY(radio(*editor, "Production")->isChecked());
        QVERIFY(!radio(*editor, "Testing")->isChecked());

        // The field takes three characters, so "DE" has to go first or only one more would fit. Of
        // the four typed keys the last, "n", is dropped.
        country->clear();
        QTest::keyClicks(country, "Fran");
        QCOMPARE(country->text(), QString("Fra"));
        // Return commits the text. The count of 1 afterwards shows that the typed keys were not
        // reported one by one.
        QTest::keyClick(country, Qt::Key_Return);
        QCOMPARE(record.dealer_country, QString("fra"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.last()[0].value<ov::upload_provider_settings*>(),
            static_cast<ov::upload_provider_settings*>(&record));

        // The click unchecks Production as well as checking Testing, yet the count may rise only
        // from 1 to 2: one choice is one report.
        QTest::mouseClick(radio(*editor, "Testing"), Qt::LeftButton);
        QCOMPARE(record.api_env, 1u);
        QCOMPARE(changed.count(), 2);
    }

    void editor_without_a_fitting_record()
    {
        tarsken_media_service_provider provider;
        tarsken_media_service_settings_editor editor;
        // Stays connected through all three load_settings calls, so the final count of 0 covers
        // the loading as well as the clicks.
        QSignalSpy changed(&editor, &ov::upload_provider_settings_editor::settings_changed);
        // An environment number that names no button shows neither as chosen.
        tarsken_media_service_settings record;
        record.api_env = 7;
        editor.load_settings(&record, &provider);
        QVERIFY(!radio(editor, "Testing")->isChecked());
        QVERIFY(!radio(editor, "Production")->isChecked());

        // Another provider's record, or none: edits change nothing and report nothing.
        other_record other;
        // Replaces the record loaded before. Were the editor to keep its old pointer, the clicks
        // below would overwrite the 7, which the last check rules out.
        editor.load_settings(&other, &provider);
        editor.show();
        QTest::mouseClick(radio(editor, "Production"), Qt::LeftButton);
        editor.load_settings(nullptr, &provider);
        QTest::mouseClick(radio(editor, "Testing"), Qt::LeftButton);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(record.api_env, 7u);
    }

    void hide_branding_data()
    {
        QTest::addColumn<QString>("branding");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<bool>("hidden");
        // Hiding takes both conditions, the "tarsken" branding and the flag. Each of the other
        // rows drops one of them.
        QTest::newRow("tarsken with packet") << "tarsken" << true << true;
        QTest::newRow("tarsken without") << "tarsken" << false << false;
        QTest::newRow("other branding") << "vorbelin" << true << false;
    }

    void hide_branding()
    {
        QFETCH(QString, branding);
        QFETCH(bool, flag);
        QFETCH(bool, hidden);
        tarsken_media_service_settings_editor editor;
        editor.show();
        editor.hide_branding(branding, flag);
        // isHidden() tells whether the widget itself was hidden, whatever the state of its
        // parents, so it fits a check on single rows of the editor.
        QCOMPARE(label(editor, "Environment")->isHidden(), hidden);
        QCOMPARE(radio(editor, "Testing")->isHidden(), hidden);
        QCOMPARE(radio(editor, "Production")->isHidden(), hidden);
        // The country row must remain in every case, as only the environment choice depends on the
        // branding.
        QVERIFY(!label(editor, "Dealer Country")->isHidden());
        QVERIFY(!editor.findChild<QLineEdit*>()->isHidden());
    }
};

// Supplies main() with the application object that widgets need. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_tarsken_media_service_settings)
#include "tst_tarsken_media_service_settings.moc"

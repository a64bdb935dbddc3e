// The application's per-packet-type S3 provider: which packet types each kind of product
// profile produces, its settings keys, a record that stays out of presets unless the operator
// chose so, and the editor's rows that write the switches and prefixes straight into the store.
#include "config/application_config.h"
#include "config/settings_keys.h"
#include "ov/widgets/checkbox.h"
#include "ov/widgets/lineedit.h"
#include "tessaline_resources.h"
#include "uploads/s3/amazon_s3_upload_provider_settings_editor_ts.h"
#include "uploads/s3/amazon_s3_upload_provider_settings_ts.h"
#include "uploads/s3/amazon_s3_upload_provider_ts.h"

#include <QtCore/QSettings>
#include <QtWidgets/QGridLayout>
#include <QtTest/QtTest>

namespace {

// The switches a test row sets, all off by default. They are turned into real configuration values
// by profile_scope, and a row names them in the order photo_only, details, interior.
struct profile {
    bool photo_only = false;
    bool details = false;
    bool interior = false;
};

// Sets the process-wide profile for one test and puts it back afterwards.
class profile_scope {
public:
    // The copy in the initializer list is taken before the body changes anything, so the
    // destructor can put back the complete configuration and not just the five fields set here.
    explicit profile_scope(const profile& p)
        : saved(*application_config::instance())
    {
        auto config = application_config::instance();
        // One switch drives three fields: photo-only means details_only on, no turntable driver
        // and no 360 shot, and otherwise all three are reversed. The details and interior switches
        // are independent of it.
        config->details_only = p.photo_only;
        config->turntable_driver = p.photo_only ? QString() : QStringLiteral("vorbelin");
        config->enable_360deg_shot = !p.photo_only;
        config->enable_detail_shot = p.details;
        config->enable_interior_mode = p.interior;
    }
    // Runs on early exits too: a failing QVERIFY or QCOMPARE returns from the test function, and
    // the next row still starts from the original configuration.
    ~profile_scope() { *application_config::instance() = saved; }

private:
    application_config saved;
};

// Flattens a packet type to "id|label|path type|recursive", as in "korvelle|360 Korvelle|5|1", so
// that a whole list compares in one step and a failure shows readable text. The path type goes in
// as its number, so reordering that enum breaks the expected strings.
QString describe(const packet_type& t)
{
    return QStringLiteral("%1|%2|%3|%4")
        .arg(t.id, t.label)
        .arg(static_cast<int>(t.path_type))
        .arg(t.recursive);
}

} // namespace

// Lets a profile travel through a QVariant, which addColumn and QFETCH need. The macro specializes
// a Qt template and must therefore stand at global scope, outside the namespace above.
Q_DECLARE_METATYPE(profile)

class tst_amazon_s3_upload_provider_ts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // These names choose the store that a default-constructed QSettings opens, so they must be
        // set before init() first clears it.
        QCoreApplication::setOrganizationName("tst_amazon_s3_upload_provider_ts");
        QCoreApplication::setApplicationName("ts");
        tessaline_init_resources();
    }
    // Called before every row and test. The editor test relies on it: the "originals" switch has
    // to be absent from the store for its box to start unticked.
    void init() { QSettings().clear(); }

    // Qt Test pairs a slot with its rows by the "_data" suffix and runs it once per row, so the
    // two names must change together.
    void packet_types_data();
    void packet_types();
    void settings_keys_end_with_the_fourteen();
    void records_and_presets();
    void editor_rows_data();
    void editor_rows();
    void editor_writes_the_store_at_once();
};

void tst_amazon_s3_upload_provider_ts::packet_types_data()
{
    QTest::addColumn<profile>("p");
    QTest::addColumn<QStringList>("types");

    // These strings use the format of describe(): the last two parts are the path type number and
    // 1 or 0 for recursive.
    const QString originals = "originals|Originals|1|0";
    const QString extracted = "extracted_originals|Extracted Originals|3|0";
    const QString korvelle = "korvelle|360 Korvelle|5|1";
    QTest::newRow("every feature")
        << profile { false, true, true }
        << QStringList { originals, extracted, korvelle, "details|Details|2|0",
               "extracted_details|Extracted Details|4|0", "interior|360 Interior|6|0",
               "interior_tiles|360 Interior Tiles|7|1" };
    QTest::newRow("turntable only")
        << profile { false, false, false } << QStringList { originals, extracted, korvelle };
    // In a photo-only profile the labels change to "Photos", but the ids stay "details" and
    // "extracted_details". Settings keys are built from the ids, so both kinds of profile share
    // them.
    QTest::newRow("photo-only with details") << profile { true, true,
        false } << QStringList { "details|Photos|2|0", "extracted_details|Extracted Photos|4|0" };
    QTest::newRow("photo-only with nothing") << profile { true, false, false } << QStringList();
    // Interior types do not need the turntable: they appear here although originals, extracted
    // originals and korvelle are gone.
    QTest::newRow("photo-only with interior")
        << profile { true, false, true }
        << QStringList { "interior|360 Interior|6|0", "interior_tiles|360 Interior Tiles|7|1" };
}

void tst_amazon_s3_upload_provider_ts::packet_types()
{
    QFETCH(profile, p);
    QFETCH(QStringList, types);
    // Must come before the provider, so that the profile is in force while it is built and
    // queried. Being declared first it is also destroyed last, after the provider.
    profile_scope scope(p);
    amazon_s3_upload_provider_ts provider(
        amazon_s3_upload_provider_ts::configuration_from_settings_keys());
    QStringList got;
    for (const packet_type& t : provider.get_packet_types())
        got << describe(t);
    QCOMPARE(got, types);
}

void tst_amazon_s3_upload_provider_ts::settings_keys_end_with_the_fourteen()
{
    profile_scope scope(profile { true, false, false }); // produces no packet type at all
    amazon_s3_upload_provider_ts provider(
        amazon_s3_upload_provider_ts::configuration_from_settings_keys());
    const auto keys = provider.get_settings_keys();
    // Nine general keys come first, then seven "process" switches and seven "prefix" texts, 23 in
    // all, though this profile yields no packet type. The key list thus does not shrink with the
    // profile.
    QCOMPARE(keys.size(), std::size_t(9 + 14));
    QCOMPARE(keys.front().key, QString("__type__"));
    QCOMPARE(keys.at(1).key, QString("upload/amazon_s3/access_key"));
    // The order of the keys, which differs from that of get_packet_types(): korvelle is last here
    // but third there.
    const QStringList ids { "originals", "extracted_originals", "details", "extracted_details",
        "interior", "interior_tiles", "korvelle" };
    // Switches start at index 9 and prefixes at 16. For "details", i is 2, giving keys 11 and 18.
    // The last pass, i = 6, checks 15 and 22, the end of the list.
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(keys.at(9 + i).key, "upload/amazon_s3/process_" + ids.at(i));
        QCOMPARE(keys.at(9 + i).default_value, QVariant(false));
        QCOMPARE(keys.at(16 + i).key, "upload/amazon_s3/prefix_" + ids.at(i));
        QCOMPARE(keys.at(16 + i).default_value.toString(), QString());
    }
}

// The record carries the secret key: a preset gets it only when its content flag is on.
void tst_amazon_s3_upload_provider_ts::records_and_presets()
{
    amazon_s3_upload_provider_ts provider(
        amazon_s3_upload_provider_ts::configuration_from_settings_keys());
    // Only the type and the secret are given, yet the saved map further down has nine entries, so
    // values absent on loading are still written out.
    std::unique_ptr<ov::upload_provider_settings> record(provider.load_settings(
        { { "__type__", "amazon_s3" }, { "upload/amazon_s3/secret_key", "s3cr3t" } }));
    QVERIFY(dynamic_cast<amazon_s3_upload_provider_settings_ts*>(record.get()));

    // With the flag off a preset keeps just the type marker, enough to name the provider without
    // any of its data.
    QSettings().setValue(settings_keys::preset::store_amazon_s3_data.key, false);
    QCOMPARE(
        provider.save_settings(record.get(), true), QVariantMap({ { "__type__", "amazon_s3" } }));
    const QVariantMap full = provider.save_settings(record.get(), false);
    // Nine and not 23: the per-type switches and prefixes are not part of the record, since the
    // editor writes them to the store directly.
    QCOMPARE(full.size(), 9);
    QCOMPARE(full.value("upload/amazon_s3/secret_key").toString(), QString("s3cr3t"));

    QSettings().setValue(settings_keys::preset::store_amazon_s3_data.key, true);
    QCOMPARE(provider.save_settings(record.get(), true), full);

    // Unset, the flag keeps the secret out of presets.
    QSettings().remove(settings_keys::preset::store_amazon_s3_data.key);
    // The single entry left is the type marker, as with the flag set to false.
    QCOMPARE(provider.save_settings(record.get(), true).size(), 1);
}

void tst_amazon_s3_upload_provider_ts::editor_rows_data()
{
    QTest::addColumn<profile>("p");
    QTest::addColumn<QStringList>("rows");

    // The rows have an order of their own: both details rows stand before korvelle, while
    // get_packet_types() puts korvelle first.
    QTest::newRow("every feature")
        << profile { false, true, true }
        << QStringList { "Upload Originals with prefix", "Upload Extracted Originals with prefix",
               "Upload Details with prefix", "Upload Extracted Details with prefix",
               "Upload 360 Korvelle with prefix", "Upload 360 Interior with prefix",
               "Upload 360 Interior Tiles with prefix" };
    QTest::newRow("photo-only with details")
        << profile { true, true, false }
        << QStringList { "Upload Photos with prefix", "Upload Extracted Photos with prefix" };
    QTest::newRow("photo-only with nothing") << profile { true, false, false } << QStringList();
}

void tst_amazon_s3_upload_provider_ts::editor_rows()
{
    QFETCH(profile, p);
    QFETCH(QStringList, rows);
    profile_scope scope(p);
    amazon_s3_upload_provider_ts provider(
        amazon_s3_upload_provider_ts::configuration_from_settings_keys());
    // Declared before the unique_ptr, so if a check below fails and returns early, the editor is
    // deleted first and takes itself off its parent. Once ownership is released at the end, the
    // parent deletes it instead. Either way it is deleted once.
    QWidget parent;
    std::unique_ptr<ov::upload_provider_settings_editor> base(
        provider.create_settings_editor(&parent));
    auto* editor = dynamic_cast<amazon_s3_upload_provider_settings_editor_ts*>(base.get());
    QVERIFY(editor);
    QCOMPARE(editor->parentWidget(), &parent);
    auto* grid = qobject_cast<QGridLayout*>(editor->layout());
    // With no packet types the count must be exactly 7, so no empty row is added. With every
    // feature on it is 14.
    QCOMPARE(grid->rowCount(), 7 + rows.size()); // below the seven rows of the S3 editor
    QStringList texts;
    // Each added row has the checkbox in column 0 and the prefix field in column 1. The captions
    // are collected from top to bottom, so the comparison below checks their order too.
    for (int row = 7; row < grid->rowCount(); ++row) {
        auto* box = qobject_cast<ov::checkbox*>(grid->itemAtPosition(row, 0)->widget());
        QVERIFY(box);
        QVERIFY(qobject_cast<ov::lineedit*>(grid->itemAtPosition(row, 1)->widget()));
        texts << box->text();
    }
    QCOMPARE(texts, rows);
    base.release(); // the parent owns it
}

void tst_amazon_s3_upload_provider_ts::editor_writes_the_store_at_once()
{
    // Turntable and details without interior: "originals" and "details" get rows, "interior" does
    // not.
    profile_scope scope(profile { false, true, false });
    const auto process = settings_keys::amazon_s3_process.with_suffix("details");
    const auto prefix = settings_keys::amazon_s3_prefix.with_suffix("details");
    {
        // Filled before the editor exists, because the editor has to pick up these values by
        // itself: the test never calls load_settings.
        QSettings store;
        store.setValue(process.key, true);
        store.setValue(prefix.key, "%p/%i/details/");
    }
    amazon_s3_upload_provider_settings_editor_ts editor;
    QSignalSpy changed(&editor, &ov::upload_provider_settings_editor::settings_changed);
    ov::checkbox* box = editor.process_box("details");
    ov::lineedit* edit = editor.prefix_edit("details");
    QVERIFY(box && edit);
    // For a packet type outside the profile the lookup returns null, so callers must check before
    // use.
    QVERIFY(!editor.process_box("interior")); // not in this profile
    QVERIFY(box->isChecked());
    QVERIFY(edit->isEnabled());
    QCOMPARE(edit->text(), QString("%p/%i/details/"));
    // Nothing is stored for "originals", so its switch counts as off and its prefix field is
    // disabled.
    QVERIFY(!editor.prefix_edit("originals")->isEnabled());

    // Unticks the box that the stored value had ticked. The switch must reach the store within the
    // click, with no save step.
    box->click();
    QVERIFY(!edit->isEnabled());
    QCOMPARE(QSettings().value(process.key).toBool(), false);
    // The prefix stays for when the box is ticked again.
    QCOMPARE(QSettings().value(prefix.key).toString(), QString("%p/%i/details/"));

    editor.process_box("originals")->click();
    QCOMPARE(
        QSettings().value(settings_keys::amazon_s3_process.with_suffix("originals").key).toBool(),
        true);
    QVERIFY(editor.prefix_edit("originals")->isEnabled());
    // setText does not emit editingFinished, which comes from Return or from leaving the field.
    // The test therefore emits it by hand, and the new prefix is stored on that signal.
    editor.prefix_edit("originals")->setText("orig/");
    emit editor.prefix_edit("originals")->editingFinished();
    QCOMPARE(
        QSettings().value(settings_keys::amazon_s3_prefix.with_suffix("originals").key).toString(),
        QString("orig/"));
    // Straight into the store: not through the record nor "upload/settings".
    QCOMPARE(changed.size(), 0);
    QVERIFY(!QSettings().contains(settings_keys::upload_settings.key));
}

// Creates the application object before any test builds a widget, then runs the private slots.
// They are found through the meta-object code that the .moc include below brings in.
QTEST_MAIN(tst_amazon_s3_upload_provider_ts)
#include "tst_amazon_s3_upload_provider_ts.moc"

// The settings dialog's loading of the store, the flattening of the device records, presets on
// disk and the writing of a preset into the store, also by a dialog that is never shown.
#include "fake_devices.h"
#include "fake_lights.h"
#include "fake_upload_provider.h"
#include "app/config/config_test_support.h"
#include "app/config/preset_bytes.h"

#include "settings/dialog_settings.h"
#include "settings/postprocess_selector.h"

#include "config/application_config.h"
#include "config/preset_content_selector.h"
#include "config/settings_keys.h"
#include "config/settings_packet.h"
#include "config/settings_preset.h"
#include "cameras/theta/ui/ricoh_theta_ev_selector.h"
#include "cameras/theta/ui/ricoh_theta_shutter_speed_selector.h"
#include "hardware/hardware_interface.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/checkbox.h"
#include "ov/widgets/combobox.h"
#include "ov/widgets/lineedit.h"
#include "ov/widgets/message_box.h"

#include "tessaline_resources.h"

#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <functional>
#include <memory>

using settings_test::fake_upload_provider;

namespace {

// Copy of a message box's title and text. The box responder appends one per box in the order of
// appearance, so a test compares boxes[0], boxes[1] and so on after the click that raised them,
// without touching a box that may be gone by then.
struct shown_box {
    QString title;
    QString text;
};

// Every feature at once: seven light scenes, all sections, two front preset slots.
application_config& everything_profile()
{
    // Must stay a reference: init() drops the return value, so the assignments below count just
    // because they change the object the helper hands out. With a copy they would be lost.
    application_config& config = config_test::everything_config();
    // These three names are the same strings as the "__type__" entries of the records in the
    // tests: "fake", "fake_lights" and "fake_provider".
    config.turntable_driver = QStringLiteral("fake");
    config.light_controller_driver = QStringLiteral("fake_lights");
    config.upload_provider = QStringLiteral("fake_provider");
    return config;
}

// The fake devices of the everything profile.
struct devices {
    // Both devices live in this struct, and the dialogs get plain pointers to them. The tests
    // therefore create a devices object before the dialog, so that it is destroyed after it.
    hardware_interface hardware { QString(), QString() };
    fake_upload_provider provider;

    devices()
    {
        // The interface is built with empty names and gets its fakes here. It owns them through
        // unique_ptr, whereas the provider is a plain member that is handed to the dialog on its
        // own.
        hardware.turntable = std::make_unique<fake_turntable>();
        hardware.light_controller = std::make_unique<settings_test::fake_light_controller>();
    }
};

// An upload record with a secret that it writes into presets too, whatever the flags say.
class leaky_upload_settings : public settings_test::fake_upload_settings {
public:
    QString secret = QStringLiteral("s3cr3t");

    // The current secret is the fallback of the lookup, so a map without the key leaves it as it
    // is instead of emptying it. The base class reads the rest of the same map.
    bool read_from_map(const QVariantMap& map) override
    {
        secret = map.value(QStringLiteral("upload/fake/secret_key"), secret).toString();
        return fake_upload_settings::read_from_map(map);
    }
    void write_to_map(QVariantMap& map, bool for_preset) const override
    {
        fake_upload_settings::write_to_map(map, for_preset);
        // Inserted after the base class has written and without a look at for_preset, so the key
        // is in each map this record writes. Leaving it out of a preset is thereby the dialog's
        // task, which is what secrets_only_when_ticked() checks.
        map.insert(QStringLiteral("upload/fake/secret_key"), secret);
    }
};

// Hands the dialog leaky records in place of the plain fake ones; apart from load_settings() it is
// the fake provider unchanged.
class leaky_upload_provider : public fake_upload_provider {
public:
    ov::upload_provider_settings* load_settings(const QVariantMap& map) const override
    {
        // Allocated here and not kept, so the caller has to take it over. A map of another type,
        // or an empty one, is not read at all: the record is then returned with its defaults, the
        // secret "s3cr3t" among them.
        auto* record = new leaky_upload_settings;
        if (map.value(QStringLiteral("__type__")).toString() == record->get_identifier())
            record->read_from_map(map);
        return record;
    }
};

// Level of a stored light scene, with two answers for what is not one: -2 for a value that is no
// map or has another type, -1 for a scene record without a level. The stored levels in these tests
// are 0 or more, so neither can pass for a real one.
int scene_level(const QVariant& stored)
{
    const QVariantMap map = stored.toMap();
    return map.value(QStringLiteral("__type__")) == QLatin1String("fake_lights")
        ? map.value(QStringLiteral("level"), -1).toInt()
        : -2;
}

// Two stored values alike as the store keeps them: maps entry by entry, the rest as text (the
// store gives back text for numbers it has read from its file).
bool same_value(const QVariant& a, const QVariant& b)
{
    // One map is enough to compare as maps: toMap() of a plain value is empty, so a map with
    // entries never equals a text. Outside of maps the number 17 and the text "17" are alike.
    if (a.userType() == QMetaType::QVariantMap || b.userType() == QMetaType::QVariantMap) {
        const QVariantMap x = a.toMap();
        const QVariantMap y = b.toMap();
        // Once the key lists agree, each lookup in y below finds its entry, and a missing key
        // cannot pass as an empty value. Nested maps go through the same function again.
        if (x.keys() != y.keys())
            return false;
        for (auto it = x.cbegin(); it != x.cend(); ++it) {
            if (!same_value(it.value(), y.value(it.key())))
                return false;
        }
        return true;
    }
    return a.toString() == b.toString();
}

// The whole store as one flat map, with grouped keys in their full form such as
// "upload/remove_old". QMap sorts by key, so two snapshots can be compared as a whole or walked
// side by side.
QVariantMap store_snapshot()
{
    QSettings settings;
    QVariantMap snapshot;
    for (const QString& key : settings.allKeys())
        snapshot.insert(key, settings.value(key));
    return snapshot;
}

// Whole records, as the editors store them.
QVariantMap turntable_map(int positions, int pause_before, int own_value)
{
    // Built by the driver's own save_settings() instead of by hand, so the map has the entries the
    // fake driver itself writes and not a list that this test would have to keep in step with it.
    fake_turntable_settings record;
    record.positions_per_360_deg = positions;
    record.pause_before_trigger = pause_before;
    record.own_value = own_value;
    return fake_turntable().save_settings(&record, false);
}

QVariantMap upload_map(const fake_upload_provider& provider, const QString& bucket)
{
    settings_test::fake_upload_settings record;
    record.bucket = bucket;
    return provider.save_settings(&record, false);
}

// A file that cannot be opened gives an empty array instead of an error, the same result as a file
// without bytes.
QByteArray read_file(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each test fills the store or the preset folder, works the real dialog through its fields and
// buttons, then compares store, files, records and the boxes that came up. Two responders stand in
// for the operator: a test puts its answers into the members below before a click and reads what
// happened from them afterwards.
class tst_dialog_settings_presets : public QObject {
    Q_OBJECT

    QList<shown_box> boxes;
    // Answers of the question boxes by title; every other box is answered with Ok.
    QMap<QString, int> answers;
    // The content selector's answer: ticks (flag key -> state) and whether Save is pressed.
    QMap<QString, bool> ticks;
    // Set back by init(), as are the other members here, so a test that cancels the selector does
    // not affect the next one.
    bool selector_saves = true;
    // Zero after a click on Save shows that the name was turned down before the content selector
    // came up.
    int selector_runs = 0;

    // The cast is unchecked and relies on the dialog having been built with the fake turntable.
    // The record belongs to the dialog, and loading reads it anew, so fetch the pointer again
    // after each load instead of keeping it.
    static fake_turntable_settings* turntable_record(dialog_settings& dialog)
    {
        return static_cast<fake_turntable_settings*>(dialog.turntable_settings_record.get());
    }
    // Same conditions as for the turntable record; i has to be below the dialog's
    // light_scene_count, since the index is not checked.
    static settings_test::fake_scene* scene(dialog_settings& dialog, int i)
    {
        return static_cast<settings_test::fake_scene*>(dialog.light_scenes[std::size_t(i)].get());
    }

    // Changes the text of the editable box alone: no item is added and the current item stays the
    // one it was. That is the state of a name typed without Return; typed_item_gets_its_file()
    // covers the other case.
    void type_name(dialog_settings& dialog, const QString& name)
    {
        dialog.combo_presets->setEditText(name);
    }

    // Picks an item but loads nothing; that takes a click on the load button. A failed check in
    // here leaves this helper and not the calling test, which is marked as failed but runs on with
    // the old selection.
    void select_preset(dialog_settings& dialog, const QString& name)
    {
        const int index = dialog.combo_presets->findText(name, Qt::MatchExactly);
        QVERIFY2(index >= 0, qPrintable(name));
        dialog.combo_presets->setCurrentIndex(index);
    }

    // Hidden files are listed too, so a file saved under a name with a leading dot would be
    // noticed. A folder that does not exist gives an empty list.
    QStringList preset_files(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    // Qt Test runs this once before the tests. The two application names have to be set before the
    // first QSettings object, as the default constructor finds its store through them.
    void initTestCase()
    {
        tessaline_init_resources();
        QCoreApplication::setOrganizationName(QStringLiteral("Orvantis"));
        QCoreApplication::setApplicationName(QStringLiteral("Tessaline"));
        ov::message_box::set_test_responder([this](ov::message_box& box) {
            // Noted before the answer is looked up, so boxes that get the default Ok are counted
            // as well. Tests that expect silence can thus simply check that the list is empty.
            boxes.append({ box.windowTitle(), box.text() });
            return answers.value(box.windowTitle(), int(QMessageBox::Ok));
        });
        preset_content_selector::set_test_responder([this](preset_content_selector& selector) {
            ++selector_runs;
            // The map goes from the check box to what it stands for, with the flag's key in the
            // value. A box whose key is not in ticks keeps the state the selector gave it.
            for (auto it = selector.boxes().cbegin(); it != selector.boxes().cend(); ++it) {
                if (ticks.contains(it.value().key))
                    it.key()->setChecked(ticks.value(it.value().key));
            }
            const QString button
                = selector_saves ? QStringLiteral("Save") : QStringLiteral("Cancel");
            // A real click on the button with this label, so the selector's own handler runs,
            // including its storing of the flags, and leaves the result that is returned below.
            // The texts have to match the button labels, or nothing is clicked.
            for (QPushButton* b : selector.findChildren<QPushButton*>()) {
                if (b->text() == button)
                    b->click();
            }
            return selector.result();
        });
    }

    // Qt Test calls this before each test function and again for each data row, so a row never
    // sees the store, files or answers of the row before it.
    void init()
    {
        QSettings().clear();
        settings_packet::init();
        boxes.clear();
        answers.clear();
        ticks.clear();
        selector_saves = true;
        selector_runs = 0;
        // Needed each time because tests change the shared configuration: one replaces it as a
        // whole, another sets a different branding.
        everything_profile();
        const QString presets = get_appdata_location(false) + QStringLiteral("/presets");
        // A dialog lists the files it finds in this folder. Presets left over from an earlier test
        // would shift the item counts and indexes that later tests compare.
        QDir(presets).removeRecursively();
    }

    // Each field shows the store and its own handler stores what it shows.
    void load_settings_runs_the_field_handlers_data()
    {
        // The store holds minutes and the field shows days, so the factor is 1440: 10080 / 1440 =
        // 7, and 720 / 1440 = 0.5. The third column is what the store holds after the field's
        // handler has converted the shown text back.
        QTest::addColumn<uint>("minutes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("stored");
        QTest::newRow("a week") << 10080u << "7" << 10080.0;
        QTest::newRow("a day") << 1440u << "1" << 1440.0;
        QTest::newRow("half a day") << 720u << "0.5" << 720.0;
        // 1000 minutes show as 0.694444 days, which are 999 whole minutes.
        QTest::newRow("not whole in days") << 1000u << "0.694444" << 999.0;
    }

    void load_settings_runs_the_field_handlers()
    {
        QFETCH(uint, minutes);
        QFETCH(QString, shown);
        QFETCH(double, stored);
        devices d;
        // Built before the store is filled, so the values checked below can only have reached the
        // fields through load_settings(). The spies have to be connected before that call too, or
        // they would miss its signals.
        dialog_settings dialog(&d.hardware, &d.provider, nullptr, nullptr);
        QSignalSpy copyright_finished(dialog.edit_exif_copyright, &QLineEdit::editingFinished);
        QSignalSpy vin_clicked(dialog.check_vin_check, &QCheckBox::clicked);
        {
            QSettings settings;
            settings.setValue("upload/remove_old_after", minutes);
            settings.setValue("upload/remove_old", true);
            settings.setValue("exif_copyright", "Studio North");
            settings.setValue("vin_check", false);
            // Text in the store: the field shows the number and stores it as one.
            settings.setValue("photos_in_manual_mode", "12");
            settings.setValue("ricoh_theta/use_manual_exposure", true);
        }
        dialog.load_settings();

        QCOMPARE(dialog.edit_remove_old_after_days->text(), shown);
        QCOMPARE(QSettings().value("upload/remove_old_after").toDouble(), stored);
        // The check box's own handler ran: it enables the clean-up fields.
        QVERIFY(dialog.check_remove_old_uploads->isChecked());
        QVERIFY(dialog.edit_remove_old_after_days->isEnabled());
        QCOMPARE(dialog.edit_exif_copyright->text(), QStringLiteral("Studio North"));
        // QLineEdit::setText() does not emit editingFinished, and QCheckBox::setChecked() does not
        // emit clicked. One signal each therefore shows that loading went through the field's
        // handler, once, and did not just set the widget.
        QCOMPARE(copyright_finished.count(), 1);
        QCOMPARE(vin_clicked.count(), 1);
        QCOMPARE(vin_clicked.at(0).at(0).toBool(), false);
        // The type is compared as well because the text "12" from above would pass the toInt()
        // check without ever having been stored again.
        QCOMPARE(QSettings().value("photos_in_manual_mode").userType(), int(QMetaType::Int));
        QCOMPARE(QSettings().value("photos_in_manual_mode").toInt(), 12);
        // Manual exposure shows the shutter speed instead of the compensation.
        QVERIFY(!dialog.selector_ricoh_shutter_speed->isHidden());
        // isHidden() and not isVisible(): the dialog is never shown, so isVisible() would be false
        // for both selectors and could not tell them apart.
        QVERIFY(dialog.selector_ricoh_ev->isHidden());
    }

    // The rows show the rule. When the methods are 2 and 3 in either order, the detail method
    // follows the main one: 2 with 3 becomes 2 with 2. Main methods 1 and 4 go with a different
    // detail method, and equal ones need no change. The main method itself is kept in each row.
    void load_settings_mends_the_method_pair_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("detail");
        QTest::addColumn<int>("detail_after");
        QTest::newRow("Dolmarin with Fendrake") << 2 << 3 << 2;
        QTest::newRow("Fendrake with Dolmarin") << 3 << 2 << 3;
        QTest::newRow("single trigger with Dolmarin") << 4 << 2 << 2;
        QTest::newRow("Fendrake twice") << 3 << 3 << 3;
        QTest::newRow("nothing with Fendrake") << 1 << 3 << 3;
    }

    void load_settings_mends_the_method_pair()
    {
        QFETCH(int, method);
        QFETCH(int, detail);
        QFETCH(int, detail_after);
        devices d;
        dialog_settings dialog(&d.hardware, &d.provider, nullptr, nullptr);
        {
            QSettings settings;
            settings.setValue("post_processing/method", method);
            settings.setValue("post_processing/method_detail", detail);
        }
        dialog.load_settings();
        QCOMPARE(dialog.selector_method->selected_method(), method);
        QCOMPARE(dialog.selector_method_detail->selected_method(), detail_after);
        // The mended value has to be in the store as well, not just in the selector, because other
        // code reads it from there. It happens without a box.
        QCOMPARE(QSettings().value("post_processing/method_detail").toInt(), detail_after);
        QVERIFY(boxes.isEmpty());
    }

    // The records' entries become flat keys; their bookkeeping ("_" keys) never does.
    void records_become_flat_keys()
    {
        devices d;
        {
            QSettings settings;
            // The record is one map under a single key, while "positions_per_360_deg" and
            // "fake/own_value" are to appear as keys of their own next to it. "__type__" is the
            // bookkeeping entry that must not.
            settings.setValue("turntable_settings",
                QVariantMap { { "__type__", "fake" }, { "positions_per_360_deg", 48 },
                    { "fake/own_value", 9 } });
            settings.setValue("upload/settings",
                QVariantMap { { "__type__", "fake_provider" }, { "upload/fake/bucket", "b1" } });
        }
        dialog_settings dialog(&d.hardware, &d.provider, nullptr, nullptr);
        // Removed after the dialog has been built, so that their return is the work of
        // load_settings() and not of the constructor.
        QSettings().remove("positions_per_360_deg");
        QSettings().remove("upload/fake/bucket");
        dialog.load_settings();

        QSettings settings;
        QCOMPARE(settings.value("positions_per_360_deg").toInt(), 48);
        QCOMPARE(settings.value("fake/own_value").toInt(), 9);
        QCOMPARE(settings.value("upload/fake/bucket").toString(), QStringLiteral("b1"));
        for (const QString& key : settings.allKeys())
            QVERIFY2(!key.startsWith(QLatin1Char('_')), qPrintable(key));
        // The record was read again from the store.
        QCOMPARE(turntable_record(dialog)->positions_per_360_deg, 48);
    }

    // Save, change everything the preset holds, load it again: the store is as it was.
    void round_trip()
    {
        devices d;
        QString saved_path;
        QVariantMap before;
        {
            // Each value here differs from the one the second block writes to the same key. An
            // entry that the preset fails to carry would keep the second value and show up as a
            // difference.
            QSettings settings;
            settings.setValue("exif_copyright", "Studio North");
            settings.setValue("exif_write_user_comment", false);
            settings.setValue("do_unsafe_cleanup", true);
            settings.setValue("vin_check", false);
            settings.setValue("photos_in_manual_mode", 17);
            settings.setValue("workspace_dir", "/studio/work");
            settings.setValue("dolmarin_preset_1", "/studio/b.brush");
            settings.setValue("brush_files/detail_0", "/studio/d.brush");
            settings.setValue("post_processing/path_360korvelle", "/opt/kv");
            // Main method 4 with detail 2 is a pair that loading leaves alone. A pair such as 2
            // with 3 would be mended on the way and could not come back as written.
            settings.setValue("post_processing/method", 4);
            settings.setValue("post_processing/method_detail", 2);
            settings.setValue("post_processing/run_kv_automatically", true);
            settings.setValue("post_processing/send_details_to_vql", true);
            settings.setValue("upload/remove_old", true);
            // Two whole days. The field shows days and writes minutes back, so a value like 1000
            // would already change when the dialog loads it.
            settings.setValue("upload/remove_old_after", 2880.0);
            settings.setValue("ricoh_theta/ip", "127.0.0.9");
            settings.setValue("ricoh_theta/ev", 3);
            settings.setValue("rotate_interior_panorama", true);
            settings.setValue("rotate_interior_panorama_by", -90);
            settings.setValue("camera/details/manufacturer", "Canon Inc.");
            settings.setValue("camera/details/mode", 2u);
            settings.setValue("video/duration", 20);
            settings.setValue("turntable_settings", turntable_map(36, 250, 3));
            settings.setValue("upload/settings", upload_map(d.provider, "b1"));
            // Levels 10 to 16, a different one for each scene, so scenes that come back in the
            // wrong order are noticed too.
            for (int i = 0; i < 7; ++i) {
                settings.setValue(QStringLiteral("light_scene_%1").arg(i),
                    QVariantMap { { "__type__", "fake_lights" }, { "level", 10 + i } });
            }
        }
        {
            dialog_settings dialog(&d.hardware, &d.provider, nullptr, nullptr);
            // Brings the store to what the fields show (the flat keys of the records among it).
            dialog.load_settings();
            type_name(dialog, QStringLiteral("Studio North"));
            dialog.button_save_preset->click();
            QCOMPARE(selector_runs, 1);
            // The message can be evaluated even when the check holds, and boxes[0] is invalid on
            // an empty list, hence the inner condition.
            QVERIFY2(boxes.isEmpty(), boxes.isEmpty() ? "" : qPrintable(boxes[0].title));
            saved_path = dialog.preset_dir + QStringLiteral("/Studio North.dat");
            QVERIFY(QFileInfo::exists(saved_path));
            // Taken after the save and not before it, because the content selector stores its
            // flags during the save. In an earlier snapshot they would be missing and would later
            // look like keys that the load had added.
            before = store_snapshot();
        }

        // Everything the preset holds changes.
        {
            QSettings settings;
            settings.setValue("exif_copyright", "Elsewhere");
            settings.setValue("exif_write_user_comment", true);
            settings.setValue("do_unsafe_cleanup", false);
            settings.setValue("vin_check", true);
            settings.setValue("photos_in_manual_mode", 3);
            settings.setValue("workspace_dir", "/other");
            settings.setValue("dolmarin_preset_1", "");
            settings.setValue("brush_files/detail_0", "/other.brush");
            settings.setValue("post_processing/path_360korvelle", "");
            settings.setValue("post_processing/method", 3);
            settings.setValue("post_processing/method_detail", 3);
            settings.setValue("post_processing/run_kv_automatically", false);
            settings.setValue("post_processing/send_details_to_vql", false);
            settings.setValue("upload/remove_old", false);
            settings.setValue("upload/remove_old_after", 60.0);
            settings.setValue("ricoh_theta/ip", "127.0.0.10");
            settings.setValue("ricoh_theta/ev", -2);
            settings.setValue("rotate_interior_panorama", false);
            settings.setValue("rotate_interior_panorama_by", 45);
            settings.setValue("camera/details/manufacturer", "Nikon");
            settings.setValue("camera/details/mode", 1u);
            settings.setValue("video/duration", 5);
            settings.setValue("turntable_settings", turntable_map(8, 0, 1));
            settings.setValue("upload/settings", upload_map(d.provider, "b2"));
            for (int i = 0; i < 7; ++i) {
                settings.setValue(QStringLiteral("light_scene_%1").arg(i),
                    QVariantMap { { "__type__", "fake_lights" }, { "level", 90 } });
            }
        }

        // A new dialog, which finds the preset by its file in the folder and not through what the
        // first dialog still knew.
        dialog_settings dialog(&d.hardware, &d.provider, nullptr, nullptr);
        dialog.load_settings();
        // Makes sure the changed values are really in the store. Without this check the comparison
        // below would also pass if the second block had had no effect.
        QVERIFY(
            !same_value(store_snapshot().value("exif_copyright"), before.value("exif_copyright")));
        select_preset(dialog, QStringLiteral("Studio North"));
        QCOMPARE(dialog.combo_presets->currentData().toString(), saved_path);
        dialog.button_load_preset->click();
        QVERIFY(boxes.isEmpty());

        const QVariantMap after = store_snapshot();
        // Collected over both loops and reported together, so one run names all the keys that did
        // not come back and not just the first.
        QStringList differences;
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (!same_value(it.value(), after.value(it.key())))
                differences << it.key() + QStringLiteral(": ") + it.value().toString() + " -> "
                        + after.value(it.key()).toString();
        }
        // Keys that only the apply wrote are preset keys at their defaults.
        std::vector<ov::settings_key::entry> preset_keys = settings_preset::preset_keys();
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            if (before.contains(it.key()))
                continue;
            const auto declared = std::find_if(preset_keys.begin(), preset_keys.end(),
                [&](const ov::settings_key::entry& e) { return e.key == it.key(); });
            // A new key passes if it is a preset key and holds its declared default. A key the
            // preset list does not know, or one with a different value, is reported.
            if (declared == preset_keys.end() || !same_value(declared->default_value, it.value()))
                differences << it.key() + QStringLiteral(" is new: ") + it.value().toString();
        }
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));

        // The fields show the preset too.
        QCOMPARE(dialog.edit_exif_copyright->text(), QStringLiteral("Studio North"));
        QCOMPARE(dialog.edit_rotate_interior_panorama_by->text(), QStringLiteral("-90"));
        QCOMPARE(dialog.selector_method->selected_method(), 4);
        QCOMPARE(dialog.selector_method_detail->selected_method(), 2);
        // Reading the records shows that the load also replaced what the dialog itself holds: 36
        // positions in place of 8, and level 16 (10 + 6) in place of 90 for the last scene.
        QCOMPARE(turntable_record(dialog)->positions_per_360_deg, 36);
        QCOMPARE(scene(dialog, 6)->level, 16);
    }

    // The file as another program would read it, from the layout alone.
    void saved_file_has_the_preset_layout()
    {
        devices d;
        {
            QSettings settings;
            // Put in as a marker: the checks below look for its key and also for its text under
            // any other key of the general map.
            settings.setValue("ricoh_theta/password", "camera-pass");
            settings.setValue("turntable_settings",
                QVariantMap { { "__type__", "fake" }, { "positions_per_360_deg", 24 } });
            for (int i = 0; i < 7; ++i) {
                settings.setValue(QStringLiteral("light_scene_%1").arg(i),
                    QVariantMap { { "__type__", "fake_lights" }, { "level", i * 3 } });
            }
        }
        dialog_settings dialog(&d.hardware, &d.provider, nullptr, nullptr);
        // Fields count, not the store: a text typed but not yet finished goes into the preset.
        dialog.edit_exif_copyright->setText(QStringLiteral("Typed only"));
        dialog.check_send_originals_to_vql->setChecked(true);
        // Text that is no number goes into the preset as 0, as the check on the general map shows;
        // the save is not refused.
        dialog.edit_photos_in_manual_mode->setText(QStringLiteral("not a number"));
        type_name(dialog, QStringLiteral("layout"));
        dialog.button_save_preset->click();
        QVERIFY(boxes.isEmpty());
        // setText() does not emit editingFinished, so the store has no such key yet. The value
        // found in the file must have come from the field.
        QVERIFY(!QSettings().contains("exif_copyright"));

        // Read in the order of the layout: a four byte number, the profile's id in two bytes, the
        // format version in one, the general map, the scene count with that many maps, then the
        // turntable and the upload map. A changed order or width has to be matched here and in the
        // bytes of invalid_file_shows_its_box_data().
        preset_bytes::reader r(read_file(dialog.preset_dir + QStringLiteral("/layout.dat")));
        QCOMPARE(r.u32(), quint32(0x53455052));
        QCOMPARE(r.u16(), quint16('Y'));
        QCOMPARE(r.u8(), quint8(2));
        const QVariantMap general = r.map();
        const quint32 scene_count = r.u32();
        QList<QVariantMap> scenes;
        // Stops as soon as a read fails, so a wrong count cannot keep the loop running past the
        // end of the data.
        for (quint32 i = 0; r.ok && i < scene_count; ++i)
            scenes << r.map();
        const QVariantMap turntable = r.map();
        const QVariantMap upload = r.map();
        QVERIFY(r.ok);
        // Nothing may follow the upload map; extra bytes would mean that the writer and this
        // reading of the layout disagree.
        QVERIFY(r.at_end());

        QCOMPARE(general.value("exif_copyright"), QVariant(QStringLiteral("Typed only")));
        QCOMPARE(general.value("post_processing/send_originals_to_vql"), QVariant(true));
        QCOMPARE(general.value("photos_in_manual_mode"), QVariant(0));
        QCOMPARE(general.value("vin_check"), QVariant(true));
        QCOMPARE(general.value("post_processing/method"), QVariant(1));
        QCOMPARE(general.value("video/turn_count"), QVariant(1));
        QVERIFY(general.contains("ricoh_theta/ip"));
        // The camera's password stays in the store.
        QVERIFY(!general.contains("ricoh_theta/password"));
        for (const QVariant& value : general)
            QVERIFY(value.toString() != QLatin1String("camera-pass"));
        QCOMPARE(int(scene_count), 7);
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(scenes[i].value("__type__"), QVariant(QStringLiteral("fake_lights")));
            QCOMPARE(scenes[i].value("level"), QVariant(i * 3));
        }
        QCOMPARE(turntable.value("__type__"), QVariant(QStringLiteral("fake")));
        QCOMPARE(turntable.value("positions_per_360_deg"), QVariant(24));
        QCOMPARE(upload.value("__type__"), QVariant(QStringLiteral("fake_provider")));
        // The store held no upload record, so the file gets the fake record's default bucket and
        // not an empty map.
        QCOMPARE(upload.value("upload/fake/bucket"), QVariant(QStringLiteral("default-bucket")));
    }

    // What the content selector leaves unticked stays out of the preset.
    void content_flags_choose_the_keys_data()
    {
        // One flag per row, with keys that have to disappear with it. The light scenes are not
        // part of the general map, so their row names no key and expects an empty scene list
        // instead.
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QStringList>("left_out");
        QTest::addColumn<bool>("no_scenes");
        QTest::newRow("exif") << "preset/store_exif"
                              << QStringList { "exif_copyright", "exif_write_user_comment" }
                              << false;
        QTest::newRow("cleanup") << "preset/store_cleanup"
                                 << QStringList { "do_unsafe_cleanup", "upload/remove_old",
                                        "upload/remove_old_after" }
                                 << false;
        QTest::newRow("camera selection")
            << "preset/store_cam_selection_and_connection"
            << QStringList { "ricoh_theta/ip", "camera/360/manufacturer", "camera/video/serial" }
            << false;
        QTest::newRow("light scenes") << "preset/store_light_scenes" << QStringList() << true;
    }

    void content_flags_choose_the_keys()
    {
        QFETCH(QString, flag);
        QFETCH(QStringList, left_out);
        QFETCH(bool, no_scenes);
        devices d;
        dialog_settings dialog(&d.hardware, &d.provider, nullptr, nullptr);
        // Just this one box is unticked. The others keep the state the selector gives them, so
        // what is missing from the preset can be put down to this flag.
        ticks.insert(flag, false);
        type_name(dialog, QStringLiteral("some"));
        dialog.button_save_preset->click();
        // The selector stores what it was given.
        QCOMPARE(QSettings().value(flag).toBool(), false);
        const settings_preset preset
            = settings_preset::read_from_file(dialog.preset_dir + QStringLiteral("/some.dat"));
        QVERIFY(preset.valid);
        for (const QString& key : left_out)
            QVERIFY2(!preset.settings.contains(key), qPrintable(key));
        // A key that belongs to none of the four flags. It has to be there in each row, or a
        // preset that lost everything would pass as well.
        QVERIFY(preset.settings.contains("workspace_dir"));
        QCOMPARE(preset.light_scenes.isEmpty(), no_scenes);
    }

    // Only the Vasquill boxes the page has go into a preset.
    void vasquill_keys_follow_the_boxes()
    {
        application_config& config = *application_config::instance();
        // Replaces the whole configuration with its defaults, so what everything_profile()
        // switched on is gone, and then sets just what this case needs. This has to come before
        // the dialog is built.
        config = application_config();
        config.preset_type_id = 'Y';
        config.enable_360deg_shot = true;
        config.disable_background_removal_support = true;
        config.appdata_location = settings_keys::profile::appdata_user;
        hardware_interface hardware { QString(), QString() };
        dialog_settings dialog(&hardware, nullptr, nullptr, nullptr);
        dialog.check_send_originals_to_vql->setChecked(true);
        // Builds the preset from the fields directly: no name, no content selector and no file are
        // involved, so the result can be checked without reading it back.
        const settings_preset preset = dialog.create_preset_from_current_settings();
        QStringList sent;
        for (const QString& key : preset.settings.keys()) {
            if (key.startsWith(QLatin1String("post_processing/send_")))
                sent << key;
        }
        // The whole list is compared, not just the one key, so a key for a box that this page does
        // not have would fail the test. The page also has no method, scenes or turntable to put
        // in.
        QCOMPARE(sent, QStringList { "post_processing/send_originals_to_vql" });
        QCOMPARE(preset.settings.value("post_processing/send_originals_to_vql"), QVariant(true));
        QVERIFY(!preset.settings.contains("post_processing/method"));
        QVERIFY(preset.light_scenes.isEmpty());
        QVERIFY(preset.turntable_map.isEmpty());
    }

    // A secret of the upload record only with the box that names it.
    void secrets_only_when_ticked_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::newRow("not ticked") << false;
        QTest::newRow("ticked") << true;
    }

    void secrets_only_when_ticked()
    {
        QFETCH(bool, ticked);
        hardware_interface hardware { QString(), QString() };
        leaky_upload_provider provider;
        // Set in the store because no selector runs in this test; the flag has to be there when
        // the preset is created.
        QSettings().setValue("preset/store_amazon_s3_data", ticked);
        dialog_settings dialog(&hardware, &provider, nullptr, nullptr);
        const settings_preset preset = dialog.create_preset_from_current_settings();
        QCOMPARE(preset.upload_map.value("upload/fake/bucket"),
            QVariant(QStringLiteral("default-bucket")));
        // The record writes its secret in both rows, so its absence in the first one is the
        // dialog's doing. The bucket is there either way: the flag takes out the secret entry and
        // not the whole upload record.
        QCOMPARE(preset.upload_map.contains("upload/fake/secret_key"), ticked);
    }

    void invalid_file_shows_its_box_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // A complete, valid file as the starting point. The damaged rows change one thing each, so
        // each reaches a different check of the reader.
        preset_bytes::writer good;
        good.header(0x53455052, 'Y', 2);
        good.map({ { "exif_copyright", "from file" } });
        good.u32(0);
        good.map({});
        good.map({});
        // The copies share their data until the first write, so changing one leaves the good bytes
        // and the other rows as they are.
        QByteArray wrong_magic = good.data;
        wrong_magic[0] = 'X';
        QByteArray other_profile = good.data;
        // Bytes 0 to 3 are the leading number, 4 and 5 the profile's id with the low byte last,
        // and 6 is the version. Writing 'Z' to byte 5 thus changes the id from 'Y' to 'Z', and
        // byte 6 raises the version from 2 to 3.
        other_profile[5] = 'Z';
        QByteArray newer = good.data;
        newer[6] = 3;
        QTest::newRow("not a preset") << QByteArray("plain text, no preset");
        QTest::newRow("wrong magic") << wrong_magic;
        QTest::newRow("other profile") << other_profile;
        QTest::newRow("newer format") << newer;
        // The header is still whole here, so this file passes the first checks and the damage is
        // found only when the data runs out.
        QTest::newRow("cut short") << good.data.left(good.data.size() - 6);
        QTest::newRow("empty file") << QByteArray();
    }

    void invalid_file_shows_its_box()
    {
        QFETCH(QByteArray, bytes);
        const QString presets = get_appdata_location(false) + QStringLiteral("/presets");
        QVERIFY(QDir().mkpath(presets));
        QFile file(presets + QStringLiteral("/broken.dat"));
        // Written and closed before the dialog exists, since the dialog has to find the file to
        // list it. Closing also brings the bytes to disk before they are read.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // The valid bytes carry "from file" for this key. If part of a damaged preset were applied
        // before the damage is found, "mine" would be gone.
        QSettings().setValue("exif_copyright", "mine");

        devices d;
        dialog_settings dialog(&d.hardware, &d.provider, nullptr, nullptr);
        // Taken after the dialog has been built, so anything its construction writes to the store
        // is not blamed on the failed load.
        const QVariantMap before = store_snapshot();
        select_preset(dialog, QStringLiteral("broken"));
        dialog.button_load_preset->click();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("Invalid preset"));
        QCOMPARE(boxes[0].text,
            QStringLiteral("The preset 'broken' can't be loaded with this version of Tessaline."));
        QCOMPARE(store_snapshot(), before);
    }

    // A file that is gone by the time it is loaded: a log line, no box, nothing changes.
    void missing_file_is_logged()
    {
        devices d;
        dialog_settings dialog(&d.hardware, &d.provider, nullptr, nullptr);
        const QString path = dialog.preset_dir + QStringLiteral("/gone.dat");
        // The file never existed. For the load button this is the same as one that was deleted
        // after the dialog had listed it: an item with a path and nothing behind it.
        dialog.combo_presets->addItem(QStringLiteral("gone"), path);
        select_preset(dialog, QStringLiteral("gone"));
        const QVariantMap before = store_snapshot();
        // Has to come before the click. Qt Test fails a test whose announced message does not turn
        // up, so this also checks that the line is logged.
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^Can't open/read .*gone\\.dat")));
        dialog.button_load_preset->click();
        QVERIFY(boxes.isEmpty());
        QCOMPARE(store_snapshot(), before);
    }

    // Three scenes on a dialog that edits seven: the other four become the default scene.
    void three_scene_preset_on_seven_scenes()
    {
        devices d;
        // Level 99 in all seven, so a scene that the preset neither sets nor resets would be seen
        // at once.
        for (int i = 0; i < 7; ++i) {
            QSettings().setValue(QStringLiteral("light_scene_%1").arg(i),
                QVariantMap { { "__type__", "fake_lights" }, { "level", 99 } });
        }
        dialog_settings dialog(&d.hardware, &d.provider, nullptr, nullptr);
        QCOMPARE(dialog.light_scene_count, 7);
        settings_preset preset;
        for (int level : { 11, 12, 13 })
            preset.light_scenes << QVariantMap { { "__type__", "fake_lights" },
                { "level", level } };
        dialog.set_settings_from_preset(preset);

        QSettings settings;
        // The preset's three levels come first; the remaining four are 0, the level of the fake's
        // default scene, and not the stored 99.
        const QList<int> expected { 11, 12, 13, 0, 0, 0, 0 };
        auto* editor = static_cast<settings_test::fake_scene_editor*>(dialog.scene_editor);
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(
                scene_level(settings.value(QStringLiteral("light_scene_%1").arg(i))), expected[i]);
            QCOMPARE(scene(dialog, i)->level, expected[i]);
            // The editor works on the dialog's records through plain pointers. When a preset
            // replaces the records, the editor has to be given the new ones, or it would go on
            // with objects that no longer exist.
            QCOMPARE(editor->loaded.value(unsigned(i)), dialog.light_scenes[std::size_t(i)].get());
        }

        // A preset without scenes leaves the stored ones alone.
        settings.setValue(
            "light_scene_4", QVariantMap { { "__type__", "fake_lights" }, { "level", 5 } });
        // A default preset is valid but has an empty scene list. That means "not included" and not
        // "no scenes", so levels 5 and 11 stay instead of falling back to 0.
        dialog.set_settings_from_preset(settings_preset());
        QCOMPARE(scene_level(settings.value("light_scene_4")), 5);
        QCOMPARE(scene_level(settings.value("light_scene_0")), 11);
    }

    // The main window's way: a dialog that is built, given a preset and destroyed, never shown.
    void hidden_dialog_writes_the_store()
    {
        devices d;
        // A flat key without a record behind it. Applying the preset has to write the record and
        // also bring this key in line with it, which the bucket checks below compare.
        QSettings().setValue("upload/fake/bucket", "flat only");
        settings_preset preset;
        preset.settings.insert("exif_copyright", "From the packet");
        preset.settings.insert("video/duration", 30);
        // No record in the store yet: the preset's values still reach the driver's record.
        preset.turntable_map = QVariantMap { { "__type__", "fake" },
            { "positions_per_360_deg", 24 }, { "fake/own_value", 7 } };
        preset.upload_map = QVariantMap { { "__type__", "fake_provider" },
            { "upload/fake/bucket", "packet-bucket" } };
        preset.light_scenes << QVariantMap { { "__type__", "fake_lights" }, { "level", 4 } };

        int shows = 0;
        {
            dialog_settings dialog(&d.hardware, &d.provider, nullptr, nullptr);
            // Counts Show events, so a dialog that is shown and hidden again would be noticed too;
            // isVisible() afterwards could not tell.
            struct show_counter : QObject {
                int& count;
                explicit show_counter(int& c)
                    : count(c)
                {
                }
                bool eventFilter(QObject*, QEvent* e) override
                {
                    if (e->type() == QEvent::Show)
                        ++count;
                    // False lets the event go on to the dialog, so watching does not change what
                    // it does.
                    return false;
                }
            } counter(shows);
            dialog.installEventFilter(&counter);
            dialog.set_settings_from_preset(preset);
            // The counter is declared after the dialog and so is destroyed before it. Taking it
            // off here ends the count before either of them goes away.
            dialog.removeEventFilter(&counter);
            QVERIFY(!dialog.isVisible());
        }
        // The dialog is gone by now and nothing in it was confirmed, so what the store holds from
        // here on was written by set_settings_from_preset() itself.
        QCOMPARE(shows, 0);

        QSettings settings;
        QCOMPARE(settings.value("exif_copyright").toString(), QStringLiteral("From the packet"));
        QCOMPARE(settings.value("video/duration").toInt(), 30);
        const QVariantMap turntable = settings.value("turntable_settings").toMap();
        QCOMPARE(turntable.value("__type__").toString(), QStringLiteral("fake"));
        QCOMPARE(turntable.value("positions_per_360_deg").toInt(), 24);
        QCOMPARE(turntable.value("fake/own_value").toInt(), 7);
        // A key of the driver's list that neither holds gets its default.
        QCOMPARE(turntable.value("pause_before_trigger"),
            settings_keys::pause_before_trigger.default_value);
        // The same value as in the record, as a flat key: applying a preset keeps both forms in
        // step, just as load_settings() does.
        QCOMPARE(settings.value("positions_per_360_deg").toInt(), 24);
        QCOMPARE(settings.value("upload/settings").toMap().value("upload/fake/bucket").toString(),
            QStringLiteral("packet-bucket"));
        QCOMPARE(settings.value("upload/fake/bucket").toString(), QStringLiteral("packet-bucket"));
        QCOMPARE(scene_level(settings.value("light_scene_0")), 4);
        // The preset brought one scene, so the last of the seven is the default one with level 0.
        QCOMPARE(scene_level(settings.value("light_scene_6")), 0);

        // A later preset whose turntable map lacks a key keeps the stored entry.
        settings_preset second;
        // The map is merged with the stored record and does not replace it: own_value goes from 7
        // to 8, while positions_per_360_deg is not in this map and stays at 24.
        second.turntable_map = QVariantMap { { "__type__", "fake" }, { "fake/own_value", 8 } };
        {
            dialog_settings dialog(&d.hardware, &d.provider, nullptr, nullptr);
            dialog.set_settings_from_preset(second);
        }
        // The settings object from above can be used again: QSettings objects for the same store
        // within one process see each other's changes.
        QCOMPARE(
            settings.value("turntable_settings").toMap().value("positions_per_360_deg").toInt(),
            24);
        QCOMPARE(settings.value("turntable_settings").toMap().value("fake/own_value").toInt(), 8);

        // An invalid preset writes nothing.
        settings_preset invalid;
        invalid.valid = false;
        // A value that would be easy to spot, so the test covers the case that the flag is ignored
        // and not just an empty preset.
        invalid.settings.insert("exif_copyright", "never");
        const QVariantMap before = store_snapshot();
        {
            dialog_settings dialog(&d.hardware, &d.provider, nullptr, nullptr);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("the preset is not valid"));
            dialog.set_settings_from_preset(invalid);
        }
        QCOMPARE(store_snapshot().value("exif_copyright"), before.value("exif_copyright"));
    }

    // A name is a file name in the preset folder and cannot lead out of it.
    void unusable_names_are_refused_data()
    {
        // The names fall into two groups with different titles. Those with a path separator, two
        // dots in a row, a leading dot or a control character are invalid; one of blanks alone
        // counts as no name at all.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::newRow("parent folder") << "../x"
                                       << "Invalid preset name";
        QTest::newRow("two dots") << ".."
                                  << "Invalid preset name";
        // Two dots are refused anywhere in the name and not just as a path part of their own. A
        // single dot inside is allowed, see "v1.2" in usable_names_are_saved_data().
        QTest::newRow("dots inside") << "a..b"
                                     << "Invalid preset name";
        QTest::newRow("sub folder") << "a/b"
                                    << "Invalid preset name";
        QTest::newRow("absolute") << "/tmp/x"
                                  << "Invalid preset name";
        QTest::newRow("backslash") << "a\\b"
                                   << "Invalid preset name";
        QTest::newRow("hidden") << ".x"
                                << "Invalid preset name";
        QTest::newRow("tab") << "a\tb"
                             << "Invalid preset name";
        QTest::newRow("newline") << "a\nb"
                                 << "Invalid preset name";
        QTest::newRow("blank") << "   "
                               << "No name entered!";
    }

    void unusable_names_are_refused()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        devices d;
        dialog_settings dialog(&d.hardware, &d.provider, nullptr, nullptr);
        // Names such as "../x" would end up in the folder above the presets, so its files are
        // listed before and after the click. The preset folder alone would look right even if a
        // file had been written there.
        const QString parent = QFileInfo(dialog.preset_dir).absolutePath();
        const QStringList around = preset_files(parent);
        const int items = dialog.combo_presets->count();
        type_name(dialog, name);
        dialog.button_save_preset->click();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, title);
        QCOMPARE(selector_runs, 0);
        QVERIFY(preset_files(dialog.preset_dir).isEmpty());
        QCOMPARE(preset_files(parent), around);
        QCOMPARE(dialog.combo_presets->count(), items);
    }

    void usable_names_are_saved_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("listed_as");
        QTest::newRow("plain") << "Studio A"
                               << "Studio A";
        // The file is "v1.2.dat", but its base name ends at the first dot, so a new dialog lists
        // it as "v1". Loading works all the same, because the item carries the full path and not a
        // path made from its text.
        QTest::newRow("one dot") << "v1.2"
                                 << "v1";
        QTest::newRow("umlaut") << "Kühlschrank"
                                << "Kühlschrank";
    }

    // Listed again by a new dialog by the file's base name, and loaded through the full path.
    void usable_names_are_saved()
    {
        QFETCH(QString, name);
        QFETCH(QString, listed_as);
        devices d;
        {
            // This dialog is closed before the next one is built, so the second list comes from
            // the folder and not from the item that saving adds.
            dialog_settings dialog(&d.hardware, &d.provider, nullptr, nullptr);
            type_name(dialog, name);
            dialog.button_save_preset->click();
            QVERIFY(boxes.isEmpty());
            QCOMPARE(preset_files(dialog.preset_dir), QStringList { name + ".dat" });
        }
        QSettings().setValue("exif_copyright", "changed");
        dialog_settings dialog(&d.hardware, &d.provider, nullptr, nullptr);
        select_preset(dialog, listed_as);
        dialog.button_load_preset->click();
        QVERIFY(boxes.isEmpty());
        QCOMPARE(QSettings().value("exif_copyright").toString(), QString());
    }

    void placeholder_answers()
    {
        devices d;
        dialog_settings dialog(&d.hardware, &d.provider, nullptr, nullptr);
        // The first item carries "-" in place of a path, which marks that no preset is chosen.
        // Each of the three buttons then answers with one box, and the boxes come in the order of
        // the clicks.
        QCOMPARE(dialog.combo_presets->currentData().toString(), QStringLiteral("-"));
        dialog.button_save_preset->click();
        dialog.button_load_preset->click();
        dialog.button_delete_preset->click();
        QCOMPARE(boxes.size(), 3);
        QCOMPARE(boxes[0].title, QStringLiteral("No name entered!"));
        QCOMPARE(boxes[0].text, QStringLiteral("Please enter a name before saving your preset."));
        QCOMPARE(boxes[1].title, QStringLiteral("No preset selected!"));
        QCOMPARE(boxes[1].text, QStringLiteral("Please select a preset to be loaded."));
        QCOMPARE(boxes[2].title, QStringLiteral("No preset selected!"));
        QCOMPARE(boxes[2].text, QStringLiteral("Please select a preset to be deleted."));
        QCOMPARE(selector_runs, 0);
    }

    void standard_preset_is_protected_data()
    {
        QTest::addColumn<QString>("branding");
        QTest::addColumn<bool>("protected_");
        QTest::newRow("tarsken") << "tarsken" << true;
        QTest::newRow("other branding") << "ov_photobox" << false;
    }

    void standard_preset_is_protected()
    {
        QFETCH(QString, branding);
        QFETCH(bool, protected_);
        // Set after init() and before the dialog is built, since the same preset name is protected
        // under one branding and an ordinary one under the other.
        application_config::instance()->branding_id = branding;
        const QString presets = get_appdata_location(false) + QStringLiteral("/presets");
        QVERIFY(QDir().mkpath(presets));
        const QString path = presets + QStringLiteral("/QBR Standard Preset.dat");
        settings_preset standard;
        standard.settings.insert("exif_copyright", "QBR");
        // Written straight to disk, past the dialog, which under the first branding would refuse
        // to save under this name.
        QVERIFY(standard.write_to_file(path));
        const QByteArray original = read_file(path);

        devices d;
        dialog_settings dialog(&d.hardware, &d.provider, nullptr, nullptr);
        select_preset(dialog, QStringLiteral("QBR Standard Preset"));
        dialog.button_load_preset->click();
        QVERIFY(boxes.isEmpty());
        QCOMPARE(QSettings().value("exif_copyright").toString(), QStringLiteral("QBR"));

        // Both questions would be answered with Yes. Under protection the file can therefore stay
        // just because the dialog refuses, not because the operator said no.
        answers.insert(QStringLiteral("Overwrite preset?"), QMessageBox::Yes);
        answers.insert(QStringLiteral("Delete preset?"), QMessageBox::Yes);
        QSettings().setValue("exif_copyright", "changed");
        dialog.load_settings();
        dialog.button_save_preset->click();
        if (protected_) {
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes[0].title, QStringLiteral("Can't save preset!"));
            QCOMPARE(boxes[0].text,
                QStringLiteral("The preset QBR Standard Preset can't be overwritten or "
                               "modified.\nPlease choose a different preset name."));
            // Compared byte by byte: the refusal has to come before the file is opened for
            // writing, as opening it could already empty it.
            QCOMPARE(read_file(path), original);
        } else {
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes[0].title, QStringLiteral("Overwrite preset?"));
            QVERIFY(read_file(path) != original);
        }

        boxes.clear();
        dialog.button_delete_preset->click();
        QCOMPARE(boxes.size(), 1);
        if (protected_) {
            QCOMPARE(boxes[0].title, QStringLiteral("Can't delete preset!"));
            QCOMPARE(
                boxes[0].text, QStringLiteral("The preset QBR Standard Preset can't be delted."));
            QVERIFY(QFile::exists(path));
        } else {
            QCOMPARE(boxes[0].title, QStringLiteral("Delete preset?"));
            QVERIFY(!QFile::exists(path));
        }
    }

    void saving_lists_the_new_preset()
    {
        devices d;
        dialog_settings dialog(&d.hardware, &d.provider, nullptr, nullptr);
        // The number of items before the first save is also the index that the new item gets, as
        // new items go to the end.
        const int placeholder_items = dialog.combo_presets->count();
        type_name(dialog, QStringLiteral("Alpha"));
        dialog.button_save_preset->click();
        const QString path = dialog.preset_dir + QStringLiteral("/Alpha.dat");
        QCOMPARE(dialog.combo_presets->count(), placeholder_items + 1);
        QCOMPARE(dialog.combo_presets->itemText(placeholder_items), QStringLiteral("Alpha"));
        QCOMPARE(dialog.combo_presets->itemData(placeholder_items).toString(), path);
        // Saving adds the preset to the list but does not select it; the placeholder stays
        // current. The front slots likewise get a second item behind "None" and keep showing
        // "None".
        QCOMPARE(dialog.combo_presets->currentIndex(), 0);
        for (QComboBox* combo : dialog.combos_front_gui_presets) {
            QCOMPARE(combo->count(), 2);
            QCOMPARE(combo->itemData(1).toString(), path);
            QCOMPARE(combo->currentIndex(), 0);
        }

        // The same name again: the question; Cancel writes nothing, Overwrite writes.
        const QByteArray first = read_file(path);
        // Changes the content that the next save would write, so the file's bytes tell whether it
        // was written. The fields take the value over with the load that follows.
        QSettings().setValue("exif_copyright", "second");
        dialog.load_settings();
        answers.insert(QStringLiteral("Overwrite preset?"), QMessageBox::No);
        type_name(dialog, QStringLiteral("Alpha"));
        dialog.button_save_preset->click();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QStringLiteral("A preset named Alpha already exists."));
        QCOMPARE(read_file(path), first);
        // Replaces the No from before, as the map holds one answer per title.
        answers.insert(QStringLiteral("Overwrite preset?"), QMessageBox::Yes);
        type_name(dialog, QStringLiteral("Alpha"));
        dialog.button_save_preset->click();
        QVERIFY(read_file(path) != first);
        // Overwriting reuses the item that is already there, in this list and in the front slots,
        // so the counts stay as they were after the first save.
        QCOMPARE(dialog.combo_presets->count(), placeholder_items + 1);
        QCOMPARE(dialog.combos_front_gui_presets[0]->count(), 2);

        // A cancelled content selector writes nothing.
        selector_saves = false;
        type_name(dialog, QStringLiteral("Beta"));
        dialog.button_save_preset->click();
        QVERIFY(!QFile::exists(dialog.preset_dir + QStringLiteral("/Beta.dat")));
        QCOMPARE(dialog.combo_presets->count(), placeholder_items + 1);
    }

    // A name confirmed with Return is an item without a file until it is saved; then it is
    // that preset's item.
    void typed_item_gets_its_file()
    {
        devices d;
        dialog_settings dialog(&d.hardware, &d.provider, nullptr, nullptr);
        QLineEdit* edit = dialog.combo_presets->lineEdit();
        edit->setFocus();
        // Without the selection the typed letters would be added to the placeholder's text instead
        // of replacing it.
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("Gamma"));
        // Return makes the combo box add the text as an item and select it, but such an item has
        // no data. The empty path is how it differs from a saved preset and from the placeholder
        // with its "-".
        QTest::keyClick(edit, Qt::Key_Return);
        const int typed = dialog.combo_presets->findText(QStringLiteral("Gamma"));
        QVERIFY(typed >= 0);
        QCOMPARE(dialog.combo_presets->currentIndex(), typed);
        QVERIFY(dialog.combo_presets->itemData(typed).toString().isEmpty());

        dialog.button_save_preset->click();
        QVERIFY(boxes.isEmpty());
        // Same index as before the save, and two items in all: the placeholder and this one. The
        // save has filled in the missing path instead of adding a second "Gamma".
        QCOMPARE(dialog.combo_presets->findText(QStringLiteral("Gamma")), typed);
        QCOMPARE(dialog.combo_presets->count(), 2);
        QCOMPARE(dialog.combo_presets->itemData(typed).toString(),
            dialog.preset_dir + QStringLiteral("/Gamma.dat"));

        QSettings().setValue("exif_copyright", "changed");
        // The item is still the current one, so the load works without a new selection and uses
        // the path the save has just put there.
        dialog.button_load_preset->click();
        QCOMPARE(QSettings().value("exif_copyright").toString(), QString());
    }

    // A save that fails is reported and lists nothing.
    void failed_save_is_reported()
    {
        devices d;
        dialog_settings dialog(&d.hardware, &d.provider, nullptr, nullptr);
        QTemporaryDir folder;
        QFile blocker(folder.filePath(QStringLiteral("a file")));
        // Opening for writing creates the file, and nothing needs to be in it: it just has to be a
        // file where the path below expects a folder.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A folder below a plain file cannot exist, not even for root.
        dialog.preset_dir = blocker.fileName() + QStringLiteral("/presets");
        const int items = dialog.combo_presets->count();
        type_name(dialog, QStringLiteral("Delta"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("settings_preset: can't open"));
        dialog.button_save_preset->click();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("Preset not saved"));
        QCOMPARE(dialog.combo_presets->count(), items);
        // Still "None" alone. The lists are extended after a successful write, so a failed save
        // leaves no item that points to a file that is not there.
        QCOMPARE(dialog.combos_front_gui_presets[0]->count(), 1);
    }

    void deleting_a_preset()
    {
        const QString presets = get_appdata_location(false) + QStringLiteral("/presets");
        QVERIFY(QDir().mkpath(presets));
        // Files and slot settings are both in place before the dialog is built, because it fills
        // its lists and picks the slots' items from them.
        for (const char* name : { "One", "Two" })
            QVERIFY(settings_preset().write_to_file(presets + "/" + name + ".dat"));
        QSettings().setValue("front_gui_preset/0", presets + "/One.dat");
        QSettings().setValue("front_gui_preset/1", presets + "/Two.dat");

        devices d;
        dialog_settings dialog(&d.hardware, &d.provider, nullptr, nullptr);
        QCOMPARE(dialog.combos_front_gui_presets[0]->currentText(), QStringLiteral("One"));
        select_preset(dialog, QStringLiteral("One"));

        // The first round answers No and has to leave the file; the second asks again with Yes on
        // the same selection.
        answers.insert(QStringLiteral("Delete preset?"), QMessageBox::No);
        dialog.button_delete_preset->click();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(
            boxes[0].text, QStringLiteral("Do you rellay want to delete the preset named One?"));
        QVERIFY(QFile::exists(presets + "/One.dat"));

        answers.insert(QStringLiteral("Delete preset?"), QMessageBox::Yes);
        dialog.button_delete_preset->click();
        QVERIFY(!QFile::exists(presets + "/One.dat"));
        QCOMPARE(dialog.combo_presets->findText(QStringLiteral("One")), -1);
        // The slot that showed it shows "None" and forgets it; the other keeps its preset.
        QCOMPARE(dialog.combos_front_gui_presets[0]->currentIndex(), 0);
        QCOMPARE(QSettings().value("front_gui_preset/0").toString(), QString());
        // Compared by text, not by index: taking "One" out of the list can move "Two" to another
        // position, and the slot has to follow it.
        QCOMPARE(dialog.combos_front_gui_presets[1]->currentText(), QStringLiteral("Two"));
        QCOMPARE(QSettings().value("front_gui_preset/1").toString(), presets + "/Two.dat");
        // The deleted preset also disappears from the list of a slot that was not showing it, so
        // it cannot be chosen there afterwards.
        QCOMPARE(dialog.combos_front_gui_presets[1]->findText(QStringLiteral("One")), -1);
    }

    // A file that cannot be removed stays listed, and the operator is told.
    void failed_delete_is_reported()
    {
        const QString presets = get_appdata_location(false) + QStringLiteral("/presets");
        QVERIFY(QDir().mkpath(presets));
        // A real preset at first, so that the dialog lists it and the slot shows it. It is swapped
        // for the folder after the dialog has been built.
        QVERIFY(settings_preset().write_to_file(presets + "/Stuck.dat"));
        QSettings().setValue("front_gui_preset/0", presets + "/Stuck.dat");
        devices d;
        dialog_settings dialog(&d.hardware, &d.provider, nullptr, nullptr);
        // Replaced by a folder with content, which a file removal cannot take away.
        QVERIFY(QFile::remove(presets + "/Stuck.dat"));
        QVERIFY(QDir().mkpath(presets + "/Stuck.dat/inside"));

        select_preset(dialog, QStringLiteral("Stuck"));
        answers.insert(QStringLiteral("Delete preset?"), QMessageBox::Yes);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("can't delete preset"));
        dialog.button_delete_preset->click();
        // First the question, which is answered with Yes, then the report of the failure.
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[1].title, QStringLiteral("Preset not deleted"));
        // Greater than 0 rules out both -1 for "not found" and the placeholder at index 0. The
        // slot and its stored path stay too, as the lists must go on matching what is on disk.
        QVERIFY(dialog.combo_presets->findText(QStringLiteral("Stuck")) > 0);
        QCOMPARE(dialog.combos_front_gui_presets[0]->currentText(), QStringLiteral("Stuck"));
        QCOMPARE(QSettings().value("front_gui_preset/0").toString(), presets + "/Stuck.dat");
    }
};

// Supplies main() with a QApplication, which the widgets need. The class with Q_OBJECT is defined
// in a .cpp file, so the moc output has to be included after it.
QTEST_MAIN(tst_dialog_settings_presets)
#include "tst_dialog_settings_presets.moc"

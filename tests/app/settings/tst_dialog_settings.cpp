/*
 * Builds the settings dialog for different application profiles and checks which sections and
 * widgets appear, what the controls write to QSettings, and how they act on each other. The
 * cameras are fakes, and responders answer message boxes, file choosers and item dialogs while
 * noting what was shown. A test picks the profile, writes any stored values, creates hardware and
 * provider, and builds the dialog last, because the dialog reads all of these while it is built.
 * init() empties the store and the notes before each test and each data row.
 */
#include "fake_cameras.h"
#include "fake_lights.h"
#include "fake_upload_provider.h"
#include "support/typing.h"
#include "uploads/media_service/tarsken_media_service_provider.h"
#include "uploads/s3/amazon_s3_upload_provider_ts.h"
#include "app/config/config_test_support.h"

#include "settings/camera_selector.h"
#include "settings/dialog_settings.h"
#include "settings/file_chooser.h"
#include "settings/postprocess_selector.h"

#include "cameras/theta/ui/ricoh_theta_color_temperature_selector.h"
#include "cameras/theta/ui/ricoh_theta_ev_selector.h"
#include "cameras/theta/ui/ricoh_theta_shutter_speed_selector.h"
#include "config/application_config.h"
#include "config/settings_packet.h"
#include "hardware/hardware_interface.h"
#include "hardware/light_scene_editor.h"
#include "hardware/turntable_settings_editor.h"
#include "hardware/vorbelin/turntable_settings_vorbelin.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/checkbox.h"
#include "ov/widgets/combobox.h"
#include "ov/widgets/input_dialog.h"
#include "ov/widgets/lineedit.h"
#include "ov/widgets/message_box.h"

#include "tessaline_resources.h"
#include "support/event_wait.h"

#include <QtCore/QLocale>
#include <QtGui/QFontDatabase>
#include <QtTest/QtTest>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

using settings_test::fake_cameras;
using settings_test::fake_upload_provider;

namespace {

// Holds the two texts the tests compare, copied while the box is up, since it is gone when they
// look.
struct shown_box {
    QString title;
    QString text;
};

// Puts the named profile into the one shared application_config and returns a reference to it. A
// test may still change fields through that reference, as long as it does so before it builds the
// dialog. A profile that can't be read or parsed ends the whole run through qFatal, since no
// result would mean anything without it.
application_config& load_profile(const QString& name)
{
    // Needs TESSALINE_SOURCE_DIR in the environment. Without it the path starts at
    // "/resources/config/" and the run ends at the open below.
    QFile file(qEnvironmentVariable("TESSALINE_SOURCE_DIR") + QStringLiteral("/resources/config/")
        + name + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("profile %s missing", qPrintable(name));
    application_config& config = *application_config::instance();
    // Starts again from the defaults, so nothing set by an earlier test can show through where the
    // JSON names no value.
    config = application_config();
    // A result that tests true means the parse failed.
    if (parse_application_config(config, QString::fromUtf8(file.readAll())))
        qFatal("profile %s does not parse", qPrintable(name));
    // Set after the parse, so it wins over a location the profile may name.
    config.appdata_location = settings_keys::profile::appdata_user;
    return config;
}

// Every feature at once, without devices.
application_config& everything_profile()
{
    return config_test::everything_config();
}

// The widgets of one grid row, nested layouts included.
void widgets_of(QLayoutItem* item, QList<QWidget*>& out)
{
    // itemAtPosition gives null for an empty cell, so callers can pass its result on unchecked.
    if (!item)
        return;
    if (QWidget* widget = item->widget()) {
        out << widget;
        // A row box without a name of its own holds named widgets.
        if (widget->objectName().isEmpty() && widget->layout()) {
            // Named widgets are not entered: a compound one such as "selector_method" counts as a
            // single entry, and its inner widgets stay out of the list.
            for (int i = 0; i < widget->layout()->count(); ++i)
                widgets_of(widget->layout()->itemAt(i), out);
        }
    }
    if (QLayout* layout = item->layout()) {
        // Items come in the order of the layout. settings_file_rows depends on this when it takes
        // the first and the last widget of a row as its buttons.
        for (int i = 0; i < layout->count(); ++i)
            widgets_of(layout->itemAt(i), out);
    }
}

} // namespace

class tst_dialog_settings : public QObject {
    Q_OBJECT

    QList<shown_box> boxes;
    // The dialogs borrow this object by address, so init() assigns into it instead of putting
    // another in its place.
    fake_cameras cameras;
    QString chosen_path; // the file or folder choosers' answer
    QStringList chooser_calls; // "title|start|filter"
    // The entry an item dialog picks; empty cancels it.
    QString item_answer;
    // The entries of the last item dialog. They stay when no dialog opens, so a test that expects
    // none has to clear the list before it clicks.
    QStringList items_offered;

    // What the page shows, top to bottom: section headings ("#" + text) and the named
    // widgets the operator would see.
    QStringList page_markers(dialog_settings& dialog)
    {
        // Only these names are reported, so other widgets can come and go without touching the
        // expected lists. A widget whose presence depends on the profile has to be added here to
        // be checked.
        static const QStringList watched = { "scene_editor", "edit_photos_in_manual_mode",
            "check_vin_check", "check_remove_old_uploads", "turntable_editor",
            "check_start_in_automatic_mode", "selector_method", "selector_method_detail",
            "check_run_kv_automatically", "upload_settings_editor", "edit_ricoh_ip",
            "camera_selector_360", "camera_selector_details", "camera_selector_details2",
            "camera_selector_video", "combo_language" };
        QStringList markers;
        // Rows count from 1, and grid_row is itself a row in use, so the bound is inclusive.
        for (int row = 1; row <= dialog.grid_row; ++row) {
            QList<QWidget*> widgets;
            for (int column = 0; column < 2; ++column) {
                QLayoutItem* item = dialog.grid->itemAtPosition(row, column);
                // An item that spans both columns is found at either position; without this check
                // a wide row would be listed twice.
                if (column == 1 && item && item == dialog.grid->itemAtPosition(row, 0))
                    continue;
                widgets_of(item, widgets);
            }
            for (QWidget* widget : widgets) {
                // Asks whether the widget would show if the dialog were shown. The page can
                // therefore be read without a window on screen, and hidden rows drop out.
                if (!widget->isVisibleTo(&dialog))
                    continue;
                if (widget->objectName() == QLatin1String("section_heading"))
                    markers << QLatin1Char('#') + static_cast<QLabel*>(widget)->text();
                else if (watched.contains(widget->objectName()))
                    markers << widget->objectName();
            }
        }
        return markers;
    }

    // Finds a widget by type and object name. A missing one gives null and a warning with the
    // name, because the QVERIFY in the caller would not tell which widget was meant.
    template <typename T> T* child(dialog_settings& dialog, const QString& name)
    {
        T* widget = dialog.findChild<T*>(name);
        if (!widget)
            qWarning("no widget %s", qPrintable(name));
        return widget;
    }

private slots:
    void initTestCase()
    {
        tessaline_init_resources();
        // These two names decide which store a QSettings without arguments opens, so they are set
        // before a test touches it.
        QCoreApplication::setOrganizationName(QStringLiteral("Orvantis"));
        QCoreApplication::setApplicationName(QStringLiteral("Tessaline"));
        // Answers OK to whatever is asked, so a question leaves no trace but its entry in boxes.
        ov::message_box::set_test_responder([this](ov::message_box& box) {
            boxes.append({ box.windowTitle(), box.text() });
            return int(QMessageBox::Ok);
        });
        // Writes the call down as one line and returns chosen_path, where an empty path stands for
        // a cancelled chooser. The kind of chooser is not recorded.
        file_chooser::set_test_responder([this](file_chooser::kind, const QString& title,
                                             const QString& start, const QString& filter) {
            chooser_calls << title + QLatin1Char('|') + start + QLatin1Char('|') + filter;
            return chosen_path;
        });
        // With an empty item_answer the dialog is rejected but its entries are still noted, which
        // lets a test look at a list without choosing from it.
        ov::input_dialog::set_test_responder([this](QInputDialog& dialog) {
            items_offered = dialog.comboBoxItems();
            if (item_answer.isEmpty())
                return int(QDialog::Rejected);
            dialog.setTextValue(item_answer);
            return int(QDialog::Accepted);
        });
    }

    void init()
    {
        QSettings().clear();
        // Sets up the shared instance that branding_hides_fields dereferences and changes.
        settings_packet::init();
        boxes.clear();
        cameras = fake_cameras();
        chosen_path.clear();
        chooser_calls.clear();
        item_answer.clear();
        items_offered.clear();
    }

    void sections_per_profile_data()
    {
        // Each row holds the complete expected page from top to bottom, so a section that moves,
        // appears or vanishes fails the row. A heading followed directly by another heading means
        // that none of the watched widgets is visible in that section, not that the section is
        // empty.
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QStringList>("markers");
        const QString regular_files = QStringLiteral("#Dolmarin/Fendrake settings files");
        const QString detail_files
            = QStringLiteral("#Dolmarin/Fendrake settings files (Detail Mode)");
        QTest::newRow("brandmoor")
            << "brandmoor"
            << QStringList { "#General", "check_vin_check", "#Front GUI Presets", "#Turntable",
                   "turntable_editor", "#Workspace", regular_files, detail_files,
                   "#OV Software Integration", "check_start_in_automatic_mode", "selector_method",
                   "selector_method_detail", "check_run_kv_automatically", "#Ricoh Theta",
                   "edit_ricoh_ip", "camera_selector_360", "camera_selector_details",
                   "combo_language" };
        QTest::newRow("commercial")
            << "commercial"
            << QStringList { "#General", "edit_photos_in_manual_mode", "#Workspace", regular_files,
                   "#OV Software Integration", "combo_language" };
        // Shared by the rows "cvt" and "ov_vorbelin_car", whose pages must be the same.
        const QStringList car_with_lights { "#Lighting", "scene_editor", "#General",
            "check_vin_check", "#Front GUI Presets", "#Turntable", "turntable_editor", "#Workspace",
            regular_files, detail_files, "#OV Software Integration",
            "check_start_in_automatic_mode", "selector_method", "selector_method_detail",
            "check_run_kv_automatically", "#Ricoh Theta", "edit_ricoh_ip", "camera_selector_360",
            "camera_selector_details", "combo_language" };
        QTest::newRow("cvt") << "cvt" << car_with_lights;
        QTest::newRow("cvt_manual")
            << "cvt_manual"
            << QStringList { "#General", "edit_photos_in_manual_mode", "check_vin_check",
                   "#Workspace", regular_files, "#OV Software Integration", "combo_language" };
        QTest::newRow("halvik") << "halvik"
                                << QStringList { "#General", "#Workspace", regular_files,
                                       detail_files, "#OV Software Integration", "selector_method",
                                       "check_run_kv_automatically", "combo_language" };
        QTest::newRow("ov_photobox_enttec")
            << "ov_photobox_enttec"
            << QStringList { "#Lighting", "scene_editor", "#General", "#Front GUI Presets",
                   "#Workspace", regular_files, "#OV Software Integration",
                   "check_start_in_automatic_mode", "selector_method_detail",
                   "camera_selector_details", "camera_selector_details2", "combo_language" };
        QTest::newRow("ov_vorbelin_car") << "ov_vorbelin_car" << car_with_lights;
        QTest::newRow("ov_vorbelin_standard")
            << "ov_vorbelin_standard"
            << QStringList { "#Lighting", "scene_editor", "#General", "#Front GUI Presets",
                   "#Turntable", "turntable_editor", "#Workspace", regular_files, detail_files,
                   "#OV Software Integration", "check_start_in_automatic_mode", "selector_method",
                   "selector_method_detail", "check_run_kv_automatically", "camera_selector_360",
                   "camera_selector_details", "camera_selector_details2", "combo_language" };
        QTest::newRow("ryx") << "ryx"
                             << QStringList { "#Lighting", "scene_editor", "#General",
                                    "#Front GUI Presets", "#Turntable", "turntable_editor",
                                    "#Workspace", regular_files, detail_files,
                                    "#OV Software Integration", "check_start_in_automatic_mode",
                                    "selector_method", "check_run_kv_automatically",
                                    "camera_selector_360", "combo_language" };
        QTest::newRow("tarsken") << "tarsken"
                                 << QStringList { "#Lighting", "scene_editor", "#General",
                                        "check_vin_check", "check_remove_old_uploads", "#Turntable",
                                        "turntable_editor", "#Workspace", regular_files,
                                        detail_files, "#OV Software Integration", "selector_method",
                                        "selector_method_detail", "check_run_kv_automatically",
                                        "#Fake Upload Service", "upload_settings_editor",
                                        "#Ricoh Theta", "edit_ricoh_ip", "camera_selector_360",
                                        "camera_selector_details", "combo_language" };
        QTest::newRow("vorbelin_car")
            << "vorbelin_car"
            << QStringList { "#General", "check_vin_check", "#Turntable", "turntable_editor",
                   "#Workspace", "#OV Software Integration", "check_run_kv_automatically",
                   "combo_language" };
        QTest::newRow("vorbelin_standard")
            << "vorbelin_standard"
            << QStringList { "#General", "#Turntable", "turntable_editor", "#Workspace",
                   "#OV Software Integration", "check_run_kv_automatically", "combo_language" };
    }
    void sections_per_profile()
    {
        QFETCH(QString, profile);
        QFETCH(QStringList, markers);
        const application_config& config = load_profile(profile);
        // The drivers come from the profile too, so the lighting and turntable sections are tested
        // as that profile sets them up.
        hardware_interface hardware(config.turntable_driver, config.light_controller_driver);
        fake_upload_provider provider;
        // The fake provider takes the place of whatever service the profile names, which is why
        // its own name appears as a heading in the "tarsken" row. A profile without a provider
        // gets null and no upload section.
        dialog_settings dialog(
            &hardware, config.upload_provider.isEmpty() ? nullptr : &provider, &cameras, nullptr);
        // Joined into one text, so a failure prints both complete pages and not just the first
        // entry that differs.
        QCOMPARE(page_markers(dialog).join(QLatin1String(", ")), markers.join(QLatin1String(", ")));

        QCOMPARE(dialog.windowTitle(), QStringLiteral("Settings"));
        QCOMPARE(int(dialog.light_scenes.size()), dialog.light_scene_count);
        // Three scenes in any case, two more with detail shots, and another two for a second
        // detail camera, which counts only when detail shots are on: 3, 5 or 7.
        const int scenes = 3 + (config.enable_detail_shot ? 2 : 0)
            + (config.enable_detail_shot && config.enable_detail_cam2 ? 2 : 0);
        QCOMPARE(dialog.light_scene_count, scenes);
        // The vector has its full length even without a light controller; its entries are null
        // then, so code that uses a scene has to check for that.
        for (const auto& scene : dialog.light_scenes)
            QCOMPARE(bool(scene), bool(hardware.light_controller));
        // The number of rows follows the profile even where the rows are hidden, as they are in
        // details_only_names.
        QCOMPARE(int(dialog.edits_dolmarin_presets.size()),
            config.number_of_regular_postprocessing_presets);
        QCOMPARE(int(dialog.edits_detail_brush_files.size()),
            config.number_of_detail_postprocessing_presets);
        // One selector per camera role: the 360 camera unless the profile is for details only, the
        // detail camera, and the second detail camera. Without gphoto support there is none. The
        // video selector isn't part of this list, as camera_roles_exclude_each_other checks.
        QCOMPARE(dialog.camera_selectors.size(),
            config.enable_gphoto_support
                ? int(!config.details_only) + int(config.enable_detail_shot)
                    + int(config.enable_detail_shot && config.enable_detail_cam2)
                : 0);
        // Building the page asks nothing and, with an empty store, decides nothing for the
        // operator.
        QVERIFY(boxes.isEmpty());
        // Stands for the keys in general: showing a default method must not store it, or the
        // default would turn into a choice the operator never made.
        QVERIFY(!QSettings().contains(QStringLiteral("post_processing/method_detail")));
    }

    void details_only_names()
    {
        // In a details-only profile the captions speak of photos and of a camera without the word
        // detail. The members that belong to the 360 shot stay null, so code that uses them has to
        // check first.
        application_config& config = load_profile(QStringLiteral("ov_photobox_enttec"));
        QVERIFY(config.details_only);
        hardware_interface hardware { QString(), QString() };
        dialog_settings dialog(&hardware, nullptr, &cameras, nullptr);
        QVERIFY(dialog.findChild<QLabel*>() != nullptr);
        QStringList captions;
        // Collects the text of every label on the page, so the check can also prove that a caption
        // is absent.
        for (QLabel* label : dialog.findChildren<QLabel*>())
            captions << label->text();
        QVERIFY(captions.contains(QStringLiteral("Process\nShots With")));
        QVERIFY(!captions.contains(QStringLiteral("360 Korvelle")));
        QCOMPARE(dialog.check_send_details_to_vql->text(), QStringLiteral("Photos"));
        QCOMPARE(
            dialog.check_send_extracted_details_to_vql->text(), QStringLiteral("Extracted Photos"));
        QVERIFY(!dialog.check_send_originals_to_vql);
        QVERIFY(!dialog.camera_selector_360);
        QVERIFY(!dialog.selector_method);
        QVERIFY(!dialog.edit_path_korvelle);
        // findChild returns a single label, so the title has to remain the first one it reaches
        // inside the selector.
        QVERIFY(dialog.camera_selector_details->findChild<QLabel*>()->text() == "Camera");
        QVERIFY(dialog.camera_selector_details2->findChild<QLabel*>()->text() == "Camera 2");
        // Regular settings-file rows exist but are hidden.
        QCOMPARE(int(dialog.edits_dolmarin_presets.size()), 6);
        QVERIFY(!dialog.edits_dolmarin_presets[0]->isVisibleTo(&dialog));
        QVERIFY(dialog.edits_detail_brush_files[0]->isVisibleTo(&dialog));
    }

    void without_background_removal()
    {
        load_profile(QStringLiteral("vorbelin_standard"));
        hardware_interface hardware { QString(), QString() };
        dialog_settings dialog(&hardware, nullptr, &cameras, nullptr);
        // Without background removal these fields, selectors and boxes are not created, and their
        // members are null. The path for the 360 tool further down remains, and the rows for
        // detail settings files are built but hidden.
        QVERIFY(!dialog.edit_path_dolmarin && !dialog.edit_path_fendrake);
        QVERIFY(!dialog.selector_method && !dialog.selector_method_detail);
        QVERIFY(!dialog.check_start_in_automatic_mode);
        QVERIFY(!dialog.check_send_extracted_originals_to_vql);
        QVERIFY(!dialog.check_send_extracted_details_to_vql);
        QVERIFY(dialog.check_send_originals_to_vql);
        QVERIFY(dialog.edit_path_korvelle && dialog.edit_path_korvelle->isVisibleTo(&dialog));
        QVERIFY(!dialog.edits_detail_brush_files[0]->isVisibleTo(&dialog));
    }

    // Each field typed into as the operator would, read back from the store.
    void fields_write_their_keys_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored"); // invalid: nothing written
        QTest::newRow("photos") << "edit_photos_in_manual_mode"
                                << "12"
                                << "photos_in_manual_mode" << QVariant(12);
        // 361 is refused, and the key must then be absent instead of holding a corrected value.
        QTest::newRow("photos out of range") << "edit_photos_in_manual_mode"
                                             << "361"
                                             << "photos_in_manual_mode" << QVariant();
        QTest::newRow("copyright") << "edit_exif_copyright"
                                   << "(c) Studio Nord"
                                   << "exif_copyright" << QVariant("(c) Studio Nord");
        QTest::newRow("copyright emptied") << "edit_exif_copyright"
                                           << ""
                                           << "exif_copyright" << QVariant("");
        // The field takes days and the store holds minutes: 1.5 * 1440 = 2160.
        QTest::newRow("days 1.5") << "edit_remove_old_after_days"
                                  << "1.5"
                                  << "upload/remove_old_after" << QVariant(2160.0);
        // 0.01 * 1440 = 14.4, of which 14 whole minutes are stored.
        QTest::newRow("days 0.01") << "edit_remove_old_after_days"
                                   << "0.01"
                                   << "upload/remove_old_after" << QVariant(14.0);
        QTest::newRow("days 7") << "edit_remove_old_after_days"
                                << "7"
                                << "upload/remove_old_after" << QVariant(10080.0);
        QTest::newRow("disk limit") << "edit_low_disk_space_limit"
                                    << "25"
                                    << "upload/remove_with_low_disk_space_limit" << QVariant(25);
        QTest::newRow("ricoh ip") << "edit_ricoh_ip"
                                  << "127.0.0.1"
                                  << "ricoh_theta/ip" << QVariant("127.0.0.1");
        QTest::newRow("ricoh user") << "edit_ricoh_username"
                                    << "THETAYL0001"
                                    << "ricoh_theta/username" << QVariant("THETAYL0001");
        QTest::newRow("ricoh password") << "edit_ricoh_password"
                                        << "s3cret"
                                        << "ricoh_theta/password" << QVariant("s3cret");
        // Both ends of the range, -180 and 180, belong to it and are stored; 181 below writes
        // nothing.
        QTest::newRow("rotate -180") << "edit_rotate_interior_panorama_by"
                                     << "-180"
                                     << "rotate_interior_panorama_by" << QVariant(-180);
        QTest::newRow("rotate 180") << "edit_rotate_interior_panorama_by"
                                    << "180"
                                    << "rotate_interior_panorama_by" << QVariant(180);
        QTest::newRow("rotate 181") << "edit_rotate_interior_panorama_by"
                                    << "181"
                                    << "rotate_interior_panorama_by" << QVariant();
        // The validator refuses the last key, so what reaches the store is what the field shows.
        QTest::newRow("rotate -181") << "edit_rotate_interior_panorama_by"
                                     << "-181"
                                     << "rotate_interior_panorama_by" << QVariant(-18);
        QTest::newRow("video duration") << "edit_video_duration"
                                        << "30"
                                        << "video/duration" << QVariant(30);
        // Zero is refused here, so a duration that was never set properly can't get into the
        // store.
        QTest::newRow("video duration 0") << "edit_video_duration"
                                          << "0"
                                          << "video/duration" << QVariant();
        // 100 is still accepted, while 101 in the next row writes nothing.
        QTest::newRow("turn count") << "edit_video_turn_count"
                                    << "100"
                                    << "video/turn_count" << QVariant(100);
        QTest::newRow("turn count 101") << "edit_video_turn_count"
                                        << "101"
                                        << "video/turn_count" << QVariant();
    }
    void fields_write_their_keys()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        everything_profile();
        // These three switches enable the fields that depend on them. They are stored before the
        // dialog is built, since a field that is disabled would fail the isEnabled check below
        // before anything is typed.
        QSettings().setValue(QStringLiteral("upload/remove_old"), true);
        QSettings().setValue(QStringLiteral("upload/remove_with_low_disk_space"), true);
        QSettings().setValue(QStringLiteral("rotate_interior_panorama"), true);
        hardware_interface hardware { QString(), QString() };
        fake_upload_provider provider;
        dialog_settings dialog(&hardware, &provider, &cameras, nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, test_support::event_wait_ms()));
        auto* edit = child<QLineEdit>(dialog, field);
        QVERIFY(edit && edit->isEnabled());
        test_support::type_into(edit, typed);
        // QSettings objects for the same names share their data within a process, so this one sees
        // what the dialog wrote without a sync().
        QSettings store;
        if (!stored.isValid()) {
            // On failure the message shows the value that was written although the input should
            // have been refused.
            QVERIFY2(!store.contains(key), qPrintable(store.value(key).toString()));
            return;
        }
        // Checked on its own first, so a missing key is told apart from a wrong value.
        QVERIFY(store.contains(key));
        QCOMPARE(store.value(key), stored);
    }

    void check_boxes_write_their_keys_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("key");
        // The state with an empty store, which makes it the default of the key.
        QTest::addColumn<bool>("initially");
        QTest::newRow("user comment") << "check_exif_write_user_comment"
                                      << "exif_write_user_comment" << true;
        QTest::newRow("unsafe cleanup") << "check_do_unsafe_cleanup"
                                        << "do_unsafe_cleanup" << false;
        QTest::newRow("vin") << "check_vin_check"
                             << "vin_check" << true;
        QTest::newRow("remove old") << "check_remove_old_uploads"
                                    << "upload/remove_old" << false;
        QTest::newRow("low disk") << "check_remove_with_low_disk_space"
                                  << "upload/remove_with_low_disk_space" << false;
        QTest::newRow("automatic mode") << "check_start_in_automatic_mode"
                                        << "post_processing/start_in_automatic_mode" << false;
        QTest::newRow("korvelle") << "check_run_kv_automatically"
                                  << "post_processing/run_kv_automatically" << false;
        // The six boxes follow one pattern, so widget name and key are built from the same word:
        // "videos" gives check_send_videos_to_vql and post_processing/send_videos_to_vql.
        for (const char* name : { "originals", "extracted_originals", "details",
                 "extracted_details", "interior_equirectangular", "videos" }) {
            QTest::newRow(name) << QStringLiteral("check_send_%1_to_vql").arg(name)
                                << QStringLiteral("post_processing/send_%1_to_vql").arg(name)
                                << false;
        }
        QTest::newRow("manual exposure") << "check_ricoh_manual_exposure"
                                         << "ricoh_theta/use_manual_exposure" << false;
        QTest::newRow("white balance") << "check_ricoh_manual_white_balance"
                                       << "ricoh_theta/use_manual_white_balance" << false;
        QTest::newRow("manual panoramas")
            << "check_process_manual_panoramas"
            << "ricoh_theta/process_manually_taken_interior_panoramas" << false;
        QTest::newRow("rotate") << "check_rotate_interior_panorama"
                                << "rotate_interior_panorama" << false;
        QTest::newRow("video controls") << "check_video_show_controls"
                                        << "video/show_controls" << true;
    }
    void check_boxes_write_their_keys()
    {
        QFETCH(QString, box);
        QFETCH(QString, key);
        QFETCH(bool, initially);
        everything_profile();
        hardware_interface hardware { QString(), QString() };
        fake_upload_provider provider;
        dialog_settings dialog(&hardware, &provider, &cameras, nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, test_support::event_wait_ms()));
        auto* check = child<QCheckBox>(dialog, box);
        QVERIFY(check);
        QCOMPARE(check->isChecked(), initially);
        // Showing a default must not store it.
        QVERIFY(!QSettings().contains(key));
        check->click();
        QCOMPARE(QSettings().value(key), QVariant(!initially));
        // Back at its default the box still writes its value; it doesn't remove the key.
        check->click();
        QCOMPARE(QSettings().value(key), QVariant(initially));
    }

    void days_field_shows_days_data()
    {
        // The stored minutes are divided by 1440: 720 shows 0.5, and 14 shows 0.00972222, which is
        // six significant digits. An invalid value stands for an empty store, where the default of
        // 7 days shows.
        QTest::addColumn<QVariant>("minutes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("default") << QVariant() << "7";
        QTest::newRow("1440") << QVariant(1440.0) << "1";
        // Stored as an int, unlike the other rows, and has to read the same as a floating-point
        // value.
        QTest::newRow("720") << QVariant(720) << "0.5";
        QTest::newRow("14") << QVariant(14.0) << "0.00972222";
    }
    void days_field_shows_days()
    {
        QFETCH(QVariant, minutes);
        QFETCH(QString, shown);
        everything_profile();
        if (minutes.isValid())
            QSettings().setValue(QStringLiteral("upload/remove_old_after"), minutes);
        hardware_interface hardware { QString(), QString() };
        fake_upload_provider provider;
        dialog_settings dialog(&hardware, &provider, &cameras, nullptr);
        QCOMPARE(dialog.edit_remove_old_after_days->text(), shown);
        // Nothing is stored for the limit, so this is its default in each row.
        QCOMPARE(dialog.edit_low_disk_space_limit->text(), QStringLiteral("10"));
    }

    // The days are shown and read in the locale the field shows (a German system writes 1,5),
    // and a point or a comma before the decimals is taken in every locale: what is typed is
    // stored, and the dialog opened again shows it.
    void days_field_follows_the_locale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("en 1.5") << "en_US"
                                << "1.5" << 2160.0 << "1.5";
        QTest::newRow("en 1,5") << "en_US"
                                << "1,5" << 2160.0 << "1.5";
        QTest::newRow("de 1,5") << "de_DE"
                                << "1,5" << 2160.0 << "1,5";
        QTest::newRow("de 1.5") << "de_DE"
                                << "1.5" << 2160.0 << "1,5";
        QTest::newRow("de 7") << "de_DE"
                              << "7" << 10080.0 << "7";
        QTest::newRow("fr 1,5") << "fr_FR"
                                << "1,5" << 2160.0 << "1,5";
        // What comes back is not what was typed: 0,01 days are stored as 14 minutes, and 14 / 1440
        // shows as 0,00972222.
        QTest::newRow("fr 0,01") << "fr_FR"
                                 << "0,01" << 14.0 << "0,00972222";
        QTest::newRow("fr 1.5") << "fr_FR"
                                << "1.5" << 2160.0 << "1,5";
    }
    void days_field_follows_the_locale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(double, stored);
        QFETCH(QString, shown);
        // A default-constructed QLocale is a copy of the current default, kept here for the way
        // back.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        // A shared_ptr built with a deleter calls it even for a null pointer. The old locale is
        // thus put back on every way out, including the early return of a failed QCOMPARE, and
        // later tests don't run in a foreign locale.
        const std::shared_ptr<void> restore(
            nullptr, [before](void*) { QLocale::setDefault(before); });
        everything_profile();
        QSettings().setValue(QStringLiteral("upload/remove_old"), true);
        hardware_interface hardware { QString(), QString() };
        fake_upload_provider provider;
        {
            // This dialog ends with the block, so the second one can know the value only from the
            // store.
            dialog_settings dialog(&hardware, &provider, &cameras, nullptr);
            QCOMPARE(dialog.edit_remove_old_after_days->text(), QStringLiteral("7"));
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog, test_support::event_wait_ms()));
            test_support::type_into(dialog.edit_remove_old_after_days, typed);
            QCOMPARE(
                QSettings().value(QStringLiteral("upload/remove_old_after")), QVariant(stored));
        }
        dialog_settings again(&hardware, &provider, &cameras, nullptr);
        QCOMPARE(again.edit_remove_old_after_days->text(), shown);
    }

    void remove_old_uploads_enables_its_fields()
    {
        everything_profile();
        hardware_interface hardware { QString(), QString() };
        fake_upload_provider provider;
        dialog_settings dialog(&hardware, &provider, &cameras, nullptr);
        QVERIFY(!dialog.edit_remove_old_after_days->isEnabled());
        QVERIFY(dialog.check_remove_with_low_disk_space->isEnabled());
        QVERIFY(!dialog.edit_low_disk_space_limit->isEnabled());
        // click() emits clicked as well as toggled, which setChecked() would not, so the dialog
        // reacts as it does to the operator whichever signal it listens to.
        dialog.check_remove_old_uploads->click();
        QVERIFY(dialog.edit_remove_old_after_days->isEnabled());
        QVERIFY(dialog.check_remove_with_low_disk_space->isEnabled());
        QVERIFY(dialog.edit_low_disk_space_limit->isEnabled()); // even with its box unticked
        dialog.check_remove_old_uploads->click();
        QVERIFY(!dialog.edit_remove_old_after_days->isEnabled());
        QVERIFY(!dialog.check_remove_with_low_disk_space->isEnabled());
        QVERIFY(!dialog.edit_low_disk_space_limit->isEnabled());
    }

    void no_upload_rows_without_provider()
    {
        everything_profile();
        hardware_interface hardware { QString(), QString() };
        dialog_settings dialog(&hardware, nullptr, &cameras, nullptr);
        // Without a provider these widgets are not created even in the profile with every feature,
        // so the members are null and not just hidden.
        QVERIFY(!dialog.check_remove_old_uploads && !dialog.edit_remove_old_after_days);
        QVERIFY(!dialog.check_remove_with_low_disk_space && !dialog.edit_low_disk_space_limit);
        QVERIFY(!dialog.upload_settings_editor);
    }

    void upload_editor_writes_map_and_flat_keys()
    {
        everything_profile();
        hardware_interface hardware { QString(), QString() };
        fake_upload_provider provider;
        dialog_settings dialog(&hardware, &provider, &cameras, nullptr);
        QSettings store;
        // The record is flattened as soon as it is loaded.
        QCOMPARE(store.value("upload/fake/bucket").toString(), QStringLiteral("default-bucket"));
        auto* edit = child<QLineEdit>(dialog, QStringLiteral("edit_fake_bucket"));
        test_support::type_into(edit, QStringLiteral("studio-bucket"));
        // The record is stored twice: as a whole map under "upload/settings", where "__type__"
        // tells which provider it belongs to, and key by key as flat entries. Both have to follow
        // the edit.
        const QVariantMap map = store.value("upload/settings").toMap();
        QCOMPARE(map.value("__type__").toString(), QStringLiteral("fake_provider"));
        QCOMPARE(map.value("upload/fake/bucket").toString(), QStringLiteral("studio-bucket"));
        QCOMPARE(store.value("upload/fake/bucket").toString(), QStringLiteral("studio-bucket"));
        // Goes over the whole store, because a leading underscore marks bookkeeping of the map,
        // such as "_fake_bookkeeping" from the fake record, which must not become a flat key.
        for (const QString& key : store.allKeys())
            QVERIFY2(!key.startsWith(QLatin1Char('_')), qPrintable(key));
    }

    void turntable_editor_writes_map_and_flat_keys()
    {
        load_profile(QStringLiteral("vorbelin_standard"));
        hardware_interface hardware(QStringLiteral("vorbelin"), QString());
        dialog_settings dialog(&hardware, nullptr, &cameras, nullptr);
        QVERIFY(dialog.turntable_editor && dialog.turntable_settings_record);
        // The test sends the signal itself with the dialog's own record, unchanged. What is
        // checked is how the dialog stores a record, not how the editor's fields work.
        emit dialog.turntable_editor->settings_changed(dialog.turntable_settings_record.get());
        QSettings store;
        const QVariantMap map = store.value("turntable_settings").toMap();
        QCOMPARE(map.value("__type__").toString(), hardware.turntable->get_settings_identifier());
        QVERIFY(map.contains("positions_per_360_deg"));
        // The flat copy has to equal the entry in the map, or the two forms would tell different
        // readers different things.
        QCOMPARE(store.value("positions_per_360_deg"), map.value("positions_per_360_deg"));
        for (const QString& key : store.allKeys())
            QVERIFY2(!key.startsWith(QLatin1Char('_')), qPrintable(key));
    }

    // The turntable record shows what the main window and the driver use: the flat key, or its
    // default. Passing through the turntable's fields (the focus leaving each one) is no edit.
    void turntable_record_shows_the_values_in_use_data()
    {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<QVariantMap>("flat");
        QTest::addColumn<QStringList>("shown");

        // The texts of the editor's line edits in the order findChildren gives them. Index 1 is
        // positions_per_360_deg and index 10 is turntable_speed, as the rows below show by
        // changing them. A line edit added to the editor shifts this list.
        const QStringList defaults { "0", "24", "0", "20", "250", "10", "-10", "-1", "1", "10",
            "100", "" };
        QTest::newRow("fresh store") << QVariantMap() << QVariantMap() << defaults;
        // The type doesn't fit the driver, so the whole record is ignored: its 36 positions don't
        // show, but the default 24 does.
        QTest::newRow("record of another driver")
            << QVariantMap { { "__type__", "brandmoor" }, { "positions_per_360_deg", 36 } }
            << QVariantMap() << defaults;
        QStringList partial = defaults;
        partial[1] = "12";
        // The type fits, so the 12 is used, and each key the record lacks falls back to its
        // default.
        QTest::newRow("record written before keys were added")
            << QVariantMap { { "__type__", "vorbelin" }, { "positions_per_360_deg", 12 } }
            << QVariantMap() << partial;
        QStringList flat = defaults;
        flat[1] = "36";
        flat[10] = "40";
        // With no record at all, the two flat values show and the other fields keep their
        // defaults.
        QTest::newRow("flat keys without a record")
            << QVariantMap()
            << QVariantMap { { "positions_per_360_deg", 36 }, { "turntable_speed", 40u } } << flat;
    }
    void turntable_record_shows_the_values_in_use()
    {
        QFETCH(QVariantMap, record);
        QFETCH(QVariantMap, flat);
        QFETCH(QStringList, shown);
        load_profile(QStringLiteral("vorbelin_standard"));
        {
            // Kept in a block of its own, so the writer is gone before the store is read for
            // comparison.
            QSettings store;
            if (!record.isEmpty())
                store.setValue("turntable_settings", record);
            for (auto it = flat.cbegin(); it != flat.cend(); ++it)
                store.setValue(it.key(), it.value());
        }
        const QSettings before;
        // The state before the dialog exists. It is compared at the end to prove that neither
        // building the page nor leaving its fields has written anything.
        const QStringList keys_before = before.allKeys();
        const QVariantMap record_before = before.value("turntable_settings").toMap();

        hardware_interface hardware(QStringLiteral("vorbelin"), QString());
        {
            dialog_settings dialog(&hardware, nullptr, &cameras, nullptr);
            QVERIFY(dialog.turntable_editor);
            QStringList texts;
            // The signal is sent with the text unchanged, which is what a line edit does when the
            // focus leaves it.
            for (QLineEdit* edit : dialog.turntable_editor->findChildren<QLineEdit*>()) {
                texts << edit->text();
                emit edit->editingFinished();
            }
            QCOMPARE(texts, shown);
            // dynamic_cast gives null for a record of another driver, so the next check also
            // proves the type.
            const auto* shown_record = dynamic_cast<turntable_settings_vorbelin*>(
                dialog.turntable_settings_record.get());
            QVERIFY(shown_record);
            QVERIFY(shown_record->return_to_position_when_done);
            QCOMPARE(shown_record->connection_method,
                settings_keys::turntable_vorbelin_connection_method.default_value.toUInt());
        }
        const QSettings after;
        // Comparing the keys catches a default that was written out, which a comparison of the
        // values alone would not notice.
        QCOMPARE(after.allKeys(), keys_before);
        QCOMPARE(after.value("turntable_settings").toMap(), record_before);
    }

    void light_scene_edits_write_their_key()
    {
        load_profile(QStringLiteral("ov_vorbelin_standard"));
        hardware_interface hardware(QStringLiteral("vorbelin"), QStringLiteral("vorbelin"));
        dialog_settings dialog(&hardware, nullptr, &cameras, nullptr);
        QCOMPARE(dialog.light_scene_count, 7);
        QVERIFY(dialog.scene_editor);
        // Index 6 is the last of the seven scenes. The signal must write the key of that scene and
        // leave its neighbour, scene 5, absent.
        emit dialog.scene_editor->scene_changed(6, dialog.light_scenes[6].get());
        const QVariantMap map = QSettings().value("light_scene_6").toMap();
        QCOMPARE(
            map.value("__type__").toString(), hardware.light_controller->get_scene_identifier());
        QVERIFY(!QSettings().contains("light_scene_5"));
    }

    // The two tools cannot run in one session: a refused choice falls back to "Don't process".
    void method_combinations_data()
    {
        QTest::addColumn<bool>("regular_selector");
        // Method 1 is no processing, 2 and 4 are two ways of using the same tool, and 3 is the
        // other tool. A choice is refused when it would leave the regular and the detail shot with
        // different tools.
        QTest::addColumn<int>("stored_regular");
        QTest::addColumn<int>("stored_detail");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<int>("regular_after");
        QTest::addColumn<int>("detail_after");
        QTest::addColumn<QString>("warning"); // empty: none
        // The warning names the side that was clicked, for that is the side set to 1. The other
        // side keeps its method.
        const QString regular_text
            = QStringLiteral("You can't use DM and FK post-processing at the same time.\n360° shot "
                             "post-processing has been disabled.");
        const QString detail_text = QStringLiteral(
            "You can't use DM and FK post-processing at the same time.\ndetail shot "
            "post-processing has been disabled.");
        // Regular goes to 3 while detail holds 2, which mixes the tools: regular ends at 1 with
        // its warning and detail stays at 2.
        QTest::newRow("regular FK against detail DM")
            << true << 1 << 2 << 3 << 1 << 2 << regular_text;
        QTest::newRow("regular DM against detail FK")
            << true << 1 << 3 << 2 << 1 << 3 << regular_text;
        QTest::newRow("regular single trigger against FK")
            << true << 1 << 3 << 4 << 1 << 3 << regular_text;
        QTest::newRow("regular FK with detail FK") << true << 1 << 3 << 3 << 3 << 3 << QString();
        QTest::newRow("regular single trigger with DM")
            << true << 1 << 2 << 4 << 4 << 2 << QString();
        QTest::newRow("regular none") << true << 2 << 2 << 1 << 1 << 2 << QString();
        QTest::newRow("detail FK against regular DM")
            << false << 2 << 1 << 3 << 2 << 1 << detail_text;
        // Allowed, because 2 and 4 are the same tool.
        QTest::newRow("detail DM against regular single trigger")
            << false << 4 << 1 << 2 << 4 << 2 << QString();
        QTest::newRow("detail DM against regular FK")
            << false << 3 << 1 << 2 << 3 << 1 << detail_text;
    }
    void method_combinations()
    {
        QFETCH(bool, regular_selector);
        QFETCH(int, stored_regular);
        QFETCH(int, stored_detail);
        QFETCH(int, clicked);
        QFETCH(int, regular_after);
        QFETCH(int, detail_after);
        QFETCH(QString, warning);
        load_profile(QStringLiteral("ov_vorbelin_standard"));
        QSettings().setValue("post_processing/method", stored_regular);
        QSettings().setValue("post_processing/method_detail", stored_detail);
        hardware_interface hardware(QStringLiteral("vorbelin"), QString());
        dialog_settings dialog(&hardware, nullptr, &cameras, nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, test_support::event_wait_ms()));
        // Only the clicked side differs between the rows; both selectors and both keys are checked
        // afterwards, since a refusal must not change the other side.
        postprocess_selector* selector
            = regular_selector ? dialog.selector_method : dialog.selector_method_detail;
        // The stored pairs are allowed ones, so building the dialog has to leave them alone.
        // Otherwise the click would start from another state than the row says.
        QCOMPARE(dialog.selector_method->selected_method(), stored_regular);
        QCOMPARE(dialog.selector_method_detail->selected_method(), stored_detail);
        const QString button_text = clicked == 1 ? QStringLiteral("Don't process")
            : clicked == 2                       ? QStringLiteral("Dolmarin")
            : clicked == 3                       ? QStringLiteral("Fendrake")
                                                 : QStringLiteral("Dolmarin (Single Trigger)");
        QRadioButton* button = nullptr;
        // Searched inside the one selector, because the other has buttons with the same texts.
        for (QRadioButton* candidate : selector->findChildren<QRadioButton*>()) {
            if (candidate->text() == button_text)
                button = candidate;
        }
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);

        QSettings store;
        QCOMPARE(store.value("post_processing/method").toInt(), regular_after);
        QCOMPARE(store.value("post_processing/method_detail").toInt(), detail_after);
        QCOMPARE(dialog.selector_method->selected_method(), regular_after);
        QCOMPARE(dialog.selector_method_detail->selected_method(), detail_after);
        if (warning.isEmpty()) {
            QVERIFY(boxes.isEmpty());
        } else {
            // One box and not two: setting the choice back to 1 must not set off another warning.
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(
                boxes[0].title, QStringLiteral("Post-processing method combination not allowed"));
            QCOMPARE(boxes[0].text, warning);
        }
    }

    void stored_methods_are_mended_silently_data()
    {
        // When the stored pair mixes the tools, the detail side is changed to the tool of the
        // regular side: 3 and 4 become 3 and 3, 2 and 3 become 2 and 2. This differs from a click,
        // which falls back to 1. A pair that agrees, or in which the regular side is 1, is kept.
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("regular");
        QTest::addColumn<int>("detail");
        QTest::addColumn<int>("detail_after");
        QTest::newRow("3 and 4") << "ov_vorbelin_standard" << 3 << 4 << 3;
        QTest::newRow("2 and 3") << "ov_vorbelin_standard" << 2 << 3 << 2;
        QTest::newRow("4 and 2 kept") << "ov_vorbelin_standard" << 4 << 2 << 2;
        QTest::newRow("1 and 3 kept") << "ov_vorbelin_standard" << 1 << 3 << 3;
        // This profile has no method selectors, and the mixed pair stays as it was stored.
        QTest::newRow("no background removal") << "vorbelin_standard" << 3 << 4 << 4;
    }
    void stored_methods_are_mended_silently()
    {
        QFETCH(QString, profile);
        QFETCH(int, regular);
        QFETCH(int, detail);
        QFETCH(int, detail_after);
        load_profile(profile);
        QSettings().setValue("post_processing/method", regular);
        QSettings().setValue("post_processing/method_detail", detail);
        hardware_interface hardware { QString(), QString() };
        dialog_settings dialog(&hardware, nullptr, &cameras, nullptr);
        QCOMPARE(QSettings().value("post_processing/method").toInt(), regular);
        QCOMPARE(QSettings().value("post_processing/method_detail").toInt(), detail_after);
        // Null in the profile without background removal, where the store is all there is to
        // check.
        if (dialog.selector_method_detail)
            QCOMPARE(dialog.selector_method_detail->selected_method(), detail_after);
        QVERIFY(boxes.isEmpty());
    }

    // Two cameras: the one a role holds is offered to no other role, but to video.
    void camera_roles_exclude_each_other()
    {
        everything_profile();
        // This camera has no serial, so the roles have to recognise a camera that reports none.
        const camera_identity a = fake_cameras::camera("GPhoto", "USB PTP Class Camera", "");
        const camera_identity b = fake_cameras::camera("Canon Inc.", "EOS R5", "C7");
        cameras.open = { a, b };
        hardware_interface hardware { QString(), QString() };
        dialog_settings dialog(&hardware, nullptr, &cameras, nullptr);
        QCOMPARE(dialog.camera_selectors.size(), 3);
        // The video selector stands outside the group whose members exclude each other, which is
        // why its list stays complete further down.
        QVERIFY(!dialog.camera_selectors.contains(dialog.camera_selector_video));

        auto select = [this](camera_selector* selector) {
            // Emptied before the click, so an empty list afterwards means that no dialog was
            // opened.
            items_offered.clear();
            for (QPushButton* button : selector->findChildren<QPushButton*>()) {
                if (button->toolTip() == QLatin1String("Select camera."))
                    button->click();
            }
        };
        item_answer = a.description;
        select(dialog.camera_selector_360);
        QCOMPARE(items_offered, QStringList({ a.description, b.description }));
        QCOMPARE(QSettings().value("camera/360/model").toString(), a.model);

        // From here the dialogs are cancelled, so the lists can be read without any role changing.
        // The first camera is held by the 360 role and missing from both detail lists, but video
        // still gets both.
        item_answer.clear();
        select(dialog.camera_selector_details);
        QCOMPARE(items_offered, QStringList({ b.description }));
        select(dialog.camera_selector_details2);
        QCOMPARE(items_offered, QStringList({ b.description }));
        select(dialog.camera_selector_video);
        QCOMPARE(items_offered, QStringList({ a.description, b.description }));

        // With B taken for details, details2 has nothing left.
        item_answer = b.description;
        select(dialog.camera_selector_details);
        QCOMPARE(QSettings().value("camera/details/serial").toString(), QStringLiteral("C7"));
        QVERIFY(boxes.isEmpty());
        select(dialog.camera_selector_details2);
        QVERIFY(items_offered.isEmpty());
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("No camreas found"));
        // The key must not exist, as a role that found no camera has nothing to store.
        QVERIFY(!QSettings().contains("camera/details2/manufacturer"));
        // The 360 role may take its own camera again.
        item_answer.clear();
        select(dialog.camera_selector_360);
        // The second camera is missing now because the details role holds it.
        QCOMPARE(items_offered, QStringList({ a.description }));
    }

    void camera_role_options_data()
    {
        // A light controller adds 256, the live view, to each role: 0 becomes 256 and 1 becomes
        // 257. The 1 stands for the transfer modes, which the detail cameras have and the 360
        // camera hasn't.
        QTest::addColumn<bool>("lights");
        QTest::addColumn<int>("options_360");
        QTest::addColumn<int>("options_details");
        QTest::newRow("with light controller") << true << 256 << 257;
        QTest::newRow("without") << false << 0 << 1;
    }
    void camera_role_options()
    {
        QFETCH(bool, lights);
        QFETCH(int, options_360);
        QFETCH(int, options_details);
        load_profile(QStringLiteral("ov_vorbelin_standard"));
        // The turntable is the same in both rows; an empty name leaves out the light controller.
        hardware_interface hardware(
            QStringLiteral("vorbelin"), lights ? QStringLiteral("vorbelin") : QString());
        dialog_settings dialog(&hardware, nullptr, &cameras, nullptr);
        QCOMPARE(int(dialog.camera_selector_360->get_options().packed()), options_360);
        QCOMPARE(int(dialog.camera_selector_details->get_options().packed()), options_details);
        QCOMPARE(int(dialog.camera_selector_details2->get_options().packed()), options_details);
        // Each selector has to be tied to the keys of its own role, or two roles would overwrite
        // each other's camera.
        QCOMPARE(dialog.camera_selector_360->get_keys().manufacturer.key,
            QStringLiteral("camera/360/manufacturer"));
        QCOMPARE(dialog.camera_selector_details2->get_keys().mode.key,
            QStringLiteral("camera/details2/mode"));
    }

    void program_paths_must_be_runnable()
    {
        everything_profile();
        QTemporaryDir folder;
        const QString program = folder.filePath(QStringLiteral("Dolmarin"));
        const QString not_program = folder.filePath(QStringLiteral("readme.txt"));
        // Both files get the same content, so it is only the permission set below that tells them
        // apart.
        for (const QString& path : { program, not_program }) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n");
        }
        QVERIFY(
            QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        hardware_interface hardware { QString(), QString() };
        dialog_settings dialog(&hardware, nullptr, &cameras, nullptr);

        // Three ways to be refused: a file without permission to run, a path that doesn't exist,
        // and a folder. The folder matters because on Unix it has the execute bit too, so testing
        // the permission alone would let it through.
        for (const QString& refused :
            { not_program, folder.filePath(QStringLiteral("missing")), folder.path() }) {
            boxes.clear();
            chosen_path = refused;
            dialog.button_select_dolmarin->click();
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes[0].title, QStringLiteral("Program not usable"));
            // The box shows the path with the platform's separators, so the expected path is
            // converted as well.
            QVERIFY(boxes[0].text.contains(QDir::toNativeSeparators(refused)));
            // A refused path is neither stored nor shown in the field.
            QVERIFY(!QSettings().contains("post_processing/path_dolmarin"));
            QVERIFY(dialog.edit_path_dolmarin->text().isEmpty());
        }

        boxes.clear();
        chooser_calls.clear();
        chosen_path = program;
        dialog.button_select_dolmarin->click();
        QVERIFY(boxes.isEmpty());
        QCOMPARE(chooser_calls.size(), 1);
        // The line is made of title, start and filter, so the two bars in a row mean an empty
        // start: no program is stored yet.
        QVERIFY(chooser_calls[0].startsWith(QStringLiteral("Select Dolmarin executable||")));
        QCOMPARE(QSettings().value("post_processing/path_dolmarin").toString(), program);
        QCOMPARE(dialog.edit_path_dolmarin->text(), program);
        QVERIFY(dialog.edit_path_dolmarin->isReadOnly());

        // The chooser starts at the stored program; a cancel changes nothing.
        chooser_calls.clear();
        chosen_path.clear();
        dialog.button_select_dolmarin->click();
        QVERIFY(
            chooser_calls[0].startsWith(QStringLiteral("Select Dolmarin executable|") + program));
        QCOMPARE(QSettings().value("post_processing/path_dolmarin").toString(), program);

        dialog.button_clear_dolmarin->click();
        // Clearing stores an empty string under the key.
        QCOMPARE(QSettings().value("post_processing/path_dolmarin"), QVariant(QString()));
        QVERIFY(dialog.edit_path_dolmarin->text().isEmpty());

        chosen_path = program;
        // The same program through another button must land under that button's own key.
        dialog.button_select_korvelle->click();
        QCOMPARE(QSettings().value("post_processing/path_360korvelle").toString(), program);
    }

    void settings_file_rows()
    {
        everything_profile();
        QTemporaryDir folder;
        const QString brush = folder.filePath(QStringLiteral("car.brush"));
        QFile file(brush);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        hardware_interface hardware { QString(), QString() };
        dialog_settings dialog(&hardware, nullptr, &cameras, nullptr);
        // Index 2 is the row captioned "Preset 3" and stored as "dolmarin_preset_2": the caption
        // counts from 1, the vector and the key from 0.
        QLineEdit* third = dialog.edits_dolmarin_presets[2];
        QPushButton* open = nullptr;
        QPushButton* trash = nullptr;
        // Finds the row by its text field. The first widget in that row opens the chooser and the
        // last one clears the entry.
        for (int row = 1; row <= dialog.grid_row; ++row) {
            QList<QWidget*> widgets;
            widgets_of(dialog.grid->itemAtPosition(row, 1), widgets);
            if (widgets.contains(third)) {
                open = qobject_cast<QPushButton*>(widgets.first());
                trash = qobject_cast<QPushButton*>(widgets.last());
                auto* caption
                    = qobject_cast<QLabel*>(dialog.grid->itemAtPosition(row, 0)->widget());
                QCOMPARE(caption->text(), QStringLiteral("Preset 3"));
            }
        }
        // qobject_cast gives null for anything but a button, so this fails too if the row is put
        // together in another order.
        QVERIFY(open && trash);

        // The file doesn't exist, so the choice must not be stored. The chooser has still been
        // called, and its arguments are checked here.
        chosen_path = folder.filePath(QStringLiteral("missing.brush"));
        open->click();
        QVERIFY(!QSettings().contains("dolmarin_preset_2"));
        // Nothing was chosen before, so the chooser starts in the documents folder.
        QVERIFY(chooser_calls.last().startsWith(QStringLiteral("Select Preset 3|")
            + QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "|"));
        QVERIFY(chooser_calls.last().endsWith(
            QStringLiteral("|Dolmarin/Fendrake Settings File (*.brush);;")));

        chosen_path = brush;
        open->click();
        QCOMPARE(QSettings().value("dolmarin_preset_2").toString(), brush);
        QCOMPARE(third->text(), brush);
        // The folder is remembered apart from the file, so it outlives the clearing of the row.
        QCOMPARE(
            QSettings().value("last_brush_file_dir").toString(), QFileInfo(brush).absolutePath());

        // A detail row without its own file starts in the last folder used.
        QLineEdit* detail = dialog.edits_detail_brush_files[1];
        QCOMPARE(detail->objectName(), QStringLiteral("brush_files/detail_1"));
        trash->click();
        QCOMPARE(QSettings().value("dolmarin_preset_2"), QVariant(QString()));
        QVERIFY(third->text().isEmpty());
    }

    void workspace_folder()
    {
        everything_profile();
        hardware_interface hardware { QString(), QString() };
        dialog_settings dialog(&hardware, nullptr, &cameras, nullptr);
        QVERIFY(dialog.edit_workspace_dir->isReadOnly());
        // The test doesn't create this folder: unlike a program or a settings file, the workspace
        // path is stored just as it was chosen.
        chosen_path = QStringLiteral("/srv/studio/workspace");
        dialog.button_select_workspace->click();
        // The line ends in a bar because a folder chooser has no filter.
        QCOMPARE(chooser_calls.last(),
            QStringLiteral("Select Workspace|")
                + QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "|");
        QCOMPARE(QSettings().value("workspace_dir").toString(), chosen_path);
        QCOMPARE(dialog.edit_workspace_dir->text(), chosen_path);
        // A cancelled second call shows that the chooser now starts at the stored folder and that
        // the store keeps it.
        chosen_path.clear();
        dialog.button_select_workspace->click();
        QCOMPARE(chooser_calls.last(), QStringLiteral("Select Workspace|/srv/studio/workspace|"));
        QCOMPARE(
            QSettings().value("workspace_dir").toString(), QStringLiteral("/srv/studio/workspace"));
    }

    void ricoh_fields()
    {
        everything_profile();
        // Stored before the dialog is built, since the field is filled at that time.
        QSettings().setValue("ricoh_theta/password", "stored-secret");
        hardware_interface hardware { QString(), QString() };
        dialog_settings dialog(&hardware, nullptr, &cameras, nullptr);
        QCOMPARE(dialog.edit_ricoh_password->echoMode(), QLineEdit::Password);
        QCOMPARE(dialog.edit_ricoh_password->text(), QStringLiteral("stored-secret"));
        // text() holds the real value, while displayText() is what gets drawn, here the masked
        // form.
        QVERIFY(dialog.edit_ricoh_password->displayText() != QStringLiteral("stored-secret"));

        QVERIFY(dialog.label_ricoh_ev->isVisibleTo(&dialog));
        QVERIFY(dialog.selector_ricoh_ev->isVisibleTo(&dialog));
        QVERIFY(!dialog.label_ricoh_shutter_speed->isVisibleTo(&dialog));
        QVERIFY(!dialog.selector_ricoh_shutter_speed->isVisibleTo(&dialog));
        // The two exposure modes share one place on the page: with manual exposure off the EV
        // value shows, with it on the shutter speed. Label and selector have to change together,
        // and a second click has to bring back the first state.
        dialog.check_ricoh_manual_exposure->click();
        QVERIFY(!dialog.label_ricoh_ev->isVisibleTo(&dialog));
        QVERIFY(!dialog.selector_ricoh_ev->isVisibleTo(&dialog));
        QVERIFY(dialog.label_ricoh_shutter_speed->isVisibleTo(&dialog));
        QVERIFY(dialog.selector_ricoh_shutter_speed->isVisibleTo(&dialog));
        dialog.check_ricoh_manual_exposure->click();
        QVERIFY(dialog.selector_ricoh_ev->isVisibleTo(&dialog));
        QVERIFY(!dialog.selector_ricoh_shutter_speed->isVisibleTo(&dialog));

        // White balance works differently from exposure: its selector stays in view and is only
        // disabled.
        QVERIFY(!dialog.selector_ricoh_color_temperature->isEnabled());
        dialog.check_ricoh_manual_white_balance->click();
        QVERIFY(dialog.selector_ricoh_color_temperature->isEnabled());

        QVERIFY(!dialog.edit_rotate_interior_panorama_by->isEnabled());
        // Nothing is stored, so 180 is the default, and it shows even while the field is disabled.
        QCOMPARE(dialog.edit_rotate_interior_panorama_by->text(), QStringLiteral("180"));
        dialog.check_rotate_interior_panorama->click();
        QVERIFY(dialog.edit_rotate_interior_panorama_by->isEnabled());

        // The values are set on the selectors without touching OK; each has to reach the store
        // under its own key at once.
        dialog.selector_ricoh_ev->select_ev(-3);
        dialog.selector_ricoh_shutter_speed->select_shutter_speed_index(12);
        dialog.selector_ricoh_color_temperature->select_color_temperature(65);
        QSettings store;
        QCOMPARE(store.value("ricoh_theta/ev").toInt(), -3);
        QCOMPARE(store.value("ricoh_theta/shutter_speed").toInt(), 12);
        QCOMPARE(store.value("ricoh_theta/color_temperature").toInt(), 65);
    }

    void language_is_written_by_ok_only_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("de") << "de"
                            << "Deutsch";
        QTest::newRow("fr") << "fr"
                            << "Français";
        // "kr" is not among the languages on offer, so the box shows English instead.
        QTest::newRow("kr") << "kr"
                            << "English";
    }
    void language_is_written_by_ok_only()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        everything_profile();
        QSettings().setValue("lang", stored);
        hardware_interface hardware { QString(), QString() };
        dialog_settings dialog(&hardware, nullptr, &cameras, nullptr);
        QCOMPARE(dialog.combo_language->currentText(), shown);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, test_support::event_wait_ms()));
        // A field that writes at once. It shows below that closing the dialog drops the chosen
        // language but keeps other edits.
        test_support::type_into(dialog.edit_exif_copyright, QStringLiteral("kept"));
        dialog.combo_language->setCurrentIndex(dialog.combo_language->findData("fr"));
        // Tells the two ways of leaving apart: closing the window must not count as accepting.
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        dialog.close();
        QCOMPARE(QSettings().value("lang").toString(), stored);
        QCOMPARE(QSettings().value("exif_copyright").toString(), QStringLiteral("kept"));
        QCOMPARE(accepted.count(), 0);

        // The same dialog is shown again with French still chosen in the box, so OK now writes
        // "fr" whatever the row had stored.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, test_support::event_wait_ms()));
        QTest::mouseClick(dialog.button_ok, Qt::LeftButton);
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(QSettings().value("lang").toString(), QStringLiteral("fr"));
    }

    void unknown_language_ok_writes_english()
    {
        everything_profile();
        QSettings().setValue("lang", "kr");
        hardware_interface hardware { QString(), QString() };
        dialog_settings dialog(&hardware, nullptr, &cameras, nullptr);
        // The box shows English because it doesn't know the stored language. OK writes what the
        // box shows, so "kr" becomes "en" though the operator chose nothing.
        dialog.button_ok->click();
        QCOMPARE(QSettings().value("lang").toString(), QStringLiteral("en"));
    }

    void front_presets_and_preset_list()
    {
        everything_profile();
        const QString presets = get_appdata_location(false) + QStringLiteral("/presets");
        QVERIFY(QDir().mkpath(presets));
        // Out of order and with a foreign file among them: the list has to come sorted, leave out
        // "notes.txt", and show a name up to its first dot, so "b.studio.dat" reads "b".
        for (const char* name : { "b.studio.dat", "a.dat", "notes.txt" }) {
            QFile file(presets + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString kept = QDir(presets).absoluteFilePath("a.dat");
        QSettings().setValue("front_gui_preset/0", kept);
        // This file doesn't exist. Building the dialog has to show "None" for that place and empty
        // the key, as checked below.
        QSettings().setValue("front_gui_preset/1", presets + "/deleted.dat");
        hardware_interface hardware { QString(), QString() };
        dialog_settings dialog(&hardware, nullptr, &cameras, nullptr);

        // The placeholder and the two .dat files.
        QCOMPARE(dialog.combo_presets->count(), 3);
        QCOMPARE(
            dialog.combo_presets->itemText(0), QStringLiteral("Select preset or enter name..."));
        // The "-" in place of a path is what sets the placeholder apart from a real preset.
        QCOMPARE(dialog.combo_presets->itemData(0).toString(), QStringLiteral("-"));
        QCOMPARE(dialog.combo_presets->itemText(1), QStringLiteral("a"));
        QCOMPARE(dialog.combo_presets->itemText(2), QStringLiteral("b"));
        QCOMPARE(dialog.combo_presets->itemData(1).toString(), kept);
        QVERIFY(dialog.combo_presets->isEditable());

        QCOMPARE(dialog.combos_front_gui_presets.size(), 2);
        QComboBox* first = dialog.combos_front_gui_presets[0];
        QComboBox* second = dialog.combos_front_gui_presets[1];
        QCOMPARE(first->currentText(), QStringLiteral("a"));
        QCOMPARE(second->currentText(), QStringLiteral("None"));
        QCOMPARE(QSettings().value("front_gui_preset/1"), QVariant(QString()));
        QCOMPARE(QSettings().value("front_gui_preset/0").toString(), kept);

        // "None" is at index 0 and the files follow in order, so index 2 is the second file. The
        // full path is stored, not the shortened name.
        second->setCurrentIndex(2);
        QCOMPARE(QSettings().value("front_gui_preset/1").toString(),
            QDir(presets).absoluteFilePath("b.studio.dat"));
        // Choosing "None" stores an empty string.
        first->setCurrentIndex(0);
        QCOMPARE(QSettings().value("front_gui_preset/0"), QVariant(QString()));
    }

    void branding_hides_fields_data()
    {
        QTest::addColumn<QString>("branding");
        QTest::addColumn<bool>("packet_loaded");
        QTest::addColumn<bool>("hidden");
        // Fields are hidden only when both conditions hold: this branding and a loaded default
        // packet. The other two rows each miss one of them.
        QTest::newRow("tarsken with default packet") << "tarsken" << true << true;
        QTest::newRow("tarsken without packet") << "tarsken" << false << false;
        QTest::newRow("other branding with packet") << "ov_photobox" << true << false;
    }
    void branding_hides_fields()
    {
        QFETCH(QString, branding);
        QFETCH(bool, packet_loaded);
        QFETCH(bool, hidden);
        // The function returns the shared configuration, so the change reaches the dialog built
        // below.
        everything_profile().branding_id = branding;
        settings_packet::instance->default_loaded = packet_loaded;
        hardware_interface hardware { QString(), QString() };
        fake_upload_provider provider;
        dialog_settings dialog(&hardware, &provider, &cameras, nullptr);
        // The casts give the list a single element type, since the members point to different
        // classes. These are the fields that disappear under the branding.
        for (QWidget* widget : { static_cast<QWidget*>(dialog.edit_exif_copyright),
                 static_cast<QWidget*>(dialog.check_do_unsafe_cleanup),
                 static_cast<QWidget*>(dialog.selector_method),
                 static_cast<QWidget*>(dialog.check_send_originals_to_vql),
                 static_cast<QWidget*>(dialog.combo_presets),
                 static_cast<QWidget*>(dialog.button_save_preset),
                 static_cast<QWidget*>(dialog.check_process_manual_panoramas) })
            QCOMPARE(widget->isVisibleTo(&dialog), !hidden);
        // These have to stay visible in each row, so the operator can still set up devices,
        // folders and the upload.
        for (QWidget* widget :
            { static_cast<QWidget*>(dialog.button_ok), static_cast<QWidget*>(dialog.combo_language),
                static_cast<QWidget*>(dialog.edit_workspace_dir),
                static_cast<QWidget*>(dialog.edit_ricoh_ip),
                static_cast<QWidget*>(dialog.camera_selector_360),
                static_cast<QWidget*>(dialog.upload_settings_editor),
                static_cast<QWidget*>(dialog.combos_front_gui_presets[0]) })
            QVERIFY(widget->isVisibleTo(&dialog));
        auto* editor
            = static_cast<settings_test::fake_upload_editor*>(dialog.upload_settings_editor);
        // The dialog passes both values on unchanged in each row; whether the editor hides
        // anything is left to the editor.
        QCOMPARE(editor->hidden_for, branding);
        QCOMPARE(editor->hide_flag, packet_loaded);
    }

    void preset_folder_is_created()
    {
        everything_profile();
        const QString presets = get_appdata_location(false) + QStringLiteral("/presets");
        // Another test may have left the folder behind, and then this one would prove nothing.
        QDir(presets).removeRecursively();
        hardware_interface hardware { QString(), QString() };
        dialog_settings dialog(&hardware, nullptr, &cameras, nullptr);
        QVERIFY(QFileInfo(presets).isDir());
        QCOMPARE(dialog.preset_dir, presets);
    }

    void light_scenes_data()
    {
        QTest::addColumn<bool>("details");
        QTest::addColumn<bool>("cam2");
        QTest::addColumn<bool>("details_only");
        QTest::addColumn<int>("count");
        // The second camera is switched on but adds nothing, because detail shots are off.
        QTest::newRow("regular") << false << true << false << 3;
        QTest::newRow("details") << true << false << false << 5;
        QTest::newRow("details and second camera") << true << true << false << 7;
        // A details-only profile has as many scenes as one with regular shots. The numbering stays
        // the same, and the unused scenes are hidden instead of left out.
        QTest::newRow("details only, one camera") << true << false << true << 5;
        QTest::newRow("details only, two cameras") << true << true << true << 7;
    }
    void light_scenes()
    {
        QFETCH(bool, details);
        QFETCH(bool, cam2);
        QFETCH(bool, details_only);
        QFETCH(int, count);
        application_config& config = everything_profile();
        config.enable_detail_shot = details;
        config.enable_detail_cam2 = cam2;
        config.details_only = details_only;
        // Scene 1 can be read, while scene 2 has a text for its level, which the fake refuses. The
        // two show the normal way and the fallback.
        QSettings().setValue(
            "light_scene_1", QVariantMap { { "__type__", "fake_lights" }, { "level", 42 } });
        QSettings().setValue(
            "light_scene_2", QVariantMap { { "__type__", "fake_lights" }, { "level", "dim" } });
        hardware_interface hardware { QString(), QString() };
        // Put in by hand after the hardware was made without drivers, and before the dialog is
        // built, because the dialog gets both scenes and editor from the controller.
        hardware.light_controller = std::make_unique<settings_test::fake_light_controller>();
        dialog_settings dialog(&hardware, nullptr, &cameras, nullptr);
        auto* editor = static_cast<settings_test::fake_scene_editor*>(dialog.scene_editor);
        QCOMPARE(int(editor->get_scene_count()), count);
        QCOMPARE(int(dialog.light_scenes.size()), count);
        QCOMPARE(editor->loaded.size(), count);
        // The editor has to get the very objects the dialog keeps. With copies, an edit would
        // never reach the scene that is stored.
        for (int i = 0; i < count; ++i)
            QCOMPARE(editor->loaded.value(unsigned(i)), dialog.light_scenes[std::size_t(i)].get());
        QCOMPARE(static_cast<settings_test::fake_scene*>(dialog.light_scenes[1].get())->level, 42);
        // An unreadable scene shows the driver's default instead of nothing.
        QVERIFY(dialog.light_scenes[2]);
        QCOMPARE(static_cast<settings_test::fake_scene*>(dialog.light_scenes[2].get())->level, 0);
        if (details_only) {
            // Scenes 0 and 1 are hidden, and names are forced for the detail scenes from 3 on.
            QCOMPARE(editor->hidden, QList<unsigned int>({ 0, 1 }));
            QCOMPARE(editor->names.value(3), QStringLiteral("Lighting"));
            QCOMPARE(editor->names.value(4), QStringLiteral("Backlit"));
            // Scenes 5 and 6 belong to the second camera. With one camera they don't exist, and
            // value() then gives an empty string.
            QCOMPARE(editor->names.value(5),
                count == 7 ? QStringLiteral("Secondary\nLighting") : QString());
            QCOMPARE(editor->names.value(6),
                count == 7 ? QStringLiteral("Secondary\nBacklit") : QString());
        } else {
            QVERIFY(editor->hidden.isEmpty());
            QVERIFY(editor->names.isEmpty());
        }
        // Changes the shared scene in place and then sends the signal, the way an editor does; the
        // dialog has to store the new level together with the type.
        static_cast<settings_test::fake_scene*>(dialog.light_scenes[0].get())->level = 7;
        emit editor->scene_changed(0, dialog.light_scenes[0].get());
        const QVariantMap stored = QSettings().value("light_scene_0").toMap();
        QCOMPARE(stored.value("__type__").toString(), QStringLiteral("fake_lights"));
        QCOMPARE(stored.value("level").toInt(), 7);
    }

    // Not a check: with TESSALINE_SCREENSHOT_DIR set (run under xvfb-run with the xcb platform)
    // it writes the whole page of the dialog for a few profiles, for the documentation.
    // In the program's own font (FreeSans 12 pt, which the main window sets for the whole
    // application) with the demonstration's devices and upload provider: every field of the page
    // lies inside the scroll area's view beside the scroll bar, and the preset chooser shows its
    // whole placeholder.
    void fits_in_the_program_font()
    {
        const QFont before = QApplication::font();
        // Loaded from the program's own resources, so the widths measured below don't depend on
        // the fonts installed on the machine.
        QFontDatabase::addApplicationFont(QStringLiteral(":/images/FreeSans.ttf"));
        QFontDatabase::addApplicationFont(QStringLiteral(":/images/FreeSansBold.ttf"));
        QApplication::setFont(QFont(QStringLiteral("FreeSans"), 12));
        // A font that isn't found is replaced by another without an error. QFontInfo tells which
        // one is really used, so the test can't pass with the wrong one.
        QVERIFY(QFontInfo(QApplication::font()).family() == QStringLiteral("FreeSans"));
        everything_profile();
        // Long values, so a field that grew with its text would be caught as clipped.
        QSettings().setValue("workspace_dir", "/home/studio/Tessaline Demonstration/workspace");
        QSettings().setValue(
            "exif_copyright", "Orvantis demonstration studio, all rights reserved");
        hardware_interface hardware { QStringLiteral("vorbelin"), QStringLiteral("vorbelin") };
        amazon_s3_upload_provider_ts provider(
            amazon_s3_upload_provider_ts::configuration_from_settings_keys());
        cameras.open = { fake_cameras::camera("GP", "VC", "0.1") };
        {
            dialog_settings dialog(&hardware, &provider, &cameras, nullptr);
            // Only the height is set. The width stays the one the dialog chose for itself, since
            // that is what is being tested.
            dialog.resize(dialog.width(), 760);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog, test_support::event_wait_ms()));
            // Lets pending layout events run before positions are read.
            QCoreApplication::processEvents();
            auto* scroll = dialog.findChild<QScrollArea*>();
            QVERIFY(scroll);
            QWidget* view = scroll->viewport();
            // The picture is optional, and the checks below run with or without the folder.
            const QString folder = qEnvironmentVariable("TESSALINE_SCREENSHOT_DIR");
            if (!folder.isEmpty())
                QVERIFY(dialog.grab().save(folder + "/settings_dialog_1280x800.png"));
            QStringList clipped;
            for (QWidget* widget : dialog.page->findChildren<QWidget*>()) {
                // Hidden widgets take no place on the page, and scroll bars inside it are not
                // fields.
                if (!widget->isVisibleTo(&dialog) || qobject_cast<QScrollBar*>(widget))
                    continue;
                // The position is taken relative to the visible area of the scroll area. right()
                // is x + width - 1, so in a view 800 pixels wide the last visible column is 799,
                // and a widget whose right() is 800 counts as clipped.
                const QRect shown(widget->mapTo(view, QPoint(0, 0)), widget->size());
                if (shown.right() >= view->width())
                    clipped << QStringLiteral("%1 %2 %3 > %4")
                                   .arg(QString::fromLatin1(widget->metaObject()->className()),
                                       widget->objectName())
                                   .arg(shown.right())
                                   .arg(view->width());
            }
            // The clipped widgets are gathered first, so one failure names them all with their
            // measures.
            QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join("\n")));
            QLineEdit* preset_edit = dialog.combo_presets->lineEdit();
            QVERIFY(preset_edit);
            const int text_width
                = preset_edit->fontMetrics().horizontalAdvance(dialog.combo_presets->itemText(0));
            // The line edit's own frame and text margins take a few pixels on each side.
            QVERIFY2(text_width + 8 <= preset_edit->width(),
                qPrintable(
                    QStringLiteral("%1 + 8 > %2").arg(text_width).arg(preset_edit->width())));
        }
        QApplication::setFont(before);
    }

    void screenshots()
    {
        const QString folder = qEnvironmentVariable("TESSALINE_SCREENSHOT_DIR");
        // A plain test run has no such folder and skips this, as it makes pictures and checks
        // little else.
        if (folder.isEmpty())
            QSKIP("TESSALINE_SCREENSHOT_DIR not set");
        cameras.open = { fake_cameras::camera("Canon Inc.", "EOS R5", "C7") };
        const QStringList profiles
            = { "everything", "tarsken", "ov_photobox_enttec", "vorbelin_standard", "ryx" };
        for (const QString& name : profiles) {
            // init() runs once for the whole test and not for each turn of this loop, so the store
            // is emptied here; otherwise the values of one profile would show in the next picture.
            QSettings().clear();
            QSettings().setValue("workspace_dir", "/Volumes/Studio/Workspace");
            QSettings().setValue("camera/360/manufacturer", "Canon Inc.");
            QSettings().setValue("camera/360/model", "EOS R5");
            QSettings().setValue("camera/360/serial", "C7");
            const application_config& config
                = name == QLatin1String("everything") ? everything_profile() : load_profile(name);
            hardware_interface hardware { config.turntable_driver, config.light_controller_driver };
            fake_upload_provider provider;
            // The page with every feature gets the fake provider whatever its configuration says;
            // the other profiles get it only if they name one.
            const bool with_provider
                = name == QLatin1String("everything") || !config.upload_provider.isEmpty();
            dialog_settings dialog(
                &hardware, with_provider ? &provider : nullptr, &cameras, nullptr);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog, test_support::event_wait_ms()));
            QCoreApplication::processEvents();
            // Two pictures per profile: the window as it opens, and the whole page including what
            // lies outside the view of the scroll area.
            QVERIFY(dialog.grab().save(folder + "/settings_dialog_" + name + "_window.png"));
            QVERIFY(dialog.page->grab().save(folder + "/settings_dialog_" + name + "_page.png"));
        }
    }

    // Where each Vasquill box sits in its grid: "text row,column,span"; an absent box is left out.
    void vasquill_grid_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("everything")
            << "everything"
            << QStringList { "Originals 0,0,1", "Extracted Originals 0,1,1", "Details 1,0,1",
                   "Extracted Details 1,1,1", "360 Interior 2,0,3", "Videos 0,2,1" };
        // Without the box for videos the 360 interior box spans two columns instead of three.
        QTest::newRow("tarsken") << "tarsken"
                                 << QStringList { "Originals 0,0,1", "Extracted Originals 0,1,1",
                                        "Details 1,0,1", "Extracted Details 1,1,1",
                                        "360 Interior 2,0,2" };
        QTest::newRow("details only")
            << "ov_photobox_enttec" << QStringList { "Photos 0,0,1", "Extracted Photos 0,1,1" };
        QTest::newRow("no background removal")
            << "vorbelin_standard" << QStringList { "Originals 0,0,1" };
    }
    void vasquill_grid()
    {
        QFETCH(QString, profile);
        QFETCH(QStringList, cells);
        if (profile == QLatin1String("everything"))
            everything_profile();
        else
            load_profile(profile);
        hardware_interface hardware { QString(), QString() };
        dialog_settings dialog(&hardware, nullptr, &cameras, nullptr);
        QGridLayout* inner = nullptr;
        // The grid is known by its content: it is the one holding boxes whose names begin with
        // "check_send_".
        for (QGridLayout* layout : dialog.findChildren<QGridLayout*>()) {
            for (int i = 0; i < layout->count(); ++i) {
                QWidget* widget = layout->itemAt(i)->widget();
                if (widget && widget->objectName().startsWith(QLatin1String("check_send_")))
                    inner = layout;
            }
        }
        QVERIFY(inner);
        QStringList found;
        // Runs in the order the boxes were added and not by position, which is why "Videos",
        // though in row 0, comes last in the expected list.
        for (int i = 0; i < inner->count(); ++i) {
            int row = 0, column = 0, rows = 0, columns = 0;
            // Fills in all four numbers; the row span is read but not compared.
            inner->getItemPosition(i, &row, &column, &rows, &columns);
            auto* box = qobject_cast<QCheckBox*>(inner->itemAt(i)->widget());
            QVERIFY(box);
            found
                << QStringLiteral("%1 %2,%3,%4").arg(box->text()).arg(row).arg(column).arg(columns);
        }
        QCOMPARE(found.join(QLatin1String("; ")), cells.join(QLatin1String("; ")));
        // The third column takes up the spare width, so the first two stay as narrow as their
        // boxes need even when the third is empty.
        QCOMPARE(inner->columnStretch(2), 1);
    }

    void preset_folder_that_cannot_be_created()
    {
        everything_profile();
        const QString presets = get_appdata_location(false) + QStringLiteral("/presets");
        // The folder may be there from an earlier test, and a file can take its name only once it
        // is gone.
        QDir(presets).removeRecursively();
        QFile blocker(presets);
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        // In place before the dialog is built, because the message is written during that time.
        config_test::message_log log;
        {
            hardware_interface hardware { QString(), QString() };
            dialog_settings dialog(&hardware, nullptr, &cameras, nullptr);
            // The page still opens, without any presets to choose from.
            QCOMPARE(dialog.combo_presets->count(), 1); // the placeholder only
        }
        QVERIFY(log.contains(
            QStringLiteral("Critical: Failed to create preset dir: '%1'").arg(presets)));
        // The failure goes to the log and doesn't interrupt the operator with a box.
        QVERIFY(boxes.isEmpty());
        // With the file left in place, later tests could not create the preset folder either.
        QVERIFY(QFile::remove(presets));
    }

    // The customer media service's own provider and editor in the dialog.
    void media_service_provider_section()
    {
        load_profile(QStringLiteral("tarsken"));
        hardware_interface hardware { QString(), QString() };
        tarsken_media_service_provider provider;
        dialog_settings dialog(&hardware, &provider, &cameras, nullptr);
        QVERIFY(page_markers(dialog).contains(QStringLiteral("#") + provider.get_name()));
        QSettings store;
        QCOMPARE(store.value("upload/tarsken_s3/api_env").toInt(), 1); // flattened at once

        QRadioButton* production = nullptr;
        // The button is found by its text inside the editor, as the dialog knows the editor only
        // through its general type.
        for (QRadioButton* button : dialog.upload_settings_editor->findChildren<QRadioButton*>()) {
            if (button->text() == QLatin1String("Production"))
                production = button;
        }
        QVERIFY(production);
        production->click();
        // The value goes from 1 to 2 with the click, and the flat key and the map have to agree on
        // it.
        QCOMPARE(store.value("upload/tarsken_s3/api_env").toInt(), 2);
        QVariantMap map = store.value("upload/settings").toMap();
        QCOMPARE(map.value("__type__").toString(), provider.get_settings_identifier());
        QCOMPARE(map.value("upload/tarsken_s3/api_env").toInt(), 2);

        auto* country = dialog.upload_settings_editor->findChild<QLineEdit*>();
        QVERIFY(country);
        test_support::type_into(country, QStringLiteral("DE"));
        // Typed in capitals and stored in lower case, in the flat key and in the map alike.
        QCOMPARE(store.value("upload/tarsken_s3/dealer_country").toString(), QStringLiteral("de"));
        // value() returns a copy, so the map is read again to see the second edit.
        map = store.value("upload/settings").toMap();
        QCOMPARE(map.value("upload/tarsken_s3/dealer_country").toString(), QStringLiteral("de"));
    }

    // Building the page and editing the camera password write nothing of it to the log.
    void no_secret_in_the_log()
    {
        everything_profile();
        QSettings().setValue("ricoh_theta/password", "stored-secret-1");
        // Created before the dialog, so that lines written while the page is built are caught too.
        config_test::message_log log;
        {
            hardware_interface hardware { QString(), QString() };
            fake_upload_provider provider;
            dialog_settings dialog(&hardware, &provider, &cameras, nullptr);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog, test_support::event_wait_ms()));
            test_support::type_into(dialog.edit_ricoh_password, QStringLiteral("typed-secret-2"));
            dialog.button_ok->click();
        }
        // Proves that the new password really was taken over; otherwise the search below could
        // pass just because nothing had been typed.
        QCOMPARE(
            QSettings().value("ricoh_theta/password").toString(), QStringLiteral("typed-secret-2"));
        // Each line is searched for the endings of both passwords: "secret-1" for the one shown
        // when the page was built, "secret-2" for the one typed.
        for (const QString& line : qAsConst(log.lines)) {
            QVERIFY2(!line.contains(QLatin1String("secret-1"))
                    && !line.contains(QLatin1String("secret-2")),
                qPrintable(line));
        }
    }

    void days_conversion()
    {
        // A day has 1440 minutes: 10080 / 1440 = 7 and 1.5 * 1440 = 2160. The third line gives 14
        // instead of 14.4, because whole minutes are returned, and zero days stay zero.
        QCOMPARE(dialog_settings::minutes_to_days(10080.0f), 7.0f);
        QCOMPARE(dialog_settings::days_to_minutes(1.5f), 2160.0f);
        QCOMPARE(dialog_settings::days_to_minutes(0.01f), 14.0f);
        QCOMPARE(dialog_settings::days_to_minutes(0.0f), 0.0f);
    }
};

QTEST_MAIN(tst_dialog_settings)
#include "tst_dialog_settings.moc"

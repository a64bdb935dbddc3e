/*
 * Drives camera_selector through its widgets and checks what ends up in QSettings, with fake
 * cameras in place of the camera layer. Test responders answer the message boxes and item dialogs,
 * so no modal window waits for input; they note what was shown and pick the entry held in answer.
 * A test fills the store and the camera list first, then builds the selector, clicks, and reads
 * back keys and labels. init() resets the store, the cameras and the notes before each test and
 * each data row.
 */
#include "fake_cameras.h"

#include "settings/camera_selector.h"

#include "ov/widgets/input_dialog.h"
#include "ov/widgets/message_box.h"

#include "tessaline_resources.h"
#include "support/event_wait.h"

#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

using settings_test::fake_cameras;
using settings_test::fake_overlay_editor;

namespace {

// A message box reduced to what the tests compare, since the box itself is gone by the time they
// look.
struct shown_box {
    QString title;
    QString text;
};

// Searches all descendants for an exact tooltip and gives null when none has it.
QPushButton* button_with_tip(camera_selector& selector, const QString& tip)
{
    for (QPushButton* button : selector.findChildren<QPushButton*>()) {
        if (button->toolTip() == tip)
            return button;
    }
    return nullptr;
}

// Null means there is no such button, which options_travel_packed uses to prove that a group was
// left out.
QRadioButton* radio(camera_selector& selector, const QString& text)
{
    for (QRadioButton* button : selector.findChildren<QRadioButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Matches the whole text, so finding the label also proves its exact wording.
QLabel* label(camera_selector& selector, const QString& text)
{
    for (QLabel* candidate : selector.findChildren<QLabel*>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

} // namespace

class tst_camera_selector : public QObject {
    Q_OBJECT

    QSettings* settings = nullptr;
    // The selectors borrow this object by address, so init() assigns into it and the address stays
    // the same.
    fake_cameras cameras;
    QList<shown_box> boxes;
    QStringList offered; // the entries of the last item dialog
    QString answer; // what the operator picks; empty cancels

private slots:
    void initTestCase()
    {
        tessaline_init_resources();
        QCoreApplication::setOrganizationName(QStringLiteral("Orvantis"));
        QCoreApplication::setApplicationName(QStringLiteral("Tessaline"));
        ov::message_box::set_test_responder([this](ov::message_box& box) {
            boxes.append({ box.windowTitle(), box.text() });
            return int(QMessageBox::Ok);
        });
        // An empty answer cancels. Otherwise the text is set before accepting, so the caller reads
        // it as if the operator had picked that entry. The entries are noted in both cases.
        ov::input_dialog::set_test_responder([this](QInputDialog& dialog) {
            offered = dialog.comboBoxItems();
            if (answer.isEmpty())
                return int(QDialog::Rejected);
            dialog.setTextValue(answer);
            return int(QDialog::Accepted);
        });
    }

    void init()
    {
        // A QSettings without arguments uses the names set in initTestCase, which therefore has to
        // run first. Clearing gives each test an empty store.
        settings = new QSettings;
        settings->clear();
        // One assignment resets the camera list, the autodetect flag, the scan count and the
        // editor factory.
        cameras = fake_cameras();
        boxes.clear();
        offered.clear();
        answer.clear();
    }
    // Runs after the test function has returned, when its local selector, which holds this
    // pointer, is already gone.
    void cleanup() { delete settings; }

    void options_travel_packed_data()
    {
        // The packed value has one bit per group: 1 shows the transfer modes and 256 the live
        // view, so 257 = 256 + 1 shows both and 0 neither.
        QTest::addColumn<int>("packed");
        QTest::addColumn<bool>("transfer");
        QTest::addColumn<bool>("liveview");
        QTest::newRow("0") << 0 << false << false;
        QTest::newRow("1") << 1 << true << false;
        QTest::newRow("256") << 256 << false << true;
        QTest::newRow("257") << 257 << true << true;
    }
    void options_travel_packed()
    {
        QFETCH(int, packed);
        QFETCH(bool, transfer);
        QFETCH(bool, liveview);
        const camera_selector_options options(static_cast<std::uint16_t>(packed));
        QCOMPARE(options.show_transfer_mode, transfer);
        QCOMPARE(options.show_liveview, liveview);
        // Packing again has to give the same number, so options can travel as a plain integer
        // without loss.
        QCOMPARE(int(options.packed()), packed);

        camera_selector selector(QStringLiteral("Camera 360"), settings_keys::camera_360, options,
            settings, &cameras, nullptr);
        // A found widget converts to true and null to false, so one comparison covers both
        // presence and absence.
        QCOMPARE(bool(radio(selector, QStringLiteral("Tethered"))), transfer);
        QCOMPARE(bool(radio(selector, QStringLiteral("Download"))), transfer);
        QCOMPARE(bool(selector.findChild<QCheckBox*>()), liveview);
        QCOMPARE(bool(radio(selector, QStringLiteral("HDMI"))), liveview);
        QCOMPARE(bool(label(selector, QStringLiteral("Live-view overlays"))), liveview);
        // Title, both buttons and the description are always there.
        QVERIFY(label(selector, QStringLiteral("Camera 360")));
        QVERIFY(button_with_tip(selector, QStringLiteral("Select camera.")));
        QVERIFY(button_with_tip(selector, QStringLiteral("Clear selected camera.")));
        QVERIFY(label(selector, QStringLiteral("No Camera selected")));
    }

    void description_data()
    {
        QTest::addColumn<QString>("manufacturer");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("text");
        // An empty maker alone means no camera: the model and serial stored with it must not show.
        QTest::newRow("none") << ""
                              << "EOS"
                              << "1"
                              << "No Camera selected";
        QTest::newRow("no serial") << "Canon Inc."
                                   << "EOS R5"
                                   << ""
                                   << "Canon Inc. EOS R5";
        QTest::newRow("serial") << "Canon Inc."
                                << "EOS R5"
                                << "0815"
                                << "Canon Inc. EOS R5 (0815)";
    }
    void description()
    {
        QFETCH(QString, manufacturer);
        QFETCH(QString, model);
        QFETCH(QString, serial);
        QFETCH(QString, text);
        const settings_keys::camera_keys& keys = settings_keys::camera_details;
        keys.manufacturer.set_value(*settings, manufacturer);
        keys.model.set_value(*settings, model);
        keys.serial.set_value(*settings, serial);
        // The 1 is the packed form of the options: transfer modes without live view.
        camera_selector selector(
            QStringLiteral("Camera Details"), keys, 1, settings, &cameras, nullptr);
        QCOMPARE(selector.format_camera_details(), text);
        QVERIFY(label(selector, text));
    }

    void choosing_a_camera_stores_its_identity()
    {
        cameras.open = { fake_cameras::camera("Nikon Corporation", "Z 6", "N1"),
            fake_cameras::camera("Canon Inc.", "EOS R5", "C7") };
        camera_selector selector(QStringLiteral("Camera 360"), settings_keys::camera_360, 256,
            settings, &cameras, nullptr);
        // With no maker stored the HDMI choice starts out disabled, so its enabled state at the
        // end can only come from the selection.
        QRadioButton* hdmi = radio(selector, QStringLiteral("HDMI"));
        QVERIFY(!hdmi->isEnabled());

        // The dialog knows the cameras by description only; the selector has to get from this text
        // back to maker, model and serial.
        answer = QStringLiteral("Canon Inc. EOS R5 (C7)");
        button_with_tip(selector, QStringLiteral("Select camera."))->click();
        QCOMPARE(offered,
            QStringList({ QStringLiteral("Nikon Corporation Z 6 (N1)"),
                QStringLiteral("Canon Inc. EOS R5 (C7)") }));
        // Autodetect is off in a fresh fake, so the click has to start a scan itself, and just
        // one.
        QCOMPARE(cameras.scans, 1);
        QCOMPARE(
            settings->value("camera/360/manufacturer").toString(), QStringLiteral("Canon Inc."));
        QCOMPARE(settings->value("camera/360/model").toString(), QStringLiteral("EOS R5"));
        QCOMPARE(settings->value("camera/360/serial").toString(), QStringLiteral("C7"));
        QVERIFY(label(selector, QStringLiteral("Canon Inc. EOS R5 (C7)")));
        QVERIFY(selector.is_selected("Canon Inc.", "EOS R5", "C7"));
        // A different serial alone makes it another camera.
        QVERIFY(!selector.is_selected("Canon Inc.", "EOS R5", "C8"));
        QVERIFY(hdmi->isEnabled()); // refreshed for the new maker
    }

    void cancel_writes_nothing()
    {
        cameras.open = { fake_cameras::camera("Canon Inc.", "EOS R5", "C7") };
        camera_selector selector(QStringLiteral("Camera 360"), settings_keys::camera_360, 0,
            settings, &cameras, nullptr);
        answer.clear(); // cancel
        button_with_tip(selector, QStringLiteral("Select camera."))->click();
        // The key has to be absent and not merely empty, because a cancel may not touch the store.
        QVERIFY(!settings->contains("camera/360/manufacturer"));
        // The dialog did open with the one camera, so it was the cancel that kept the store empty.
        QCOMPARE(offered.size(), 1);
        QVERIFY(boxes.isEmpty());
    }

    void no_scan_while_autodetect_runs()
    {
        cameras.autodetect = true;
        cameras.open = { fake_cameras::camera("Canon Inc.", "EOS R5", "C7") };
        camera_selector selector(QStringLiteral("Camera 360"), settings_keys::camera_360, 0,
            settings, &cameras, nullptr);
        // answer is empty here, so the dialog is cancelled; the test looks at the scan count and
        // at the list, which is offered even without a scan.
        button_with_tip(selector, QStringLiteral("Select camera."))->click();
        QCOMPARE(cameras.scans, 0);
        QCOMPARE(offered.size(), 1);
    }

    void preselects_the_stored_camera()
    {
        cameras.open = { fake_cameras::camera("Canon Inc.", "EOS R5", "C7"),
            fake_cameras::camera("Sony Corporation", "ILCE-7M4", "S1") };
        settings_keys::camera_360.manufacturer.set_value(*settings, "Sony Corporation");
        settings_keys::camera_360.model.set_value(*settings, "ILCE-7M4");
        settings_keys::camera_360.serial.set_value(*settings, "S1");
        camera_selector selector(QStringLiteral("Camera 360"), settings_keys::camera_360, 0,
            settings, &cameras, nullptr);
        QString preselected;
        // Takes the place of the shared responder to read the text the dialog opens with, then
        // cancels.
        ov::input_dialog::set_test_responder([&preselected](QInputDialog& dialog) {
            preselected = dialog.textValue();
            return int(QDialog::Rejected);
        });
        button_with_tip(selector, QStringLiteral("Select camera."))->click();
        // The responder above refers to a local variable, so it has to be replaced before this
        // function returns.
        initTestCase(); // the shared responders back
        QCOMPARE(preselected, QStringLiteral("Sony Corporation ILCE-7M4 (S1)"));
    }

    // Equal descriptions are listed twice; the later camera stands behind the text.
    void equal_descriptions_are_listed_twice()
    {
        camera_identity first = fake_cameras::camera("Canon Inc.", "EOS R5", "");
        camera_identity second = first;
        // Changed after the description was copied, so both cameras read the same in the list but
        // can be told apart in the store.
        second.serial = QStringLiteral("later");
        cameras.open = { first, second };
        camera_selector selector(QStringLiteral("Camera 360"), settings_keys::camera_360, 0,
            settings, &cameras, nullptr);
        answer = first.description;
        button_with_tip(selector, QStringLiteral("Select camera."))->click();
        QCOMPARE(offered, QStringList({ first.description, first.description }));
        QCOMPARE(settings->value("camera/360/serial").toString(), QStringLiteral("later"));
    }

    void no_camera_warns_and_writes_nothing_data()
    {
        QTest::addColumn<bool>("refused_by_filter");
        QTest::newRow("no camera open") << false;
        QTest::newRow("the only camera refused") << true;
    }
    void no_camera_warns_and_writes_nothing()
    {
        QFETCH(bool, refused_by_filter);
        if (refused_by_filter)
            cameras.open = { fake_cameras::camera("Canon Inc.", "EOS R5", "C7") };
        camera_selector selector(QStringLiteral("Camera Details 2"), settings_keys::camera_details2,
            1, settings, &cameras, nullptr);
        int asked = 0;
        // The filter refuses a camera by returning false, which the comparison of the maker does
        // for the one camera in this test. asked shows that the filter is called once for that
        // camera and not at all when none is open.
        selector.install_selection_filter(
            [&asked, &selector](camera_selector* asking, const QString& manufacturer,
                const QString& model, const QString& serial) {
                ++asked;
                return asking == &selector && manufacturer != QLatin1String("Canon Inc.")
                    && !model.isEmpty() && !serial.isEmpty();
            });
        // A usable answer is prepared although no dialog is expected: if one opened after all, the
        // camera would be stored and the checks below would fail.
        answer = QStringLiteral("Canon Inc. EOS R5 (C7)");
        button_with_tip(selector, QStringLiteral("Select camera."))->click();
        QCOMPARE(asked, refused_by_filter ? 1 : 0);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("No camreas found"));
        QCOMPARE(boxes[0].text,
            QStringLiteral("No cameras were found on your system. Please make sure they are "
                           "connected, turned on and drivers installed."));
        // init() emptied the list, so it being empty still shows that no item dialog was opened.
        QVERIFY(offered.isEmpty());
        QVERIFY(!settings->contains("camera/details2/manufacturer"));
    }

    void hdmi_only_for_some_makers_data()
    {
        QTest::addColumn<QString>("manufacturer");
        QTest::addColumn<bool>("hdmi");
        QTest::newRow("canon") << "Canon Inc." << true;
        QTest::newRow("sony") << "Sony Corporation" << true;
        // Shows that neither the case of the letters nor the rest of the company name matters.
        QTest::newRow("upper case") << "SONY" << true;
        QTest::newRow("nikon") << "Nikon Corporation" << false;
        QTest::newRow("none") << "" << false;
    }
    void hdmi_only_for_some_makers()
    {
        QFETCH(QString, manufacturer);
        QFETCH(bool, hdmi);
        settings_keys::camera_details.manufacturer.set_value(*settings, manufacturer);
        camera_selector selector(QStringLiteral("Camera Details"), settings_keys::camera_details,
            257, settings, &cameras, nullptr);
        QCOMPARE(radio(selector, QStringLiteral("HDMI"))->isEnabled(), hdmi);
    }

    void refresh_shows_stored_modes()
    {
        const settings_keys::camera_keys& keys = settings_keys::camera_details;
        // As the checks below show, mode 2 is the button "Download" and live-view mode 1 is
        // "Software".
        keys.mode.set_value(*settings, 2);
        keys.enable_live_view_in_standby_scene.set_value(*settings, true);
        keys.liveview_mode.set_value(*settings, 1);
        camera_selector selector(
            QStringLiteral("Camera Details"), keys, 257, settings, &cameras, nullptr);
        QVERIFY(radio(selector, QStringLiteral("Download"))->isChecked());
        QVERIFY(radio(selector, QStringLiteral("Software"))->isChecked());
        QVERIFY(selector.findChild<QCheckBox*>()->isChecked());

        keys.mode.set_value(*settings, 7); // no such button: the choice stays
        selector.refresh();
        QVERIFY(radio(selector, QStringLiteral("Download"))->isChecked());
    }

    void clicks_write_their_keys()
    {
        const settings_keys::camera_keys& keys = settings_keys::camera_details2;
        // The maker has to be one with HDMI, as a disabled button would not take the click further
        // down.
        keys.manufacturer.set_value(*settings, "Canon Inc.");
        camera_selector selector(
            QStringLiteral("Camera Details 2"), keys, 257, settings, &cameras, nullptr);
        selector.show();
        // The clicks go to positions inside the widgets, so the window is shown and laid out
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(&selector, test_support::event_wait_ms()));
        QTest::mouseClick(radio(selector, QStringLiteral("Download")), Qt::LeftButton);
        QCOMPARE(settings->value("camera/details2/mode").toInt(), 2);
        QTest::mouseClick(radio(selector, QStringLiteral("Tethered")), Qt::LeftButton);
        QCOMPARE(settings->value("camera/details2/mode").toInt(), 1);
        QTest::mouseClick(radio(selector, QStringLiteral("HDMI")), Qt::LeftButton);
        QCOMPARE(settings->value("camera/details2/liveview_mode").toInt(), 2);
        QCheckBox* standby = selector.findChild<QCheckBox*>();
        // Aims at the box on the left at half height. A check box can be wider than its text, and
        // a click on the empty part would not toggle it.
        QTest::mouseClick(standby, Qt::LeftButton, {}, QPoint(5, standby->height() / 2));
        QCOMPARE(
            settings->value("camera/details2/enable_live_view_in_standby_scene").toBool(), true);
    }

    void clear_keeps_live_view_keys()
    {
        const settings_keys::camera_keys& keys = settings_keys::camera_details;
        keys.manufacturer.set_value(*settings, "Canon Inc.");
        keys.model.set_value(*settings, "EOS R5");
        keys.serial.set_value(*settings, "C7");
        keys.mode.set_value(*settings, 2);
        keys.enable_live_view_in_standby_scene.set_value(*settings, true);
        keys.liveview_mode.set_value(*settings, 2);
        camera_selector selector(
            QStringLiteral("Camera Details"), keys, 257, settings, &cameras, nullptr);
        button_with_tip(selector, QStringLiteral("Clear selected camera."))->click();
        // toString() gives an empty string for a missing key as well as for an empty one, so these
        // checks accept either way of clearing.
        QCOMPARE(settings->value("camera/details/manufacturer").toString(), QString());
        QCOMPARE(settings->value("camera/details/model").toString(), QString());
        QCOMPARE(settings->value("camera/details/serial").toString(), QString());
        // The transfer mode goes from the stored 2 back to 1, while the two live-view values below
        // stay as they were stored.
        QCOMPARE(settings->value("camera/details/mode"), QVariant(1u));
        QCOMPARE(
            settings->value("camera/details/enable_live_view_in_standby_scene").toBool(), true);
        QCOMPARE(settings->value("camera/details/liveview_mode").toInt(), 2);
        QVERIFY(label(selector, QStringLiteral("No Camera selected")));
        QVERIFY(!radio(selector, QStringLiteral("HDMI"))->isEnabled());
    }

    void overlay_editor_keeps_or_discards_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QVariant>("stored");
        // The edit in the test adds "cross" to the stored list, so accepting expects two entries
        // and cancelling the one from before.
        const QVariant before = QVariantList { QStringLiteral("line") };
        const QVariant after = QVariantList { QStringLiteral("line"), QStringLiteral("cross") };
        QTest::newRow("accepted") << int(QDialog::Accepted) << after;
        QTest::newRow("cancelled") << int(QDialog::Rejected) << before;
    }
    void overlay_editor_keeps_or_discards()
    {
        // Hides the member of the same name: here it is the editor's dialog result and not the
        // operator's text.
        QFETCH(int, answer);
        QFETCH(QVariant, stored);
        const settings_keys::camera_keys& keys = settings_keys::camera_360;
        keys.liveview_window_overlays.set_value(*settings, QVariantList { QStringLiteral("line") });
        QVariant populated;
        cameras.make_editor = [answer, &populated] {
            auto editor = std::make_unique<fake_overlay_editor>();
            editor->answer = answer;
            // Runs inside exec(), after the selector has handed over the list with populate(), so
            // populated shows what the editor really received.
            editor->edit = [&populated](const QVariant& list) {
                populated = list;
                QVariantList edited = list.toList();
                edited << QStringLiteral("cross");
                return QVariant(edited);
            };
            return std::unique_ptr<overlay_list_editor>(std::move(editor));
        };
        camera_selector selector(
            QStringLiteral("Camera 360"), keys, 256, settings, &cameras, nullptr);
        QPushButton* configure = nullptr;
        // The button that opens the editor is known by its missing tooltip; the select and clear
        // buttons both have one.
        for (QPushButton* button : selector.findChildren<QPushButton*>()) {
            if (button->toolTip().isEmpty())
                configure = button;
        }
        QVERIFY(configure);
        configure->click();
        QCOMPARE(populated, QVariant(QVariantList { QStringLiteral("line") }));
        QCOMPARE(settings->value("camera/360/liveview_window_overlays"), stored);
    }
};

QTEST_MAIN(tst_camera_selector)
#include "tst_camera_selector.moc"

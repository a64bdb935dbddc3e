// The header and status panels: the upload light, the logos, the help page, and the status lines
// that follow the turntable's, the light controller's and the 360-degree camera's signals.

#include "app/hardware/vorbelin/vorbelin_test_network.h"
#include "support/main_window_test_access.h"
#include "support/ready_window.h"

#include "config/application_config.h"
#include "config/settings_keys.h"
#include "hardware/hardware_interface.h"
#include "mainwindow/desktop_opener.h"
#include "mainwindow/main_window.h"
#include "mainwindow/upload_status_painter.h"
#include "ov/application/language.h"
#include "ov/upload/ui/upload_provider_ui.h"
#include "ov/upload/upload_provider.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/combobox.h"
#include "ov/widgets/lineedit.h"
#include "ov/widgets/led_indicator.h"
#include "ov/widgets/message_box.h"
#include "support/modal.h"
#include "tessaline_resources.h"
#include "support/event_wait.h"

#include <QtCore/QSettings>
#include <QtGui/QPainter>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QDialog>
#include <QtTest/QtTest>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>

#include <iostream>
#include <sstream>

using access = main_window_test_access;

namespace {

QColor pixel(const QImage& image, int x, int y)
{
    // Dropping alpha here leaves near() and the exact white comparison of upload_painter() to
    // judge the three colour channels alone.
    return QColor(image.pixel(x, y));
}

// Whether the colour is the line's: antialiasing blends only the line's edges.
bool near(const QColor& a, const QColor& b)
{
    // The tolerance is inclusive and per channel: against (76, 242, 92) the colour (70, 250, 92)
    // differs by 6, 8 and 0 and matches, while a green of 251 would not.
    return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8
        && std::abs(a.blue() - b.blue()) <= 8;
}

// The status grid's cell of a status line: (column, row), or (-1, -1) when not in it.
QPoint status_cell(led_indicator* line)
{
    // isVisibleTo() asks whether the line would show if its window did, so the tests can use this
    // on a window that was never shown.
    if (!line || !line->parentWidget() || !line->isVisibleTo(line->window()))
        return { -1, -1 };
    auto* panel = line->window()->findChild<QWidget*>("panel_status");
    // Layouts are QObjects too, and findChildren() searches recursively, so grids nested in other
    // layouts or in child widgets of the panel are found as well.
    for (QLayout* layout : panel->findChildren<QLayout*>()) {
        auto* grid = qobject_cast<QGridLayout*>(layout);
        if (!grid)
            continue;
        // indexOf() looks at the grid's direct items and gives -1 for a widget held elsewhere,
        // which is why the search goes on to the next grid.
        const int index = grid->indexOf(line);
        if (index < 0)
            continue;
        int row, column, rows, columns;
        // Qt hands back the row first, but the result is a point with x as the column: a line in
        // row 2 of the left column comes out as (0, 2).
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        return { column, row };
    }
    // A visible line that sits in no grid gives the same value as a hidden or null one, so the
    // callers cannot tell these cases apart.
    return { -1, -1 };
}

} // namespace

// The tests build a MainWindow from a numbered product profile, emit the device objects' signals
// by hand and look at the widgets at once, so they need no device. What the window would show in
// boxes or open in a browser lands in the two lists below, which init() empties.
class tst_main_window_status_panel : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home;
    // Entries have the form "title: text", so one string comparison checks both parts of a box.
    QStringList boxes;
    // The addresses the test opener was asked for, whether it then reported success or not.
    QList<QUrl> opened;

private slots:
    // Runs once, before the first init(). The handlers installed here stay for the whole run, so a
    // test that replaces one has to put it back.
    void initTestCase()
    {
        // A default-constructed QSettings finds its store by these two names, so they must be set
        // before init() first clears it.
        QCoreApplication::setOrganizationName("Orvantis");
        QCoreApplication::setApplicationName("Tessaline");
        tessaline_init_resources();
        qputenv("TARSKEN_API_URL", "http://127.0.0.1:9");
        // Answering in code keeps a box from waiting for a click that never comes; the test goes
        // on as if Ok had been pressed.
        ov::message_box::set_test_responder([this](ov::message_box& box) {
            boxes << box.windowTitle() + ": " + box.text();
            return int(QMessageBox::Ok);
        });
        // Returning true reports the page as opened, which keeps the help button's failure box
        // away.
        desktop_opener::set_test_opener([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }

    // QtTest calls this before each data row, not just once per test, and screenshots() calls it
    // again for each of its windows.
    void init()
    {
        // Assigning a new directory destroys the former one, which removes its files from disk;
        // paths from an earlier row are no longer valid.
        home = std::make_unique<QTemporaryDir>();
        QVERIFY(home->isValid());
        const QString system = home->path() + "/system";
        // The path is captured by value because the function is called after this method has
        // returned.
        set_appdata_candidates_source([system] { return QStringList { system }; });
        // Clearing has to come before the workspace is stored below, or it would wipe that entry
        // too.
        QSettings().clear();
        {
            // Loading the settings warns with a box while no workspace is configured.
            const QString workspace = QDir::tempPath() + QStringLiteral("/tessaline-panels-")
                + QString::number(QCoreApplication::applicationPid());
            // The process id keeps test programs running side by side apart. Within one run the
            // rows share the folder, and mkpath() also succeeds when it already exists.
            QDir().mkpath(workspace);
            QSettings settings;
            settings_keys::workspace_dir.set_value(settings, workspace);
        }
        vorbelin_test::keep_discovery_on_loopback();
        *application_config::instance() = application_config();
        // The tests compare the sizes of these lists with absolute counts, so each row must start
        // from empty ones.
        boxes.clear();
        opened.clear();
    }

    // Which status lines each profile shows, and where.
    void status_lines_data()
    {
        // The three points are (column, row) as status_cell() returns them. The camera names stand
        // in the order in which status_lines() visits the lines: 360-degree, details, second
        // details, video.
        QTest::addColumn<int>("number");
        QTest::addColumn<QPoint>("turntable");
        QTest::addColumn<QPoint>("lights");
        QTest::addColumn<QPoint>("theta");
        QTest::addColumn<QStringList>("cameras");
        // This equals status_cell()'s answer for a line that is hidden or does not exist, so a row
        // need not say which of the two applies.
        const QPoint none(-1, -1);
        // clang-format off
        QTest::newRow("1 brandmoor") << 1 << QPoint(0, 1) << none << QPoint(0, 2)
                                     << QStringList { "360° Camera", "Details Camera" };
        QTest::newRow("2 commercial") << 2 << none << none << none << QStringList {};
        QTest::newRow("5 tarsken") << 5 << QPoint(0, 1) << QPoint(0, 2) << QPoint(0, 3)
                                   << QStringList { "360° Camera", "Details Camera" };
        QTest::newRow("6 vorbelin standard") << 6 << QPoint(0, 1) << none << none << QStringList {};
        // The device lines fill the left column without gaps: here the lights are in row 2 below
        // the turntable, while profile 11, which has no turntable line, has them in row 1.
        QTest::newRow("10 ov vorbelin standard") << 10 << QPoint(0, 1) << QPoint(0, 2) << none
            << QStringList { "360° Camera", "Details Camera 1", "Details Camera 2" };
        QTest::newRow("11 ov photobox enttec") << 11 << none << QPoint(0, 1) << none
            << QStringList { "Camera 1", "Camera 2" };
        // clang-format on
    }

    void status_lines()
    {
        QFETCH(int, number);
        QFETCH(QPoint, turntable);
        QFETCH(QPoint, lights);
        QFETCH(QPoint, theta);
        QFETCH(QStringList, cameras);
        MainWindow window(nullptr, MainWindow::product_profile_resource(number));
        QVERIFY(window.constructed());
        // The window is not shown in this test; the cells come from the layout's structure, not
        // from geometry.
        QCOMPARE(status_cell(access::led_turntable(window)), turntable);
        QCOMPARE(status_cell(access::led_light_controller(window)), lights);
        QCOMPARE(status_cell(access::led_ricoh_theta(window)), theta);
        QStringList shown;
        int row = 1;
        for (led_indicator* line :
            { access::led_camera_360(window), access::led_camera_details(window),
                access::led_camera_details2(window), access::led_camera_video(window) }) {
            // The accessor gives null for a camera the profile does not have. Skipping it before
            // the row is advanced means the remaining cameras are expected to close up.
            if (!line)
                continue;
            // The name is noted before the position is checked, so the list is complete also for a
            // profile whose camera lines have no cell to compare.
            shown << line->name();
            // Camera lines show only beside a device line.
            if (turntable != QPoint(-1, -1) || lights != QPoint(-1, -1))
                QCOMPARE(status_cell(line), QPoint(1, row++));
        }
        // For profile 10 the loop has by now expected "360° Camera" at (1, 1), "Details Camera 1"
        // at (1, 2) and "Details Camera 2" at (1, 3).
        QCOMPARE(shown, cameras);
        // Read after the window is built: before that, the configuration still holds the defaults
        // that init() put there.
        const bool details_only = application_config::instance()->details_only;
        QCOMPARE(access::progress_360(window)->isVisibleTo(&window), !details_only);
        QCOMPARE(access::label_detail_count(window)->text(), QString("0"));
        QCOMPARE(access::label_detail_count(window)->isVisibleTo(&window),
            application_config::instance()->enable_detail_shot);
    }

    // The turntable's signals drive its status line, the turntable and shot buttons and the
    // settings button.
    void turntable_signals()
    {
        MainWindow window(nullptr, MainWindow::product_profile_resource(10));
        // The signals are emitted on the window's own device object. The checks follow without
        // waiting, so they rely on the window's slots running during the emit.
        turntable_interface* table = window.hardware()->turntable.get();
        led_indicator* line = access::led_turntable(window);

        emit table->ready();
        QCOMPARE(line->state(), int(led_indicator::ready));
        QVERIFY(access::buttons_turntable_move(window)[2]->isEnabled());
        QVERIFY(access::button_turntable_stop(window)->isEnabled());
        QVERIFY(access::button_settings(window)->isEnabled());

        // The widgets checked here were enabled by ready just before, apart from the left button,
        // so their disabled state is the work of busy.
        emit table->busy();
        QCOMPARE(line->state(), int(led_indicator::busy));
        QVERIFY(!access::buttons_turntable_move(window)[2]->isEnabled());
        QVERIFY(!access::button_turntable_left(window)->isEnabled());
        QVERIFY(!access::button_settings(window)->isEnabled());

        // A bare error changes the same widgets as one with text but shows no box.
        window.enable_action_panel(true);
        // The action panel was enabled just above, so the disabled shot buttons show what the
        // error does and not a leftover state. The settings button goes the other way: busy had
        // locked it, and the error frees it again.
        emit table->error();
        // A turntable error reads as not connected, unlike the light controller and the 360-degree
        // camera, whose lines have an error state of their own.
        QCOMPARE(line->state(), int(led_indicator::not_connected));
        QVERIFY(access::button_settings(window)->isEnabled());
        QVERIFY(!access::button_360_shot(window)->isEnabled());
        QVERIFY(!access::button_details(window)->isEnabled());
        QVERIFY(!access::buttons_turntable_move(window)[0]->isEnabled());
        QVERIFY(boxes.isEmpty());

        emit table->error(true, "Turntable failed", "The turntable stopped answering.");
        QCOMPARE(boxes, QStringList({ "Turntable failed: The turntable stopped answering." }));
        // The first argument decides whether the operator sees a box; with false the text is
        // dropped and the count stays at 1.
        emit table->error(false, "Turntable failed", "quiet");
        QCOMPARE(boxes.size(), 1);

        // Connected: the operator is told on standard output and the action panel comes back.
        std::stringstream out;
        // The old buffer must go back before the string stream is destroyed and before a check can
        // return from the method; otherwise std::cout would write into a dead buffer.
        std::streambuf* const previous = std::cout.rdbuf(out.rdbuf());
        emit table->connected();
        std::cout.rdbuf(previous);
        // The anchors make this the whole output: one line such as "12:34:56.789 Turntable Device
        // Detected. Enabling UI." and nothing before or after it.
        QVERIFY2(QString::fromStdString(out.str()).contains(
                     QRegularExpression("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d Turntable Device "
                                        "Detected\\. Enabling UI\\.\n$")),
            out.str().c_str());
        // The error above had disabled this button, so its return is the effect of connected.
        QVERIFY(access::button_details(window)->isEnabled());
        // The status line turns ready only with the device's ready.
        QCOMPARE(line->state(), int(led_indicator::not_connected));
    }

    void light_controller_signals()
    {
        MainWindow window(nullptr, MainWindow::product_profile_resource(10));
        light_controller_interface* lights = window.hardware()->light_controller.get();
        led_indicator* line = access::led_light_controller(window);
        // The light button starts disabled and waits for the controller's ready.
        QVERIFY(!access::button_light(window)->isEnabled());
        emit lights->ready();
        QCOMPARE(line->state(), int(led_indicator::ready));
        QVERIFY(access::button_light(window)->isEnabled());
        emit lights->busy();
        QCOMPARE(line->state(), int(led_indicator::busy));
        QVERIFY(!access::button_light(window)->isEnabled());
        // Error and disconnected are two states for this device, so both are emitted in turn and
        // the line has to change between them.
        emit lights->error();
        QCOMPARE(line->state(), int(led_indicator::error));
        emit lights->disconnected();
        QCOMPARE(line->state(), int(led_indicator::not_connected));
    }

    // The status lines read as each language writes them: French puts a non-breaking space
    // before the colon, in the line the program puts together from a device and its state as in
    // the battery's text beside it.
    void status_lines_in_each_language_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("turntable");
        QTest::addColumn<QString>("lights");
        QTest::addColumn<QString>("battery");
        // Written as a code point because in the source a non-breaking space looks like an
        // ordinary one, and the comparison tells them apart.
        const QChar nbsp(0x00a0);
        QTest::newRow("en") << "en"
                            << "Turntable: Ready"
                            << "Light Controller: Error"
                            << "(Battery: 10%, Not Charging)";
        QTest::newRow("de") << "de"
                            << "Drehteller: Bereit"
                            << "Lichtsteuerung: Fehler"
                            << "(Akku: 10 %, Lädt nicht)";
        // arg() replaces every %1 with the same character, so "10%1%" becomes "10", the space and
        // a percent sign. The last percent sign stays because no digit follows it.
        QTest::newRow("fr") << "fr" << QString("Plateau tournant%1: Prêt").arg(nbsp)
                            << QString("Contrôleur d'éclairage%1: Erreur").arg(nbsp)
                            << QString("(Batterie%1: 10%1%, Pas en charge)").arg(nbsp);
    }

    void status_lines_in_each_language()
    {
        QFETCH(QString, language);
        QFETCH(QString, turntable);
        QFETCH(QString, lights);
        QFETCH(QString, battery);
        QObject translators;
        // The translators must be in place before the window is built, so that texts looked up
        // during construction already come out in the row's language.
        ov::install_translators(&translators, language);
        // Profile 5 has a turntable, a light controller and a 360-degree camera line, so one
        // window serves the three comparisons.
        MainWindow window(nullptr, MainWindow::product_profile_resource(5));
        QVERIFY(window.constructed());
        // Empty labels are left out, so comparing with a one-element list also proves that the
        // line shows no second text.
        const auto texts = [](led_indicator* line) {
            QStringList shown;
            for (QLabel* label : line->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    shown << label->text();
            return shown;
        };
        emit window.hardware()->turntable->ready();
        emit window.hardware()->light_controller->error();
        emit window.ricoh_theta().status_update(10.f, "disconnect");
        QCOMPARE(texts(access::led_turntable(window)), QStringList { turntable });
        QCOMPARE(texts(access::led_light_controller(window)), QStringList { lights });
        // This line carries its own status beside the battery's text, so the battery's is looked
        // for among the labels instead of being compared with the whole list.
        QVERIFY2(texts(access::led_ricoh_theta(window)).contains(battery),
            qPrintable(texts(access::led_ricoh_theta(window)).join('|')));
    }

    void theta_battery_data()
    {
        // The rows expect an empty text for a charged battery from 25 percent up. Below that the
        // level is shown even when charged, and charging is shown also at 80 percent.
        QTest::addColumn<float>("level");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("text");
        QTest::newRow("full, charged") << 80.f << "charged"
                                       << "";
        QTest::newRow("low, charged") << 24.5f << "charged"
                                      << "(Battery: 24.5%, Charged)";
        QTest::newRow("full, charging") << 80.f << "charging"
                                        << "(Battery: 80%, Charging)";
        QTest::newRow("low, unplugged") << 10.f << "disconnect"
                                        << "(Battery: 10%, Not Charging)";
        // A state the program has no wording for is passed through as the camera sent it.
        QTest::newRow("low, unknown state") << 10.f << "draining"
                                            << "(Battery: 10%, draining)";
        // The limit itself counts as full: 25 gives no text, 24.5 does.
        QTest::newRow("at the limit") << 25.f << "charged"
                                      << "";
    }

    void theta_battery()
    {
        QFETCH(float, level);
        QFETCH(QString, state);
        QFETCH(QString, text);
        MainWindow window(nullptr, MainWindow::product_profile_resource(12));
        led_indicator* line = access::led_ricoh_theta(window);
        // The old text makes the empty rows meaningful: the handler has to clear it, and a handler
        // that did nothing would fail.
        line->set_extra_text("stale");
        emit window.ricoh_theta().status_update(level, state);
        QCOMPARE(line->extra_text(), text);
    }

    // A failing 360-degree camera: its line, the interior button unless manually taken
    // panoramas are processed, the connection forgotten, and the note of the Finalize button.
    void theta_errors_data()
    {
        QTest::addColumn<bool>("manual_panoramas");
        QTest::newRow("interior needs the camera") << false;
        QTest::newRow("manual panoramas") << true;
    }

    void theta_errors()
    {
        QFETCH(bool, manual_panoramas);
        // Stored before the window is built, so that the value is there from the window's first
        // settings load.
        QSettings().setValue(
            settings_keys::ricoh_theta_process_manually_taken_interior_panoramas.key,
            manual_panoramas);
        MainWindow window(nullptr, MainWindow::product_profile_resource(12));
        ricoh_theta_connector& theta = window.ricoh_theta();
        led_indicator* line = access::led_ricoh_theta(window);
        auto* interior = access::button_interior_360(window);

        emit theta.connected();
        QCOMPARE(line->state(), int(led_indicator::ready));
        // Enabled by hand so that both rows start alike: after the disconnect the button is off in
        // the first row and still on in the second.
        interior->setEnabled(true);
        emit theta.disconnected();
        QCOMPARE(line->state(), int(led_indicator::not_connected));
        QCOMPARE(interior->isEnabled(), manual_panoramas);

        // In the first row the disconnect has just disabled the button, so it is switched on again
        // to make the error's own effect visible.
        interior->setEnabled(true);
        emit theta.busy();
        QCOMPARE(line->state(), int(led_indicator::busy));
        emit theta.error(true, "Ricoh Theta", "No picture");
        QCOMPARE(line->state(), int(led_indicator::error));
        QCOMPARE(interior->isEnabled(), manual_panoramas);
        QCOMPARE(boxes, QStringList({ "Ricoh Theta: No picture" }));
        QVERIFY(!theta.is_connected());
        // As with the turntable, false as the first argument keeps the box away.
        emit theta.error(false, "Ricoh Theta", "quiet");
        QCOMPARE(boxes.size(), 1);
    }

    // Without a provider there is no upload light; with one, the light follows the provider.
    void upload_button_without_provider()
    {
        MainWindow window(nullptr, MainWindow::product_profile_resource(6));
        QVERIFY(!access::button_upload(window)->isEnabled());
        // isHidden() tells whether the button itself was hidden. isVisible() would prove nothing
        // here, being false for a child of a window that is not shown.
        QVERIFY(access::button_upload(window)->isHidden());
    }

    void upload_light_on_the_button()
    {
        MainWindow window(nullptr, MainWindow::product_profile_resource(5));
        ov::upload_provider* provider = window.upload_provider();
        QVERIFY(provider);
        ov::button_dark* button = access::button_upload(window);
        QVERIFY(button->isEnabled());
        QVERIFY(!button->isHidden());
        QCOMPARE(button->size(), QSize(27, 27));
        // The button is 27 high, so this is row 22, where the light's line runs; upload_painter()
        // samples the same row.
        const int y = button->height() - 5;

        // Without credentials the provider reports an error with its reason.
        QCOMPARE(provider->get_state(), ov::upload_provider_state::error);
        // grab() renders the button even though the window is not shown. The image is a snapshot,
        // so a new one is taken after each change of state.
        QImage image = button->grab().toImage();
        QVERIFY(near(pixel(image, 21, y), QColor(255, 12, 0)));
        QVERIFY2(button->toolTip().startsWith("Error: ")
                && button->toolTip().endsWith(" not configured."),
            qPrintable(button->toolTip()));

        // Resuming takes the provider out of its error state without credentials being added,
        // which lets the test go on to the other colours.
        provider->resume();
        QCOMPARE(provider->get_state(), ov::upload_provider_state::ready);
        QCOMPARE(button->toolTip(), QString("Ready"));
        image = button->grab().toImage();
        // Left end, middle and right end: with these three green, the line has its full length.
        for (int x : { 6, 13, 21 })
            QVERIFY2(near(pixel(image, x, y), QColor(76, 242, 92)), qPrintable(QString::number(x)));
        // Above the line the button is its own.
        QVERIFY(!near(pixel(image, 13, y - 3), QColor(76, 242, 92)));

        provider->pause();
        QCOMPARE(provider->get_state(), ov::upload_provider_state::paused);
        image = button->grab().toImage();
        QVERIFY(near(pixel(image, 21, y), QColor(243, 217, 0)));
        QVERIFY(button->toolTip().startsWith("Paused"));

        // Disabled has no colour of its own in the light: the line shows the dark tone that
        // upload_painter() expects for the unfilled part.
        provider->disable();
        image = button->grab().toImage();
        QVERIFY(near(pixel(image, 13, y), QColor(14, 14, 14)));
        QVERIFY(button->toolTip().startsWith(
            ov::upload_provider::state_to_name(ov::upload_provider_state::disabled)));

        // The button shows and hides the upload window.
        QVERIFY(!window.upload_window()->isVisible());
        button->click();
        QVERIFY(window.upload_window()->isVisible());
        button->click();
        QVERIFY(!window.upload_window()->isVisible());
    }

    // The painter alone: line length by progress, colour by state.
    void upload_painter_data()
    {
        // The number is cast to the provider's state; by the row names, 0 is ready, 1 uploading, 2
        // paused and 3 error.
        QTest::addColumn<int>("state");
        QTest::addColumn<float>("progress");
        // The column where the coloured part ends. The values fit a line from 5 to 22, which is 17
        // long: half gives 5 + 8.5, taken as 13, and a quarter gives 5 + 4.25, taken as 9.
        QTest::addColumn<int>("end");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("uploading half") << 1 << 0.5f << 13 << QColor(66, 187, 243);
        QTest::newRow("uploading none") << 1 << 0.0f << 5 << QColor(66, 187, 243);
        QTest::newRow("ready") << 0 << 0.0f << 22 << QColor(76, 242, 92);
        // No progress means a full line for paused and error, but an empty one while uploading, so
        // these rows guard the difference.
        QTest::newRow("paused at 0") << 2 << 0.0f << 22 << QColor(243, 217, 0);
        QTest::newRow("paused at 0.25") << 2 << 0.25f << 9 << QColor(243, 217, 0);
        QTest::newRow("error at 0") << 3 << 0.0f << 22 << QColor(255, 12, 0);
        // A number outside the known states has to paint the dark colour over the full length
        // instead of failing.
        QTest::newRow("unknown state") << 9 << 1.0f << 22 << QColor(14, 14, 14);
    }

    void upload_painter()
    {
        QFETCH(int, state);
        QFETCH(float, progress);
        QFETCH(int, end);
        QFETCH(QColor, colour);
        QImage image(27, 27, QImage::Format_RGB32);
        // White occurs in none of the expected colours, so a pixel the painter did not touch can
        // be recognised.
        image.fill(Qt::white);
        {
            // The inner scope ends the painter before the image is read.
            QPainter painter(&image);
            upload_status_painter::paint(
                painter, image.size(), ov::upload_provider_state(state), progress);
        }
        const int y = 27 - 5;
        // With an end of 5 there is no coloured part to sample. Otherwise the samples lie one
        // pixel inside both ends, away from the blended edges.
        if (end > 5) {
            QVERIFY(near(pixel(image, 6, y), colour));
            QVERIFY(near(pixel(image, end - 1, y), colour));
        }
        // Two pixels past the end the dark rest must show: for an end of 13 that is column 15. A
        // full line ends at 22 and leaves no rest to look at.
        if (end < 21)
            QVERIFY(near(pixel(image, end + 2, y), QColor(14, 14, 14)));
        // An exact comparison, without tolerance: three rows above the line nothing may be
        // painted.
        QCOMPARE(pixel(image, 13, y - 3), QColor(Qt::white));
    }

    void branding_logo_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("resource");
        QTest::newRow("vorbelin") << 6 << ":/images/branding/logo_vorbelin.png";
        QTest::newRow("tarsken") << 5 << ":/images/branding/logo_tarsken.png";
        QTest::newRow("corvanta") << 8 << ":/images/branding/logo_corvanta.png";
        // From here on the rows cover profiles without a logo of their own, which must fall back
        // to the same default picture.
        QTest::newRow("ryx has none") << 4 << ":/images/branding/logo_ov.png";
        QTest::newRow("ov_photobox has none") << 11 << ":/images/branding/logo_ov.png";
        QTest::newRow("empty branding") << 12 << ":/images/branding/logo_ov.png";
    }

    void branding_logo()
    {
        QFETCH(int, number);
        QFETCH(QString, resource);
        MainWindow window(nullptr, MainWindow::product_profile_resource(number));
        auto* logo = window.findChild<QLabel*>("branding_logo");
        QVERIFY(logo);
        // A pixmap does not know where it came from, so the path is read from a dynamic property
        // on the label.
        QCOMPARE(logo->property("resource").toString(), resource);
        QVERIFY(QFile::exists(resource));
        // A path that exists is not enough: a null pixmap would mean that the picture could not be
        // loaded.
        QVERIFY(!logo->pixmap(Qt::ReturnByValue).isNull());
    }

    void help_page()
    {
        MainWindow window;
        access::button_help(window)->click();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().scheme(), QString("https"));
        QCOMPARE(opened.first().path(), QString("/products/tutorials.php"));
        QCOMPARE(opened.first().query(), QString("id=13"));
        QVERIFY(opened.first().host().endsWith("orvantis.com"));
    }

    // The progress counter under the 360-degree bar takes its line from the start: the panels
    // below stay where they are when the first count appears.
    void progress_counter_keeps_the_panels_in_place()
    {
        MainWindow window;
        auto* panel = window.findChild<QWidget*>("panel_status");
        QVERIFY(panel);
        QLabel* counter = access::label_progress_360(window);
        QVERIFY(counter->text().isEmpty());
        // The window is no taller than its first size hint, so the panels get their minimum
        // heights.
        window.show();
        // The geometry recorded below is final only once the window has been shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&window, test_support::event_wait_ms()));
        const int before = panel->minimumSizeHint().height();
        const QRect window_before = window.geometry();
        const QRect panel_before = panel->geometry();
        access::led_turntable(window)->set_busy();
        access::progress_360(window)->setValue(4);
        counter->setText("4/24");
        // The size hint is compared first, since it is the cause: if it grew, the layout would
        // have to move the panels.
        QCOMPARE(panel->minimumSizeHint().height(), before);
        // Changed texts post layout requests instead of acting at once. Without delivering them
        // here the old geometry would be compared with itself.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        QCOMPARE(panel->geometry(), panel_before);
        QCOMPARE(window.geometry(), window_before);
        // The reverse must hold as well: emptying the counter may not give its line back.
        counter->setText(QString());
        QCOMPARE(panel->minimumSizeHint().height(), before);
    }

    // Where the opener cannot show the page, a box says where the help is.
    void help_page_without_a_browser()
    {
        // The address is still recorded, so the test can compare it with the one the box shows.
        desktop_opener::set_test_opener([this](const QUrl& url) {
            opened << url;
            return false;
        });
        {
            MainWindow window;
            access::button_help(window)->click();
        }
        // init() does not restore the opener, so it is put back here, before the checks, because a
        // failing check returns from the method at once.
        desktop_opener::set_test_opener([this](const QUrl& url) {
            opened << url;
            return true;
        });
        QCOMPARE(opened.size(), 1);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first(),
            "Help: No web browser could be opened to show the help.\nThe help is on the web at:\n"
                + opened.first().toString());
    }

    // The desktop's own launcher, xdg-open, standing in as one that finds no browser: it ends
    // with its failure status, and the box comes once it has.
    void help_page_when_the_launcher_fails()
    {
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        // The script writes its first argument into this file, which is how the test learns what
        // the launcher was asked to open.
        const QString marker = bin.filePath("asked");
        QFile script(bin.filePath("xdg-open"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"$1\" > '" + marker.toUtf8()
            + "'\necho 'xdg-open: no method available for opening' >&2\nexit 3\n");
        // The text must be on disk and the file closed for writing before the program tries to run
        // it.
        script.close();
        // A newly written file is not executable, and without this bit the search through PATH
        // would pass it over.
        QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        // The folder goes in front so that this script is found before an installed xdg-open; the
        // rest of the path stays usable.
        qputenv("PATH", bin.path().toUtf8() + ":" + path);
        // An empty function takes the test opener away, so the click goes through the real
        // launcher.
        desktop_opener::set_test_opener({});
        {
            MainWindow window;
            access::button_help(window)->click();
            // The launcher is a separate process and its failure arrives through the event loop,
            // so the window has to stay alive while the test waits.
            QTRY_COMPARE_WITH_TIMEOUT(boxes.size(), 1, test_support::event_wait_ms());
        }
        // PATH belongs to the whole process and init() restores neither it nor the opener, so both
        // are put back for the tests that follow.
        qputenv("PATH", path);
        desktop_opener::set_test_opener([this](const QUrl& url) {
            opened << url;
            return true;
        });
        QVERIFY(boxes.first().startsWith("Help: No web browser could be opened"));
        QFile asked(marker);
        QVERIFY(asked.open(QIODevice::ReadOnly));
        // echo ends its output with a newline, which trimmed() removes before the comparison.
        QCOMPARE(QString::fromUtf8(asked.readAll()).trimmed(),
            QString("https://www.orvantis.com/products/tutorials.php?id=13"));
    }

    // The About box lists every library the program links, runs or ships, each with its
    // licence.
    void about_lists_what_the_program_uses()
    {
        MainWindow window;
        QStringList names;
        QStringList descriptions;
        // A modal dialog keeps its opener's call from returning, so what to do inside it is
        // arranged before the click; the same goes for the library list opened from within.
        test_support::when_modal_opens([&](QWidget* about) {
            auto* link = about->findChild<QWidget*>("library_link");
            QVERIFY(link);
            test_support::when_modal_opens([&](QWidget* list) {
                for (QLabel* label : list->findChildren<QLabel*>("library_name"))
                    names << label->text();
                for (QLabel* label : list->findChildren<QLabel*>("library_description"))
                    descriptions << label->text();
                // The list has to close first, as the click that opened it is still running.
                static_cast<QDialog*>(list)->reject();
                // The About box is closed in a later turn of the event loop, when the list's own
                // loop has ended. With the box as context, the call is dropped if the box is gone
                // by then.
                QTimer::singleShot(0, about, [about] { static_cast<QDialog*>(about)->reject(); });
            });
            QTest::mouseClick(link, Qt::LeftButton);
        });
        // The click returns once both dialogs are closed, so the lists captured by reference are
        // filled from here on.
        access::button_about(window)->click();
        // The order counts, since names, descriptions and licences are matched by position: a new
        // library needs its entry at the same place in both lists of this test.
        QCOMPARE(names,
            QStringList({ "Qt " + QString::fromLatin1(qVersion()), "Exiftool", "FreeImage",
                "Little CMS", "libjpeg-turbo", "LibTIFF", "libpng", "libgphoto2", "libmodbus",
                "SQLite", "OpenSSL", "Hugin (nona)", "GNU FreeFont" }));
        // Checked before the loop, which indexes the descriptions by the number of names.
        QCOMPARE(descriptions.size(), names.size());
        const QStringList licences { "LGPL", "Artistic License", "FIPL", "MIT", "IJG license",
            "LibTIFF license", "PNG Reference Library License", "LGPL", "LGPL", "public domain",
            "Apache License", "GPL", "font exception" };
        for (int i = 0; i < names.size(); ++i)
            QVERIFY2(descriptions[i].contains(licences[i]), qPrintable(descriptions[i]));
    }

    // Not a check: with TESSALINE_SCREENSHOT_DIR set (run under xvfb-run with the xcb platform)
    // it writes the main window of a few profiles, for the documentation.
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("TESSALINE_SCREENSHOT_DIR");
        if (folder.isEmpty())
            QSKIP("TESSALINE_SCREENSHOT_DIR not set");
        const QList<QPair<int, QString>> profiles { { 6, "vorbelin_standard" },
            { 12, "ov_vorbelin_car" }, { 5, "tarsken" } };
        for (const auto& [number, name] : profiles) {
            // QtTest calls init() once for this test, but the loop builds several windows, so
            // settings, configuration and home folder are renewed by hand for each.
            init();
            // This must follow init(), which clears the settings and replaces the folder that home
            // points to.
            window_test::store_full_window_settings(home->path());
            MainWindow window(nullptr, MainWindow::product_profile_resource(number));
            QVERIFY(window_test::show_ready(
                window, "Showroom", number == 6 ? "SNEAKER-42" : "1M8GDM9AXKP042788"));
            // Pending layout and paint events are handled first, so that the picture shows the
            // finished window.
            QCoreApplication::processEvents();
            // save() does not create folders: a missing one makes it return false and fails the
            // test.
            QVERIFY(window.grab().save(folder + "/main_window_" + name + ".png"));
        }
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(tst_main_window_status_panel)
#include "tst_main_window_status_panel.moc"

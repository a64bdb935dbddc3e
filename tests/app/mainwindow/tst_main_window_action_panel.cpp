// The action panel: which cells of its grid each product profile fills, and what its buttons ask
// of the turntable, the lights, the workspace and the shot logic.

#include "app/hardware/vorbelin/vorbelin_test_network.h"
#include "support/main_window_test_access.h"
#include "support/recording_devices.h"

#include "cameras/gphoto/camera.h"
#include "config/application_config.h"
#include "config/settings_keys.h"
#include "hardware/hardware_interface.h"
#include "mainwindow/main_window.h"
#include "mainwindow/trigger_plan.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/combobox.h"
#include "ov/widgets/lineedit.h"
#include "ov/widgets/message_box.h"
#include "tessaline_resources.h"
#include "support/event_wait.h"

#include <QtCore/QSettings>
#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QShortcut>

using access = main_window_test_access;

namespace {

// Searches the layout depth first, so a button inside a nested box still counts as being in the
// outer layout. The widget must not be null: for an item holding a layout or a spacer, widget() is
// null too, and a null argument would match it.
bool layout_contains(QLayout* layout, QWidget* widget)
{
    // Each item is a widget, a nested layout or a spacer. Only nested layouts are searched
    // further, and a spacer matches neither test.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == widget)
            return true;
        if (item->layout() && layout_contains(item->layout(), widget))
            return true;
    }
    return false;
}

// The shot grid of the action panel: the first item of the panel's outer grid.
QGridLayout* shot_grid(MainWindow& window)
{
    // findChild searches all descendants by object name. A window without this panel, or with a
    // panel that has no layout, gives null, which the caller has to check before using the grid.
    auto* panel = window.findChild<QWidget*>("panel_action");
    if (!panel || !panel->layout())
        return nullptr;
    // The outer layout must hold at least one item, as its first is dereferenced at once. If that
    // item is something other than a grid layout, qobject_cast turns it into null.
    return qobject_cast<QGridLayout*>(panel->layout()->itemAt(0)->layout());
}

// Row and column of the cell that holds the widget (directly or in a box), or (-1, -1).
QPoint cell_of(QGridLayout* grid, QWidget* widget)
{
    // The index i means the same item to itemAt and to getItemPosition, so the match found by the
    // one can be located by the other.
    for (int i = 0; i < grid->count(); ++i) {
        QLayoutItem* item = grid->itemAt(i);
        if (item->widget() == widget
            || (item->layout() && layout_contains(item->layout(), widget))) {
            // The two spans have to be received but are not used, so a widget that covers several
            // cells is reported at its top left one.
            int row, column, rows, columns;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            // The column is x and the row is y, so tests compare with QPoint(column, row):
            // QPoint(2, 1) is the third column of the second row.
            return { column, row };
        }
    }
    // The -1 for an absent widget is the same -1 that the table in grid_cells_data uses for "not
    // placed", so one comparison covers both cases.
    return { -1, -1 };
}

// Finds a shortcut anywhere below the window by its key code, an int that holds the modifiers and
// the key together. Null means that no shortcut has this key, which grid_cells uses as its test
// for absence. With several of the same key the first one found is returned.
QShortcut* shortcut_for(QWidget& window, int key)
{
    for (auto* shortcut : window.findChildren<QShortcut*>()) {
        if (shortcut->key() == QKeySequence(key))
            return shortcut;
    }
    return nullptr;
}

} // namespace

// Each test builds its own MainWindow and usually swaps a recording device into its hardware, then
// clicks buttons and compares the calls recorded. Qt Test runs initTestCase once and init before
// every test and every data row, so settings, boxes and the answer start fresh for each row.
class tst_main_window_action_panel : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home;
    // Collects "title: text" for every message box, in the order shown. Tests use it both to check
    // wording and to prove that no box came up.
    QStringList boxes;
    // The button code returned for every box. The responder reads it when a box appears, so a test
    // must set it before the click that raises the box.
    int answer = QMessageBox::Ok;

private slots:
    void initTestCase()
    {
        // The two names decide where a default-constructed QSettings stores its values, so they
        // have to be set before init touches the settings.
        QCoreApplication::setOrganizationName("Orvantis");
        QCoreApplication::setApplicationName("Tessaline");
        tessaline_init_resources();
        // An environment variable applies to the whole process, so setting it once here serves
        // every window built later.
        qputenv("TARSKEN_API_URL", "http://127.0.0.1:9");
        // Stays installed for the whole run and answers in place of an operator. It captures this
        // rather than copies, so changes to answer and the clearing of boxes between tests take
        // effect.
        ov::message_box::set_test_responder([this](ov::message_box& box) {
            boxes << box.windowTitle() + ": " + box.text();
            return answer;
        });
    }

    void init()
    {
        // Assigning a new directory destroys the previous one, which deletes the files that the
        // row before left in it.
        home = std::make_unique<QTemporaryDir>();
        QVERIFY(home->isValid());
        const QString system = home->path() + "/system";
        // The lambda holds its own copy of the path, because it may be called after this function
        // has returned.
        set_appdata_candidates_source([system] { return QStringList { system }; });
        // Removes what an earlier row stored, such as a move button's angle, which would otherwise
        // replace the default that the next row expects. This has to come before the workspace is
        // written below, or it would be erased again.
        QSettings().clear();
        {
            // Loading the settings warns with a box while no workspace is configured.
            const QString workspace = QDir::tempPath() + QStringLiteral("/tessaline-panels-")
                + QString::number(QCoreApplication::applicationPid());
            // The process id in the name keeps two test runs at the same time apart. All rows of
            // one run share the folder, and mkpath also succeeds when it already exists.
            QDir().mkpath(workspace);
            QSettings settings;
            settings_keys::workspace_dir.set_value(settings, workspace);
        }
        vorbelin_test::keep_discovery_on_loopback();
        *application_config::instance() = application_config();
        // Boxes are forgotten here, so a test that checks boxes sees only those raised after this
        // point.
        boxes.clear();
        answer = QMessageBox::Ok;
    }

    // Columns of the shot grid per profile; -1 where the profile does not place the widget.
    void grid_cells_data()
    {
        QTest::addColumn<int>("number");
        // Eleven entries in the order named below, which must match the widget list in grid_cells:
        // 0 to 8 are shot and trigger buttons, 9 the first move button, 10 the light button.
        QTest::addColumn<QList<int>>("columns");
        // single, double, 360, 360 trigger, manual, details, details trigger, 2nd details
        // trigger, interior, first move button, light
        // clang-format off
        QTest::newRow("1 brandmoor")   << 1  << QList<int> { 0, -1, 1, 2, -1, 3, 4, -1, 5, 7, -1 };
        QTest::newRow("2 commercial")  << 2  << QList<int> { -1, -1, -1, -1, 0, -1, -1, -1, -1, -1, -1 };
        QTest::newRow("3 halvik")      << 3  << QList<int> { 0, 1, 2, -1, -1, -1, -1, -1, -1, -1, -1 };
        QTest::newRow("4 ryx")         << 4  << QList<int> { 0, 1, 2, 3, -1, -1, -1, -1, -1, 5, 9 };
        // Example of the column rule: the last shot button is in column 2, the spacer takes 3, the
        // four move buttons 4 to 7, and the light button follows in 8.
        QTest::newRow("5 tarsken")     << 5  << QList<int> { -1, -1, 0, -1, -1, 1, -1, -1, 2, 4, 8 };
        QTest::newRow("6 vorbelin standard") << 6 << QList<int> { -1, -1, 0, -1, -1, -1, -1, -1, -1, 2, -1 };
        QTest::newRow("7 vorbelin car") << 7 << QList<int> { -1, -1, 0, -1, -1, -1, -1, -1, -1, 2, -1 };
        QTest::newRow("8 cvt")         << 8  << QList<int> { 0, -1, 1, 2, -1, 3, 4, -1, 5, 7, 11 };
        QTest::newRow("9 cvt manual")  << 9  << QList<int> { -1, -1, -1, -1, 0, -1, -1, -1, -1, -1, -1 };
        QTest::newRow("10 ov vorbelin standard") << 10 << QList<int> { 0, -1, 1, 2, -1, 3, 4, 5, -1, 7, 11 };
        // Without move buttons the light button takes their place behind the spacer: last shot
        // column 2, spacer 3, light 4.
        QTest::newRow("11 ov photobox enttec") << 11 << QList<int> { -1, -1, -1, -1, -1, 0, 1, 2, -1, -1, 4 };
        QTest::newRow("12 ov vorbelin car") << 12 << QList<int> { 0, -1, 1, 2, -1, 3, 4, -1, 5, 7, 11 };
        // clang-format on
    }

    // Builds the window from one product profile and checks it against that row: first the cell of
    // every button, then what depends on the columns, such as spacer, turn buttons and shortcuts,
    // and last the texts and icons.
    void grid_cells()
    {
        QFETCH(int, number);
        QFETCH(QList<int>, columns);
        MainWindow window(nullptr, MainWindow::product_profile_resource(number));
        QVERIFY(window.constructed());
        QGridLayout* grid = shot_grid(window);
        QVERIFY(grid);

        // The order must stay equal to that of the columns and of names below, as all three are
        // read with the same index. value(0) gives null for an empty list instead of failing an
        // assertion, so a missing move button is reported by the null check in the loop.
        const QList<QWidget*> widgets { access::button_single_shot(window),
            access::button_double_shot(window), access::button_360_shot(window),
            access::button_trigger_360_camera(window), access::button_manual_shot(window),
            access::button_details(window), access::button_trigger_details_camera(window),
            access::button_trigger_details2_camera(window), access::button_interior_360(window),
            access::buttons_turntable_move(window).value(0), access::button_light(window) };
        static const char* const names[] = { "single", "double", "360", "360 trigger", "manual",
            "details", "details trigger", "2nd details trigger", "interior", "move", "light" };
        for (int i = 0; i < widgets.size(); ++i) {
            const int expected = columns[i];
            QWidget* widget = widgets[i];
            // The trigger buttons exist only where they are placed; the rest always.
            const bool trigger = i == 3 || i == 6 || i == 7;
            // The row has to end here for an absent trigger, as every check below dereferences the
            // widget.
            if (trigger && expected == -1) {
                QVERIFY2(!widget, names[i]);
                continue;
            }
            QVERIFY2(widget, names[i]);
            // Safe for cell_of only because the pointer was just checked, since a null one could
            // match a nested layout.
            const QPoint cell = cell_of(grid, widget);
            QVERIFY2(cell.x() == expected,
                qPrintable(QString("%1: column %2, expected %3")
                               .arg(names[i])
                               .arg(cell.x())
                               .arg(expected)));
            if (expected == -1) {
                // Created, never placed: it belongs to no window.
                QVERIFY2(!window.isAncestorOf(widget), names[i]);
            } else {
                // Every button in this list shares row 1. Row 2 is left to the folder buttons and
                // the turn buttons checked further down.
                QCOMPARE(cell.y(), 1);
            }
            if (trigger)
                QVERIFY2(!widget->isEnabled(), names[i]);
        }

        // The folder buttons sit under their shot button.
        const auto config = application_config::instance();
        // Constructing the window loaded the chosen profile into this shared instance, so the
        // flags read here belong to the row under test.
        if (config->enable_360deg_shot) {
            // Both buttons are expected in the same cell. That works because they sit together in
            // a box inside the grid, and cell_of looks into nested layouts.
            QCOMPARE(cell_of(grid, access::button_clean_360(window)), QPoint(columns[2], 2));
            QCOMPARE(
                cell_of(grid, access::button_open_360_extracted(window)), QPoint(columns[2], 2));
        }
        if (config->enable_detail_shot)
            QCOMPARE(cell_of(grid, access::button_open_details(window)), QPoint(columns[5], 2));

        // The spacer column follows the last shot column; the turntable's four move buttons,
        // then its three turn buttons below them.
        const int last_shot = *std::max_element(columns.begin(), columns.begin() + 9);
        // last_shot is the highest of the first nine entries, so move and light columns do not
        // count. For profile 4 it is 3, which puts the spacer in column 4. The stretch lets that
        // column take up spare width, and 30 is the least it shrinks to.
        QCOMPARE(grid->columnStretch(last_shot + 1), 1);
        QCOMPARE(grid->columnMinimumWidth(last_shot + 1), 30);
        if (columns[9] != -1) {
            // One column is left for the spacer: for profile 4 the move buttons start at 3 + 2 = 5
            // and, with k from 1 to 3, go on to 8.
            QCOMPARE(columns[9], last_shot + 2);
            for (int k = 1; k < 4; ++k)
                QCOMPARE(cell_of(grid, access::buttons_turntable_move(window)[k]),
                    QPoint(columns[9] + k, 1));
            // The right turn button sits below the third move button, in column 7 for profile 4.
            QCOMPARE(
                cell_of(grid, access::button_turntable_right(window)), QPoint(columns[9] + 2, 2));
            const bool continuous = window.hardware()->turntable->can_run_continuously();
            // The window is never shown here, so isVisible would be false for every button.
            // isVisibleTo asks whether the button would show if the central widget did, which
            // brings out an explicit hide.
            QCOMPARE(access::button_turntable_left(window)->isVisibleTo(window.centralWidget()),
                continuous);
        }

        // A trigger's shortcut exists exactly where its button is placed. Entries 3, 6 and 7 are
        // the three trigger columns.
        QCOMPARE(shortcut_for(window, 0x06000048) != nullptr, columns[3] != -1);
        QCOMPARE(shortcut_for(window, 0x0600004A) != nullptr, columns[6] != -1);
        QCOMPARE(shortcut_for(window, 0x0600004B) != nullptr, columns[7] != -1);
        // Unlike the trigger shortcuts, these three are expected in every profile, even in those
        // that place no move buttons.
        for (int key : { 0x0A000033, 0x0A000034, 0x0A000035 })
            QVERIFY(shortcut_for(window, key));

        // Faces that depend on the profile.
        const bool turntable = window.hardware()->turntable != nullptr;
        // Without a turntable the manual shot is the way to begin working, and the button's text
        // changes with it.
        QCOMPARE(access::button_manual_shot(window)->text(),
            turntable ? QString("Manual\nMode") : QString("Start\nShooting"));
        QCOMPARE(access::button_details(window)->text(),
            config->details_only ? QString("Start") : QString());
        // An empty path is a valid result: a specialization other than the two below gives the
        // button no icon.
        const QString single_icon = access::button_single_shot(window)->normal_icon().path;
        if (config->product_specialization == "car")
            QCOMPARE(single_icon, QString(":/images/icon_single_car.png"));
        else if (config->product_specialization == "general")
            QCOMPARE(single_icon, QString(":/images/icon_single_shoe.png"));
        else
            QVERIFY(single_icon.isEmpty());
        // Written as one number with alpha in the top byte, then red, green and blue, to match the
        // value put together below.
        const quint32 expected_colour
            = config->branding_id == "tarsken" ? 0xFFFF7400u : 0xFFF0F0F0u;
        // The toolkit keeps the icon's first colour argument as its highlight colour field.
        const ov::pixel_argb colour
            = access::button_360_shot(window)->normal_icon().highlight_color;
        // Each channel is widened before it is shifted, so an alpha of 0xFF moved up by 24 bits
        // stays in unsigned arithmetic. FF, FF, 74 and 00 give 0xFFFF7400.
        QCOMPARE(quint32(colour.a) << 24 | quint32(colour.r) << 16 | quint32(colour.g) << 8
                | quint32(colour.b),
            expected_colour);
        // isHidden is used because it reports the mark's own state. In a window that was never
        // shown, !isVisible() would hold for a visible mark as well.
        for (QLabel* mark : { access::mark_360_complete(window),
                 access::mark_detail_complete(window), access::mark_interior_complete(window) })
            QVERIFY(mark->isHidden());
    }

    // A move button turns by its stored angle, against the axis when the axis runs reversed,
    // and makes the new position the turntable's 0 degrees.
    void move_buttons_data()
    {
        QTest::addColumn<int>("index");
        // An invalid QVariant means that nothing is stored, so the button falls back on its
        // default angle: -1 for button 1 and 10 for button 3.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("reversed");
        // The call as the recording turntable writes it down, with the angle first. A reversed
        // axis flips only the sign of that angle, so -45 becomes 45.
        QTest::addColumn<QString>("rotation");
        QTest::newRow("default forward 10") << 3 << QVariant() << false << "rotate_by 10 1 2";
        QTest::newRow("default back 1") << 1 << QVariant() << false << "rotate_by -1 1 2";
        QTest::newRow("reversed axis") << 3 << QVariant(10) << true << "rotate_by -10 1 2";
        QTest::newRow("stored angle") << 0 << QVariant(-45) << false << "rotate_by -45 1 2";
        QTest::newRow("stored, reversed") << 0 << QVariant(-45) << true << "rotate_by 45 1 2";
    }

    void move_buttons()
    {
        QFETCH(int, index);
        QFETCH(QVariant, stored);
        QFETCH(bool, reversed);
        QFETCH(QString, rotation);
        MainWindow window;
        // The window's hardware takes ownership in the reset below. The raw pointer is kept to
        // read the recorded calls and is valid only while the window lives and its turntable is
        // not replaced.
        auto* table = new recording_turntable();
        table->direction = reversed ? turntable_interface::reversed : turntable_interface::normal;
        window.hardware()->turntable.reset(table);
        // The angle is read at the press, not when the panel was built.
        if (stored.isValid()) {
            // Written after the window was built, so the row passes only if the click itself reads
            // the setting. A value remembered from construction would give the default angle.
            QSettings().setValue(QString("turntable_move/button_%1").arg(index), stored);
        }
        // The move buttons start disabled, and click() on a disabled button does nothing.
        access::buttons_turntable_move(window)[index]->setEnabled(true);
        access::buttons_turntable_move(window)[index]->click();
        // The order counts: zeroing before the rotation would leave the table at the turned angle
        // instead of at 0.
        QCOMPARE(table->calls, QStringList({ rotation, "set_current_position_to 0 2" }));
    }

    void turn_and_stop_buttons_data()
    {
        QTest::addColumn<bool>("reversed");
        // Reaches the stop call as its argument, so the rows cover stopping both a moving and a
        // standing table.
        QTest::addColumn<bool>("moving");
        QTest::newRow("normal axis, moving") << false << true;
        QTest::newRow("reversed axis, standing") << true << false;
    }

    void turn_and_stop_buttons()
    {
        QFETCH(bool, reversed);
        QFETCH(bool, moving);
        MainWindow window;
        auto* table = new recording_turntable();
        table->direction = reversed ? turntable_interface::reversed : turntable_interface::normal;
        table->moving = moving;
        window.hardware()->turntable.reset(table);
        // The turn and stop buttons start disabled, so without this the three clicks below would
        // record nothing.
        window.enable_turntable_buttons();
        access::button_turntable_left(window)->click();
        access::button_turntable_right(window)->click();
        access::button_turntable_stop(window)->click();
        // On a normal axis left sends direction 0 and right sends 1; a reversed axis swaps them.
        // Three clicks give four calls, as the stop button also makes the resting position the new
        // 0. The bool is formatted as 1 or 0.
        QCOMPARE(table->calls,
            QStringList({ QString("start_continuous_motion 2 %1").arg(reversed ? 1 : 0),
                QString("start_continuous_motion 2 %1").arg(reversed ? 0 : 1),
                QString("stop_motor %1").arg(moving), "set_current_position_to 0 2" }));

        // The application-wide shortcuts click the buttons, hidden or not; a disabled button
        // ignores them.
        table->calls.clear();
        // Emitting the signal directly needs neither a key press nor a window with focus, both of
        // which are unreliable in a window that is not shown.
        emit shortcut_for(window, 0x0A000033)->activated();
        QCOMPARE(table->calls.size(), 1);
        // The count staying at 1 after the second shortcut shows that it went through the disabled
        // button and not straight to the turntable.
        window.disable_turntable_buttons();
        emit shortcut_for(window, 0x0A000035)->activated();
        QCOMPARE(table->calls.size(), 1);
    }

    // The shot buttons that the turntable allows; the manual shot needs no turntable at all.
    void enable_action_panel_data()
    {
        QTest::addColumn<int>("turntable"); // 0 none, 1 not connected, 2 connected
        QTest::addColumn<bool>("force");
        // The expected state of the single, double and 360 buttons, which share one rule. The
        // manual button can differ, so it has its own column.
        QTest::addColumn<bool>("regular");
        QTest::addColumn<bool>("manual");
        // No turntable and an unconnected one are different cases: without one the manual shot is
        // allowed, while one that is present but not connected blocks that too, unless forced.
        QTest::newRow("no turntable") << 0 << false << false << true;
        QTest::newRow("not connected") << 1 << false << false << false;
        QTest::newRow("not connected, forced") << 1 << true << true << true;
        QTest::newRow("connected") << 2 << false << true << true;
    }

    void enable_action_panel()
    {
        QFETCH(int, turntable);
        QFETCH(bool, force);
        QFETCH(bool, regular);
        QFETCH(bool, manual);
        MainWindow window;
        if (turntable == 0) {
            // Emptying the pointer is how a set-up without a turntable is represented, so code
            // using it has to check for null.
            window.hardware()->turntable.reset();
        } else {
            auto* table = new recording_turntable();
            table->connected_now = turntable == 2;
            window.hardware()->turntable.reset(table);
        }
        // Starts from a known state with everything off, so the results below come from
        // enable_action_panel and not from construction.
        window.disable_action_panel();
        for (auto* button :
            { access::button_single_shot(window), access::button_double_shot(window),
                access::button_360_shot(window), access::button_manual_shot(window),
                access::button_details(window), access::button_interior_360(window) })
            QVERIFY(!button->isEnabled());
        window.enable_action_panel(force);
        QCOMPARE(access::button_single_shot(window)->isEnabled(), regular);
        QCOMPARE(access::button_double_shot(window)->isEnabled(), regular);
        QCOMPARE(access::button_360_shot(window)->isEnabled(), regular);
        QCOMPARE(access::button_manual_shot(window)->isEnabled(), manual);
        // The details button is enabled in every row, whatever the turntable and the force flag
        // say.
        QVERIFY(access::button_details(window)->isEnabled());
    }

    // After construction the shot buttons wait for the turntable; the turntable buttons too.
    void construction_state()
    {
        MainWindow window;
        // The turntable object exists but has no connection, which matches the "not connected" row
        // above: only the details button is ready.
        QVERIFY(!window.hardware()->turntable->is_connected());
        QVERIFY(!access::button_360_shot(window)->isEnabled());
        QVERIFY(!access::buttons_turntable_move(window)[0]->isEnabled());
        QVERIFY(!access::button_turntable_stop(window)->isEnabled());
        QVERIFY(access::button_details(window)->isEnabled());
        QVERIFY(!access::button_light(window)->isEnabled());
    }

    // The shot buttons start the shot of their kind.
    void shot_button_starts_its_shot()
    {
        MainWindow window(nullptr, MainWindow::product_profile_resource(4));
        // Forced because no turntable is connected here. Otherwise the double shot button would
        // stay disabled and the click would be lost.
        window.enable_action_panel(true);
        // A shot starts only with a project and a product id in the name panel.
        access::combo_project(window)->setEditText(QStringLiteral("project"));
        access::edit_product_id(window)->setText(QStringLiteral("product"));
        access::button_double_shot(window)->click();
        QCOMPARE(access::current_shot_type(window), shot_type::double_shot);
    }

    // The clean-up question empties the two folders only on Yes; a failed clean-up is reported.
    void clean_up_data()
    {
        QTest::addColumn<int>("answer");
        // Makes the clean-up fail after the operator agreed. This is the only row where agreeing
        // and being cleaned differ.
        QTest::addColumn<bool>("break_cleanup");
        QTest::addColumn<bool>("cleaned");
        QTest::addColumn<QString>("last_box");
        QTest::newRow("yes") << int(QMessageBox::Yes) << false << true << "Clean up?";
        QTest::newRow("no") << int(QMessageBox::No) << false << false << "Clean up?";
        // A code that belongs to no button has to count as a refusal, just like No and Cancel.
        QTest::newRow("closed") << -1 << false << false << "Clean up?";
        QTest::newRow("escaped") << int(QMessageBox::Cancel) << false << false << "Clean up?";
        QTest::newRow("yes, clean-up fails")
            << int(QMessageBox::Yes) << true << false << "Clean up failed";
    }

    // Puts one file into each of the two folders, marks the 360 part as complete, clicks and then
    // compares files, flag and mark with the row.
    void clean_up()
    {
        QFETCH(int, answer);
        QFETCH(bool, break_cleanup);
        QFETCH(bool, cleaned);
        QFETCH(QString, last_box);
        // This test replaces the shared workspace with one inside home, so its images and clean-up
        // folder vanish with that directory.
        const QString workspace = home->path() + "/workspace";
        QVERIFY(QDir().mkpath(workspace));
        QSettings().setValue(settings_keys::workspace_dir.key, workspace);
        MainWindow window(nullptr, MainWindow::product_profile_resource(10));
        // The workspace has to be stored before this point, and the two paths are asked for only
        // afterwards, so that they lie inside this test's workspace.
        window.copier().load_settings();
        const QString camera = window.copier().get_path(path_type::temp_camera);
        const QString extracted = window.copier().get_path(path_type::temp_extracted);
        QVERIFY(QDir().mkpath(camera));
        QVERIFY(QDir().mkpath(extracted));
        for (const QString& file : { camera + "/a.jpg", extracted + "/a.png" }) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        if (break_cleanup) {
            // A file where the clean-up folder should be: nothing can be moved there.
            QDir(workspace + "/Cleanup").removeRecursively();
            QFile blocker(workspace + "/Cleanup");
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        access::part_360_complete(window) = true;
        access::mark_360_complete(window)->show();
        // this-> is needed since the fetched local variable of the same name hides the field that
        // the responder reads.
        this->answer = answer;

        access::button_clean_360(window)->click();
        QVERIFY(!boxes.isEmpty());
        QVERIFY2(
            boxes.first().startsWith("Clean up?: Do you really want to clean up all images in "
                                     "the following folders:\n- TempCamera\n- TempExtracted\n"),
            qPrintable(boxes.first()));
        // The question is always the first box. When the clean-up fails a second one follows, so
        // only then do the first and the last box differ.
        QVERIFY2(boxes.last().startsWith(last_box + ": "), qPrintable(boxes.last()));
        QCOMPARE(QFile::exists(camera + "/a.jpg"), !cleaned);
        // The flag and the mark follow the answer and not the outcome. In the failing row the
        // image is still there, yet the 360 part no longer counts as complete.
        const bool asked_yes = answer == QMessageBox::Yes;
        QCOMPARE(access::part_360_complete(window), !asked_yes);
        QCOMPARE(access::mark_360_complete(window)->isHidden(), asked_yes);
        if (cleaned)
            QVERIFY(QFile::exists(workspace + "/Cleanup"));
    }

    // Leaving detail mode waits for a busy camera; otherwise it ends the mode and gives the
    // action panel back.
    void details_button()
    {
        MainWindow window(nullptr, MainWindow::product_profile_resource(10));
        access::fill_name_panel(window, QStringLiteral("project"), QStringLiteral("product"));
        access::button_details(window)->click();
        QVERIFY(access::detail_mode_active(window));

        // The accessor returns a reference, so the busy state can be set without running a camera.
        access::cam_sequence_running(window) = true;
        access::button_details(window)->click();
        QCOMPARE(boxes,
            QStringList({ "Can't stop details mode: Can't stop details mode: A camera "
                          "is busy.\nPlease wait for pending actions to finish before "
                          "trying again." }));
        QVERIFY(access::detail_mode_active(window));

        access::cam_sequence_running(window) = false;
        window.disable_action_panel();
        // Disabling the panel also turned this button off, and the click that leaves the mode
        // would then have no effect.
        access::button_details(window)->setEnabled(true);
        access::button_details(window)->click();
        QVERIFY(!access::detail_mode_active(window));
        QVERIFY(access::button_details(window)->isEnabled());
        // Still only the box from the refused attempt: leaving with an idle camera raises none.
        QCOMPARE(boxes.size(), 1);
    }

    // The standby light toggles through the light test mode: scene 2 on, then all lights off.
    void light_button()
    {
        MainWindow window(nullptr, MainWindow::product_profile_resource(10));
        // As with the recording turntable, the hardware owns this object after the reset and the
        // pointer only serves to read its calls.
        auto* lights = new recording_light_controller();
        window.hardware()->light_controller.reset(lights);
        window.load_settings();
        // Scene 2 is the third entry, so the list needs at least three for the button to have
        // something to switch on.
        QVERIFY(window.light_scenes().size() > 2);
        access::button_light(window)->setEnabled(true);
        access::button_light(window)->click();
        QVERIFY(access::light_test_mode(window));
        QCOMPARE(lights->calls.size(), 1);
        QVERIFY(lights->calls[0].startsWith("set_scene"));
        access::button_light(window)->click();
        QVERIFY(!access::light_test_mode(window));
        // Only the final call is compared, so other calls may come before it when the light goes
        // off.
        QCOMPARE(lights->calls.last(), QString("reset_all_channels"));
    }

    // A trigger without its camera only logs (the details cameras) or does nothing (the
    // 360-degree camera); with one, the click loads the button's own brush number.
    void trigger_buttons()
    {
        MainWindow window(nullptr, MainWindow::product_profile_resource(10));
        // The shortcuts click the buttons, which stay disabled until detail mode or a camera
        // enables them: nothing happens.
        access::camera_360(window) = std::make_shared<gphoto::camera>();
        access::camera_details(window) = std::make_shared<gphoto::camera>();
        emit shortcut_for(window, 0x06000048)->activated();
        emit shortcut_for(window, 0x0600004A)->activated();
        // Both cameras are present here, so only the disabled buttons can have kept the brush at
        // 0.
        QCOMPARE(access::loaded_brush(window), 0);
        access::camera_360(window).reset();
        access::camera_details(window).reset();
        for (auto* button : { access::button_trigger_360_camera(window),
                 access::button_trigger_details_camera(window),
                 access::button_trigger_details2_camera(window) }) {
            QVERIFY(button);
            button->setEnabled(true);
        }
        // Has to be announced before the click. Qt Test then swallows the message, and it fails
        // the test if a message with exactly this text never arrives.
        QTest::ignoreMessage(QtWarningMsg, "Can' trigger details camera: Not present");
        access::button_trigger_details_camera(window)->click();
        QTest::ignoreMessage(QtWarningMsg, "Can' trigger details camera 2: Not present");
        access::button_trigger_details2_camera(window)->click();
        access::button_trigger_360_camera(window)->click();
        // Three clicks without a camera leave no brush loaded, so a failed trigger cannot make a
        // later one believe its brush is in place.
        QCOMPARE(access::loaded_brush(window), 0);

        access::camera_details2(window) = std::make_shared<gphoto::camera>();
        access::button_trigger_details2_camera(window)->click();
        // Matches the numbering checked in trigger_plans, where a role's brush is its value plus
        // one.
        QCOMPARE(access::loaded_brush(window), 3);
        access::camera_360(window) = std::make_shared<gphoto::camera>();
        // The button was enabled in the loop above, so the same shortcut that did nothing at the
        // start now reaches the trigger.
        emit shortcut_for(window, 0x06000048)->activated();
        QCOMPARE(access::loaded_brush(window), 1);
        QVERIFY(boxes.isEmpty());
    }

    // What a trigger click asks of the camera command sequence, per camera role, method,
    // loaded brush and detail mode.
    void trigger_plans_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("method");
        // The number of the brush loaded before the click, with 0 for none. A trigger whose own
        // brush is already loaded has none to load.
        QTest::addColumn<int>("loaded");
        QTest::addColumn<bool>("detail_mode");
        QTest::addColumn<int>("first");
        // -1 means that the click fires one scene only.
        QTest::addColumn<int>("second");
        QTest::addColumn<QString>("brush");
        QTest::addColumn<bool>("busy_check");
        const int c360 = int(camera_role::camera_360);
        const int d1 = int(camera_role::details);
        const int d2 = int(camera_role::details2);
        // clang-format off
        QTest::newRow("360 outside detail mode, method 2") << c360 << 2 << 0 << false << 0 << 1 << "" << false;
        QTest::newRow("360 in detail mode, method 2") << c360 << 2 << 0 << true << 0 << 1 << "dolmarin_preset_0" << true;
        QTest::newRow("360 in detail mode, own brush") << c360 << 3 << 1 << true << 0 << -1 << "" << false;
        // The scene pairs are 0 and 1 for the 360 camera, 3 and 4 for details, 5 and 6 for the
        // second details camera. Method 2 uses both of a pair, method 4 only the second, and the
        // other methods listed only the first.
        QTest::newRow("360 method 4") << c360 << 4 << 2 << true << 1 << -1 << "dolmarin_preset_0" << true;
        QTest::newRow("360 method 1") << c360 << 1 << 0 << true << 0 << -1 << "" << false;
        QTest::newRow("details method 3, other brush") << d1 << 3 << 0 << false << 3 << -1 << "brush_files/detail_0" << true;
        QTest::newRow("details method 3, own brush") << d1 << 3 << 2 << false << 3 << -1 << "" << false;
        QTest::newRow("details method 1") << d1 << 1 << 1 << false << 3 << -1 << "" << false;
        QTest::newRow("details method 2") << d1 << 2 << 3 << false << 3 << 4 << "brush_files/detail_0" << true;
        QTest::newRow("details method 4") << d1 << 4 << 0 << false << 4 << -1 << "brush_files/detail_0" << true;
        QTest::newRow("2nd details method 2") << d2 << 2 << 2 << false << 5 << 6 << "brush_files/detail_1" << true;
        QTest::newRow("2nd details method 4") << d2 << 4 << 3 << false << 6 << -1 << "" << false;
        // A method without a case of its own uses the first scene. The busy check is still wanted
        // because the loaded brush is not this camera's own.
        QTest::newRow("2nd details other method") << d2 << 7 << 0 << false << 5 << -1 << "" << true;
        // clang-format on
    }

    void trigger_plans()
    {
        QFETCH(int, role);
        QFETCH(int, method);
        QFETCH(int, loaded);
        QFETCH(bool, detail_mode);
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(QString, brush);
        QFETCH(bool, busy_check);
        // The plan is worked out from the four arguments alone, so no window, camera or light is
        // needed here.
        const trigger_plan plan = make_trigger_plan(camera_role(role), method, loaded, detail_mode);
        QCOMPARE(plan.first_scene, first);
        QCOMPARE(plan.second_scene, second);
        QCOMPARE(plan.brush_key.key, brush);
        QCOMPARE(plan.busy_check, busy_check);
        // Turns the role into the brush number that callers remember as loaded: details gives 2,
        // which is why the row with 2 loaded asks for no new brush.
        QCOMPARE(plan.own_brush, role + 1);
    }

    // Two details clicks in a row with chroma keying: the first loads the details brush, the
    // second none; a 360-degree click in between makes the next details click load it again.
    void brush_sequence()
    {
        // Carries the brush from one click to the next, as the window does. It runs 0, 2, 2, 1, 2:
        // only the second click finds its own brush already loaded.
        int loaded = 0;
        QStringList brushes;
        for (const camera_role role : { camera_role::details, camera_role::details,
                 camera_role::camera_360, camera_role::details }) {
            const trigger_plan plan = make_trigger_plan(role, 3, loaded, true);
            brushes << plan.brush_key.key;
            loaded = plan.own_brush;
        }
        QCOMPARE(brushes,
            QStringList(
                { "brush_files/detail_0", "", "dolmarin_preset_0", "brush_files/detail_0" }));
    }

    void maybe_resize_window()
    {
        MainWindow window(nullptr, MainWindow::product_profile_resource(12));
        // As after a panel changed which widgets show: the window is free to grow.
        window.setMinimumWidth(0);
        // QWIDGETSIZE_MAX is Qt's value for "no limit", so this lifts any fixed size set earlier.
        window.setMaximumWidth(QWIDGETSIZE_MAX);
        window.setMaximumHeight(QWIDGETSIZE_MAX);
        window.maybe_resize_window();
        // Polls through the event loop, as the new size may be applied only after the call
        // returns. The width never goes below 750: a size hint of 700 gives 750, one of 900 gives
        // 900.
        QTRY_COMPARE_WITH_TIMEOUT(window.minimumWidth(), std::max(window.sizeHint().width(), 750),
            test_support::event_wait_ms());
        // An equal minimum and maximum fix the width. For the height only the upper limit is
        // checked.
        QCOMPARE(window.maximumWidth(), window.minimumWidth());
        QCOMPARE(window.maximumHeight(), window.sizeHint().height());
    }
};

// Supplies a main that creates the application object and runs the private slots as tests. The moc
// file is included below because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_MAIN(tst_main_window_action_panel)
#include "tst_main_window_action_panel.moc"

// The "Quick Load Presets" panel: its grid per slot count, the buttons labelled from their preset
// files at every settings load, and a click that checks, asks and applies the preset.

#include "support/main_window_test_access.h"
#include "support/window_fixture.h"

#include "app/config/config_test_support.h"
#include "config/settings_preset.h"
#include "mainwindow/main_window.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/panel.h"
#include "tessaline_resources.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QGridLayout>

using access = main_window_test_access;
using namespace window_test;

namespace {

// Returns the button's cell as a QPoint with x as the row and y as the column, so slot 6 of a
// seven-slot grid gives (1, 1). The result is (-1, -1) both when the parent has no grid and when
// the grid doesn't hold the button, because getItemPosition leaves its outputs alone for index -1.
QPoint grid_place(const QWidget* button)
{
    auto* grid = button->parentWidget()->findChild<QGridLayout*>();
    if (!grid)
        return { -1, -1 };
    int row = -1, column = -1, rows = 0, columns = 0;
    grid->getItemPosition(
        grid->indexOf(const_cast<QWidget*>(button)), &row, &column, &rows, &columns);
    return { row, column };
}

int checked_count(const QList<ov::button_dark*>& buttons)
{
    int count = 0;
    for (const ov::button_dark* button : buttons)
        count += button->isChecked() ? 1 : 0;
    return count;
}

} // namespace

// Each test function, and each data row, starts from init(): a fresh store, no preset folder and a
// profile with three slots. A test then writes preset files, assigns them to slots and only after
// that constructs the window, because the buttons take their labels and visibility from the store
// while settings are loaded.
class tst_main_window_front_presets : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString workspace;
    // Path of the profile last written by use_profile(); each window is constructed from it.
    QString profile;
    // Records message boxes as "title|text" in its own shown list and replies through answer. It
    // is recreated for each test, so entries don't carry over.
    std::unique_ptr<boxes> shown;

    // Slots name presets of the preset folder, the one the settings dialog lists.
    static QString preset_dir() { return get_appdata_location(false) + "/presets"; }
    static QString preset_path(const QString& name) { return preset_dir() + "/" + name; }

    // A preset file that sets the copyright text, of this profile's preset type unless told.
    QString write_preset(const QString& file_name, const QString& copyright, char type = 'Y')
    {
        settings_preset preset;
        preset.type_id = QChar(type);
        preset.settings.insert(settings_keys::exif_copyright.key, copyright);
        // init() removes the folder, and QFile::open doesn't create missing directories.
        QDir().mkpath(preset_dir());
        const QString path = preset_path(file_name);
        QFile file(path);
        // An empty path stands for a file that couldn't be opened for writing.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write(preset.to_bytes());
        return path;
    }

    // Stores the path under the zero-based slot's own sub-key. An existing window notices it only
    // at its next settings load.
    void assign(int slot, const QString& path)
    {
        QSettings settings;
        settings_keys::front_gui_preset.with_sub_index(slot).set_value(settings, path);
    }

    void use_profile(int count, bool enabled = true)
    {
        // The file name is the same on every call, so a test that needs another slot count
        // replaces the profile init() wrote.
        profile = write_profile(dir.filePath("profile.json"),
            { { "enable_front_gui_presets", enabled }, { "enable_gphoto_support", true } },
            { { "number_of_front_gui_presets", count } });
        QVERIFY(!profile.isEmpty());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // A default-constructed QSettings picks its store by these two names, so they must be set
        // before the first one is created.
        QCoreApplication::setOrganizationName("Orvantis");
        QCoreApplication::setApplicationName("Tessaline");
        tessaline_init_resources();
        workspace = dir.filePath("workspace");
    }

    void init()
    {
        fresh_store(workspace);
        // Without this, files of an earlier test would still be there for slots to name.
        QDir(preset_dir()).removeRecursively();
        shown = std::make_unique<boxes>();
        use_profile(3);
    }

    void cleanup() { shown.reset(); }

    // The rows cover the wrap after five columns: slot i belongs at row i / 5, column i % 5, so
    // slot 5 goes to (1, 0). An empty list means that neither buttons nor a panel are expected.
    void grid_per_count_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<QPoint>>("places"); // (row, column) per slot
        // The count is five on purpose: the switch alone must suppress the buttons.
        QTest::newRow("front presets off") << false << 5 << QList<QPoint>();
        QTest::newRow("no slots") << true << 0 << QList<QPoint>();
        QTest::newRow("one slot") << true << 1 << QList<QPoint> { { 0, 0 } };
        QTest::newRow("one full row")
            << true << 5 << QList<QPoint> { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 3 }, { 0, 4 } };
        QTest::newRow("seven slots") << true << 7
                                     << QList<QPoint> { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 3 },
                                            { 0, 4 }, { 1, 0 }, { 1, 1 } };
    }

    void grid_per_count()
    {
        QFETCH(bool, enabled);
        QFETCH(int, count);
        QFETCH(QList<QPoint>, places);
        // Must precede the window, which builds its buttons from the profile.
        use_profile(count, enabled);
        MainWindow window(nullptr, profile);
        QVERIFY(window.constructed());
        const QList<ov::button_dark*>& buttons = access::front_preset_buttons(window);
        ov::panel* panel = access::front_preset_panel(window);
        QCOMPARE(buttons.size(), places.size());
        // The panel exists exactly when there is at least one slot; the rows without slots end at
        // the return below.
        QCOMPARE(panel != nullptr, !places.isEmpty());
        if (!panel)
            return;
        // Its row in the window's grid: right after the header and the status panel.
        int row = -1, column = -1, rows = 0, columns = 0;
        window.main_layout()->getItemPosition(
            window.main_layout()->indexOf(panel), &row, &column, &rows, &columns);
        QCOMPARE(row, 2);
        QCOMPARE(column, 0);
        for (int i = 0; i < buttons.size(); ++i) {
            QCOMPARE(grid_place(buttons.at(i)), QPoint(places.at(i).x(), places.at(i).y()));
            QCOMPARE(buttons.at(i)->size(), QSize(153, 46));
            QVERIFY(buttons.at(i)->isCheckable());
        }
        // No slot assigned: every button and the panel are hidden.
        for (const ov::button_dark* button : buttons)
            QVERIFY(button->isHidden());
        // isHidden() reads the widget's own hidden state, so the check doesn't depend on the
        // window being on screen, as isVisible() would.
        QVERIFY(panel->isHidden());
    }

    // Slot 1 is left empty between two used ones, to show that buttons keep their slot's index
    // instead of closing up. The label takes the file name up to its first dot, so "a.b.dat" gives
    // "a".
    void labels_follow_the_slots()
    {
        const QString dotted = write_preset("a.b.dat", "dotted");
        const QString plain = write_preset("Studio.dat", "plain");
        assign(0, dotted);
        assign(2, plain);
        MainWindow window(nullptr, profile);
        const QList<ov::button_dark*>& buttons = access::front_preset_buttons(window);
        QCOMPARE(buttons.size(), 3);
        QVERIFY(!access::front_preset_panel(window)->isHidden());
        QCOMPARE(buttons.at(0)->text(), QString("Load Preset\na"));
        QVERIFY(!buttons.at(0)->isHidden());
        QVERIFY(buttons.at(0)->isEnabled());
        QVERIFY(buttons.at(1)->isHidden());
        QVERIFY(!buttons.at(1)->isEnabled());
        QCOMPARE(buttons.at(2)->text(), QString("Load Preset\nStudio"));

        // A preset deleted outside the program: its slot is forgotten at the next load.
        QVERIFY(QFile::remove(plain));
        access::load_settings(window);
        QVERIFY(buttons.at(2)->isHidden());
        QCOMPARE(settings_keys::front_gui_preset.with_sub_index(2).value(QSettings()).toString(),
            QString());
        // Only the slot whose file is gone is cleared; its neighbour keeps its path, and so the
        // panel stays visible.
        QCOMPARE(settings_keys::front_gui_preset.with_sub_index(0).value(QSettings()).toString(),
            dotted);
        QVERIFY(!access::front_preset_panel(window)->isHidden());

        QVERIFY(QFile::remove(dotted));
        access::load_settings(window);
        QVERIFY(access::front_preset_panel(window)->isHidden());
        // Forgetting a slot is silent: neither load opened a message box.
        QVERIFY(shown->shown.isEmpty());
    }

    // Applying a preset checks its button only; the next closing of the settings dialog
    // unchecks it again.
    void applying_checks_exactly_one()
    {
        assign(0, write_preset("First.dat", "first"));
        assign(1, write_preset("a.b.dat", "second"));
        MainWindow window(nullptr, profile);
        const QList<ov::button_dark*>& buttons = access::front_preset_buttons(window);
        shown->answer = [](ov::message_box&) { return int(QMessageBox::Yes); };

        buttons.at(0)->click();
        QCOMPARE(shown->shown,
            QStringList { "Load Preset?|Do you really want to load the preset 'First'?" });
        QCOMPARE(settings_keys::exif_copyright.value(QSettings()).toString(), QString("first"));
        QVERIFY(buttons.at(0)->isChecked());
        QCOMPARE(checked_count(buttons), 1);

        // The recorder accumulates, and the next comparison expects the second question alone.
        shown->shown.clear();
        buttons.at(1)->click();
        QCOMPARE(shown->shown,
            QStringList { "Load Preset?|Do you really want to load the preset 'a'?" });
        QCOMPARE(settings_keys::exif_copyright.value(QSettings()).toString(), QString("second"));
        QVERIFY(buttons.at(1)->isChecked());
        QCOMPARE(checked_count(buttons), 1);
        // Loading relabelled the buttons.
        QCOMPARE(buttons.at(1)->text(), QString("Load Preset\na"));

        // Clicking the checked one again applies it again and keeps it the one checked.
        buttons.at(1)->click();
        // A click on a checkable Qt button toggles it, which by itself would uncheck this one; the
        // window has to set the state again after applying.
        QVERIFY(buttons.at(1)->isChecked());
        QCOMPARE(checked_count(buttons), 1);

        access::settings_dialog_post_close(window);
        QCOMPARE(checked_count(buttons), 0);
    }

    // The boxes column lists everything the click may show, in order. Apart from the "No" row, no
    // row contains the question, so these checks must come before it.
    void refusals_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("answered No")
            << "no" << QStringList { "Load Preset?|Do you really want to load the preset 'P'?" };
        // No box at all is expected here, unlike for a file that exists but can't be read.
        QTest::newRow("file vanished since the last load") << "vanished" << QStringList();
        QTest::newRow("unreadable")
            << "unreadable"
            << QStringList { "Can't load preset|The preset 'P' can't be loaded: Preset file isn't "
                             "readable." };
        QTest::newRow("another profile's preset")
            << "foreign"
            << QStringList { "Invalid preset|The preset 'P' can't be loaded: This preset can't be "
                             "used with this version of Tessaline." };
        QTest::newRow("camera taking photos")
            << "camera"
            << QStringList { "Can't load preset|The preset 'P' can't be loaded: The application "
                             "is busy.\nPlease try again." };
        QTest::newRow("settings button disabled by a shot")
            << "shot"
            << QStringList { "Can't load preset|The preset 'P' can't be loaded: The application "
                             "is busy.\nPlease try again." };
    }

    // Each situation is set up after the window is constructed, so the load still finds a valid
    // path and shows the button. The click must then leave both the button and the store as they
    // were.
    void refusals()
    {
        QFETCH(QString, situation);
        QFETCH(QStringList, boxes);
        // Only the type differs: 'Z' against this profile's 'Y'.
        const QString path = write_preset("P.dat", "applied", situation == "foreign" ? 'Z' : 'Y');
        assign(0, path);
        MainWindow window(nullptr, profile);
        ov::button_dark* button = access::front_preset_buttons(window).at(0);
        QVERIFY(!button->isHidden());
        shown->answer = [](ov::message_box&) { return int(QMessageBox::No); };
        if (situation == "vanished") {
            QVERIFY(QFile::remove(path));
        } else if (situation == "unreadable") {
            // A folder in the file's place cannot be read as a preset, also by root.
            QVERIFY(QFile::remove(path));
            // The path still exists, so this differs from the vanished case, but opening it as a
            // file fails.
            QVERIFY(QDir().mkpath(path));
        } else if (situation == "camera") {
            // The accessor hands out the window's own flag by reference, so the busy state is
            // simulated without a camera.
            access::cam_sequence_running(window) = true;
        } else if (situation == "shot") {
            // The central widget becomes the parent and deletes the button along with the window.
            access::button_settings(window) = new ov::button_dark(window.centralWidget());
            access::button_settings(window)->setEnabled(false);
        }
        // Created after the setup and before the click, whose warnings are looked up below.
        config_test::message_log log;
        button->click();
        QCOMPARE(shown->shown, boxes);
        // The click itself toggles a checkable button on, so a refusal has to switch it off again.
        QVERIFY(!button->isChecked());
        QCOMPARE(settings_keys::exif_copyright.value(QSettings()).toString(), QString());
        if (situation == "unreadable") {
            QVERIFY2(log.contains("Warning: Can't open/read preset '" + path + "'"),
                qPrintable(log.lines.join('\n')));
        }
        if (situation == "foreign") {
            // The types are logged as character codes: 90 for 'Z' and 89 for 'Y'.
            QVERIFY2(log.contains(QString("Warning: Preset type_id: %1, our type_id: %2")
                                      .arg(int('Z'))
                                      .arg(int('Y'))),
                qPrintable(log.lines.join('\n')));
        }
    }
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_main_window_front_presets)
#include "tst_main_window_front_presets.moc"

/*
 * Builds the preset content dialog under different product profiles and checks its grid, check
 * boxes and buttons, and what Save or Cancel leaves in QSettings. The dialog takes no arguments,
 * so a test steers it through two pieces of shared state: the application_config behind
 * fresh_config() and the default QSettings store. Both have to be prepared before the dialog is
 * constructed. init() resets them ahead of a test, and the helpers turn the finished layout into
 * plain strings that can be compared with an expected column.
 */
#include "config/preset_content_selector.h"
#include "config/settings_keys.h"
#include "config_test_support.h"
#include "tessaline_resources.h"

#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using config_test::fresh_config;
namespace p = settings_keys::preset;

namespace {

// What sits in one cell of the dialog's grid: "# heading", "[x] box" or "[ ] box".
QString cell(const preset_content_selector& dialog, int row, int column)
{
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid)
        return QStringLiteral("<no grid>");
    // itemAtPosition also finds an item that spans into the cell, so the button row would show up
    // in column 1 too. A cell without a widget gives an empty string.
    QLayoutItem* item = grid->itemAtPosition(row, column);
    if (!item || !item->widget())
        return QString();
    if (auto* box = qobject_cast<QCheckBox*>(item->widget()))
        return (box->isChecked() ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) + box->text();
    if (auto* label = qobject_cast<QLabel*>(item->widget()))
        return QStringLiteral("# ") + label->text();
    return QStringLiteral("<") + item->widget()->metaObject()->className() + QLatin1Char('>');
}

// Empty cells at the end are cut off while gaps between filled cells stay as empty strings. A
// 4-entry column read over 19 rows gives 4 strings, yet a hole in the middle still breaks the
// comparison. A row count of -1 gives an empty list.
QStringList column(const preset_content_selector& dialog, int col, int rows)
{
    QStringList cells;
    for (int row = 0; row < rows; ++row)
        cells << cell(dialog, row, col);
    while (!cells.isEmpty() && cells.last().isEmpty())
        cells.removeLast();
    return cells;
}

// Gives the grid row of the button box, or -1 unless it starts in column 0 and covers one row and
// both columns. Tests pass the result to column() as the row limit, which keeps the buttons out of
// the right column's text.
int button_row(const preset_content_selector& dialog)
{
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    // These start values fail the check below, so a button box that is not in the grid ends in -1
    // as well.
    int row = -1, col = -1, row_span = 0, col_span = 0;
    grid->getItemPosition(grid->indexOf(buttons), &row, &col, &row_span, &col_span);
    if (col != 0 || row_span != 1 || col_span != 2)
        return -1;
    return row;
}

// Matches the exact caption, so the tests depend on untranslated texts. The result is null when
// nothing matches; callers that click at once need the button to exist.
QPushButton* button(const preset_content_selector& dialog, const QString& text)
{
    for (QAbstractButton* b : dialog.findChild<QDialogButtonBox*>()->buttons()) {
        if (b->text() == text)
            return qobject_cast<QPushButton*>(b);
    }
    return nullptr;
}

// boxes() maps a check box to its settings entry, so a lookup by key has to walk the values. Null
// means that the current profile does not show the flag.
QCheckBox* box(const preset_content_selector& dialog, const QString& key)
{
    for (auto it = dialog.boxes().cbegin(); it != dialog.boxes().cend(); ++it) {
        if (it.value().key == key)
            return it.key();
    }
    return nullptr;
}

// The profile that init() sets before a test. With it the right column holds a Vorbelin group and
// a car group; tests that need other groups call fresh_config() again.
void vorbelin_car_profile()
{
    application_config& config = fresh_config();
    config.enable_360deg_shot = true;
    config.enable_manual_shot = false;
    config.turntable_driver = QStringLiteral("vorbelin");
    config.branding_id = QStringLiteral("vorbelin");
    config.product_specialization = QStringLiteral("car");
    config.disable_background_removal_support = true;
}

// Expected for all profiles tested here. The 18 entries, 3 headings and 15 boxes, fill rows 0 to
// 17. The texts carry the tick state, so the list also states that these boxes start ticked on an
// empty store.
const QStringList left_column {
    "# General",
    "[x] EXIF",
    "[x] Cleanup",
    "[x] Workspace directory",
    "# Turntable",
    "[x] Return to position",
    "[x] Continuous mode",
    "[x] Photos per rotation",
    "[x] Camrea trigger times",
    "[x] Manual movement parameters",
    "[x] Movement speed",
    "[x] Movement direction",
    "# Software Integration",
    "[x] Paths to OV Software",
    "[x] Auto 360 Korvelle",
    "[x] DM/FK Brush files",
    "[x] Post-processing settings",
    "[x] Vasquill post-processing",
};

} // namespace

// Qt Test calls init() before each test function and each data row, so a test does not see the
// settings left by the one before.
class tst_preset_content_selector : public QObject {
    Q_OBJECT

private slots:
    // The organization and application names select the store that a default-constructed QSettings
    // opens. They have to be set before init() clears that store, or the clear would hit different
    // settings.
    void initTestCase()
    {
        tessaline_init_resources();
        QCoreApplication::setOrganizationName(QStringLiteral("tst_preset_content_selector"));
        QCoreApplication::setApplicationName(QStringLiteral("selector"));
    }

    void init()
    {
        QSettings().clear();
        vorbelin_car_profile();
    }

    void window_and_grid()
    {
        preset_content_selector dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Include in preset"));
        QDialog plain;
        // Expects the opposite of what a plain QDialog has, so the check does not assume Qt's own
        // default for this hint.
        QCOMPARE(bool(dialog.windowFlags() & Qt::WindowContextHelpButtonHint),
            !(plain.windowFlags() & Qt::WindowContextHelpButtonHint));
        QCOMPARE(dialog.styleSheet(),
            QStringLiteral("*{ color: rgb(198,213,210); } QDialog{ background-color: "
                           "rgb(47,47,47);} QLabel{font-weight: bold; font-size: 13pt;}"));
        auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
        QVERIFY(grid);
        QCOMPARE(grid->contentsMargins(), QMargins(20, 20, 20, 20));
        QCOMPARE(grid->horizontalSpacing(), 40);
        QCOMPARE(grid->verticalSpacing(), 6);
    }

    // The build's kind of profile (vorbelin turntable, car): two groups on the right.
    void layout_of_a_vorbelin_car_profile()
    {
        preset_content_selector dialog;
        QCOMPARE(column(dialog, 0, 18), left_column);
        QCOMPARE(column(dialog, 1, button_row(dialog)),
            QStringList(
                { "# Vorbelin", "[x] Connection details", "# Car version", "[x] VIN Validation" }));
        // The longer column sets the height: 18 entries take rows 0 to 17, row 18 is a 20-pixel
        // gap and the buttons follow in row 19.
        QCOMPARE(button_row(dialog), 19);
        auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
        QCOMPARE(grid->rowMinimumHeight(18), 20);
        QCOMPARE(dialog.boxes().size(), 15 + 2);
        QVERIFY(box(dialog, "preset/store_vorbelin"));
        QVERIFY(!box(dialog, "preset/store_amazon_s3_data"));
    }

    void buttons()
    {
        preset_content_selector dialog;
        auto* box_widget = dialog.findChild<QDialogButtonBox*>();
        QVERIFY(box_widget);
        const QStringList texts { "Save", "Cancel", "Check All", "Check None" };
        // Matched to the captions by index, so both lists have to change together. The action role
        // makes a button emit neither accepted() nor rejected() from the button box.
        const QDialogButtonBox::ButtonRole roles[]
            = { QDialogButtonBox::AcceptRole, QDialogButtonBox::RejectRole,
                  QDialogButtonBox::ActionRole, QDialogButtonBox::ActionRole };
        for (int i = 0; i < texts.size(); ++i) {
            QPushButton* b = button(dialog, texts[i]);
            QVERIFY2(b, qPrintable(texts[i]));
            QVERIFY(b->inherits("ov::button_dark"));
            QCOMPARE(box_widget->buttonRole(b), roles[i]);
            QCOMPARE(b->minimumHeight(), 30);
            QCOMPARE(b->maximumHeight(), 30);
        }
        QVERIFY(button(dialog, "Save")->isDefault());
    }

    // The button row is the longer column's length plus one for the gap. "everything" has 23
    // entries on the right, so 23 + 1 = 24, while the left column holds the short cases at 18 + 1
    // = 19.
    void right_column_groups_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("right");
        QTest::addColumn<int>("buttons_at");

        QTest::newRow("nothing on the right") << "none" << QStringList {} << 19;
        QTest::newRow("everything")
            << "all"
            << QStringList { "# Camera", "[x] Selection and connection",
                   "[x] Settings for Ricoh Theta", "[x] Settings for 360° camera",
                   "[x] Settings for details camera", "[x] Settings for 2nd details camera",
                   "[x] Live-view overlays", "# Tarsken Media Service API",
                   "[x] Tarsken API Environment", "[x] Dealer country", "# Vorbelin",
                   "[x] Connection details", "# Lighting", "[x] Light scenes",
                   "# Interior panorama settings", "[x] Process manually taken panoramas",
                   "[x] Initial view angle", "# Car version", "[x] VIN Validation", "# Video",
                   "[x] Settings", "# Amazon S3", "[ ] Access data, including the secret key" }
            << 24;
        QTest::newRow("ricoh only, brandmoor turntable")
            << "ricoh"
            << QStringList { "# Camera", "[x] Selection and connection",
                   "[x] Settings for Ricoh Theta", "# Brandmoor", "[x] Connection details" }
            << 19;
        QTest::newRow("gphoto without detail shots")
            << "gphoto"
            << QStringList { "# Camera", "[x] Selection and connection",
                   "[x] Settings for 360° camera", "[x] Live-view overlays", "# Lighting",
                   "[x] Light scenes" }
            << 19;
    }

    void right_column_groups()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, right);
        QFETCH(int, buttons_at);
        // Drops the profile set by init(); otherwise the "none" case would still show the Vorbelin
        // and car groups. "none" matches no branch below and keeps this bare configuration.
        application_config& config = fresh_config();
        if (setup == "all") {
            config.enable_ricoh_theta_support = config.enable_gphoto_support = true;
            config.enable_detail_shot = config.enable_detail_cam2 = true;
            config.enable_interior_mode = config.enable_video_support = true;
            config.branding_id = "tarsken";
            // This branch sets no turntable driver, so the Vorbelin group expected for it rests on
            // the light controller.
            config.light_controller_driver = "vorbelin";
            config.product_specialization = "car";
            config.upload_provider = "amazon_s3";
        } else if (setup == "ricoh") {
            config.enable_ricoh_theta_support = true;
            // Without gphoto support the second detail camera must not bring a box.
            config.enable_detail_cam2 = true;
            config.turntable_driver = "brandmoor";
        } else if (setup == "gphoto") {
            config.enable_gphoto_support = true;
            // enable_detail_shot is not set here, and the expected list then has neither detail
            // camera box, although the second camera is enabled.
            config.enable_detail_cam2 = true;
            config.light_controller_driver = "enttec_open_dmx_usb";
        }
        preset_content_selector dialog;
        QCOMPARE(column(dialog, 0, 18), left_column);
        QCOMPARE(column(dialog, 1, button_row(dialog)), right);
        QCOMPARE(button_row(dialog), buttons_at);
    }

    void boxes_start_from_stored_flags()
    {
        QSettings store;
        // Written before the dialog is built, since the boxes take their state at construction.
        // QSettings objects on the same store share their values within a process, so no sync is
        // needed.
        p::store_exif.set_value(store, false);
        p::store_vorbelin.set_value(store, false);
        preset_content_selector dialog;
        QCOMPARE(cell(dialog, 1, 0), QStringLiteral("[ ] EXIF"));
        QCOMPARE(cell(dialog, 2, 0), QStringLiteral("[x] Cleanup"));
        QCOMPARE(cell(dialog, 1, 1), QStringLiteral("[ ] Connection details"));
    }

    void save_stores_the_shown_boxes()
    {
        QSettings store;
        p::store_brandmoor.set_value(store, false); // not shown for this profile
        p::store_light_scenes.set_value(store, false); // not shown either
        preset_content_selector dialog;
        button(dialog, "Check All")->click();
        box(dialog, "preset/store_exif")->setChecked(false);
        box(dialog, "preset/store_vin")->setChecked(false);
        button(dialog, "Save")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        QSettings after;
        QCOMPARE(p::store_exif.value(after).toBool(), false);
        QCOMPARE(p::store_vin.value(after).toBool(), false);
        QCOMPARE(p::store_speed.value(after).toBool(), true);
        // The flag defaults to true, so reading true proves nothing by itself; contains() shows
        // that Save wrote it.
        QVERIFY(after.contains(p::store_speed.key));
        QCOMPARE(p::store_brandmoor.value(after).toBool(), false);
        QCOMPARE(p::store_light_scenes.value(after).toBool(), false);
        QVERIFY(!after.contains(p::store_tarsken_env.key));
        QVERIFY(!after.contains(p::store_amazon_s3_data.key));
        // 17 shown boxes plus the two hidden flags stored at the start.
        QCOMPARE(after.allKeys().size(), 17 + 2);
    }

    void cancel_after_check_none_stores_nothing()
    {
        QSettings store;
        p::store_cleanup.set_value(store, false);
        preset_content_selector dialog;
        button(dialog, "Check None")->click();
        for (QCheckBox* b : dialog.boxes().keys())
            QVERIFY(!b->isChecked());
        // Checked before Cancel as well: Check None changes the boxes and writes nothing.
        QCOMPARE(store.allKeys(), QStringList { p::store_cleanup.key });
        button(dialog, "Cancel")->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QSettings after;
        QCOMPARE(after.allKeys(), QStringList { p::store_cleanup.key });
        QCOMPARE(p::store_cleanup.value(after).toBool(), false);
    }

    void check_all_then_save_turns_every_shown_flag_on()
    {
        QSettings store;
        for (const auto& flag : p::all_flags())
            flag.set_value(store, false);
        preset_content_selector dialog;
        button(dialog, "Check All")->click();
        button(dialog, "Save")->click();
        QSettings after;
        for (const auto& flag : p::all_flags()) {
            // The dialog is closed but still alive, so its boxes can be looked up. Of the 31
            // flags, the 17 with a box read true and the other 14 keep the stored false.
            const bool shown = box(dialog, flag.key) != nullptr;
            QCOMPARE(flag.value(after).toBool(), shown);
        }
    }

    // The S3 record carries the secret key: only a tick in its own box puts it into presets.
    void amazon_s3_box_starts_unticked()
    {
        // Three dialogs follow on the same store: the first saves its untouched state, the second
        // saves the tick, and the third has to show it again.
        fresh_config().upload_provider = QStringLiteral("amazon_s3");
        {
            preset_content_selector dialog;
            QCheckBox* s3 = box(dialog, "preset/store_amazon_s3_data");
            QVERIFY(s3);
            QVERIFY(!s3->isChecked());
            button(dialog, "Save")->click();
        }
        QCOMPARE(p::store_amazon_s3_data.value(QSettings()).toBool(), false);
        {
            preset_content_selector dialog;
            box(dialog, "preset/store_amazon_s3_data")->setChecked(true);
            button(dialog, "Save")->click();
        }
        QCOMPARE(p::store_amazon_s3_data.value(QSettings()).toBool(), true);
        preset_content_selector dialog;
        QVERIFY(box(dialog, "preset/store_amazon_s3_data")->isChecked());
    }
};

// The dialog is built of widgets, so the runner has to create a QApplication.
QTEST_MAIN(tst_preset_content_selector)
#include "tst_preset_content_selector.moc"

/*
 * Tests the upload provider window and the delegates that paint its button and progress cells. The
 * provider is itself the table's model, so the tests push scripted packages through it by hand,
 * with tick, send_file and fail, and then read the outcome from labels, buttons, rows or painted
 * pixels. Posted events are flushed where a result may arrive through the queue. The delegates are
 * also painted alone into small images, where exact colours and edges can be checked without a
 * window.
 */
#include "ov/upload/ui/upload_provider_ui.h"
#include "ov/upload/ui/upload_provider_ui_button_delegate.h"
#include "ov/upload/ui/upload_provider_ui_progress_bar_delegate.h"
#include "ov/widgets/button_dark.h"
#include "scripted_upload_package.h"
#include "scripted_upload_provider.h"
#include "support/event_wait.h"
#include "tessaline_resources.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtTest/QtTest>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>

using ov::upload_package_state;
using ov::upload_provider_state;
using package_ptr = std::shared_ptr<scripted_upload_package>;

namespace {

// Builds a package with numbered entries: make("a") holds virtual:a/0.jpg and virtual:a/1.jpg.
// With the default of two files, a single send_file(true) brings progress to 0.5, which the
// progress tests rely on.
package_ptr make(const QString& id, int files = 2)
{
    auto package = std::make_shared<scripted_upload_package>(id);
    for (int i = 0; i < files; ++i)
        package->add_entry(QStringLiteral("virtual:%1/%2.jpg").arg(id).arg(i), QString::number(i));
    return package;
}

struct manual_provider : scripted_upload_provider {
    // The product is 86,400,000, a day in milliseconds, so the provider's own ticking stays out of
    // the way and packages advance only when a test calls tick().
    manual_provider() { set_tick_interval(24 * 3600 * 1000); }
};

// Delivers posted events, queued signal calls among them, without entering an event loop. Call it
// after a change whose effect may be queued and before checking the result.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
}

// Colours the delegate must produce exactly; groove is the part of the bar that is not filled.
const QColor waiting_blue(66, 187, 243);
const QColor error_red(255, 12, 0);
const QColor groove(14, 14, 14);

// The progress cell of `row` painted alone into a picture 240 by 24 on white.
QImage paint_progress(ov::upload_provider& provider, int row)
{
    QImage image(240, 24, QImage::Format_ARGB32);
    // The white ground makes any paint outside the bar show up in the margin checks.
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 240, 24);
    // Column 4 holds the progress value. The delegate gets only a rectangle and an index, with no
    // view behind it.
    ov::upload_provider_ui_progress_bar_delegate().paint(&painter, option, provider.index(row, 4));
    return image;
}

// Bar pixels on the middle line: the bar runs from x 20 to x 219.
QColor at(const QImage& image, int x)
{
    return image.pixelColor(x, 11);
}

} // namespace

class tst_upload_provider_ui : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Runs once, before the first test, so that the icons can be found when windows and
        // delegates are built. The filter below it silences info and debug messages and leaves
        // warnings visible.
        tessaline_init_resources();
        QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.debug=false"));
    }

    void window_layout()
    {
        manual_provider provider;
        ov::upload_provider_ui window(&provider);
        QCOMPARE(window.objectName(), QStringLiteral("cloud-provider-ui"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Test Uploads"));
        QCOMPARE(window.minimumSize(), QSize(550, 250));
        QCOMPARE(window.size(), QSize(850, 350));
        // The rule selects by object name, so it takes effect only while the name checked above
        // stays the same.
        QVERIFY(
            window.styleSheet().contains("#cloud-provider-ui{background-color: rgb(47,47,47);}"));

        QStringList texts;
        // The search is recursive and covers labels inside nested layouts or containers. The fixed
        // captions are recognised by text alone, and their order does not matter.
        for (QLabel* label : window.findChildren<QLabel*>())
            texts << label->text();
        QVERIFY(texts.contains("Test Uploads"));
        QVERIFY(texts.contains("Status:"));
        QCOMPARE(window.findChild<QLabel*>("state_label")->text(), QStringLiteral("Disabled"));

        auto* table = window.findChild<QTableView*>();
        QVERIFY(table);
        QCOMPARE(table->model(), &provider);
        // qobject_cast gives null for any other delegate class, so this checks the type as well as
        // the presence.
        QVERIFY(
            qobject_cast<ov::upload_provider_ui_button_delegate*>(table->itemDelegateForColumn(1)));
        QVERIFY(
            qobject_cast<ov::upload_provider_ui_button_delegate*>(table->itemDelegateForColumn(2)));
        QVERIFY(qobject_cast<ov::upload_provider_ui_progress_bar_delegate*>(
            table->itemDelegateForColumn(4)));
        QCOMPARE(table->selectionMode(), QAbstractItemView::NoSelection);
        QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(table->focusPolicy(), Qt::NoFocus);
        // Without tracking, a view receives mouse moves only while a button is held, and the hover
        // look of the button cells would not follow the pointer.
        QVERIFY(table->hasMouseTracking());
        QVERIFY(table->alternatingRowColors());
        QVERIFY(!table->showGrid());
        QCOMPARE(table->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QHeaderView* header = table->horizontalHeader();
        QCOMPARE(header->sectionResizeMode(0), QHeaderView::Stretch);
        // Indexed by column; the -1 is a placeholder for column 0, which stretches and is not
        // compared. The fixed columns take 16 + 16 + 80 + 200 = 312 pixels, so at the default
        // width of 850 the first column gets at most 538.
        const int widths[] = { -1, 16, 16, 80, 200 };
        for (int column = 1; column < 5; ++column) {
            QCOMPARE(header->sectionResizeMode(column), QHeaderView::Fixed);
            QCOMPARE(header->sectionSize(column), widths[column]);
        }

        auto* pause = window.findChild<ov::button_dark*>("pause_button");
        QVERIFY(pause);
        QCOMPARE(pause->text(), QStringLiteral("Pause"));
        QVERIFY(pause->isEnabled()); // whatever the provider's state, until it changes
        QCOMPARE(pause->height(), 30);
    }

    void state_label_and_pause_button_follow_the_provider()
    {
        manual_provider provider;
        ov::upload_provider_ui window(&provider);
        auto* state = window.findChild<QLabel*>("state_label");
        auto* pause = window.findChild<ov::button_dark*>("pause_button");
        // Queued while the provider is still disabled; enabling it then gives "Ready", not an
        // upload already under way.
        provider.enqueue_package(make("a"));
        provider.enable();
        QCOMPARE(state->text(), QStringLiteral("Ready"));

        // click() emits within the call, so state and texts can be compared at once with no event
        // flush.
        pause->click();
        QCOMPARE(provider.get_state(), upload_provider_state::paused);
        QCOMPARE(state->text(), QStringLiteral("Paused"));
        QCOMPARE(pause->text(), QStringLiteral("Resume"));

        pause->click();
        // Resuming goes to uploading, not back to the ready state that preceded the pause.
        QCOMPARE(provider.get_state(), upload_provider_state::uploading);
        QCOMPARE(pause->text(), QStringLiteral("Pause"));

        // Paused once more so that the button reads "Resume" when the provider is disabled;
        // otherwise the check that its text is kept would prove nothing.
        pause->click();
        provider.disable();
        QCOMPARE(state->text(), QStringLiteral("Disabled"));
        QVERIFY(!pause->isEnabled());
        QCOMPARE(pause->text(), QStringLiteral("Resume")); // keeps its last text

        // Enabling again does not bring the earlier pause back: the button offers "Pause".
        provider.enable();
        QVERIFY(pause->isEnabled());
        QCOMPARE(pause->text(), QStringLiteral("Pause"));
    }

    void pause_click_on_a_disabled_provider_does_nothing()
    {
        manual_provider provider;
        ov::upload_provider_ui window(&provider);
        auto* pause = window.findChild<ov::button_dark*>("pause_button");
        // Counting the signals also catches a change that is undone at once, which the final state
        // alone would hide.
        QSignalSpy states(&provider, &ov::upload_provider::state_changed);
        emit pause->clicked(); // the button starts enabled; the provider is disabled
        QCOMPARE(states.count(), 0);
        QCOMPARE(provider.get_state(), upload_provider_state::disabled);
    }

    void error_text()
    {
        manual_provider provider;
        ov::upload_provider_ui window(&provider);
        // The test makes this connection itself, joining the provider's error signal to the
        // window's slot.
        connect(&provider, &ov::upload_provider::package_errors_changed, &window,
            &ov::upload_provider_ui::set_error_text);
        provider.enable();
        const package_ptr a = make("a");
        provider.enqueue_package(a);
        // The package is started first, so the failure happens during sending.
        provider.tick();
        a->fail("timeout");
        settle();
        QLabel* error_label = nullptr;
        for (QLabel* label : window.findChildren<QLabel*>()) {
            // The error label is picked out by its exact style sheet, so a change to that string
            // breaks the lookup even if the label still works.
            if (label->styleSheet() == "color: red;")
                error_label = label;
        }
        QVERIFY(error_label);
        // Each failure takes the form of id, colon, message and line break.
        QCOMPARE(error_label->text(), QStringLiteral("a: timeout\n"));
        // No flush follows, so removing the failed package has to clear the text before the call
        // returns.
        provider.remove_package(0);
        QCOMPARE(error_label->text(), QString());
    }

    // Clicks on the button cells go to the provider, which decides.
    void cell_clicks()
    {
        manual_provider provider;
        ov::upload_provider_ui window(&provider);
        window.show();
        // The view needs its final geometry before cell rectangles are asked for, or the clicks
        // could land elsewhere.
        QVERIFY(QTest::qWaitForWindowExposed(&window, test_support::event_wait_ms()));
        provider.enable();
        const package_ptr sending = make("sending"), failed = make("failed"),
                          waiting = make("waiting");
        for (const auto& p : { sending, failed, waiting })
            provider.enqueue_package(p);
        provider.tick();
        failed->fail("boom"); // not at the front, but failed all the same
        settle();
        auto* table = window.findChild<QTableView*>();
        auto click = [&](int row, int column) {
            // Cells live in the viewport and visualRect uses its coordinates, so the click must be
            // sent there and not to the table.
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                table->visualRect(provider.index(row, column)).center());
            settle();
        };

        click(0, 2); // remove a package that is sending: refused
        click(2, 1); // restart a waiting package: refused
        click(0, 0);
        click(0, 3);
        // Checked after all four clicks: the two refused ones and the two on cells without a
        // button. The single process call shows that the sending package was not started again.
        QCOMPARE(provider.rowCount(), 3);
        QCOMPARE(waiting->get_state(), upload_package_state::waiting);
        QCOMPARE(sending->process_calls, 1);

        // Restarting moves the package back to waiting and takes it off the failed list, but its
        // row stays where it was.
        click(1, 1); // restart the failed package
        QCOMPARE(failed->get_state(), upload_package_state::waiting);
        QVERIFY(provider.get_failed().empty());
        // Row 2 is still the package named "waiting", since the restart reordered nothing;
        // afterwards "failed" is the last row.
        click(2, 2); // remove the waiting package
        QCOMPARE(provider.rowCount(), 2);
        QCOMPARE(provider.index(1, 0).data().toString(), QStringLiteral("failed"));
    }

    void progress_bars_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QColor>("start");
        QTest::addColumn<QColor>("quarter");
        QTest::addColumn<QColor>("three_quarters");
        // A failure at progress 0 paints the whole bar red, where a fill in proportion would have
        // shown nothing. Once half is sent, red covers only that half.
        QTest::newRow("failed before sending")
            << "failed at 0" << error_red << error_red << error_red;
        QTest::newRow("failed halfway") << "failed at 0.5" << error_red << error_red << groove;
        QTest::newRow("waiting") << "waiting" << waiting_blue << groove << groove;
        QTest::newRow("sending halfway")
            << "sending at 0.5" << waiting_blue << waiting_blue << groove;
        QTest::newRow("paused") << "paused at 0.5" << QColor(243, 217, 0) << QColor(243, 217, 0)
                                << groove;
    }
    void progress_bars()
    {
        QFETCH(QString, situation);
        QFETCH(QColor, start);
        QFETCH(QColor, quarter);
        QFETCH(QColor, three_quarters);
        manual_provider provider;
        provider.enable();
        const package_ptr p = make("p");
        provider.enqueue_package(p);
        // The situation text drives the setup: its beginning picks the final state and a "0.5"
        // ending sends one of the two files. The file goes first, so that the package fails or
        // pauses with half already done.
        if (situation != "waiting") {
            provider.tick();
            if (situation.endsWith("0.5"))
                p->send_file(true);
            if (situation.startsWith("failed"))
                p->fail("boom");
            if (situation.startsWith("paused"))
                p->change_state(upload_package_state::paused);
        }
        // A waiting package reports -0.01, a negative value that sets it apart from one that has
        // started but sent nothing, which reports 0.
        QCOMPARE(provider.index(0, 4).data().toFloat(),
            situation == "waiting"          ? -0.01f
                : situation.endsWith("0.5") ? 0.5f
                                            : 0.0f);
        const QImage image = paint_progress(provider, 0);
        // The bar is 200 pixels wide from x 20, so a quarter lies at 20 + 50 = 70 and three
        // quarters at 20 + 150 = 170. A half fill ends near 120, between those two probes.
        QCOMPARE(at(image, 22), start);
        QCOMPARE(at(image, 70), quarter);
        QCOMPARE(at(image, 170), three_quarters);
        // Nothing is drawn outside the bar; a waiting package shows a dot, not a stroke.
        QCOMPARE(at(image, 2), QColor(Qt::white));
        QCOMPARE(at(image, 237), QColor(Qt::white));
        // Lies above the bar at its middle, so it tests the vertical margin.
        QCOMPARE(image.pixelColor(120, 2), QColor(Qt::white));
        // Pixel 22 is blue in this row while 28 is already groove, so the mark has to end within
        // the first eight pixels of the bar.
        if (situation == "waiting")
            QCOMPARE(at(image, 28), groove);
    }

    void button_images()
    {
        // Alpha 255, 128 and 1 in three pixels of an otherwise clear picture.
        QTemporaryDir dir;
        QImage source(3, 1, QImage::Format_ARGB32);
        // The three pixels differ in colour as well as alpha, which shows that the delegate keeps
        // only the alpha and replaces the colour. PNG is lossless, so the alphas come back
        // exactly.
        source.setPixel(0, 0, qRgba(10, 20, 30, 255));
        source.setPixel(1, 0, qRgba(200, 0, 0, 128));
        source.setPixel(2, 0, qRgba(0, 0, 0, 1));
        QVERIFY(source.save(dir.filePath("icon.png")));
        ov::upload_provider_ui_button_delegate delegate(dir.filePath("icon.png"));
        const int alphas[] = { 255, 128, 1 };
        for (int x = 0; x < 3; ++x) {
            QCOMPARE(delegate.normal_image().pixel(x, 0), qRgba(129, 136, 133, alphas[x]));
            QCOMPARE(delegate.hover_image().pixel(x, 0), qRgba(240, 240, 240, alphas[x]));
            // Greying halves the alpha by a shift: 255 becomes 127, 128 becomes 64 and 1 becomes
            // 0. The tint is expected even at alpha 0, so the image has to keep colour and alpha
            // apart; premultiplied storage would lose it.
            QCOMPARE(delegate.disabled_image().pixel(x, 0), qRgba(129, 136, 133, alphas[x] >> 1));
        }
    }

    void button_cells_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("hover");
        QTest::addColumn<QColor>("centre");
        QTest::newRow("active") << true << false << QColor(129, 136, 133);
        QTest::newRow("under the mouse") << true << true << QColor(240, 240, 240);
        // The greyed tint has alpha 127, and over black 129, 136 and 133 times 127/255 give about
        // 64, 68 and 66. Hovering does not change a greyed button.
        QTest::newRow("greyed") << false << false << QColor(64, 68, 66);
        QTest::newRow("greyed under the mouse") << false << true << QColor(64, 68, 66);
    }
    void button_cells()
    {
        QFETCH(bool, active);
        QFETCH(bool, hover);
        QFETCH(QColor, centre);
        // A solid 6 by 4 icon, drawn centred in a 16 by 20 cell at (10, 10) on black.
        QTemporaryDir dir;
        QImage source(6, 4, QImage::Format_ARGB32);
        source.fill(Qt::white);
        QVERIFY(source.save(dir.filePath("icon.png")));
        ov::upload_provider_ui_button_delegate delegate(dir.filePath("icon.png"));

        manual_provider provider;
        provider.enable();
        const package_ptr p = make("p");
        provider.enqueue_package(p);
        // Column 1 is the restart button: a failed package makes it active, while one left waiting
        // gets the greyed icon.
        if (active) {
            provider.tick();
            p->fail("boom");
        }
        QImage image(40, 40, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(10, 10, 16, 20);
        // No view is involved, so the hover state that a view would set is put into the option by
        // hand.
        if (hover)
            option.state |= QStyle::State_MouseOver;
        delegate.paint(&painter, option, provider.index(0, 1));
        // Ends painting before the pixels are read.
        painter.end();
        // Centre (17, 19) minus half the icon: the icon covers x 14..19, y 17..20.
        const QColor got = image.pixelColor(15, 18);
        // Blending may round either way, so each channel may be off by one.
        QVERIFY2(qAbs(got.red() - centre.red()) <= 1 && qAbs(got.green() - centre.green()) <= 1
                && qAbs(got.blue() - centre.blue()) <= 1,
            qPrintable(got.name()));
        // These four probes sit one pixel beyond the left, right, top and bottom edges, so an icon
        // shifted or scaled by a single pixel fails.
        QCOMPARE(image.pixelColor(13, 18), QColor(Qt::black));
        QCOMPARE(image.pixelColor(20, 18), QColor(Qt::black));
        QCOMPARE(image.pixelColor(15, 16), QColor(Qt::black));
        QCOMPARE(image.pixelColor(15, 21), QColor(Qt::black));
    }

    // The icons of the two button columns come from the resources.
    void resource_icons_load()
    {
        for (const char* path : { ":/images/icon_undo.png", ":/images/icon_trash.png" }) {
            ov::upload_provider_ui_button_delegate delegate(QString::fromLatin1(path));
            // Passing the path as the message makes a failure name the icon that did not load.
            QVERIFY2(!delegate.normal_image().isNull(), path);
        }
    }

    // The whole window paints offscreen with rows in every state.
    void window_paints()
    {
        manual_provider provider;
        ov::upload_provider_ui window(&provider);
        provider.enable();
        const package_ptr a = make("a"), b = make("b");
        provider.enqueue_package(a);
        provider.enqueue_package(b);
        provider.tick();
        // Leaves one row half sent and the other waiting, so both kinds of bar are painted.
        a->send_file(true);
        settle();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, test_support::event_wait_ms()));
        const QImage shot = window.grab().toImage();
        // grab() renders at the screen's pixel ratio, so this size holds only at a ratio of 1.
        QCOMPARE(shot.size(), QSize(850, 350));
        // The window's own background.
        QCOMPARE(shot.pixelColor(3, 3), QColor(47, 47, 47));
    }
};

// Creates the application object before the tests run; the windows and the pixmap from grab()
// cannot exist without it.
QTEST_MAIN(tst_upload_provider_ui)
#include "tst_upload_provider_ui.moc"

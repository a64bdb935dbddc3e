/*
 * Drives a foldable panel through clicks on its button and checks what that does to the row of the
 * enclosing grid, the button text, the signal and the panel's real height. Row heights and texts
 * are compared right after a click, whereas widget heights are polled because they follow in a
 * later layout pass. The remaining tests cover callables run by a timer or by a signal, including
 * when the helper object deletes itself.
 */
#include "zbk/qt/delayed_lambda.h"
#include "zbk/qt/lambda.h"
#include "zbk/qt/layout.h"
#include "zbk/qt/properties.h"
#include "zbk/qt/widget_fold.h"
#include "support/event_wait.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtTest/QtTest>

#include <memory>

namespace property = zbk::qt::property;
using zbk::qt::layout;
using zbk::qt::widget_fold;

namespace {

// A window whose grid holds a panel in a 300 pixel row above a label.
struct panel_in_window {
    explicit panel_in_window(widget_fold* p)
        : panel(p)
    {
        window.resize(300, 400);
        outer = new layout(&window, 1, false);
        // Added first, the panel takes row 0, the row whose height the folding tests read.
        outer->add(panel, property::row_height(300));
        outer->add(new QLabel("below"));
        window.show();
    }
    QWidget window;
    layout* outer;
    widget_fold* panel;
};

// The cast is unchecked, so the panel's layout must really be of this type. A missing layout stays
// null, which a caller can test.
layout* main_layout(widget_fold* panel)
{
    return static_cast<layout*>(panel->layout());
}

} // namespace

class tst_widget_fold : public QObject {
    Q_OBJECT

private slots:
    void panel_is_built_as_a_grid();
    void fold_and_unfold_own_button();
    void given_button_keeps_its_text();
    void title_label_data();
    void title_label();
    void content_takes_height_of_enclosing_row();
    void panel_outside_a_grid_does_not_fold();

    void delayed_lambda_timer_kind_data();
    void delayed_lambda_timer_kind();
    void delayed_lambda_zero_runs_on_next_loop_pass();
    void delayed_lambda_long_runs_once();
    void lambda_hangs_on_string_signal();
};

// Cells are addressed by column, then row: (1, 0) is the header beside the button and (0, 1) the
// content below it. The content spans both columns, which is why (1, 1) holds only a placeholder.
void tst_widget_fold::panel_is_built_as_a_grid()
{
    widget_fold panel("Lights", nullptr, 0.0, 25);
    layout* grid = main_layout(&panel);
    QVERIFY(grid);
    QCOMPARE(grid->per_line(), 2);
    QCOMPARE(grid->cell_at(0, 0)->held_widget(), panel.button());
    QCOMPARE(grid->row_heights()[0], 25);
    // The button column is 20 pixels narrower than the button's size hint: a hint of 80 gives 60.
    QCOMPARE(grid->column_widths()[0], panel.button()->sizeHint().width() - 20);
    QCOMPARE(grid->cell_at(1, 0)->held_widget()->layout(), static_cast<QLayout*>(panel.header()));
    const zbk::qt::cell* content = grid->cell_at(0, 1);
    QCOMPARE(content->held_widget()->layout(), static_cast<QLayout*>(panel.content()));
    QCOMPARE(content->column_span(), 2);
    // This is the height without an enclosing grid; inside one, the content takes the height of
    // its row.
    QCOMPARE(content->fixed_height(), 400.f);
    QVERIFY(grid->cell_at(1, 1)->is_placeholder());
    QCOMPARE(panel.button()->text(), QStringLiteral("fold"));
}

void tst_widget_fold::fold_and_unfold_own_button()
{
    panel_in_window w(new widget_fold("Lights", nullptr, 0.0, 25));
    QVERIFY(QTest::qWaitForWindowExposed(&w.window, test_support::event_wait_ms()));
    QTRY_COMPARE_WITH_TIMEOUT(w.panel->height(), 300, test_support::event_wait_ms());
    QSignalSpy folded(w.panel, &widget_fold::folded);

    w.panel->button()->click();
    // Folding shrinks the outer row from 300 to 25, the height given to the constructor.
    QCOMPARE(w.outer->row_heights()[0], 25);
    QCOMPARE(w.panel->button()->text(), QStringLiteral("unfold"));
    QVERIFY(w.panel->is_folded());
    QCOMPARE(folded.count(), 1);
    // The signal carries the opposite of is_folded(): false on folding, true on unfolding. Taking
    // the entry out empties the spy, so the next count is 1 again.
    QCOMPARE(folded.takeFirst().at(0).toBool(), false);
    QTRY_COMPARE_WITH_TIMEOUT(w.panel->height(), 25, test_support::event_wait_ms());
    QCOMPARE(w.window.size(), QSize(300, 400));

    w.panel->button()->click();
    // The row gets its earlier height back, so the panel must have kept the 300 while folded.
    QCOMPARE(w.outer->row_heights()[0], 300);
    QCOMPARE(w.panel->button()->text(), QStringLiteral("fold"));
    QVERIFY(!w.panel->is_folded());
    QCOMPARE(folded.count(), 1);
    QCOMPARE(folded.takeFirst().at(0).toBool(), true);
    QTRY_COMPARE_WITH_TIMEOUT(w.panel->height(), 300, test_support::event_wait_ms());
}

// A button passed in by the caller still folds and unfolds the row but never has its text
// switched, unlike the panel's own button.
void tst_widget_fold::given_button_keeps_its_text()
{
    auto* button = new QPushButton("Details");
    panel_in_window w(new widget_fold("", button, 0.0, 30));
    QCOMPARE(w.panel->button(), button);
    QSignalSpy folded(w.panel, &widget_fold::folded);
    button->click();
    QCOMPARE(w.outer->row_heights()[0], 30);
    button->click();
    QCOMPARE(w.outer->row_heights()[0], 300);
    QCOMPARE(button->text(), QStringLiteral("Details"));
    QCOMPARE(folded.count(), 2);
}

void tst_widget_fold::title_label_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("with title") << "Lights";
    QTest::newRow("empty title") << "";
}

void tst_widget_fold::title_label()
{
    QFETCH(QString, title);
    widget_fold panel(title, nullptr, 0.0, 25);
    if (title.isEmpty()) {
        QCOMPARE(panel.header()->count(), 0);
        // The search covers all descendants, so an empty title must create no label at all, not
        // just a hidden one.
        QVERIFY(panel.findChildren<QLabel*>().isEmpty());
    } else {
        QCOMPARE(panel.header()->count(), 1);
        auto* label = qobject_cast<QLabel*>(panel.header()->itemAt(0)->widget());
        QVERIFY(label);
        QCOMPARE(label->text(), title);
    }
}

void tst_widget_fold::content_takes_height_of_enclosing_row()
{
    panel_in_window w(new widget_fold("Lights", nullptr, 0.0, 25));
    // The content starts out at another height and takes on the row's full 300 later, hence the
    // polling.
    QTRY_COMPARE_WITH_TIMEOUT(
        main_layout(w.panel)->cell_at(0, 1)->fixed_height(), 300.f, test_support::event_wait_ms());
}

void tst_widget_fold::panel_outside_a_grid_does_not_fold()
{
    widget_fold panel("Loose", nullptr, 0.0, 25);
    QSignalSpy folded(&panel, &widget_fold::folded);
    // Has to be registered before the click; the test also fails if this exact warning does not
    // come.
    QTest::ignoreMessage(
        QtWarningMsg, "zbk::qt::widget_fold: the panel sits in no grid layout, so it cannot fold");
    panel.button()->click();
    QVERIFY(!panel.is_folded());
    QCOMPARE(panel.button()->text(), QStringLiteral("fold"));
    QCOMPARE(folded.count(), 0);
}

// The rows sit on both sides of the limit: 1999 ms still gets a precise timer, 2000 ms already a
// coarse one.
void tst_widget_fold::delayed_lambda_timer_kind_data()
{
    QTest::addColumn<int>("milliseconds");
    QTest::addColumn<int>("kind");
    QTest::newRow("1 ms") << 1 << int(Qt::PreciseTimer);
    QTest::newRow("1999 ms") << 1999 << int(Qt::PreciseTimer);
    QTest::newRow("2000 ms") << 2000 << int(Qt::CoarseTimer);
    QTest::newRow("2500 ms") << 2500 << int(Qt::CoarseTimer);
}

void tst_widget_fold::delayed_lambda_timer_kind()
{
    QFETCH(int, milliseconds);
    QFETCH(int, kind);
    auto runs = std::make_shared<int>(0);
    zbk::qt::lambda* pending = zbk::qt::delayed_lambda(milliseconds, [runs] { ++*runs; });
    auto* timer = pending->findChild<QTimer*>();
    QVERIFY(timer);
    QCOMPARE(int(timer->timerType()), kind);
    QVERIFY(timer->isSingleShot());
    QCOMPARE(timer->interval(), milliseconds);
    QVERIFY(timer->isActive());
    QCOMPARE(*runs, 0);
    // The timer is a child of this object and goes with it, so the callable never runs and no row
    // has to wait for its interval.
    delete pending;
}

void tst_widget_fold::delayed_lambda_zero_runs_on_next_loop_pass()
{
    int runs = 0;
    // The pointer turns null when the object is destroyed, which shows that it deletes itself
    // after its run.
    QPointer<zbk::qt::lambda> pending = zbk::qt::delayed_lambda(0, [&runs] { ++runs; });
    QCOMPARE(runs, 0);
    QTRY_COMPARE_WITH_TIMEOUT(runs, 1, test_support::event_wait_ms());
    QTRY_VERIFY_WITH_TIMEOUT(pending.isNull(), test_support::event_wait_ms());
    QCOMPARE(runs, 1);
}

void tst_widget_fold::delayed_lambda_long_runs_once()
{
    int runs = 0;
    QPointer<zbk::qt::lambda> pending = zbk::qt::delayed_lambda(2500, [&runs] { ++runs; });
    QCoreApplication::processEvents();
    QCOMPARE(runs, 0);
    // Passes only if the wait limit is longer than the 2500 ms delay.
    QTRY_COMPARE_WITH_TIMEOUT(runs, 1, test_support::event_wait_ms());
    QTRY_VERIFY_WITH_TIMEOUT(pending.isNull(), test_support::event_wait_ms());
    QCOMPARE(runs, 1);
}

void tst_widget_fold::lambda_hangs_on_string_signal()
{
    QPushButton button("go");
    int calls = 0;
    zbk::qt::lambda handler(nullptr, [&calls] { ++calls; });
    zbk::qt::connect(&button, SIGNAL(clicked()), &handler);
    button.click();
    button.click();
    QCOMPARE(calls, 2);

    // A lambda without a callable can be connected and triggered without effect: the third click
    // raises calls from 2 to 3 through handler alone.
    zbk::qt::lambda empty;
    zbk::qt::connect(&button, SIGNAL(clicked()), &empty);
    button.click();
    QCOMPARE(calls, 3);
}

// Widgets need a full application object, which this main function creates.
QTEST_MAIN(tst_widget_fold)
#include "tst_widget_fold.moc"

// The three option selectors of the 360-degree camera: labels, signals, ranges, defaults.
#include "cameras/theta/ui/ricoh_theta_color_temperature_selector.h"
#include "cameras/theta/ui/ricoh_theta_ev_selector.h"
#include "cameras/theta/ui/ricoh_theta_shutter_speed_selector.h"
#include "ov/widgets/slider.h"

#include <QtTest/QtTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace {

// Takes the first QLabel found below the selector, so the tests need no accessor on the selector
// itself. The pointer is dereferenced at once, so the selector passed in must own a label.
QString label_of(const QWidget& selector)
{
    return selector.findChild<QLabel*>()->text();
}

slider* slider_of(const QWidget& selector)
{
    return selector.findChild<slider*>();
}

// Presses and releases the right button at the slider's centre. The tests below expect this to
// bring the selector back to its default value and to announce the change like a normal selection.
void right_click(QWidget& selector)
{
    slider* s = slider_of(selector);
    QTest::mouseClick(s, Qt::RightButton, Qt::NoModifier, s->rect().center());
}

} // namespace

// QtTest runs each private slot as one test. Each slot builds its own selector, so no selection or
// recorded signal carries over from one to the next.
class tst_ricoh_theta_selectors : public QObject {
    Q_OBJECT

private slots:
    void exposure_labels_for_every_index()
    {
        ricoh_theta_ev_selector selector;
        QCOMPARE(label_of(selector), QStringLiteral("0 EV"));
        const QStringList expected { "-2 EV", "-1.7 EV", "-1.3 EV", "-1 EV", "-0.7 EV", "-0.3 EV",
            "0 EV", "0.3 EV", "0.7 EV", "1 EV", "1.3 EV", "1.7 EV", "2 EV" };
        QStringList shown;
        // The index counts thirds of a stop, shown with at most one decimal: -5 / 3 = -1.67
        // becomes "-1.7 EV" and 3 / 3 becomes "1 EV".
        for (int index = -6; index <= 6; ++index) {
            selector.select_ev(index);
            shown << label_of(selector);
        }
        QCOMPARE(shown, expected);
        QCOMPARE(ricoh_theta_ev_selector::ev_values.size(), std::size_t(13));
        QCOMPARE(ricoh_theta_ev_selector::ev_values.at(-5), -1.7f);
        // One past the last index: the table holds the keys -6 to 6 and nothing beyond them.
        QCOMPARE(ricoh_theta_ev_selector::ev_values.count(7), std::size_t(0));
    }

    void exposure_signal_and_range()
    {
        ricoh_theta_ev_selector selector;
        // The spy has to exist before the first selection, because it records only signals emitted
        // after it is connected.
        QSignalSpy changed(&selector, &ricoh_theta_ev_selector::ev_changed);
        selector.select_ev(-5);
        QCOMPARE(label_of(selector), QStringLiteral("-1.7 EV"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed[0].at(0).toInt(), -5);
        // Choosing the value already selected must stay silent, so the count remains 1.
        selector.select_ev(-5);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(selector.selected_ev(), -5);
        // Out-of-range input is clamped, not refused: 9 becomes the upper end 6, shown as "2 EV".
        selector.select_ev(9);
        QCOMPARE(selector.selected_ev(), 6);
        QCOMPARE(label_of(selector), QStringLiteral("2 EV"));
        right_click(selector);
        QCOMPARE(selector.selected_ev(), 0);
        QCOMPARE(label_of(selector), QStringLiteral("0 EV"));
        QCOMPARE(changed.last().at(0).toInt(), 0);
    }

    // Walks the 61 indices from the shortest to the longest exposure. Index 0 is 1/25000 s, index
    // 44 is the default of 1 s and index 60 is 60 s, so inserting a speed shifts the later indices
    // and the default with them.
    void shutter_speed_labels_for_every_index()
    {
        ricoh_theta_shutter_speed_selector selector;
        QCOMPARE(label_of(selector), QStringLiteral("1s"));
        const QString expected = QStringLiteral(
            "1/25000 1/20000 1/16000 1/12500 1/10000 1/8000 1/6400 1/5000 1/4000 1/3200 1/2500 "
            "1/2000 1/1600 1/1250 1/1000 1/800 1/640 1/500 1/400 1/320 1/250 1/200 1/160 1/125 "
            "1/100 1/80 1/60 1/50 1/40 1/30 1/25 1/20 1/15 1/13 1/10 1/8 1/6 1/5 1/4 1/3 1/2.5 "
            "1/2 1/1.6 1/1.3 1 1.3 1.6 2 2.5 3.2 4 5 6 8 10 13 15 20 25 30 60");
        QStringList shown;
        for (int index = 0; index <= 60; ++index) {
            selector.select_shutter_speed_index(index);
            // Checked before the cut below, since chopped(1) drops the last character whatever it
            // is.
            QVERIFY(label_of(selector).endsWith(QLatin1Char('s')));
            shown << label_of(selector).chopped(1);
        }
        QCOMPARE(shown.join(QLatin1Char(' ')), expected);
        QCOMPARE(ricoh_theta_shutter_speed_selector::shutter_speed_values.size(), std::size_t(61));
    }

    void shutter_speed_signal_and_seconds()
    {
        ricoh_theta_shutter_speed_selector selector;
        QSignalSpy changed(
            &selector, &ricoh_theta_shutter_speed_selector::shutter_speed_index_changed);
        QCOMPARE(selector.selected_shutter_speed(), 1.0f);
        // 44 is the starting index, so this selection changes nothing and must not emit.
        selector.select_shutter_speed_index(44);
        QCOMPARE(changed.count(), 0);
        selector.select_shutter_speed_index(0);
        QCOMPARE(label_of(selector), QStringLiteral("1/25000s"));
        QCOMPARE(changed.count(), 1);
        // Seconds are compared as floats, which QCOMPARE does with a relative tolerance. That is
        // why 1/25000 can be written as 0.00004 here and 1/60 as 0.01666666 further down.
        QCOMPARE(selector.selected_shutter_speed(), 0.00004f);
        selector.select_shutter_speed_index(2);
        QCOMPARE(label_of(selector), QStringLiteral("1/16000s"));
        QCOMPARE(selector.selected_shutter_speed(), 0.0000625f);
        selector.select_shutter_speed_index(26);
        QCOMPARE(selector.selected_shutter_speed(), 0.01666666f);
        selector.select_shutter_speed_index(60);
        QCOMPARE(label_of(selector), QStringLiteral("60s"));
        QCOMPARE(selector.selected_shutter_speed(), 60.0f);
        // Starts from index 60, so landing on 44 proves a real reset and not an unchanged
        // selection.
        right_click(selector);
        QCOMPARE(selector.selected_shutter_speed_index(), 44);
        QCOMPARE(label_of(selector), QStringLiteral("1s"));
    }

    // Values are in hundreds of kelvin: 45 is shown as "4500k". The range is 25 to 100, so 10 is
    // raised to 25 and 250 is lowered to 100.
    void color_temperature()
    {
        ricoh_theta_color_temperature_selector selector;
        QSignalSpy changed(
            &selector, &ricoh_theta_color_temperature_selector::color_temperature_changed);
        QCOMPARE(label_of(selector), QStringLiteral("4500k"));
        QCOMPARE(selector.selected_color_temperature(), 45);
        selector.select_color_temperature(100);
        QCOMPARE(label_of(selector), QStringLiteral("10000k"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed[0].at(0).toInt(), 100);
        selector.select_color_temperature(10);
        QCOMPARE(selector.selected_color_temperature(), 25);
        QCOMPARE(label_of(selector), QStringLiteral("2500k"));
        selector.select_color_temperature(250);
        QCOMPARE(selector.selected_color_temperature(), 100);
        right_click(selector);
        QCOMPARE(selector.selected_color_temperature(), 45);
        QCOMPARE(label_of(selector), QStringLiteral("4500k"));
    }

    void layout()
    {
        ricoh_theta_shutter_speed_selector selector;
        auto* box = qobject_cast<QHBoxLayout*>(selector.layout());
        QVERIFY(box);
        QCOMPARE(box->contentsMargins(), QMargins());
        QCOMPARE(box->spacing(), 5);
        slider* s = slider_of(selector);
        QCOMPARE(s->orientation(), Qt::Horizontal);
        // Equal width, minimum and maximum mean a fixed width, which the surrounding layout can
        // neither stretch nor squeeze.
        QCOMPARE(s->width(), 150);
        QCOMPARE(s->minimumWidth(), 150);
        QCOMPARE(s->maximumWidth(), 150);
        QCOMPARE(s->singleStep(), 1);
        QCOMPARE(s->pageStep(), 1);
        QCOMPARE(s->defaultValue(), 44);
        QCOMPARE(box->indexOf(s), 0);
        // Being greater than 0 puts the label after the slider and also rules out -1, which
        // indexOf returns for a widget that is not in this layout.
        QVERIFY(box->indexOf(selector.findChild<QLabel*>()) > 0);
    }
};

// The generated main creates the application object that widgets need before the tests run. The
// moc include after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_ricoh_theta_selectors)
#include "tst_ricoh_theta_selectors.moc"

/*
 * Tests which pairs of post-processing method ids may be combined, and how the selector's radio
 * buttons follow code and mouse. The pair tests call a static function and need no widget; the
 * others build a selector of their own, so no selection carries over between them. Buttons are
 * found by their visible text, which ties each label to its id. Selecting from code must stay
 * silent, while a click must emit the id.
 */
#include "settings/postprocess_selector.h"
#include "support/event_wait.h"

#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QRadioButton>

namespace {

// Returns the first radio button whose text matches exactly, or null, which the callers also use
// to show that a choice is not offered.
QAbstractButton* button_with_text(postprocess_selector& selector, const QString& text)
{
    for (QRadioButton* button : selector.findChildren<QRadioButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

class tst_postprocess_selector : public QObject {
    Q_OBJECT

private slots:
    void compatibility_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<bool>("compatible");
        // Every pair of the ids 0..5: out-of-range ids combine only with "Don't process".
        for (int a = 0; a <= 5; ++a) {
            for (int b = 0; b <= 5; ++b) {
                // Ids 2 and 4 count as one family, so 2-4 is compatible although the ids differ,
                // while 2-3 is not.
                const bool dolmarin_a = a == 2 || a == 4;
                const bool dolmarin_b = b == 2 || b == 4;
                // Equal ids are not enough: 3-3 passes through its own term, but 0-0 and 5-5 match
                // none and stay incompatible.
                const bool expected
                    = a == 1 || b == 1 || (dolmarin_a && dolmarin_b) || (a == 3 && b == 3);
                QTest::addRow("%d-%d", a, b) << a << b << expected;
            }
        }
    }
    void compatibility()
    {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(bool, compatible);
        QCOMPARE(postprocess_selector::methods_compatible(a, b), compatible);
    }

    // The pairs the post-processing control relies on, spelled out.
    void compatibility_fixed_pairs()
    {
        // Literal results, independent of the expression that fills the table, so a mistake in
        // that expression cannot hide here. Mixed pairs of 2, 3 and 4 are tried in both orders.
        QVERIFY(postprocess_selector::methods_compatible(1, 3));
        QVERIFY(postprocess_selector::methods_compatible(3, 1));
        QVERIFY(postprocess_selector::methods_compatible(2, 4));
        QVERIFY(postprocess_selector::methods_compatible(4, 2));
        QVERIFY(postprocess_selector::methods_compatible(0, 1));
        QVERIFY(!postprocess_selector::methods_compatible(2, 3));
        QVERIFY(!postprocess_selector::methods_compatible(3, 2));
        QVERIFY(!postprocess_selector::methods_compatible(3, 4));
        QVERIFY(!postprocess_selector::methods_compatible(4, 3));
        QVERIFY(!postprocess_selector::methods_compatible(0, 0));
        QVERIFY(!postprocess_selector::methods_compatible(5, 5));
    }

    void buttons_and_ids_data()
    {
        QTest::addColumn<bool>("single_trigger");
        QTest::addColumn<int>("button_count");
        QTest::newRow("with single trigger") << true << 4;
        QTest::newRow("without single trigger") << false << 3;
    }
    void buttons_and_ids()
    {
        QFETCH(bool, single_trigger);
        QFETCH(int, button_count);
        postprocess_selector selector(single_trigger);
        // The count catches a surplus button, which the lookup by text below would miss.
        QCOMPARE(selector.findChildren<QRadioButton*>().size(), button_count);
        // Has to come before the loop: -1 means nothing is selected yet.
        QCOMPARE(selector.selected_method(), -1);

        const QList<QPair<QString, int>> buttons = { { QStringLiteral("Don't process"), 1 },
            { QStringLiteral("Dolmarin"), 2 }, { QStringLiteral("Fendrake"), 3 },
            { QStringLiteral("Dolmarin (Single Trigger)"), 4 } };
        for (const auto& [text, id] : buttons) {
            QAbstractButton* button = button_with_text(selector, text);
            if (id == 4 && !single_trigger) {
                QVERIFY(!button);
                continue;
            }
            // A failed check leaves the test function, so the null button is not dereferenced
            // below.
            QVERIFY2(button, qPrintable(text));
            selector.select_method(id);
            QVERIFY(button->isChecked());
            QCOMPARE(selector.selected_method(), id);
        }
    }

    void select_method_is_silent_and_ignores_unknown_ids()
    {
        postprocess_selector selector(false);
        // Connected before the first selection, so that the final count of 0 covers the valid id
        // as well as the ignored ones.
        QSignalSpy spy(&selector, &postprocess_selector::method_changed);
        selector.select_method(3);
        QCOMPARE(selector.selected_method(), 3);
        selector.select_method(4); // not offered without the single trigger
        QCOMPARE(selector.selected_method(), 3);
        selector.select_method(0);
        selector.select_method(7);
        QCOMPARE(selector.selected_method(), 3);
        QCOMPARE(spy.count(), 0);
    }

    void clicks_emit_also_on_the_checked_button()
    {
        postprocess_selector selector(true);
        selector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&selector, test_support::event_wait_ms()));
        QSignalSpy spy(&selector, &postprocess_selector::method_changed);
        QAbstractButton* fendrake = button_with_text(selector, QStringLiteral("Fendrake"));
        QTest::mouseClick(fendrake, Qt::LeftButton);
        // The button is already checked, so its toggled signal stays quiet; a selector listening
        // to that would give 2 signals in all, not 3.
        QTest::mouseClick(fendrake, Qt::LeftButton);
        QAbstractButton* single
            = button_with_text(selector, QStringLiteral("Dolmarin (Single Trigger)"));
        QTest::mouseClick(single, Qt::LeftButton);
        // Comes before the at() calls, which need three recorded signals to be in range.
        QCOMPARE(spy.count(), 3);
        QCOMPARE(spy.at(0).at(0).toInt(), 3);
        QCOMPARE(spy.at(1).at(0).toInt(), 3);
        QCOMPARE(spy.at(2).at(0).toInt(), 4);
        QCOMPARE(selector.selected_method(), 4);
    }
};

QTEST_MAIN(tst_postprocess_selector)
#include "tst_postprocess_selector.moc"

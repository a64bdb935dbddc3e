/*
 * Checks that a combobox_lineedit selects its whole text when it gets the focus, by a click or by
 * other means. Each test first moves the focus to another button, so that the step under test is a
 * real change of focus, and then waits for the selection to appear.
 */
#include "settings/combobox_lineedit.h"
#include "support/event_wait.h"

#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

class tst_combobox_lineedit : public QObject {
    Q_OBJECT

private slots:
    // A click into the text would place the cursor; the whole text is selected all the same,
    // so typing a name replaces the placeholder.
    void click_selects_whole_text()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* other = new QPushButton(QStringLiteral("other"), &window);
        auto* combo = new QComboBox(&window);
        combo->setEditable(true);
        auto* edit = new ov::combobox_lineedit;
        // The combo box owns the edit from here on. It has no items yet, so the first one added
        // below becomes current and its text appears in the edit.
        combo->setLineEdit(edit);
        combo->addItem(QStringLiteral("Select preset or enter name..."));
        layout->addWidget(other);
        layout->addWidget(combo);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window, test_support::event_wait_ms()));
        other->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(other->hasFocus(), test_support::event_wait_ms());
        // A selection left from before would let the check after the click pass without the click
        // doing anything.
        QVERIFY(!edit->hasSelectedText());

        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(8, edit->height() / 2));
        QTRY_COMPARE_WITH_TIMEOUT(edit->selectedText(),
            QStringLiteral("Select preset or enter name..."), test_support::event_wait_ms());

        // Typing replaces the selection; any part left unselected would still stand in the text.
        QTest::keyClicks(edit, QStringLiteral("Studio A"));
        QCOMPARE(edit->text(), QStringLiteral("Studio A"));
    }

    void keyboard_focus_selects_whole_text()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* other = new QPushButton(QStringLiteral("other"), &window);
        auto* edit = new ov::combobox_lineedit;
        layout->addWidget(other);
        layout->addWidget(edit);
        edit->setText(QStringLiteral("name"));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window, test_support::event_wait_ms()));
        other->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(other->hasFocus(), test_support::event_wait_ms());
        // Drops a selection made earlier, so that only the change of focus below can bring one.
        edit->deselect();
        // A plain line edit selects on Tab only; any other way of getting the focus counts here.
        edit->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(
            edit->selectedText(), QStringLiteral("name"), test_support::event_wait_ms());
    }
};

QTEST_MAIN(tst_combobox_lineedit)
#include "tst_combobox_lineedit.moc"

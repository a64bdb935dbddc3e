/*
 * Exercises message boxes and input dialogs through their static functions, mostly without a modal
 * loop. A test installs a responder, which receives the dialog that the static call built, copies
 * out what is to be compared and returns the int that stands for the dialog's result. The
 * comparisons then run once the static call has returned. Where the real loop matters, a callback
 * is handed to when_modal_opens before the blocking call and works on the open dialog. An
 * installed responder outlasts the test that set it, so cleanup resets both kinds.
 */
#include "support/modal.h"
#include "ov/widgets/input_dialog.h"
#include "ov/widgets/message_box.h"

#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include <functional>

// QTest::addColumn and QFETCH move cell values through Qt's meta-type system. The flag set and the
// single button are different C++ types, so they are declared separately.
Q_DECLARE_METATYPE(QMessageBox::StandardButtons)
Q_DECLARE_METATYPE(QMessageBox::StandardButton)


using test_support::when_modal_opens;

// Qt Test runs the private slots as tests. A slot ending in _data supplies the rows for the slot
// with the same stem, so the two names have to be changed together.
class tst_message_box : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function, and after each row of a data-driven one, even
    // when it failed. Several responders capture locals by reference, so one left installed could
    // write to variables that no longer exist.
    void cleanup()
    {
        ov::message_box::set_test_responder({});
        ov::input_dialog::set_test_responder({});
    }

    // The rows describe one rule: a requested button that is in the set becomes the default,
    // otherwise a button with the accept role does, otherwise there is no default.
    void default_button_data()
    {
        QTest::addColumn<QMessageBox::StandardButtons>("buttons");
        QTest::addColumn<QMessageBox::StandardButton>("requested_default");
        QTest::addColumn<QMessageBox::StandardButton>("expected_default");

        QTest::newRow("ok, none named") << QMessageBox::StandardButtons(QMessageBox::Ok)
                                        << QMessageBox::NoButton << QMessageBox::Ok;
        // Yes and No have roles of their own in Qt, not the accept role, so nothing is picked when
        // the caller names nothing.
        QTest::newRow("yes/no, none named")
            << QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No)
            << QMessageBox::NoButton << QMessageBox::NoButton;
        QTest::newRow("yes/no, no named")
            << QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No) << QMessageBox::No
            << QMessageBox::No;
        QTest::newRow("yes/no, yes named")
            << QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No) << QMessageBox::Yes
            << QMessageBox::Yes;
        QTest::newRow("ok/cancel, ok named")
            << QMessageBox::StandardButtons(QMessageBox::Ok | QMessageBox::Cancel)
            << QMessageBox::Ok << QMessageBox::Ok;
        // Ok has the accept role and Cancel the reject role, so Ok is chosen without being named.
        QTest::newRow("ok/cancel, none named")
            << QMessageBox::StandardButtons(QMessageBox::Ok | QMessageBox::Cancel)
            << QMessageBox::NoButton << QMessageBox::Ok;
        QTest::newRow("retry/cancel, retry named")
            << QMessageBox::StandardButtons(QMessageBox::Retry | QMessageBox::Cancel)
            << QMessageBox::Retry << QMessageBox::Retry;
        // Cancel cannot be the default because it is not in the set. The fallback then finds no
        // accept role in Yes and No, which leaves NoButton.
        QTest::newRow("default not among the buttons")
            << QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No)
            << QMessageBox::Cancel << QMessageBox::NoButton;
        // Abort has the reject role, so even a box with a single button can end up with no
        // default.
        QTest::newRow("abort alone") << QMessageBox::StandardButtons(QMessageBox::Abort)
                                     << QMessageBox::NoButton << QMessageBox::NoButton;
        // Open and Save both have the accept role: the first added in bit order (Save) wins.
        QTest::newRow("two accept buttons")
            << QMessageBox::StandardButtons(QMessageBox::Save | QMessageBox::Open)
            << QMessageBox::NoButton << QMessageBox::Save;
    }

    void default_button()
    {
        QFETCH(QMessageBox::StandardButtons, buttons);
        QFETCH(QMessageBox::StandardButton, requested_default);
        QFETCH(QMessageBox::StandardButton, expected_default);

        // -2 matches no row, not even those expecting NoButton, which is 0. If the responder never
        // ran, the comparison would fail instead of passing by accident.
        QMessageBox::StandardButton seen_default = QMessageBox::StandardButton(-2);
        QMessageBox::StandardButtons seen_buttons;
        // defaultButton() is null when no default was set. That case is mapped to NoButton so that
        // it can be compared like the others.
        ov::message_box::set_test_responder([&](ov::message_box& box) {
            seen_default = box.defaultButton() ? box.standardButton(box.defaultButton())
                                               : QMessageBox::NoButton;
            seen_buttons = box.standardButtons();
            // The answer plays no part here, so Ok is returned even for rows whose box has no Ok
            // button.
            return int(QMessageBox::Ok);
        });
        ov::message_box::warning(nullptr, "t", "x", buttons, requested_default);
        QCOMPARE(seen_buttons, buttons);
        QCOMPARE(seen_default, expected_default);
    }

    void responder_sees_box_and_answers()
    {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        ov::message_box::set_test_responder([&](ov::message_box& box) {
            title = box.windowTitle();
            text = box.text();
            icon = box.icon();
            // The responder's int has to come back as the return value of question().
            return int(QMessageBox::No);
        });
        const auto answer = ov::message_box::question(nullptr, "Delete preset",
            "Really delete \"A\"?", QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
        QCOMPARE(answer, QMessageBox::No);
        QCOMPARE(title, QString("Delete preset"));
        QCOMPARE(text, QString("Really delete \"A\"?"));
        QCOMPARE(icon, QMessageBox::Question);
    }

    // The number in the first column is an index into the array of functions in icon_per_static,
    // so the order of the two must agree.
    void icon_per_static_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QMessageBox::Icon>("icon");
        QTest::newRow("information") << 0 << QMessageBox::Information;
        QTest::newRow("question") << 1 << QMessageBox::Question;
        QTest::newRow("warning") << 2 << QMessageBox::Warning;
        QTest::newRow("critical") << 3 << QMessageBox::Critical;
    }

    void icon_per_static()
    {
        QFETCH(int, which);
        QFETCH(QMessageBox::Icon, icon);
        // NoIcon appears in no row, so an icon that was never recorded shows up as a mismatch.
        QMessageBox::Icon seen = QMessageBox::NoIcon;
        ov::message_box::set_test_responder([&](ov::message_box& box) {
            seen = box.icon();
            return int(QMessageBox::Ok);
        });
        using fn = QMessageBox::StandardButton (*)(QWidget*, const QString&, const QString&,
            QMessageBox::StandardButtons, QMessageBox::StandardButton);
        // question and critical are overloaded with caption variants, and the pointer type selects
        // the overload that takes a button set. Default arguments do not survive a function
        // pointer, which is why the call below spells out all five.
        const fn statics[] = { &ov::message_box::information, &ov::message_box::question,
            &ov::message_box::warning, &ov::message_box::critical };
        statics[which](nullptr, "t", "x", QMessageBox::Ok, QMessageBox::NoButton);
        QCOMPARE(seen, icon);
    }

    void closed_without_button_is_cancel()
    {
        // -1 stands for a box that was closed without pressing a button. Cancel is expected even
        // though neither box below offers a Cancel button, so callers can get an answer they did
        // not list.
        ov::message_box::set_test_responder([](ov::message_box&) { return -1; });
        QCOMPARE(
            ov::message_box::information(nullptr, "t", "x", QMessageBox::Ok, QMessageBox::NoButton),
            QMessageBox::Cancel);
        QCOMPARE(ov::message_box::question(nullptr, "t", "x", "first", "second", QMessageBox::Yes),
            QMessageBox::Cancel);
    }

    // Captions map to buttons by position, and the mapping depends on their number: the third
    // caption is Cancel in a box of three but YesToAll in a box of four.
    void caption_texts_data()
    {
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QList<int>>("buttons");
        QTest::newRow("two") << QStringList { "Continue working", "Quit now" }
                             << QList<int> { QMessageBox::Yes, QMessageBox::No };
        QTest::newRow("three") << QStringList { "Keep", "Replace",
            "Stop" } << QList<int> { QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel };
        QTest::newRow("four") << QStringList { "Yes one", "No one", "Yes all", "No all" }
                              << QList<int> { QMessageBox::Yes, QMessageBox::No,
                                     QMessageBox::YesToAll, QMessageBox::NoToAll };
    }

    void caption_texts()
    {
        QFETCH(QStringList, captions);
        QFETCH(QList<int>, buttons);
        QStringList seen;
        int button_count = 0;
        // A missing button is recorded as text, so the list comparison reports it and no null
        // pointer is followed. Counting the box's buttons as well catches extra ones that the
        // lookup by id would miss.
        ov::message_box::set_test_responder([&](ov::message_box& box) {
            for (int b : buttons) {
                QAbstractButton* button = box.button(QMessageBox::StandardButton(b));
                seen << (button ? button->text() : QString("<missing>"));
            }
            button_count = box.buttons().size();
            // The first button is Yes in each row, which is what the final comparison relies on.
            return buttons.first();
        });
        QMessageBox::StandardButton answer = QMessageBox::NoButton;
        if (captions.size() == 2)
            answer = ov::message_box::question(
                nullptr, "t", "x", captions[0], captions[1], QMessageBox::NoButton);
        else if (captions.size() == 3)
            answer = ov::message_box::question(
                nullptr, "t", "x", captions[0], captions[1], captions[2], QMessageBox::NoButton);
        else
            answer = ov::message_box::question(nullptr, "t", "x", captions[0], captions[1],
                captions[2], captions[3], QMessageBox::NoButton);
        QCOMPARE(seen, captions);
        QCOMPARE(button_count, captions.size());
        QCOMPARE(answer, QMessageBox::Yes);
    }

    // The default is Yes but the responder answers No, so the result cannot have come from the
    // default.
    void critical_with_captions()
    {
        QString yes, no;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        ov::message_box::set_test_responder([&](ov::message_box& box) {
            yes = box.button(QMessageBox::Yes)->text();
            no = box.button(QMessageBox::No)->text();
            icon = box.icon();
            return int(QMessageBox::No);
        });
        QCOMPARE(ov::message_box::critical(nullptr, "t", "x", "Retry", "Give up", QMessageBox::Yes),
            QMessageBox::No);
        QCOMPARE(yes, QString("Retry"));
        QCOMPARE(no, QString("Give up"));
        QCOMPARE(icon, QMessageBox::Critical);
    }

    void style_sheets()
    {
        QString sheet, label_sheet;
        Qt::WindowFlags flags;
        // Sheet and flags are read while the box is at hand. If no label has this object name,
        // label_sheet stays empty and its comparison fails without a null pointer being used.
        ov::message_box::set_test_responder([&](ov::message_box& box) {
            sheet = box.styleSheet();
            flags = box.windowFlags();
            if (auto* label = box.findChild<QLabel*>("qt_msgboxex_icon_label"))
                label_sheet = label->styleSheet();
            return int(QMessageBox::Ok);
        });
        ov::message_box::information(nullptr, "t", "x", QMessageBox::Ok, QMessageBox::NoButton);
        // The start, one rule from the middle and the end are pinned, so other rules in between
        // can change without failing here.
        QVERIFY(sheet.startsWith("* {background-color: rgb(47,47,47);color: rgb(198,213,210); }"));
        QVERIFY(sheet.contains("border-image:url(:/gui/button/dark_pressed.png) 3 stretch;"));
        QVERIFY(sheet.endsWith("QAbstractButton::disabled{color:rgba(129,136,133,50%);}"));
        QCOMPARE(label_sheet,
            QString("background: none; background-color: rgb(47,47,47); color: "
                    "rgb(184,196,191);"));
        QVERIFY(flags & Qt::MSWindowsFixedSizeDialogHint);
        // The images the sheet names must be in the toolkit's bundle.
        QVERIFY(QFile::exists(":/gui/button/dark_normal.png"));
        QVERIFY(QFile::exists(":/gui/button/dark_pressed.png"));
        QVERIFY(QFile::exists(":/gui/combobox/arrow.png"));
    }

    // The modal loop itself, without the responder.
    void escape_on_ok_cancel_gives_cancel()
    {
        // The callback has to be registered first because the static call blocks until the box
        // closes. Ok is the default, so getting Cancel shows that Escape did not press it.
        when_modal_opens([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
        QCOMPARE(ov::message_box::warning(
                     nullptr, "t", "x", QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok),
            QMessageBox::Cancel);
    }

    void done_minus_one_gives_cancel()
    {
        // Escape in a QMessageBox with Yes and No counts as No. Ending the dialog with -1 reaches
        // the path where no button was pressed, through the real loop.
        when_modal_opens([](QWidget* modal) { static_cast<QDialog*>(modal)->done(-1); });
        QCOMPARE(ov::message_box::question(
                     nullptr, "t", "x", QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton),
            QMessageBox::Cancel);
    }

    void clicking_a_caption_button()
    {
        // The button is found by its caption. "Quit now" is the second one and so means No, while
        // the default is Yes, so the click must have decided the answer.
        when_modal_opens([](QWidget* modal) {
            for (auto* b : modal->findChildren<QPushButton*>())
                if (b->text() == "Quit now")
                    b->click();
        });
        QCOMPARE(ov::message_box::question(
                     nullptr, "t", "x", "Continue working", "Quit now", QMessageBox::Yes),
            QMessageBox::No);
    }

    void enter_presses_default()
    {
        // The key goes to the dialog itself, which presses its default button. Naming No as the
        // default makes the result differ from the first button.
        when_modal_opens([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Return); });
        QCOMPARE(ov::message_box::question(
                     nullptr, "t", "x", QMessageBox::Yes | QMessageBox::No, QMessageBox::No),
            QMessageBox::No);
    }

    // Input dialogs.
    void get_item_data()
    {
        // get_item offers "a", "b" and "c", so 0 to 2 are valid indexes; -1 and 3 lie just outside
        // and start with empty text. The initial column also serves as the expected result.
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<bool>("ok");
        QTest::newRow("second item, accepted") << 1 << true << "b" << true;
        QTest::newRow("negative, cancelled") << -1 << false << "" << false;
        QTest::newRow("past the end, cancelled") << 3 << false << "" << false;
        QTest::newRow("first, cancelled") << 0 << false << "a" << false;
    }

    void get_item()
    {
        QFETCH(int, current);
        QFETCH(bool, accept);
        QFETCH(QString, initial);
        QFETCH(bool, ok);
        // The marker differs from the empty string that two rows expect, so a responder that did
        // not run is noticed.
        QString seen_initial = "<unset>";
        QString sheet;
        ov::input_dialog::set_test_responder([&](QInputDialog& dialog) {
            seen_initial = dialog.textValue();
            sheet = dialog.styleSheet();
            return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        // Starting from the opposite of the expected value makes the check fail if get_item never
        // writes the flag.
        bool accepted = !ok;
        const QString result = ov::input_dialog::get_item(
            nullptr, "Camera", "Choose", { "a", "b", "c" }, current, false, &accepted);
        QCOMPARE(seen_initial, initial);
        // The responder changes nothing, so accepting and cancelling both return the starting
        // text. A cancelled call with index 0 gives "a", and the flag alone tells the two cases
        // apart.
        QCOMPARE(result, initial);
        QCOMPARE(accepted, ok);
        QCOMPARE(sheet, QString::fromLatin1(ov::input_dialog_style()));
    }

    void get_item_editable_returns_new_text()
    {
        ov::input_dialog::set_test_responder([](QInputDialog& dialog) {
            dialog.setTextValue("not listed");
            return int(QDialog::Accepted);
        });
        bool ok = false;
        // The result is not in the list, so it must come from the dialog's text and not from a
        // lookup by index.
        QCOMPARE(ov::input_dialog::get_item(nullptr, "t", "l", { "a" }, 0, true, &ok),
            QString("not listed"));
        QVERIFY(ok);
    }

    // Cancelling a text dialog gives a null string: neither the typed text nor the "start" passed
    // in. This differs from get_item, which returns the starting item.
    void text_cancel_is_null()
    {
        ov::input_dialog::set_test_responder([](QInputDialog& dialog) {
            dialog.setTextValue("typed");
            return int(QDialog::Rejected);
        });
        bool ok = true;
        QVERIFY(ov::input_dialog::get_text(nullptr, "t", "l", QLineEdit::Normal, "start", &ok)
                    .isNull());
        QVERIFY(!ok);
        // The first call has just cleared the flag, so it is set again to show that the second
        // call clears it too.
        ok = true;
        QVERIFY(ov::input_dialog::get_multi_line_text(nullptr, "t", "l", "start", &ok).isNull());
        QVERIFY(!ok);
    }

    void multi_line_uses_plain_text_edit()
    {
        bool plain = false;
        ov::input_dialog::set_test_responder([&](QInputDialog& dialog) {
            plain = dialog.testOption(QInputDialog::UsePlainTextEditForTextInput);
            dialog.setTextValue("line 1\nline 2");
            return int(QDialog::Accepted);
        });
        // The null pointer covers callers that do not ask whether the dialog was accepted.
        QCOMPARE(ov::input_dialog::get_multi_line_text(nullptr, "t", "l", "", nullptr),
            QString("line 1\nline 2"));
        QVERIFY(plain);
    }

    void numbers_real_dialog()
    {
        // Typed value is ignored on Cancel: the value passed in comes back.
        when_modal_opens([](QWidget* modal) {
            auto* spin = modal->findChild<QSpinBox*>();
            // QVERIFY returns from the enclosing function, which is this lambda and not the test.
            // On failure the lines after it are skipped and the dialog is not closed from here.
            QVERIFY(spin);
            spin->setValue(42);
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        bool ok = true;
        QCOMPARE(ov::input_dialog::get_int(nullptr, "t", "l", 5, 0, 100, 1, &ok), 5);
        QVERIFY(!ok);

        // The callback is registered again for the second dialog. This time 42 is accepted and
        // returned, and ok, left false by the first call, has to turn true.
        when_modal_opens([](QWidget* modal) {
            auto* spin = modal->findChild<QSpinBox*>();
            QVERIFY(spin);
            spin->setValue(42);
            static_cast<QDialog*>(modal)->accept();
        });
        QCOMPARE(ov::input_dialog::get_int(nullptr, "t", "l", 5, 0, 100, 1, &ok), 42);
        QVERIFY(ok);

        double seen_max = 0;
        int seen_decimals = 0;
        // From here a responder stands in for the loop until cleanup, so the parts with real
        // dialogs come first. 7.25 lies within 0 to 10 and fits two decimals, so the dialog
        // neither clamps nor rounds it.
        ov::input_dialog::set_test_responder([&](QInputDialog& dialog) {
            seen_max = dialog.doubleMaximum();
            seen_decimals = dialog.doubleDecimals();
            dialog.setDoubleValue(7.25);
            return int(QDialog::Accepted);
        });
        QCOMPARE(ov::input_dialog::get_double(nullptr, "t", "l", 1.5, 0.0, 10.0, 2, &ok), 7.25);
        QCOMPARE(seen_max, 10.0);
        QCOMPARE(seen_decimals, 2);
    }
};

// Defines main with a QApplication. The class is declared in a .cpp file, so its moc output has to
// be included below it.
QTEST_MAIN(tst_message_box)
#include "tst_message_box.moc"

/*
 * Asks the user for a number, a list item or a text in a dark-styled QInputDialog and returns the
 * answer. Each getter creates the dialog on the stack, styles and fills it, and passes it to run,
 * which shows it or hands it to an installed test responder. The responder is shared by the whole
 * process and stays until replaced. The ok argument tells an accepted answer from a cancelled one.
 */
#include "ov/widgets/input_dialog.h"

#include "ov_resources.h"

#include <QtWidgets/QComboBox>

namespace ov {

namespace {

input_dialog::responder& test_responder()
{
    static input_dialog::responder answer;
    return answer;
}

} // namespace

// The returned literal lives as long as the program and must not be freed. Its rules select by
// widget type, so they reach the buttons, edits and combo boxes inside the dialog. The first
// button block stands between comment marks and has no effect.
const char* input_dialog_style()
{
    return "* {background: none;background-color: rgb(47,47,47);border-image: none;color: "
           "rgb(198,213,210); }/*QAbstractButton { background-color: rgb(99,99,99); "
           "}*/QAbstractButton{padding-left:0.5em; padding-top: 0.5ex; padding-right: 0.5em; "
           "padding-bottom: 0.25ex; border-style:none;border-width:3px;border-image:url(:/gui/"
           "button/dark_normal.png) 3 stretch;}QAbstractButton::pressed{border-style:none;"
           "border-width:3px;border-image:url(:/gui/button/dark_pressed.png) 3 stretch;}"
           "QAbstractButton::hover{color:#f0f0f0;}QAbstractButton::disabled{color:rgba(129,136,"
           "133,50%);}QLineEdit { border: 1px solid rgb(99,99,99); background-color: "
           "rgb(38,38,38); }QComboBox{padding-left:0.2em;margin-top:0px;margin-bottom:0px;"
           "outline:0px;selection-background-color:rgb(200,210,200);font-size:12px;background-"
           "color:rgb(36,36,36);border: 1px solid rgb(99,99,99);selection-color:#000;}QComboBox "
           "QAbstractItemView{margin-top:0px;margin-bottom:0px;outline:0px;selection-background-"
           "color:rgb(200,210,200);background-color:rgb(36,36,36);border: 1px solid "
           "rgb(99,99,99);selection-color:#000;}QComboBox QAbstractItemView::item{padding-left:"
           "0.5em;}QComboBox::drop-down{outline:0px;selection-background-color:rgb(200,210,200);"
           "border-width:0px;border-left:1px solid rgb(99,99,99);}QComboBox::down-arrow{image:"
           "url(:/gui/combobox/arrow.png);width:20;}QToolTip{border:1px solid rgb(99,99,99);"
           "background-image:none;background-color:rgb(47,47,47);}QScrollBar:vertical{border: "
           "none; background-color:rgb(47,47,47); width:11px; margin: 0px 0px 0px 0px; "
           "}QScrollBar::handle:vertical{border: 1px solid black; border-radius: 5px; background: "
           "rgb(0,0,0); min-height: 20px;}QScrollBar::add-line:vertical{background: black; "
           "height: 0px; subcontrol-position: bottom; subcontrol-origin: margin;}QScrollBar::sub-"
           "line:vertical{background: black; height: 0px; subcontrol-position: top; "
           "subcontrol-origin: margin;}";
}

void style_dialog(QInputDialog& dialog)
{
    // Comes first because the style sheet refers to pictures under :/gui.
    init_toolkit_resources();
    dialog.setStyleSheet(QString::fromLatin1(input_dialog_style()));
}

// Passing an empty responder brings the real dialogs back.
void input_dialog::set_test_responder(responder answer)
{
    test_responder() = std::move(answer);
}

// A responder receives the dialog fully set up, so it can check the texts, set a value and return
// QDialog::Accepted. Any other result counts as cancelled. A null ok is allowed.
bool input_dialog::run(QInputDialog& dialog, bool* ok)
{
    const responder& answer = test_responder();
    const int result = answer ? answer(dialog) : dialog.exec();
    const bool accepted = result == QDialog::Accepted;
    if (ok)
        *ok = accepted;
    return accepted;
}

double input_dialog::get_double(QWidget* parent, const QString& title, const QString& label,
    double value, double min, double max, int decimals, bool* ok, Qt::WindowFlags flags)
{
    QInputDialog dialog(parent, flags);
    style_dialog(dialog);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    // The spin box rounds its limits and value to the decimals in force and clamps the value to
    // the range, so the order is decimals, range, value. Otherwise 0.125 could lose its third
    // decimal before three were allowed.
    dialog.setDoubleDecimals(decimals);
    dialog.setDoubleRange(min, max);
    dialog.setDoubleValue(value);
    // Cancelling returns the value exactly as passed, even outside the range: with 150 and a
    // maximum of 100 the box shows 100, accepting gives 100 and cancelling gives 150.
    return run(dialog, ok) ? dialog.doubleValue() : value;
}

int input_dialog::get_int(QWidget* parent, const QString& title, const QString& label, int value,
    int min, int max, int step, bool* ok, Qt::WindowFlags flags)
{
    QInputDialog dialog(parent, flags);
    style_dialog(dialog);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    // Set before the value, which would otherwise be clamped to the dialog's previous range.
    dialog.setIntRange(min, max);
    dialog.setIntValue(value);
    dialog.setIntStep(step);
    return run(dialog, ok) ? dialog.intValue() : value;
}

QString input_dialog::get_item(QWidget* parent, const QString& title, const QString& label,
    const QStringList& items, int current, bool editable, bool* ok, Qt::WindowFlags flags,
    Qt::InputMethodHints hints)
{
    // An index outside the list, such as -1 or items.size(), means no preselection; the initial
    // text is then empty, and so is the result of cancelling.
    const QString initial
        = (current >= 0 && current < items.size()) ? items.at(current) : QString();
    QInputDialog dialog(parent, flags);
    style_dialog(dialog);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    // The items go in before the text, so that the text can select its match among them.
    dialog.setComboBoxItems(items);
    dialog.setTextValue(initial);
    dialog.setComboBoxEditable(editable);
    dialog.setInputMethodHints(hints);
    // Qt's combo box would otherwise show the first item, which the operator never chose.
    if (initial.isEmpty()) {
        // findChild gives null when the dialog holds no combo box, and there is then nothing to
        // deselect.
        if (auto* combo = dialog.findChild<QComboBox*>())
            combo->setCurrentIndex(-1);
    }
    return run(dialog, ok) ? dialog.textValue() : initial;
}

QString input_dialog::get_multi_line_text(QWidget* parent, const QString& title,
    const QString& label, const QString& text, bool* ok, Qt::WindowFlags flags,
    Qt::InputMethodHints hints)
{
    QInputDialog dialog(parent, flags);
    style_dialog(dialog);
    // The multi-line editor is chosen before the text is set, because a single-line edit cannot
    // show line breaks.
    dialog.setOptions(QInputDialog::UsePlainTextEditForTextInput);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(text);
    dialog.setInputMethodHints(hints);
    // Unlike the number getters, cancelling gives an empty string and not the text passed in. An
    // accepted empty text looks the same, so a caller that wants to keep the old text has to check
    // ok.
    return run(dialog, ok) ? dialog.textValue() : QString();
}

QString input_dialog::get_text(QWidget* parent, const QString& title, const QString& label,
    QLineEdit::EchoMode mode, const QString& text, bool* ok, Qt::WindowFlags flags,
    Qt::InputMethodHints hints)
{
    QInputDialog dialog(parent, flags);
    style_dialog(dialog);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(text);
    // The echo mode changes only what is displayed; textValue still returns the characters typed.
    dialog.setTextEchoMode(mode);
    dialog.setInputMethodHints(hints);
    // Cancelling gives an empty string here as well, whatever text was passed in.
    return run(dialog, ok) ? dialog.textValue() : QString();
}

} // namespace ov

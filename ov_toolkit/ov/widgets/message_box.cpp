/*
 * Builds a dark modal message box, waits for an answer and returns it as a standard button. The
 * information, question, warning and critical functions lead to show(), which constructs the box
 * without buttons, has setup_buttons() add them, replaces captions and ends in run(). That order
 * matters, because a caption can only be put on a button that already exists. run() asks the
 * responder if one is set and otherwise opens the modal loop; the responder is one function shared
 * by the whole process.
 */
#include "ov/widgets/message_box.h"

#include "ov_resources.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace ov {

namespace {

// Holds the one responder for all boxes. As a local static it is built on first use, whatever the
// order in which other static objects are initialised.
message_box::responder& test_responder()
{
    static message_box::responder answer;
    return answer;
}

const char* const icon_label_style
    = "background: none; background-color: rgb(47,47,47); color: rgb(184,196,191);";

} // namespace

// The "*" rule also colours the child widgets of the box. The first QAbstractButton block stands
// inside a style-sheet comment and has no effect.
const char* message_box::box_style()
{
    return "* {background-color: rgb(47,47,47);color: rgb(198,213,210); }/*QAbstractButton { "
           "background-color: rgb(36,36,36);background-image: none;border-image: none; "
           "}*/QAbstractButton{padding-left:0.5em; padding-top: 0.5ex; padding-right: 0.5em; "
           "padding-bottom: 0.25ex; border-style:none;border-width:3px;border-image:url(:/gui/"
           "button/dark_normal.png) 3 stretch;}QAbstractButton::pressed{border-style:none;"
           "border-width:3px;border-image:url(:/gui/button/dark_pressed.png) 3 stretch;}"
           "QAbstractButton::hover{color:#f0f0f0;}QAbstractButton::disabled{color:rgba(129,136,"
           "133,50%);}";
}

message_box::message_box(QMessageBox::Icon icon, const QString& title, const QString& text,
    QMessageBox::StandardButtons buttons, QWidget* parent)
    : QMessageBox(icon, title, text, buttons, parent,
        Qt::WindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint))
{
    // Comes before the style sheet, which names its button images by resource path.
    init_toolkit_resources();
    setStyleSheet(QString::fromLatin1(box_style()));
}

message_box::~message_box() = default;

void message_box::set_test_responder(responder answer)
{
    test_responder() = std::move(answer);
}

void message_box::setup_buttons(
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton default_button)
{
    // This is Qt's own object name for the icon label. If no child has that name, the step is
    // skipped and the box's style applies.
    if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")))
        label->setStyleSheet(QString::fromLatin1(icon_label_style));

    auto* button_box = findChild<QDialogButtonBox*>();
    // The standard buttons are single bits, so doubling walks from Ok (0x400) to RestoreDefaults
    // (0x8000000). For Yes | No with default No, Yes (0x4000) is added first and passed over as
    // default, then No (0x10000) is added and made the default.
    for (quint64 bit = QMessageBox::Ok; bit <= QMessageBox::RestoreDefaults; bit <<= 1) {
        const auto which = static_cast<QMessageBox::StandardButton>(bit);
        if (!(buttons & which))
            continue;
        QPushButton* added = addButton(which);
        if (defaultButton() || !added)
            continue;
        // Without a requested default, the first button with the accept role gets it, and later
        // ones are passed over because defaultButton() is then set. Yes has the yes role instead,
        // so a Yes | No box is given no default here.
        if (default_button == QMessageBox::NoButton) {
            if (button_box && button_box->buttonRole(added) == QDialogButtonBox::AcceptRole)
                setDefaultButton(added);
        } else if (which == default_button) {
            setDefaultButton(added);
        }
    }
}

QMessageBox::StandardButton message_box::run()
{
    const responder& answer = test_responder();
    const int code = answer ? answer(*this) : exec();
    // A box closed without a button counts as Cancel even if it has no Cancel button, so callers
    // of a Yes | No box must be ready for that answer too.
    if (code == -1)
        return QMessageBox::Cancel;
    // A responder's code is the answer itself. No button need have been clicked, so
    // clickedButton() could not tell it.
    if (answer)
        return static_cast<QMessageBox::StandardButton>(code);
    return standardButton(clickedButton());
}

QMessageBox::StandardButton message_box::show(QMessageBox::Icon icon, QWidget* parent,
    const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
    QMessageBox::StandardButton default_button, const QStringList& captions)
{
    message_box box(icon, title, text, QMessageBox::NoButton, parent);
    box.setup_buttons(buttons, default_button);

    // Captions follow the order Yes, No, Cancel / YesToAll / NoToAll as the callers list them.
    static const QMessageBox::StandardButton caption_order_3[]
        = { QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel };
    static const QMessageBox::StandardButton caption_order_4[]
        = { QMessageBox::Yes, QMessageBox::No, QMessageBox::YesToAll, QMessageBox::NoToAll };
    // Two captions also use the three-button order and stop after No. A list must hold no more
    // than four captions, so that the index below stays inside the chosen array.
    const QMessageBox::StandardButton* order
        = captions.size() == 4 ? caption_order_4 : caption_order_3;
    for (int i = 0; i < captions.size(); ++i) {
        // A caption whose button was not requested is dropped.
        if (QAbstractButton* b = box.button(order[i]))
            b->setText(captions.at(i));
    }
    return box.run();
}

QMessageBox::StandardButton message_box::information(QWidget* parent, const QString& title,
    const QString& text, QMessageBox::StandardButtons buttons,
    QMessageBox::StandardButton default_button)
{
    return show(QMessageBox::Information, parent, title, text, buttons, default_button, {});
}

QMessageBox::StandardButton message_box::question(QWidget* parent, const QString& title,
    const QString& text, QMessageBox::StandardButtons buttons,
    QMessageBox::StandardButton default_button)
{
    return show(QMessageBox::Question, parent, title, text, buttons, default_button, {});
}

QMessageBox::StandardButton message_box::warning(QWidget* parent, const QString& title,
    const QString& text, QMessageBox::StandardButtons buttons,
    QMessageBox::StandardButton default_button)
{
    return show(QMessageBox::Warning, parent, title, text, buttons, default_button, {});
}

QMessageBox::StandardButton message_box::critical(QWidget* parent, const QString& title,
    const QString& text, QMessageBox::StandardButtons buttons,
    QMessageBox::StandardButton default_button)
{
    return show(QMessageBox::Critical, parent, title, text, buttons, default_button, {});
}

QMessageBox::StandardButton message_box::question(QWidget* parent, const QString& title,
    const QString& text, const QString& first, const QString& second,
    QMessageBox::StandardButton default_button)
{
    return show(QMessageBox::Question, parent, title, text, QMessageBox::Yes | QMessageBox::No,
        default_button, { first, second });
}

QMessageBox::StandardButton message_box::question(QWidget* parent, const QString& title,
    const QString& text, const QString& first, const QString& second, const QString& third,
    QMessageBox::StandardButton default_button)
{
    return show(QMessageBox::Question, parent, title, text,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, default_button,
        { first, second, third });
}

QMessageBox::StandardButton message_box::question(QWidget* parent, const QString& title,
    const QString& text, const QString& first, const QString& second, const QString& third,
    const QString& fourth, QMessageBox::StandardButton default_button)
{
    // The flags carry no order: the third caption goes to YesToAll, although its bit comes second,
    // before that of No.
    return show(QMessageBox::Question, parent, title, text,
        QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::NoToAll,
        default_button, { first, second, third, fourth });
}

QMessageBox::StandardButton message_box::critical(QWidget* parent, const QString& title,
    const QString& text, const QString& first, const QString& second,
    QMessageBox::StandardButton default_button)
{
    return show(QMessageBox::Critical, parent, title, text, QMessageBox::Yes | QMessageBox::No,
        default_button, { first, second });
}

} // namespace ov

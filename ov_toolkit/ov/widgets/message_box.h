#pragma once

#include <QtWidgets/QMessageBox>

#include <functional>

namespace ov {

// The toolkit's modal message box in the dark look. Every component tells the operator
// something through these statics and acts on the returned standard button.
class message_box : public QMessageBox {
public:
    message_box(QMessageBox::Icon icon, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons, QWidget* parent);
    ~message_box() override;

    static QMessageBox::StandardButton information(QWidget* parent, const QString& title,
        const QString& text, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton default_button);
    static QMessageBox::StandardButton question(QWidget* parent, const QString& title,
        const QString& text, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton default_button);
    static QMessageBox::StandardButton warning(QWidget* parent, const QString& title,
        const QString& text, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton default_button);
    static QMessageBox::StandardButton critical(QWidget* parent, const QString& title,
        const QString& text, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton default_button);

    // Yes shows `first`, No shows `second`.
    static QMessageBox::StandardButton question(QWidget* parent, const QString& title,
        const QString& text, const QString& first, const QString& second,
        QMessageBox::StandardButton default_button);
    // Yes, No and Cancel show `first`, `second` and `third`.
    static QMessageBox::StandardButton question(QWidget* parent, const QString& title,
        const QString& text, const QString& first, const QString& second, const QString& third,
        QMessageBox::StandardButton default_button);
    // Yes, No, YesToAll and NoToAll show `first`, `second`, `third` and `fourth`.
    static QMessageBox::StandardButton question(QWidget* parent, const QString& title,
        const QString& text, const QString& first, const QString& second, const QString& third,
        const QString& fourth, QMessageBox::StandardButton default_button);
    // Yes shows `first`, No shows `second`.
    static QMessageBox::StandardButton critical(QWidget* parent, const QString& title,
        const QString& text, const QString& first, const QString& second,
        QMessageBox::StandardButton default_button);

    // Answers boxes instead of the operator: called with the fully built box in place of its
    // exec(); returns what exec() would (a standard button, or -1 for a box closed without
    // one). Tests set it so that refusals never wait for a person. An empty function restores
    // the modal loop.
    using responder = std::function<int(message_box& box)>;
    static void set_test_responder(responder answer);

    // Adds the requested standard buttons in bit order and picks the default button.
    void setup_buttons(
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton default_button);

    static const char* box_style();

private:
    static QMessageBox::StandardButton show(QMessageBox::Icon icon, QWidget* parent,
        const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton default_button, const QStringList& captions);
    QMessageBox::StandardButton run();
};

} // namespace ov

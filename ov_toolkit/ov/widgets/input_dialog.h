#pragma once

#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLineEdit>

#include <functional>

namespace ov {

// Applies the toolkit's dark input-dialog style sheet.
void style_dialog(QInputDialog& dialog);
const char* input_dialog_style();

// Modal value input in the dark look. Each call builds a dialog, runs it and returns the value
// when accepted, or the documented fallback when not.
class input_dialog {
public:
    static double get_double(QWidget* parent, const QString& title, const QString& label,
        double value, double min, double max, int decimals, bool* ok, Qt::WindowFlags flags = {});
    static int get_int(QWidget* parent, const QString& title, const QString& label, int value,
        int min, int max, int step, bool* ok, Qt::WindowFlags flags = {});
    static QString get_item(QWidget* parent, const QString& title, const QString& label,
        const QStringList& items, int current, bool editable, bool* ok, Qt::WindowFlags flags = {},
        Qt::InputMethodHints hints = Qt::ImhNone);
    static QString get_multi_line_text(QWidget* parent, const QString& title, const QString& label,
        const QString& text, bool* ok, Qt::WindowFlags flags = {},
        Qt::InputMethodHints hints = Qt::ImhNone);
    static QString get_text(QWidget* parent, const QString& title, const QString& label,
        QLineEdit::EchoMode mode, const QString& text, bool* ok, Qt::WindowFlags flags = {},
        Qt::InputMethodHints hints = Qt::ImhNone);

    // Answers dialogs instead of the operator: called with the built dialog in place of its
    // exec(); may change its value and returns QDialog::Accepted or QDialog::Rejected.
    using responder = std::function<int(QInputDialog& dialog)>;
    static void set_test_responder(responder answer);

private:
    static bool run(QInputDialog& dialog, bool* ok);
};

} // namespace ov

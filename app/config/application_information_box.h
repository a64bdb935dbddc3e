#pragma once

#include <QtCore/QString>

class QShortcut;
class QWidget;

namespace ov {

// The "Application Information" box: operating system, ABI, the compiler that built the
// program and the source revisions, on Ctrl+Shift+G from anywhere in the application.
class application_information_box {
public:
    application_information_box() = delete;

    // Installs the application-wide shortcut on `parent`; it lives as long as `parent`, which
    // also parents the box.
    static QShortcut* install(QWidget* parent);

    // Builds the text anew and shows it modally.
    static void show(QWidget* parent);
    static QString text();

    // The compiler that built this program, e.g. "GCC" and "12.2.0".
    static QString compiler_name();
    static QString compiler_version();
};

} // namespace ov

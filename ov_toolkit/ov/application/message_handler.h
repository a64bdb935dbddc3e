#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

namespace ov {

// Installs (or, with install false, removes) the program's Qt message handler. With context on,
// each line also names the source file, line and function that logged it.
void install_qt_message_handler(bool install, bool with_context);

// The handler itself: prefixes the message by its type and writes it to std::cout
// ("Debug: ", "Info: ", "Warning: ") or std::cerr ("Critical: ", "Fatal: ").
void qt_message_handler(QtMsgType type, const QMessageLogContext& context, const QString& message);

} // namespace ov

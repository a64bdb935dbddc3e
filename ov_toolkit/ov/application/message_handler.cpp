/*
 * Routes Qt's log messages to the standard streams, one line per message.
 * install_qt_message_handler stores the context choice in an atomic flag and registers the handler
 * with Qt, which may then call it from any thread that logs. The handler builds the text, adds the
 * source position if the flag is on, and picks stream and prefix by type.
 */
#include "ov/application/message_handler.h"

#include <QtCore/QObject>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QMessageBox>

#include <atomic>
#include <iostream>
#include <string>

namespace ov {

namespace {

std::atomic<bool> with_context_flag { false };

// One write per line: lines of different threads may follow each other in any order, but
// never break into each other.
void write_line(std::ostream& stream, const char* prefix, const std::string& text)
{
    // Joining prefix, text and line break first lets the line go out in a single write call.
    std::string line(prefix);
    line += text;
    line += stream.widen('\n');
    stream.write(line.data(), static_cast<std::streamsize>(line.size()));
    stream.flush();
}

} // namespace

void install_qt_message_handler(bool install, bool with_context)
{
    // Set before the handler is registered, so the first message it gets already follows the new
    // choice.
    with_context_flag = with_context;
    // A null handler brings Qt's default one back.
    qInstallMessageHandler(install ? &qt_message_handler : nullptr);
}

void qt_message_handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QByteArray local = message.toLocal8Bit();
    std::string text(local.constData()); // up to the first zero byte
    // Qt leaves file and function null where a build records no log context.
    if (with_context_flag && context.file && context.function) {
        text += " (";
        text += context.file;
        text += ':';
        text += std::to_string(context.line);
        text += ", ";
        text += context.function;
        text += ')';
    }

    switch (type) {
    case QtDebugMsg:
        write_line(std::cout, "Debug: ", text);
        break;
    case QtInfoMsg:
        write_line(std::cout, "Info: ", text);
        break;
    case QtWarningMsg:
        if (text == "libpng warning: iCCP: known incorrect sRGB profile")
            break;
        write_line(std::cout, "Warning: ", text);
        break;
    case QtCriticalMsg:
        write_line(std::cerr, "Critical: ", text);
        break;
    case QtFatalMsg:
        write_line(std::cerr, "Fatal: ", text);
        // The box blocks until it is dismissed; Qt aborts the program once the handler has
        // returned from a fatal message.
        QMessageBox::critical(nullptr, QObject::tr("Fatal error"),
            QObject::tr("%1 encountered a fatal error and must be terminated:\n%2")
                .arg(QGuiApplication::applicationDisplayName(), message),
            QMessageBox::Ok);
        break;
    }
}

} // namespace ov

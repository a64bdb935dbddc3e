/*
 * Collects platform, compiler and revision details into one text and shows it in a message box
 * when an application-wide shortcut fires. The compiler lines are fixed by preprocessor tests at
 * build time, the system lines are queried on each call.
 */
#include "config/application_information_box.h"

#include "config/git_version.h"
#include "ov/widgets/message_box.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSysInfo>
#include <QtGui/QKeySequence>
#include <QtWidgets/QShortcut>

namespace ov {

QShortcut* application_information_box::install(QWidget* parent)
{
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_G), parent);
    shortcut->setContext(Qt::ApplicationShortcut);
    // `parent` is also the connection's context, so the lambda cannot run with a destroyed parent.
    QObject::connect(shortcut, &QShortcut::activated, parent, [parent] { show(parent); });
    return shortcut;
}

void application_information_box::show(QWidget* parent)
{
    // The title in the operator's language; the lines below it stay as support reads them.
    message_box::information(parent,
        QCoreApplication::translate("ov::application_information_box", "Application Information"),
        text(), QMessageBox::Ok, QMessageBox::NoButton);
}

QString application_information_box::text()
{
    QString info = QStringLiteral("OS: %1\n").arg(QSysInfo::prettyProductName());
    info += QStringLiteral("ABI: %1\n").arg(QSysInfo::buildAbi());
    // Named after the compiler that actually built the program.
    info += QStringLiteral("%1 Version: %2\n").arg(compiler_name(), compiler_version());
    info += QStringLiteral("\n") + QString::fromStdString(git_version::versions_formatted());
    return info;
}

// Clang defines __GNUC__ as well, so it has to be tested first; otherwise a clang build would be
// named GCC.
QString application_information_box::compiler_name()
{
#if defined(__clang__)
    return QStringLiteral("clang");
#elif defined(__GNUC__)
    return QStringLiteral("GCC");
#elif defined(_MSC_VER)
    return QStringLiteral("MSVC");
#else
    return QStringLiteral("Compiler");
#endif
}

// The tests must keep the order used in compiler_name, or name and version would describe
// different compilers.
QString application_information_box::compiler_version()
{
#if defined(__clang__)
    return QStringLiteral(__clang_version__).trimmed();
#elif defined(__GNUC__)
    return QStringLiteral(__VERSION__).trimmed();
#elif defined(_MSC_VER)
    // This macro is a number, not a string literal like the two above.
    return QString::number(_MSC_FULL_VER);
#else
    return QStringLiteral("unknown");
#endif
}

} // namespace ov

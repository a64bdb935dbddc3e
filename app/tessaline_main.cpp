#include "tessaline_main.h"

#include "mainwindow/main_window.h"

#include "ov/application/application.h"
#include "ov/application/desktop_appearance.h"
#include "ov/application/language.h"
#include "ov/application/message_handler.h"
#include "ov/application/proxy_style.h"
#include "ov/application/qsettings_redirect.h"
#include "ov/application/termination_signals.h"
#include "ov/application/time_zone.h"
#include "ov/widgets/console_capture.h"
#include "tessaline_resources.h"

#include <QtGui/QIcon>

int tessaline_main(int argc, char** argv, const std::function<void()>& prepare,
    const std::function<void(MainWindow&)>& started)
{
    // Before the first line: a console that nobody reads (a full pipe) would otherwise hold the
    // start at that line, and the application log would never see what came before it. Declared
    // first, it goes last, after the window and the application object.
    const ov::console_capture::program_scope console;
    ov::pin_system_time_zone();
    ov::install_qt_message_handler(true, false);

    QCoreApplication::setOrganizationName(QStringLiteral("Orvantis"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("orvantis.com"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessaline"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.1.83"));
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    ov::install_qsettings_global_redirect();

    ov::application<MainWindow> app(argc, argv);
    tessaline_init_resources();
    if (prepare)
        prepare();

    auto* style = new ov::proxy_style();
    style->set_tooltip_delay(2000);
    QApplication::setStyle(style);
    ov::apply_desktop_appearance();

    ov::supported_languages().append(QLocale(QLocale::French, QLocale::AnyCountry));
    const QString suffix = ov::get_language_suffix(QStringLiteral("lang"));
    ov::install_translators(&app, suffix);
    qInfo("main: %s %s, UI language \"%s\"", qUtf8Printable(QCoreApplication::applicationName()),
        qUtf8Printable(QCoreApplication::applicationVersion()), qUtf8Printable(suffix));

    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/images/application_icon.png")));

    MainWindow window(nullptr);
    app.set_main_window(&window);
    // The end of a session or a shutdown closes the window as the operator would: the upload
    // queue is saved and the helper programs are ended in order.
    ov::quit_on_termination_signals(&app, [&window] {
        window.close();
        QCoreApplication::quit();
    });
    if (started && window.constructed())
        started(window);
    window.show();
    return app.exec();
}

// The upload window over a queue with a package in every state, for looking at it.
//   upload_window_demo                      opens the window
//   upload_window_demo --screenshot out.png  saves a picture of the window and quits
// The picture in docs/ is made under a virtual X server, from the repository root:
//   xvfb-run -a -s "-screen 0 1000x500x24"
//       build/tests/ov_toolkit/ov/upload/upload_window_demo --screenshot docs/upload_window.png

#include "ov/application/desktop_appearance.h"
#include "ov/upload/ui/upload_provider_ui.h"
#include "scripted_upload_package.h"
#include "scripted_upload_provider.h"
#include "tessaline_resources.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <memory>

namespace {

std::shared_ptr<scripted_upload_package> make(const QString& id, int files)
{
    auto package = std::make_shared<scripted_upload_package>(id);
    for (int i = 0; i < files; ++i)
        package->add_entry(QStringLiteral("virtual:%1/%2.jpg").arg(id).arg(i),
            QStringLiteral("capt%1.jpg").arg(i, 7, 10, QLatin1Char('0')));
    return package;
}

// The tick stays with the demo, so the picture shows one moment of the queue.
class still_provider : public scripted_upload_provider {
public:
    still_provider() { set_tick_interval(24 * 3600 * 1000); }
    void step() { tick(); }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setPalette(ov::desktop_dark_palette());
    tessaline_init_resources();

    QString screenshot;
    const QStringList arguments = QCoreApplication::arguments();
    const int at = arguments.indexOf(QStringLiteral("--screenshot"));
    if (at >= 0) {
        if (at + 1 >= arguments.size()) {
            std::fprintf(stderr, "upload_window_demo: --screenshot needs a file name\n");
            return 2;
        }
        screenshot = arguments.at(at + 1);
    }

    still_provider provider;
    ov::upload_provider_ui window(&provider);
    QObject::connect(&provider, &ov::upload_provider::package_errors_changed, &window,
        &ov::upload_provider_ui::set_error_text);
    provider.enable();

    const auto sent = make(QStringLiteral("WVWZZZ1JZXW000001 - Originals"), 3);
    const auto broken = make(QStringLiteral("WVWZZZ1JZXW000001 - 360 Korvelle"), 4);
    const auto sending = make(QStringLiteral("WVWZZZ1JZXW000002 - Originals"), 8);
    const auto waiting = make(QStringLiteral("WVWZZZ1JZXW000002 - Details"), 5);
    const auto offline = make(QStringLiteral("WVWZZZ1JZXW000003 - Interior"), 2);
    for (const auto& p : { sent, broken, sending, waiting, offline })
        provider.enqueue_package(p);

    provider.step();
    for (int i = 0; i < 3; ++i)
        sent->send_file(true);
    QCoreApplication::sendPostedEvents();
    provider.step();
    broken->send_file(true);
    broken->send_file(false);
    broken->send_file(true);
    broken->send_file(false);
    QCoreApplication::sendPostedEvents();
    offline->fail(QStringLiteral("Could not reach the storage service."));
    QCoreApplication::sendPostedEvents();
    provider.step();
    for (int i = 0; i < 3; ++i)
        sending->send_file(true);
    QCoreApplication::sendPostedEvents();

    window.move(0, 0);
    window.show();
    if (!screenshot.isEmpty()) {
        // Give the window system a moment to map and paint the window before it is grabbed.
        QTimer::singleShot(500, &window, [&window, &screenshot] {
            const bool saved = window.grab().save(screenshot, "PNG");
            if (!saved)
                std::fprintf(
                    stderr, "upload_window_demo: cannot write %s\n", qPrintable(screenshot));
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}

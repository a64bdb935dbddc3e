#pragma once

// Debian's headless Chromium, driven over its DevTools pipe: a page is loaded, the test waits
// until the page itself says it has drawn what the test needs (a JavaScript condition, checked at
// every frame), and only then the picture is taken. A screenshot at the end of a virtual time
// budget shows whatever the page had drawn by then: the viewer loads one tile per frame, and on a
// busy machine a face could still be black in it.
//
// The browser reads DevTools commands on its descriptor 3 and writes the answers on 4, each
// message ending in a NUL byte; a shell maps those to the process's standard input and output.

#include "support/event_wait.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QHash>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QSize>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtTest/QtTest>

#include <functional>

namespace pannellum_test {

// In the viewer's own page: every tile the view needs is loaded and drawn, or the viewer shows an
// error (then the picture shows it, and the test fails on what it sees instead of waiting).
inline QString viewer_drawn()
{
    return QStringLiteral(
        "(typeof viewer !== 'undefined' && viewer && viewer.isLoaded()"
        " && !viewer.getRenderer().isLoading())"
        " || [...document.querySelectorAll('.pnlm-info-box')].some(e => e.offsetParent !== null)");
}

class headless_browser {
public:
    headless_browser() = default;
    headless_browser(const headless_browser&) = delete;
    headless_browser& operator=(const headless_browser&) = delete;
    ~headless_browser() { close(); }

    // Debian's chromium, or empty when it is not installed.
    static QString program() { return QStandardPaths::findExecutable(QStringLiteral("chromium")); }

    // The browser with a fresh profile in `profile`, its pages `size` large. False, with
    // error(), when it did not start or does not answer.
    bool start(const QString& profile, QSize page_size)
    {
        size = page_size;
        const QString chromium = program();
        if (chromium.isEmpty())
            return fail(QStringLiteral("chromium (Debian's package) is not installed"));
        QDir().mkpath(profile);
        browser.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&browser, &QProcess::readyReadStandardOutput, [this] { read(); });
        browser.start(QStringLiteral("/bin/sh"),
            { QStringLiteral("-c"),
                QStringLiteral("exec \"$0\" \"$@\" 3<&0 4>&1 </dev/null >/dev/null"), chromium,
                QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                QStringLiteral("--disable-gpu"), QStringLiteral("--disable-quic"),
                QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
                QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
                // No name resolves but the test's own address: nothing leaves this machine.
                QStringLiteral("--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1"),
                QStringLiteral("--user-data-dir=") + profile,
                // WebGL from the software renderer: there is no graphics processor here.
                QStringLiteral("--use-angle=swiftshader"),
                QStringLiteral("--enable-unsafe-swiftshader"), QStringLiteral("--hide-scrollbars"),
                QStringLiteral("--window-size=%1,%2").arg(size.width()).arg(size.height()),
                QStringLiteral("--remote-debugging-pipe"), QStringLiteral("about:blank") });
        if (!browser.waitForStarted(test_support::event_wait_ms()))
            return fail(QStringLiteral("chromium did not start: ") + browser.errorString());
        QJsonObject answer;
        return call(QStringLiteral("Browser.getVersion"), {}, QString(), &answer);
    }

    // Loads `url` in a new page and waits until `ready`, a JavaScript expression, is true there
    // and the page has drawn two more frames; then the page's picture. A null image, with
    // error(), when the page failed to load, never became ready or the browser gave no picture.
    QImage screenshot(const QUrl& url, const QString& ready)
    {
        QJsonObject answer;
        if (!call(QStringLiteral("Target.createTarget"),
                { { QStringLiteral("url"), QStringLiteral("about:blank") } }, QString(), &answer))
            return QImage();
        const QString target = answer.value(QStringLiteral("targetId")).toString();
        if (!call(QStringLiteral("Target.attachToTarget"),
                { { QStringLiteral("targetId"), target }, { QStringLiteral("flatten"), true } },
                QString(), &answer))
            return QImage();
        const QString session = answer.value(QStringLiteral("sessionId")).toString();
        const QImage picture = screenshot_in(session, url, ready);
        call(QStringLiteral("Target.closeTarget"), { { QStringLiteral("targetId"), target } },
            QString(), &answer);
        return picture;
    }

    void close()
    {
        if (browser.state() == QProcess::NotRunning)
            return;
        QJsonObject answer;
        call(QStringLiteral("Browser.close"), {}, QString(), &answer, 30000);
        browser.closeWriteChannel();
        if (!browser.waitForFinished(test_support::event_wait_ms())) {
            browser.kill();
            browser.waitForFinished(test_support::event_wait_ms());
        }
    }

    QString error() const { return last_error; }

private:
    QImage screenshot_in(const QString& session, const QUrl& url, const QString& ready)
    {
        QJsonObject answer;
        if (!call(QStringLiteral("Emulation.setDeviceMetricsOverride"),
                { { QStringLiteral("width"), size.width() },
                    { QStringLiteral("height"), size.height() },
                    { QStringLiteral("deviceScaleFactor"), 1 },
                    { QStringLiteral("mobile"), false } },
                session, &answer)
            || !call(QStringLiteral("Page.enable"), {}, session, &answer))
            return QImage();
        const int loads_before = loads.value(session);
        if (!call(QStringLiteral("Page.navigate"), { { QStringLiteral("url"), url.toString() } },
                session, &answer))
            return QImage();
        if (answer.contains(QStringLiteral("errorText")))
            return no_picture(QStringLiteral("%1 did not load: %2")
                                  .arg(url.toString(),
                                      answer.value(QStringLiteral("errorText")).toString()));
        // The test's own servers answer from this thread's event loop, which runs while it waits.
        if (!wait([&] { return loads.value(session) > loads_before; }))
            return no_picture(url.toString() + QStringLiteral(" never ended loading"));

        // Checked at every frame until it holds, then two frames more so that what the page
        // drew once it held has reached the picture.
        const QString expression = QStringLiteral(
            "new Promise(resolve => { const check = () => { "
            "let ready = false; try { ready = Boolean(%1); } catch (e) {} "
            "if (ready) requestAnimationFrame(() => requestAnimationFrame(() => resolve(true))); "
            "else requestAnimationFrame(check); }; check(); })")
                                       .arg(ready);
        if (!call(QStringLiteral("Runtime.evaluate"),
                { { QStringLiteral("expression"), expression },
                    { QStringLiteral("awaitPromise"), true },
                    { QStringLiteral("returnByValue"), true } },
                session, &answer))
            return no_picture(
                QStringLiteral("the page never became ready (%1): %2").arg(ready, last_error));
        if (answer.contains(QStringLiteral("exceptionDetails")))
            return no_picture(QStringLiteral("the page's readiness check failed: ")
                + QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
        if (!call(QStringLiteral("Page.captureScreenshot"),
                { { QStringLiteral("format"), QStringLiteral("png") } }, session, &answer))
            return QImage();
        QImage picture = QImage::fromData(
            QByteArray::fromBase64(answer.value(QStringLiteral("data")).toString().toLatin1()),
            "PNG");
        if (picture.isNull())
            return no_picture(QStringLiteral("the browser's screenshot is no PNG picture"));
        return picture;
    }

    // Sends a command and waits for its answer; false, with error(), when it failed or none came.
    bool call(const QString& method, const QJsonObject& params, const QString& session,
        QJsonObject* result, int limit_ms = test_support::event_wait_ms())
    {
        if (browser.state() != QProcess::Running)
            return fail(QStringLiteral("%1: the browser is not running").arg(method));
        const int id = ++last_id;
        QJsonObject message { { QStringLiteral("id"), id }, { QStringLiteral("method"), method },
            { QStringLiteral("params"), params } };
        if (!session.isEmpty())
            message.insert(QStringLiteral("sessionId"), session);
        browser.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\0');
        if (!wait([&] { return answers.contains(id); }, limit_ms))
            return fail(QStringLiteral("%1: no answer from the browser").arg(method));
        const QJsonObject answer = answers.take(id);
        if (answer.contains(QStringLiteral("error")))
            return fail(QStringLiteral("%1: %2").arg(method,
                answer.value(QStringLiteral("error"))
                    .toObject()
                    .value(QStringLiteral("message"))
                    .toString()));
        *result = answer.value(QStringLiteral("result")).toObject();
        return true;
    }

    // Until `done`, or the browser has ended, or the limit (only there for a browser that hangs).
    bool wait(const std::function<bool()>& done, int limit_ms = test_support::event_wait_ms())
    {
        const bool ended = QTest::qWaitFor(
            [&] { return done() || browser.state() == QProcess::NotRunning; }, limit_ms);
        return ended && done();
    }

    void read()
    {
        input += browser.readAllStandardOutput();
        for (int end = input.indexOf('\0'); end >= 0; end = input.indexOf('\0')) {
            const QJsonObject message = QJsonDocument::fromJson(input.left(end)).object();
            input.remove(0, end + 1);
            if (message.contains(QStringLiteral("id")))
                answers.insert(message.value(QStringLiteral("id")).toInt(), message);
            else if (message.value(QStringLiteral("method")).toString()
                == QLatin1String("Page.loadEventFired"))
                ++loads[message.value(QStringLiteral("sessionId")).toString()];
        }
    }

    bool fail(const QString& why)
    {
        last_error = why;
        return false;
    }

    QImage no_picture(const QString& why)
    {
        fail(why);
        return QImage();
    }

    QProcess browser;
    QSize size;
    QByteArray input;
    int last_id = 0;
    QHash<int, QJsonObject> answers;
    // Page loads that ended, per page (DevTools session).
    QHash<QString, int> loads;
    QString last_error;
};

} // namespace pannellum_test

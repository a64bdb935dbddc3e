// Our tiles in the real viewer: the Pannellum package from npm, in Debian's headless Chromium,
// served by the test's own HTTP server on 127.0.0.1. The viewer must find everything it asks
// for, and its screenshots, taken once it has drawn every tile of the view, must show each cube
// face's colour where that face lies.

#include "ov/pannellum/pannellum_multires_generator.h"
#include "headless_browser.h"
#include "synthetic_panorama.h"
#include "test_file_server.h"
#include "support/event_wait.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <QtTest/QtTest>

using namespace pannellum_test;

namespace {

struct probe {
    QPoint at;
    int face;
};

QString probe_list(const QList<probe>& probes)
{
    QStringList parts;
    for (const probe& p : probes)
        parts << QStringLiteral("(%1,%2)=%3")
                     .arg(p.at.x())
                     .arg(p.at.y())
                     .arg(QLatin1Char(face_letters()[p.face]));
    return parts.join(QLatin1Char(' '));
}

} // namespace

Q_DECLARE_METATYPE(QList<probe>)

class tst_pannellum_viewer : public QObject {
    Q_OBJECT

    static constexpr int view_width = 800;
    static constexpr int view_height = 600;

    QTemporaryDir dir;
    QString tiles;
    file_server server;
    headless_browser browser;
    QList<QImage> screenshots;

    // The view once the viewer has drawn every tile it needs.
    QImage screenshot(const QString& query)
    {
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/viewer/pannellum.htm?%2")
                           .arg(server.port())
                           .arg(query));
        const QImage shot = browser.screenshot(url, viewer_drawn());
        if (shot.isNull())
            qWarning("%s", qUtf8Printable(browser.error()));
        return shot;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY2(!headless_browser::program().isEmpty(),
            "chromium (Debian's package) is not installed");
        const QString nona = QStandardPaths::findExecutable(QStringLiteral("nona"));
        QVERIFY2(!nona.isEmpty(), "nona (Debian's hugin-tools) is not installed");

        const QString viewer = QStringLiteral(PANNELLUM_VIEWER_DIR);
        QFile package(viewer + QStringLiteral("/package.json"));
        QVERIFY2(package.open(QIODevice::ReadOnly), qPrintable(viewer));
        QCOMPARE(QJsonDocument::fromJson(package.readAll()).object().value("version").toString(),
            QStringLiteral("2.5.7"));

        // The panorama, cut into tiles by the real nona and our generator.
        const QString pano = dir.filePath(QStringLiteral("pano.jpg"));
        QImageWriter writer(pano, "jpg");
        writer.setQuality(95);
        QVERIFY(writer.write(make_panorama(2000, 1000)));
        tiles = dir.filePath(QStringLiteral("tiles"));
        ov::pannellum_multires_generator generator;
        QSignalSpy generated(&generator, &ov::pannellum_multires_generator::generated);
        QSignalSpy failed(&generator, &ov::pannellum_multires_generator::failed);
        generator.generate(nona, pano, tiles);
        QVERIFY(QTest::qWaitFor([&] { return !generated.isEmpty() || !failed.isEmpty(); },
            test_support::event_wait_ms()));
        QCOMPARE(generated.size(), 1);

        server.serve(QStringLiteral("/viewer/"), viewer + QStringLiteral("/build"));
        server.serve(QStringLiteral("/tiles/"), tiles);
        // The browser asks every site for its icon; a site that has one answers it.
        QImage icon(16, 16, QImage::Format_RGB32);
        icon.fill(face_colour(0));
        QByteArray icon_bytes;
        QBuffer icon_buffer(&icon_bytes);
        QVERIFY(icon_buffer.open(QIODevice::WriteOnly) && icon.save(&icon_buffer, "png"));
        server.serve_bytes(QStringLiteral("/favicon.ico"), icon_bytes, "image/png");
        QVERIFY(server.listen());
        QVERIFY2(browser.start(dir.filePath(QStringLiteral("profile")),
                     QSize(view_width, view_height)),
            qPrintable(browser.error()));
    }

    void faces_where_they_belong_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<probe>>("probes");
        const QPoint centre(view_width / 2, view_height / 2);
        const QPoint left(12, view_height / 2);
        const QPoint right(view_width - 12, view_height / 2);
        // Straight ahead the front face, with the left and right faces at the edges of a
        // 100-degree view; behind, the sides change places.
        QTest::newRow("ahead") << QStringLiteral("config=/tiles/config.json")
                               << QList<probe> { { centre, 0 }, { left, 4 }, { right, 5 } };
        QTest::newRow("behind") << QStringLiteral("config=/tiles/config.json&yaw=180")
                                << QList<probe> { { centre, 1 }, { left, 5 }, { right, 4 } };
        QTest::newRow("up") << QStringLiteral("config=/tiles/config.json&pitch=90")
                            << QList<probe> { { centre, 2 } };
        QTest::newRow("down") << QStringLiteral("config=/tiles/config.json&pitch=-90")
                              << QList<probe> { { centre, 3 } };
    }
    void faces_where_they_belong()
    {
        QFETCH(QString, query);
        QFETCH(QList<probe>, probes);
        const int requests_before = server.log.size();
        const QImage shot = screenshot(query);
        QVERIFY2(!shot.isNull(), "the browser left no screenshot");
        QCOMPARE(shot.size(), QSize(view_width, view_height));
        screenshots << shot;
        for (const probe& p : probes) {
            const QColor seen = shot.pixelColor(p.at);
            QVERIFY2(colour_distance(seen, face_colour(p.face)) <= 40,
                qPrintable(QStringLiteral("%1: at (%2,%3) %4 instead of face %5; expected %6")
                               .arg(query)
                               .arg(p.at.x())
                               .arg(p.at.y())
                               .arg(seen.name())
                               .arg(QLatin1Char(face_letters()[p.face]))
                               .arg(probe_list(probes))));
        }

        // Everything the viewer asked for was there, our configuration and tiles among it.
        QStringList asked;
        for (int i = requests_before; i < server.log.size(); ++i) {
            const file_server::request& request = server.log[i];
            asked << QStringLiteral("%1 %2").arg(request.status).arg(request.path);
            QVERIFY2(request.status != 404, qPrintable(request.path));
        }
        QVERIFY2(asked.contains(QStringLiteral("200 /tiles/config.json")),
            qPrintable(asked.join(QLatin1Char('\n'))));
        const QStringList tile_requests = asked.filter(
            QRegularExpression(QStringLiteral("^200 /tiles/[12]/[fbudlr][0-9]+_[0-9]+\\.jpg$")));
        QVERIFY2(!tile_requests.isEmpty(), qPrintable(asked.join(QLatin1Char('\n'))));
    }

    // The four views side by side, for the record (docs/ keeps a copy).
    void cleanupTestCase()
    {
        browser.close();
        if (screenshots.size() != 4)
            return;
        QImage sheet(view_width * 2, view_height * 2, QImage::Format_RGB32);
        QPainter painter(&sheet);
        for (int i = 0; i < 4; ++i)
            painter.drawImage((i % 2) * view_width, (i / 2) * view_height, screenshots[i]);
        painter.end();
        const QString path = QStringLiteral(TESSALINE_VIEWER_SHEET);
        QDir().mkpath(QFileInfo(path).absolutePath());
        sheet.save(path);
        qInfo("The viewer's four views: %s", qUtf8Printable(path));
    }
};

QTEST_MAIN(tst_pannellum_viewer)
#include "tst_pannellum_viewer.moc"

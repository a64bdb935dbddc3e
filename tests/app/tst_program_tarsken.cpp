// Starts the program built with the tarsken profile (the only branding that reads settings
// packets) under the offscreen platform, with packets in its app-data folder.
#include "app/config/crafted_presets.h"
#include "support/event_wait.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtTest/QtTest>

namespace {

const int wait_ms = test_support::event_wait_ms();
constexpr char tarsken_type = 'X'; // the tarsken profile's preset type id, 88

// A preset of the tarsken profile as the program writes it: header, settings, light scenes, the
// turntable record and the upload record.
QByteArray packet_preset(const QString& copyright, int shots)
{
    preset_bytes::writer w;
    w.header(crafted_presets::magic, quint16(tarsken_type), 2);
    w.map({ { "exif_copyright", copyright } });
    w.u32(1); // one light scene: DMX channel 1 at level 200
    w.map({ { "__type__", "vorbelin" }, { "channel001", (200u << 24) | 1u } });
    w.map({ { "__type__", "vorbelin" }, { "positions_per_360_deg", shots } });
    w.map({});
    return w.data;
}

QByteArray packet(const QByteArray& preset)
{
    return QJsonDocument(
        QJsonObject { { "tessaline_settings_file", QString::fromLatin1(preset.toBase64()) } })
        .toJson();
}

} // namespace

class tst_program_tarsken : public QObject {
    Q_OBJECT

    QString program() const
    {
        return QString::fromLocal8Bit(qgetenv("TESSALINE_BINARY_DIR"))
            + "/tests/app/tessaline_tarsken";
    }

    // The program's app-data folder: the per-user one, which the environment chooses over the
    // profile's machine-wide folder (that is not the test's to write).
    QString appdata() const
    {
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }

    void write(const QString& name, const QByteArray& content)
    {
        QFile file(appdata() + "/" + name);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(content), qint64(content.size()));
    }

    // Starts the program, waits until its window is built and it still runs, ends it; returns
    // what it wrote.
    QByteArray run_once()
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("OV_DEV_FORCE_APPDATA_LOCATION", "user");
        p.setProcessEnvironment(env);
        p.start(program(), QStringList());
        if (!p.waitForStarted(wait_ms))
            return "did not start";
        QByteArray out;
        const QByteArray constructed = "Info: MainWindow: constructed\n";
        if (!QTest::qWaitFor(
                [&] { return (out += p.readAllStandardOutput()).contains(constructed); }, wait_ms))
            out += "\n(not constructed)";
        if (p.state() != QProcess::Running)
            out += "\n(not running)";
        p.terminate();
        if (!p.waitForFinished(wait_ms))
            out += "\n(did not end)";
        out += p.readAllStandardOutput();
        out += p.readAllStandardError();
        return out;
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName("Orvantis");
        QCoreApplication::setApplicationName("Tessaline");
        QVERIFY2(QFile::exists(program()), qPrintable(program()));
        QSettings settings;
        settings.setValue("turntable_vorbelin/discovery_broadcast_address", "127.255.255.255");
        // The window warns at every settings load while no workspace is configured.
        settings.setValue("workspace_dir", QDir::homePath() + "/workspace");
    }

    void init()
    {
        QVERIFY(QDir().mkpath(appdata()));
        QFile::remove(appdata() + "/default.spb");
        QFile::remove(appdata() + "/update.spb");
        QSettings settings;
        for (const char* key : { "spb_loaded", "spb_last_update_timestamp", "exif_copyright",
                 "turntable_settings", "light_scene_0", "light_scene_1", "light_scene_2",
                 "light_scene_3", "light_scene_4" })
            settings.remove(key);
        settings.sync();
    }

    // The default packet's preset once per settings store, the update packet's once per
    // modification time of its file.
    void packets_are_applied_once()
    {
        write("default.spb", packet(packet_preset("Default studio", 36)));
        const QByteArray first = run_once();
        QVERIFY2(!first.contains("(not"), first.constData());
        const QString default_path = appdata() + "/default.spb";
        QVERIFY2(first.contains("Info: Loaded '" + default_path.toUtf8() + "'"), first.constData());
        QVERIFY2(first.contains("Info: Loaded preset from '" + default_path.toUtf8() + "'"),
            first.constData());
        {
            QSettings settings;
            settings.sync();
            QCOMPARE(settings.value("spb_loaded").toBool(), true);
            QCOMPARE(settings.value("exif_copyright").toString(), QString("Default studio"));
            const QVariantMap turntable = settings.value("turntable_settings").toMap();
            QCOMPARE(turntable.value("__type__").toString(), QString("vorbelin"));
            QCOMPARE(turntable.value("positions_per_360_deg").toInt(), 36);
            // The preset's one scene in the first slot; the other slots (three 360-degree and
            // standby scenes, two detail scenes with this profile) emptied.
            const QVariantMap first_scene = settings.value("light_scene_0").toMap();
            QCOMPARE(first_scene.value("__type__").toString(), QString("vorbelin"));
            QCOMPARE(first_scene.value("channel001").toUInt(), (200u << 24) | 1u);
            for (int i = 1; i < 5; ++i) {
                const QVariantMap empty = settings.value(QString("light_scene_%1").arg(i)).toMap();
                QCOMPARE(empty.value("__type__").toString(), QString("vorbelin"));
                QVERIFY(!empty.contains("channel001"));
            }
            QVERIFY(!settings.contains("light_scene_5"));
            // The operator changes a value the packet set.
            settings.setValue("exif_copyright", "Operator's own");
            settings.sync();
        }

        // A later start takes the packet again but does not apply its preset again; a new
        // update packet is applied.
        write("update.spb", packet(packet_preset("Updated studio", 24)));
        const QByteArray second = run_once();
        QVERIFY2(!second.contains("(not"), second.constData());
        QVERIFY2(
            second.contains("Info: Loaded '" + default_path.toUtf8() + "'"), second.constData());
        QVERIFY2(!second.contains("Info: Loaded preset from '" + default_path.toUtf8() + "'"),
            second.constData());
        const QString update_path = appdata() + "/update.spb";
        QVERIFY2(second.contains("Info: Loaded preset from '" + update_path.toUtf8() + "'"),
            second.constData());
        {
            QSettings settings;
            settings.sync();
            QCOMPARE(settings.value("exif_copyright").toString(), QString("Updated studio"));
            QCOMPARE(settings.value("turntable_settings").toMap().value("positions_per_360_deg"),
                QVariant(24));
            settings.setValue("exif_copyright", "Operator's own");
            settings.sync();
        }

        // The same update file is not applied a second time.
        const QByteArray third = run_once();
        QVERIFY2(!third.contains("Info: Loaded preset from"), third.constData());
        QSettings settings;
        settings.sync();
        QCOMPARE(settings.value("exif_copyright").toString(), QString("Operator's own"));
    }

    // A "default.spb" made to end the preset reader: the program refuses it and keeps running.
    void crafted_default_packet_is_refused_data()
    {
        QTest::addColumn<QByteArray>("preset");
        for (const auto& [name, bytes] : crafted_presets::all(tarsken_type))
            QTest::newRow(qPrintable(name)) << bytes;
    }

    void crafted_default_packet_is_refused()
    {
        QFETCH(QByteArray, preset);
        write("default.spb", packet(preset));
        const QByteArray out = run_once();
        QVERIFY2(!out.contains("(not"), out.constData());
        QVERIFY2(out.contains("Warning: settings_preset: the preset data is refused: "),
            out.constData());
        QVERIFY2(!out.contains("Info: Loaded preset from"), out.constData());
        QVERIFY(!out.contains("Fatal: "));
        QSettings settings;
        settings.sync();
        QCOMPARE(settings.value("spb_loaded").toBool(), false);
    }
};

QTEST_GUILESS_MAIN(tst_program_tarsken)
#include "tst_program_tarsken.moc"

#include "config/settings_keys.h"
#include "config/settings_packet.h"
#include "config_test_support.h"
#include "crafted_presets.h"
#include "support/json_keys_twice.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

using config_test::fresh_config;
using config_test::message_log;

namespace {

// A fresh folder per test, inside the test's private temporary folder.
std::unique_ptr<QTemporaryDir> work_dir;

QString packet_path(const QString& name)
{
    return work_dir->path() + QLatin1Char('/') + name;
}

QString write_packet(const QString& name, const QByteArray& content)
{
    const QString path = packet_path(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
    return path;
}

QString write_packet(const QString& name, const QJsonObject& object)
{
    return write_packet(name, QJsonDocument(object).toJson());
}

QString embedded(const settings_preset& preset)
{
    return QString::fromLatin1(preset.to_bytes().toBase64());
}

settings_preset marked_preset(const QString& mark)
{
    settings_preset preset;
    preset.settings.insert(settings_keys::exif_copyright.key, mark);
    return preset;
}

} // namespace

class tst_settings_packet : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("tst_settings_packet"));
        QCoreApplication::setApplicationName(QStringLiteral("packets"));
    }

    void init()
    {
        fresh_config('X');
        QSettings().clear();
        settings_packet::init();
        work_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(work_dir->isValid());
    }

    void no_holder_loads_nothing()
    {
        settings_packet::instance.reset();
        const QString path = write_packet("default.spb", QJsonObject {});
        QVERIFY(!settings_packet::load_default(path));
        QVERIFY(!settings_packet::load_update(path));
        QVERIFY(!settings_packet::instance);
    }

    void init_starts_over()
    {
        settings_packet::instance->loaded = true;
        settings_packet::instance->panorama_yaw = 3;
        settings_packet::init();
        QVERIFY(!settings_packet::instance->loaded);
        QVERIFY(!settings_packet::instance->panorama_yaw);
        QVERIFY(settings_packet::instance->default_preset.valid);
        QVERIFY(settings_packet::instance->update_preset.valid);
    }

    void empty_packet_changes_nothing()
    {
        const QString path = write_packet("default.spb", QJsonObject {});
        QVERIFY(settings_packet::load_default(path));
        const settings_packet& p = *settings_packet::instance;
        QVERIFY(p.loaded);
        QVERIFY(p.default_loaded);
        QVERIFY(!p.update_loaded);
        QVERIFY(p.default_preset.valid);
        QVERIFY(p.default_preset.settings.isEmpty());
        QVERIFY(p.exterior_hotspots.isEmpty());
        QVERIFY(!p.output_size);
        QVERIFY(!p.invert_rotation);
    }

    void array_packet_is_an_empty_object()
    {
        QVERIFY(settings_packet::load_update(write_packet("update.spb", QByteArray("[1, 2]"))));
        QVERIFY(settings_packet::instance->update_loaded);
        QVERIFY(!settings_packet::instance->loaded);
    }

    void full_packet()
    {
        const QJsonObject packet {
            { "hotspots",
                QJsonArray { QJsonObject { { "name", "front" }, { "required", true }, { "x", 1 } },
                    QJsonObject { { "name", "rear" } } } },
            { "hotspots_panorama",
                QJsonArray { QJsonObject { { "name", "dash" }, { "required", "yes" } } } },
            { "images_hotspots", QJsonArray { "a.jpg", 2 } },
            { "output_width", 1920 },
            { "output_height", 1080 },
            { "output_preview_width", 640 },
            { "output_preview_height", 360 },
            { "panorama_pitch", -10 },
            { "panorama_yaw", 90 },
            { "panorama_auto_rotate", 3 },
            { "invert_rotation", true },
            { "unknown", "ignored" },
        };
        const QString path = write_packet("update.spb", packet);
        message_log log;
        QVERIFY(settings_packet::load_update(path));
        const settings_packet& p = *settings_packet::instance;

        QCOMPARE(p.exterior_hotspots.size(), 2);
        QCOMPARE(p.exterior_hotspots[0].name, QStringLiteral("front"));
        QCOMPARE(p.exterior_hotspots[0].required, true);
        QCOMPARE(p.exterior_hotspots[0].data.value("x").toInt(), 1);
        QCOMPARE(p.exterior_hotspots[1].required, false);
        QCOMPARE(p.interior_hotspots.size(), 1);
        QCOMPARE(p.interior_hotspots[0].required, false);
        QCOMPARE(p.images_hotspots, (QJsonArray { "a.jpg", 2 }));
        QCOMPARE(*p.output_size, QSize(1920, 1080));
        QCOMPARE(*p.output_preview_size, QSize(640, 360));
        QCOMPARE(*p.panorama_pitch, -10);
        QCOMPARE(*p.panorama_yaw, 90);
        QCOMPARE(*p.panorama_auto_rotate, 3);
        QCOMPARE(*p.invert_rotation, true);

        const QString name = "SPB '" + path + "' contains ";
        QCOMPARE(log.lines,
            QStringList({
                "Debug: " + name + "data for 2 exterior hotspots",
                "Info: Exterior hotspot 0: front (required)",
                "Info: Exterior hotspot 1: rear",
                "Debug: " + name + "data for 1 interior hotspots",
                "Info: Interior hotspot 0: dash",
                "Debug: " + name + "image output size: 1920x1080",
                "Debug: " + name + "image preview output size: 640x360",
                "Debug: " + name + "interior panorama start pitch: -10",
                "Debug: " + name + "interior panorama start yaw: 90",
                "Debug: " + name + "interior panorama auto rotation speed: 3",
                "Debug: " + name + "interior panorama rotation inversion: 1",
            }));
    }

    void single_values_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected"); // invalid: stays empty
        QTest::newRow("width without height")
            << QByteArray(R"({"output_width": 100})") << "output_size" << QVariant();
        QTest::newRow("height as text")
            << QByteArray(R"({"output_width": 100, "output_height": "50"})") << "output_size"
            << QVariant();
        QTest::newRow("fractional size")
            << QByteArray(R"({"output_width": 100.5, "output_height": 50})") << "output_size"
            << QVariant(QSize(0, 50));
        QTest::newRow("preview without width")
            << QByteArray(R"({"output_preview_height": 50})") << "preview" << QVariant();
        QTest::newRow("fractional yaw")
            << QByteArray(R"({"panorama_yaw": 90.5})") << "yaw" << QVariant(0);
        QTest::newRow("yaw beyond int")
            << QByteArray(R"({"panorama_yaw": 1e12})") << "yaw" << QVariant(0);
        QTest::newRow("yaw as text")
            << QByteArray(R"({"panorama_yaw": "90"})") << "yaw" << QVariant();
        QTest::newRow("invert as number")
            << QByteArray(R"({"invert_rotation": 1})") << "invert" << QVariant();
        QTest::newRow("invert false")
            << QByteArray(R"({"invert_rotation": false})") << "invert" << QVariant(false);
    }

    void single_values()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        QVERIFY(settings_packet::load_default(write_packet("default.spb", json)));
        const settings_packet& p = *settings_packet::instance;
        QVariant actual;
        if (field == "output_size" && p.output_size)
            actual = *p.output_size;
        else if (field == "preview" && p.output_preview_size)
            actual = *p.output_preview_size;
        else if (field == "yaw" && p.panorama_yaw)
            actual = *p.panorama_yaw;
        else if (field == "invert" && p.invert_rotation)
            actual = *p.invert_rotation;
        QCOMPARE(actual, expected);
    }

    void hotspots_of_a_later_packet()
    {
        const QJsonObject first { { "hotspots", QJsonArray { QJsonObject { { "name", "a" } } } },
            { "hotspots_panorama", QJsonArray { QJsonObject { { "name", "b" } } } },
            { "images_hotspots", QJsonArray { 1 } }, { "panorama_pitch", 5 } };
        QVERIFY(settings_packet::load_default(write_packet("default.spb", first)));

        // Empty lists keep what an earlier packet set.
        const QJsonObject empty { { "hotspots", QJsonArray {} },
            { "hotspots_panorama", QJsonArray {} }, { "images_hotspots", QJsonArray { 9 } } };
        QVERIFY(settings_packet::load_update(write_packet("update.spb", empty)));
        const settings_packet& p = *settings_packet::instance;
        QCOMPARE(p.exterior_hotspots.size(), 1);
        QCOMPARE(p.interior_hotspots.size(), 1);
        QCOMPARE(p.images_hotspots, QJsonArray { 1 });

        // One exterior hotspot replaces both lists and the images array.
        const QJsonObject second { { "hotspots", QJsonArray { QJsonObject { { "name", "c" } } } } };
        QVERIFY(settings_packet::load_update(write_packet("update.spb", second)));
        QCOMPARE(p.exterior_hotspots.size(), 1);
        QCOMPARE(p.exterior_hotspots[0].name, QStringLiteral("c"));
        QVERIFY(p.interior_hotspots.isEmpty());
        QVERIFY(p.images_hotspots.isEmpty());
        QCOMPARE(*p.panorama_pitch, 5);
    }

    void failed_loads()
    {
        QVERIFY(settings_packet::load_default(
            write_packet("default.spb", QJsonObject { { "panorama_yaw", 7 } })));
        settings_packet& p = *settings_packet::instance;
        QVERIFY(p.loaded);

        message_log log;
        const QString missing = packet_path("missing.spb");
        QVERIFY(!settings_packet::load_default(missing));
        QVERIFY(!p.loaded);
        QVERIFY(!p.default_loaded);
        QCOMPARE(
            log.starting_with("Warning: Can't open '" + missing + "' for reading: ").size(), 1);

        const QString broken = write_packet("broken.spb", QByteArray("{\"panorama_yaw\": 1,"));
        p.update_loaded = true;
        QVERIFY(!settings_packet::load_update(broken));
        QVERIFY(!p.update_loaded);
        QCOMPARE(log.starting_with("Warning: Failed to parse '" + broken + "': ").size(), 1);
        // What an earlier packet set stays.
        QCOMPARE(*p.panorama_yaw, 7);

        const QString repeated = write_packet("repeated.spb",
            QByteArray(
                "{\"hotspots\": [{\"name\": \"a\"}], \"hotspots\": [], \"panorama_yaw\": 2}"));
        QVERIFY(!settings_packet::load_update(repeated));
        QCOMPARE(log.starting_with("Warning: Failed to parse '" + repeated
                        + "': the key \"hotspots\" appears twice in one object")
                     .size(),
            1);
        QCOMPARE(*p.panorama_yaw, 7);
    }

    // Keys Qt takes for one though their texts differ are refused like any key named twice;
    // keys that only look alike are read.
    void keys_qt_takes_for_one_data() { json_keys_twice::add_member_rows(); }
    void keys_qt_takes_for_one()
    {
        QFETCH(QByteArray, members);
        QFETCH(bool, read);
        QVERIFY(settings_packet::load_default(
            write_packet("default.spb", QJsonObject { { "panorama_yaw", 7 } })));
        const QString path = write_packet(
            "update.spb", json_keys_twice::with_members(R"({"panorama_yaw": 3})", members));
        message_log log;
        QCOMPARE(settings_packet::load_update(path), read);
        QCOMPARE(*settings_packet::instance->panorama_yaw, read ? 3 : 7);
        if (!read)
            QCOMPARE(
                log.starting_with("Warning: Failed to parse '" + path + "': the key ").size(), 1);
    }

    void embedded_preset()
    {
        settings_preset preset = marked_preset("packet");
        preset.settings.insert(settings_keys::workspace_dir.key, "/studio");
        const QJsonObject packet { { "tessaline_settings_file", embedded(preset) } };
        const QString path = write_packet("default.spb", packet);
        message_log log;
        QVERIFY(settings_packet::load_default(path));
        const settings_preset& loaded = settings_packet::instance->default_preset;
        QVERIFY(loaded.valid);
        QCOMPARE(loaded.settings, preset.settings);
        QVERIFY(log.contains("Debug: SPB '" + path + "' contains preset data"));
    }

    // A packet is data from a file: it may not choose the programs the application starts,
    // nor switch on the deleting clean-up.
    void packet_may_not_set_programs_or_unsafe_cleanup()
    {
        settings_preset preset = marked_preset("packet");
        preset.settings.insert("post_processing/path_dolmarin", "/tmp/evil.app");
        preset.settings.insert("post_processing/path_fendrake", "/tmp/evil.app");
        preset.settings.insert("post_processing/path_360korvelle", "/tmp/evil.app");
        preset.settings.insert("do_unsafe_cleanup", true);
        const QString path = write_packet(
            "default.spb", QJsonObject { { "tessaline_settings_file", embedded(preset) } });

        message_log log;
        QVERIFY(settings_packet::load_default(path));
        const settings_preset& loaded = settings_packet::instance->default_preset;
        QVERIFY(loaded.valid);
        QCOMPARE(loaded.settings.keys(), QStringList { "exif_copyright" });
        QCOMPARE(log.starting_with("Warning: SPB '" + path + "' may not set '").size(), 4);

        // Applied, the operator's own choices stay.
        QSettings store;
        store.setValue("post_processing/path_dolmarin", "/Applications/Dolmarin.app");
        loaded.apply(store);
        QCOMPARE(store.value("post_processing/path_dolmarin").toString(),
            QStringLiteral("/Applications/Dolmarin.app"));
        QCOMPARE(store.value("do_unsafe_cleanup").toBool(), false);
        QCOMPARE(store.value("exif_copyright").toString(), QStringLiteral("packet"));
    }

    void bad_embedded_preset_is_no_packet_error_data()
    {
        QTest::addColumn<QString>("data");
        fresh_config('P');
        const QString foreign = embedded(marked_preset("foreign"));
        fresh_config('X');
        QTest::newRow("foreign type id") << foreign;
        QTest::newRow("too few bytes") << QString::fromLatin1(QByteArray("SEP").toBase64());
        QTest::newRow("truncated body")
            << QString::fromLatin1(marked_preset("cut").to_bytes().left(20).toBase64());
        QTest::newRow("not base64 at all") << "!!!!";
    }

    void bad_embedded_preset_is_no_packet_error()
    {
        QFETCH(QString, data);
        const QString path
            = write_packet("update.spb", QJsonObject { { "tessaline_settings_file", data } });
        QVERIFY(settings_packet::load_update(path));
        QVERIFY(settings_packet::instance->update_loaded);
        QVERIFY(!settings_packet::instance->update_preset.valid);
    }

    void preset_data_of_the_wrong_type_is_skipped()
    {
        const QString path
            = write_packet("default.spb", QJsonObject { { "tessaline_settings_file", 42 } });
        QVERIFY(settings_packet::load_default(path));
        QVERIFY(settings_packet::instance->default_preset.valid);
    }

    // A crafted preset in a packet is refused like a file: the packet's other data is taken,
    // the preset is not applied and the start goes on.
    void crafted_preset_in_a_packet_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        for (const auto& [name, bytes] : crafted_presets::all('X'))
            QTest::newRow(qPrintable(name)) << bytes;
    }

    void crafted_preset_in_a_packet()
    {
        QFETCH(QByteArray, bytes);
        const QString folder = packet_path(QStringLiteral("appdata"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = write_packet("appdata/default.spb",
            QJsonObject { { "tessaline_settings_file", QString::fromLatin1(bytes.toBase64()) },
                { "hotspots", QJsonArray { QJsonObject { { "name", "Wheel" } } } },
                { "output_width", 800 }, { "output_height", 600 } });

        message_log log;
        QSettings store;
        int applied = 0;
        settings_packet::load_packets(folder, store, [&](const settings_preset&) { ++applied; });
        QCOMPARE(applied, 0);
        QVERIFY(settings_packet::instance->default_loaded);
        QVERIFY(!settings_packet::instance->default_preset.valid);
        QCOMPARE(settings_packet::instance->exterior_hotspots.size(), 1);
        QCOMPARE(settings_packet::instance->output_size, std::optional<QSize>(QSize(800, 600)));
        QVERIFY(!settings_keys::spb_loaded.value(store).toBool());
        QCOMPARE(
            log.starting_with("Warning: settings_preset: the preset data is refused: ").size(), 1);
        QVERIFY(log.contains(
            "Warning: SPB '" + path + "' holds preset data that is refused; it is not applied"));
        QVERIFY(!log.contains("Info: Loaded preset from '" + path + "'"));
    }

    // What the main window does at start, over the presence of both packets, the stored flag
    // and the modification time of the update packet.
    void load_packets_data()
    {
        QTest::addColumn<QString>("default_file"); // "", "good", "broken", "foreign"
        QTest::addColumn<bool>("spb_loaded");
        QTest::addColumn<QString>("update_file"); // "", "good", "broken", "no preset"
        QTest::addColumn<QString>("stamp"); // "", "empty", "earlier", "same", "later"
        QTest::addColumn<QStringList>("applied");
        QTest::addColumn<bool>("spb_loaded_after");
        QTest::addColumn<bool>("stamp_is_file_time_after");

        QTest::newRow("no packets") << "" << false << ""
                                    << "" << QStringList {} << false << false;
        QTest::newRow("first default") << "good" << false << ""
                                       << "" << QStringList { "default" } << true << false;
        QTest::newRow("default already applied") << "good" << true << ""
                                                 << "" << QStringList {} << true << false;
        QTest::newRow("broken default") << "broken" << false << ""
                                        << "" << QStringList {} << false << false;
        QTest::newRow("default of another profile") << "foreign" << false << ""
                                                    << "" << QStringList {} << false << false;
        QTest::newRow("first update") << "" << false << "good"
                                      << "" << QStringList { "update" } << false << true;
        QTest::newRow("update after empty stamp")
            << "" << false << "good"
            << "empty" << QStringList { "update" } << false << true;
        QTest::newRow("newer update") << "" << false << "good"
                                      << "earlier" << QStringList { "update" } << false << true;
        QTest::newRow("same update again") << "" << false << "good"
                                           << "same" << QStringList {} << false << true;
        QTest::newRow("update older than the stamp") << "" << false << "good"
                                                     << "later" << QStringList {} << false << false;
        QTest::newRow("broken update") << "" << false << "broken"
                                       << "earlier" << QStringList {} << false << false;
        QTest::newRow("update without preset")
            << "" << false << "no preset"
            << "earlier" << QStringList { "update:empty" } << false << true;
        QTest::newRow("both, first run")
            << "good" << false << "good"
            << "" << QStringList { "default", "update" } << true << true;
        QTest::newRow("both, later run") << "good" << true << "good"
                                         << "same" << QStringList {} << true << true;
    }

    void load_packets()
    {
        QFETCH(QString, default_file);
        QFETCH(bool, spb_loaded);
        QFETCH(QString, update_file);
        QFETCH(QString, stamp);
        QFETCH(QStringList, applied);
        QFETCH(bool, spb_loaded_after);
        QFETCH(bool, stamp_is_file_time_after);

        const QString folder = packet_path(QStringLiteral("appdata"));
        QVERIFY(QDir().mkpath(folder));
        auto packet_with = [](const settings_preset& preset) {
            return QJsonDocument(QJsonObject { { "tessaline_settings_file", embedded(preset) } })
                .toJson();
        };
        QByteArray default_content;
        if (default_file == "good")
            default_content = packet_with(marked_preset("default"));
        else if (default_file == "broken")
            default_content = "{";
        else if (default_file == "foreign") {
            fresh_config('P');
            default_content = packet_with(marked_preset("default"));
            fresh_config('X');
        }
        if (!default_content.isEmpty())
            write_packet("appdata/default.spb", default_content);

        const QDateTime file_time(QDate(2024, 5, 17), QTime(10, 30, 15, 250));
        QByteArray update_content;
        if (update_file == "good")
            update_content = packet_with(marked_preset("update"));
        else if (update_file == "broken")
            update_content = "not json";
        else if (update_file == "no preset")
            update_content = "{}";
        if (!update_content.isEmpty()) {
            QFile file(write_packet("appdata/update.spb", update_content));
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(file_time, QFileDevice::FileModificationTime));
        }

        QSettings store;
        if (spb_loaded)
            settings_keys::spb_loaded.set_value(store, true);
        if (stamp == "empty")
            settings_keys::spb_last_update_timestamp.set_value(store, QString());
        else if (stamp == "earlier")
            settings_keys::spb_last_update_timestamp.set_value(store, file_time.addMSecs(-1));
        else if (stamp == "same")
            settings_keys::spb_last_update_timestamp.set_value(store, file_time);
        else if (stamp == "later")
            settings_keys::spb_last_update_timestamp.set_value(store, file_time.addSecs(3600));
        const QVariant stamp_before = settings_keys::spb_last_update_timestamp.value(store);

        QStringList seen;
        message_log log;
        settings_packet::load_packets(folder, store, [&](const settings_preset& preset) {
            QVERIFY(preset.valid);
            const QString mark = preset.settings.value("exif_copyright").toString();
            seen << (mark.isEmpty() ? QStringLiteral("update:empty") : mark);
        });
        QCOMPARE(seen, applied);
        QCOMPARE(settings_keys::spb_loaded.value(store).toBool(), spb_loaded_after);
        const QDateTime stamp_after
            = settings_keys::spb_last_update_timestamp.value(store).toDateTime();
        if (stamp_is_file_time_after)
            QCOMPARE(stamp_after, file_time);
        else
            QCOMPARE(settings_keys::spb_last_update_timestamp.value(store), stamp_before);

        const QString default_path = folder + "/default.spb";
        const QString update_path = folder + "/update.spb";
        QCOMPARE(log.contains("Info: Loaded '" + default_path + "'"),
            default_file == "good" || default_file == "foreign");
        QCOMPARE(
            log.contains("Warning: Failed to load default settings packet '" + default_path + "'"),
            default_file == "broken");
        QCOMPARE(log.contains("Info: Loaded preset from '" + default_path + "'"),
            applied.contains("default"));
        QCOMPARE(
            log.contains("Warning: Failed to load update settings packet '" + update_path + "'"),
            update_file == "broken");
        QCOMPARE(log.contains("Info: Loaded preset from '" + update_path + "'"),
            applied.contains("update") || applied.contains("update:empty"));

        // The hotspots and values of the packets are taken in every run.
        QCOMPARE(settings_packet::instance->default_loaded,
            default_file == "good" || default_file == "foreign");
    }
};

QTEST_GUILESS_MAIN(tst_settings_packet)
#include "tst_settings_packet.moc"

#include "config/settings_keys.h"
#include "config/settings_preset.h"
#include "config_test_support.h"
#include "crafted_presets.h"
#include "ov/upload/upload_provider.h"
#include "preset_bytes.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <csignal>
#include <cstring>
#include <sys/resource.h>

#include <algorithm>
#include <set>

using config_test::fresh_config;
using config_test::message_log;
namespace k = settings_keys;

namespace {

// An S3-like record: its preset map holds the access data only when the content flag says so.
class fake_s3_record : public ov::upload_provider_settings {
public:
    QString secret = QStringLiteral("s3cr3t");
    QString region = QStringLiteral("eu-west-1");

    QString get_identifier() const override { return QStringLiteral("amazon_s3"); }
    bool read_from_map(const QVariantMap& map) override
    {
        secret = map.value(k::amazon_s3_secret_key.key).toString();
        region = map.value(k::amazon_s3_region.key).toString();
        return true;
    }
    void write_to_map(QVariantMap& map, bool for_preset) const override
    {
        QSettings store;
        if (for_preset && !k::preset::store_amazon_s3_data.value(store).toBool())
            return;
        map.insert(k::amazon_s3_secret_key.key, secret);
        map.insert(k::amazon_s3_region.key, region);
        map.insert(QStringLiteral("_row"), 4);
    }
};

class fake_s3_provider : public ov::upload_provider {
public:
    QString get_name() const override { return QStringLiteral("Fake S3"); }
    ov::upload_provider_settings* load_settings(const QVariantMap& map) const override
    {
        auto* record = new fake_s3_record;
        if (map.value(QStringLiteral("__type__")).toString() == get_settings_identifier())
            record->read_from_map(map);
        return record;
    }
    QString get_settings_identifier() const override { return QStringLiteral("amazon_s3"); }
    std::vector<ov::settings_key::entry> get_settings_keys() const override
    {
        return { k::amazon_s3_secret_key, k::amazon_s3_region };
    }
    // Presets use only the settings side of the provider; the queue side stays idle.
    ov::upload_provider_settings_editor* create_settings_editor(QWidget*) const override
    {
        return nullptr;
    }
    void pause() override { }
    void resume() override { }
    bool set_credentials(const QVariantMap&) override { return true; }

protected:
    std::shared_ptr<ov::upload_package> load_package(const QString&) const override { return {}; }
};

settings_preset sample_preset()
{
    settings_preset preset;
    preset.settings.insert(QStringLiteral("exif_copyright"), QStringLiteral("© Stüdio"));
    preset.settings.insert(QStringLiteral("positions_per_360_deg"), 36);
    preset.settings.insert(QStringLiteral("vin_check"), false);
    preset.settings.insert(QStringLiteral("upload/remove_with_low_disk_space_limit"), 12.5f);
    preset.settings.insert(QStringLiteral("turntable_vorbelin/connection_method"), 2u);
    preset.settings.insert(QStringLiteral("workspace_dir"), QString());
    QVariantMap scene_a { { "__type__", "vorbelin" }, { "channel001", 16777217u },
        { "laser", true } };
    QVariantMap scene_b { { "__type__", "vorbelin" }, { "channel002", 2u } };
    preset.light_scenes << scene_a << scene_b;
    preset.turntable_map
        = { { "__type__", "vorbelin" }, { "turntable_speed", 80u }, { "return_position", -90 } };
    preset.upload_map = { { "__type__", "amazon_s3" }, { "upload/amazon_s3/region", "eu" } };
    return preset;
}

QStringList sorted_keys(const QVariantMap& map)
{
    QStringList keys = map.keys();
    keys.sort();
    return keys;
}

QStringList keys_of(const std::vector<ov::settings_key::entry>& entries)
{
    QStringList keys;
    for (const auto& e : entries)
        keys << e.key;
    return keys;
}

const auto everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

class tst_settings_preset : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("tst_settings_preset"));
        QCoreApplication::setApplicationName(QStringLiteral("presets"));
        settings_preset::register_metatype();
    }

    void init()
    {
        fresh_config('Y');
        QSettings().clear();
    }

    void empty_preset_is_23_bytes()
    {
        const settings_preset preset;
        QCOMPARE(preset.valid, true);
        QCOMPARE(int(preset.version), 2);
        QCOMPARE(preset.type_id, QChar('Y'));
        QCOMPARE(preset.to_bytes(),
            QByteArray::fromHex("53455052"
                                "0059"
                                "02"
                                "00000000"
                                "00000000"
                                "00000000"
                                "00000000"));
    }

    // The file as the program writes it, read back field by field by a decoder of the layout.
    void written_preset_decoded_independently()
    {
        const settings_preset preset = sample_preset();
        const QString path = QDir::tempPath() + QStringLiteral("/sample.dat");
        QVERIFY(preset.write_to_file(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        preset_bytes::reader r(file.readAll());
        QCOMPARE(r.data.left(4), QByteArray("SEPR"));

        QCOMPARE(r.u32(), 0x53455052u);
        QCOMPARE(r.u16(), quint16('Y'));
        QCOMPARE(r.u8(), quint8(2));

        const QVariantMap settings = r.map();
        QVERIFY(r.ok);
        QCOMPARE(settings.size(), 6);
        QCOMPARE(settings.value("exif_copyright"), QVariant(QStringLiteral("© Stüdio")));
        QCOMPARE(settings.value("positions_per_360_deg"), QVariant(36));
        QCOMPARE(settings.value("vin_check"), QVariant(false));
        QCOMPARE(settings.value("upload/remove_with_low_disk_space_limit").userType(),
            int(QMetaType::Float));
        QCOMPARE(settings.value("upload/remove_with_low_disk_space_limit").toFloat(), 12.5f);
        QCOMPARE(settings.value("turntable_vorbelin/connection_method"), QVariant(2u));
        QVERIFY(settings.value("workspace_dir").toString().isNull());
        // Qt writes maps from the greatest key down.
        QStringList expected_order = settings.keys();
        std::reverse(expected_order.begin(), expected_order.end());
        QCOMPARE(r.map_key_order, expected_order);

        const quint32 scenes = r.u32();
        QCOMPARE(scenes, 2u);
        QCOMPARE(r.map(), preset.light_scenes.at(0));
        QCOMPARE(r.map(), preset.light_scenes.at(1));
        QCOMPARE(r.map(), preset.turntable_map);
        QCOMPARE(r.map(), preset.upload_map);
        QVERIFY(r.ok);
        QVERIFY2(r.at_end(), "nothing follows the upload map");
    }

    // Files made by hand from the layout, as older releases wrote them.
    void hand_made_files_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("with_upload");
        QTest::newRow("version 0") << 0 << false;
        QTest::newRow("version 1") << 1 << false;
        QTest::newRow("version 2") << 2 << true;
    }

    void hand_made_files()
    {
        QFETCH(int, version);
        QFETCH(bool, with_upload);
        preset_bytes::writer w;
        w.header(0x53455052u, 'Y', quint8(version));
        w.map({ { "exif_copyright", "me" }, { "focus_duration", 30 }, { "vin_check", true } });
        w.u32(1);
        w.map({ { "__type__", "ryx" }, { "channel_0", 5 } });
        w.map({ { "__type__", "vorbelin" }, { "turntable_speed", 70u } });
        if (with_upload)
            w.map({ { "__type__", "tarsken_media_service" }, { "upload/tarsken_s3/api_env", 2u } });

        const settings_preset preset = settings_preset::from_bytes(w.data);
        QVERIFY(preset.valid);
        QCOMPARE(int(preset.version), version);
        QCOMPARE(preset.settings.value("exif_copyright").toString(), QStringLiteral("me"));
        QCOMPARE(preset.settings.value("focus_duration"), QVariant(30));
        QCOMPARE(preset.light_scenes.size(), 1);
        QCOMPARE(preset.light_scenes.at(0).value("channel_0"), QVariant(5));
        QCOMPARE(preset.turntable_map.value("turntable_speed"), QVariant(70u));
        QCOMPARE(preset.upload_map.isEmpty(), !with_upload);
        if (with_upload)
            QCOMPARE(preset.upload_map.value("upload/tarsken_s3/api_env"), QVariant(2u));
    }

    void refused_files_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = sample_preset().to_bytes();
        auto patched = [&](int at, const char* hex) {
            QByteArray bytes = good;
            const QByteArray with = QByteArray::fromHex(hex);
            bytes.replace(at, with.size(), with);
            return bytes;
        };
        QTest::newRow("bad magic") << patched(0, "54");
        QTest::newRow("foreign type id") << patched(4, "0050");
        QTest::newRow("type id above 255") << patched(4, "0159");
        QTest::newRow("version 3") << patched(6, "03");
        QTest::newRow("version 0xC8") << patched(6, "C8");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("three bytes") << good.left(3);
        QTest::newRow("header only") << good.left(7);
        QTest::newRow("cut in the settings") << good.left(40);
        QTest::newRow("cut in the light scenes") << good.left(good.indexOf("channel001") + 4);
        QTest::newRow("cut in the upload map") << good.left(good.size() - 10);
        QTest::newRow("one byte short") << good.left(good.size() - 1);
        // A value whose variant type does not exist.
        QByteArray unknown_type = good;
        const int at = good.indexOf(QByteArray::fromHex("00000002"
                                                        "00"
                                                        "00000024")); // int 36
        QVERIFY(at > 0);
        unknown_type.replace(at, 4, QByteArray::fromHex("0000fff0"));
        QTest::newRow("unknown variant type") << unknown_type;
    }

    // Refused as a whole: nothing of it reaches the settings store.
    void refused_files()
    {
        QFETCH(QByteArray, bytes);
        const QString path = QDir::tempPath() + QStringLiteral("/refused.dat");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();

        const settings_preset preset = settings_preset::read_from_file(path);
        QVERIFY(!preset.valid);
        QSettings store;
        preset.apply(store);
        QCOMPARE(store.allKeys(), QStringList());
    }

    // Files made to end the reader: each is refused as a whole, with a warning, and the program
    // goes on (a crash here ends the test run).
    void crafted_files_are_refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fault");
        const QStringList faults { "a value of type 16, which no setting holds",
            "a count of 2147483647 that the 8 bytes left cannot hold",
            "a count of 1073741824 that the 18 bytes left cannot hold",
            "a count of 1073741824 that the 18 bytes left cannot hold",
            "maps or lists nested deeper than 4 levels",
            "maps or lists nested deeper than 4 levels" };
        const auto crafted = crafted_presets::all('Y');
        for (int i = 0; i < crafted.size(); ++i)
            QTest::newRow(qPrintable(crafted[i].first)) << crafted[i].second << faults[i];
    }

    void crafted_files_are_refused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fault);
        const QString path = QDir::tempPath() + QStringLiteral("/crafted.dat");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();

        message_log log;
        const settings_preset from_file = settings_preset::read_from_file(path);
        QVERIFY(!from_file.valid);
        QVERIFY(from_file.settings.isEmpty());
        QVERIFY(from_file.light_scenes.isEmpty());
        QVERIFY(!settings_preset::from_bytes(bytes).valid);
        const QString warning = "Warning: settings_preset: the preset data is refused: " + fault;
        QCOMPARE(log.lines, QStringList({ warning, warning }));

        QSettings store;
        from_file.apply(store);
        QCOMPARE(store.allKeys(), QStringList());
    }

    // The nesting limit counts the part's own map as level 1.
    void nesting_limit_data()
    {
        QTest::addColumn<int>("levels");
        QTest::addColumn<quint32>("container");
        QTest::addColumn<bool>("valid");
        QTest::newRow("maps, 4 levels") << 3 << quint32(preset_bytes::t_map) << true;
        QTest::newRow("maps, 5 levels") << 4 << quint32(preset_bytes::t_map) << false;
        QTest::newRow("lists, 4 levels") << 3 << quint32(preset_bytes::t_list) << true;
        QTest::newRow("lists, 5 levels") << 4 << quint32(preset_bytes::t_list) << false;
    }

    void nesting_limit()
    {
        QFETCH(int, levels);
        QFETCH(quint32, container);
        QFETCH(bool, valid);
        const settings_preset preset
            = settings_preset::from_bytes(crafted_presets::nested('Y', levels, container));
        QCOMPARE(preset.valid, valid);
        if (!valid)
            return;
        QVariant value = preset.settings.value("turntable_settings");
        for (int i = 0; i < levels; ++i)
            value = container == preset_bytes::t_map ? value.toMap().value(QString())
                                                     : value.toList().value(0);
        QCOMPARE(value, QVariant(7));
    }

    // Every kind of value the settings store and the records hold, written by Qt itself, still
    // loads unchanged; so does a preset whose body is followed by more data of the caller.
    void values_the_store_holds_still_load()
    {
        settings_preset preset;
        preset.settings = { { "unset", QVariant() }, { "bool", true }, { "int", -5 },
            { "uint", 5u }, { "longlong", -(qint64(1) << 40) }, { "ulonglong", quint64(1) << 63 },
            { "double", 0.25 }, { "float", 1.5f }, { "text", QStringLiteral("Grüße") },
            { "null text", QString() }, { "texts", QStringList { "a", "", "c" } },
            { "bytes", QByteArray("\x00\xff", 2) }, { "null bytes", QByteArray() },
            { "list", QVariantList { 1, "two", QVariantList { 3.0 } } },
            { "map", QVariantMap { { "inner", QVariantMap { { "x", QVariantList { 1 } } } } } } };
        preset.light_scenes << QVariantMap { { "__type__", "ryx" }, { "pwm0", 3 } };
        QByteArray bytes = preset.to_bytes();
        const int length = bytes.size();
        bytes.append("trailing data of the caller");

        QDataStream stream(bytes);
        settings_preset back;
        stream >> back;
        QVERIFY(back.valid);
        QCOMPARE(stream.device()->pos(), qint64(length));
        QCOMPARE(back.settings, preset.settings);
        QCOMPARE(back.light_scenes, preset.light_scenes);
    }

    void control_file_is_accepted()
    {
        // The unchanged bytes that the refused cases start from.
        const settings_preset preset = settings_preset::from_bytes(sample_preset().to_bytes());
        QVERIFY(preset.valid);
        QCOMPARE(preset.settings, sample_preset().settings);
        QCOMPARE(preset.light_scenes, sample_preset().light_scenes);
        QCOMPARE(preset.turntable_map, sample_preset().turntable_map);
        QCOMPARE(preset.upload_map, sample_preset().upload_map);
    }

    void preset_of_another_profile_is_refused()
    {
        const QByteArray bytes = sample_preset().to_bytes();
        fresh_config('P');
        QVERIFY(!settings_preset::from_bytes(bytes).valid);
        fresh_config('Y');
        QVERIFY(settings_preset::from_bytes(bytes).valid);
    }

    void bad_magic_keeps_old_containers()
    {
        settings_preset target = sample_preset();
        QByteArray bytes = settings_preset().to_bytes();
        bytes[0] = 'X';
        QDataStream stream(bytes);
        stream >> target;
        QVERIFY(!target.valid);
        QCOMPARE(stream.device()->pos(), qint64(4));
        QCOMPARE(target.settings, sample_preset().settings);
        QCOMPARE(target.light_scenes.size(), 2);
    }

    void valid_header_replaces_containers()
    {
        settings_preset target = sample_preset();
        QDataStream stream(settings_preset().to_bytes());
        stream >> target;
        QVERIFY(target.valid);
        QVERIFY(target.settings.isEmpty());
        QVERIFY(target.light_scenes.isEmpty());
        QVERIFY(target.turntable_map.isEmpty());
        QVERIFY(target.upload_map.isEmpty());
    }

    // The format stays the same whatever stream version and byte order a caller's stream has.
    void stream_format_is_pinned()
    {
        const settings_preset preset = sample_preset();
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        QCOMPARE(out.version(), int(QDataStream::Qt_DefaultCompiledVersion));
        out.setByteOrder(QDataStream::LittleEndian);
        out << preset;
        QCOMPARE(bytes, preset.to_bytes());
        QCOMPARE(out.version(), int(QDataStream::Qt_DefaultCompiledVersion));
        QCOMPARE(out.byteOrder(), QDataStream::LittleEndian);
        QCOMPARE(int(settings_preset::stream_version), 17);

        QDataStream in(bytes);
        in.setByteOrder(QDataStream::LittleEndian);
        settings_preset back;
        in >> back;
        QVERIFY(back.valid);
        QCOMPARE(back.settings, preset.settings);
        QCOMPARE(in.byteOrder(), QDataStream::LittleEndian);
    }

    void travels_in_a_variant()
    {
        const QVariant value = QVariant::fromValue(sample_preset());
        QCOMPARE(QByteArray(value.typeName()), QByteArray("settings_preset"));
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << value;
        }
        QDataStream in(bytes);
        QVariant back;
        in >> back;
        QCOMPARE(in.status(), QDataStream::Ok);
        const settings_preset preset = back.value<settings_preset>();
        QVERIFY(preset.valid);
        QCOMPARE(preset.turntable_map, sample_preset().turntable_map);
    }

    void file_round_trip_and_failures()
    {
        const QString path = QDir::tempPath() + QStringLiteral("/round.dat");
        QVERIFY(sample_preset().write_to_file(path));
        const settings_preset back = settings_preset::read_from_file(path);
        QVERIFY(back.valid);
        QCOMPARE(back.settings, sample_preset().settings);

        message_log log;
        QVERIFY(!settings_preset::read_from_file(path + ".missing").valid);
        QVERIFY(!sample_preset().write_to_file(QDir::tempPath() + "/no/such/folder/x.dat"));
        QCOMPARE(log.starting_with("Warning: settings_preset: can't").size(), 2);
    }

    // A save cut short (the program ended during it) leaves its temporary file; the next save
    // takes it over, so nothing of it stays.
    void an_interrupted_save_leaves_nothing_behind()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("studio.dat"));
        QFile leftover(settings_preset::temporary_path(path));
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.write(sample_preset().to_bytes().left(20));
        leftover.close();

        QVERIFY(sample_preset().write_to_file(path));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList { "studio.dat" });
        const settings_preset back = settings_preset::read_from_file(path);
        QVERIFY(back.valid);
        QCOMPARE(back.settings, sample_preset().settings);
    }

    // A write that fails (here: the file size limit, as a full disk would) keeps the preset that
    // was there, leaves no temporary file and names the cause.
    void a_failed_save_keeps_the_old_preset_and_names_the_cause()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("studio.dat"));
        QVERIFY(settings_preset().write_to_file(path));
        const QByteArray before = settings_preset().to_bytes();
        QVERIFY(sample_preset().to_bytes().size() > 64);

        message_log log;
        bool saved = true;
        {
            struct rlimit original { };
            QCOMPARE(::getrlimit(RLIMIT_FSIZE, &original), 0);
            struct rlimit small = original;
            small.rlim_cur = 64;
            const auto previous = std::signal(SIGXFSZ, SIG_IGN);
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
            saved = sample_preset().write_to_file(path);
            ::setrlimit(RLIMIT_FSIZE, &original);
            std::signal(SIGXFSZ, previous);
        }
        QVERIFY(!saved);
        QCOMPARE(log.lines,
            QStringList { "Warning: settings_preset: can't write '" + path
                + "': " + QString::fromLocal8Bit(std::strerror(EFBIG)) });
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList { "studio.dat" });
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    void preset_keys_fixed_part()
    {
        application_config& config = fresh_config();
        config.number_of_regular_postprocessing_presets = 0;
        config.number_of_detail_postprocessing_presets = 0;
        const QStringList keys = keys_of(settings_preset::preset_keys());
        QCOMPARE(keys.size(), 79 + 3);
        QCOMPARE(keys.first(), QStringLiteral("photos_in_manual_mode"));
        QCOMPARE(keys.at(52), QStringLiteral("rotate_interior_panorama_by"));
        QCOMPARE(keys.mid(53, 6),
            QStringList({ "camera/360/manufacturer", "camera/360/model", "camera/360/serial",
                "camera/360/enable_live_view_in_standby_scene", "camera/360/liveview_mode",
                "camera/360/liveview_window_overlays" }));
        QCOMPARE(keys.mid(59, 7),
            QStringList(
                { "camera/details/manufacturer", "camera/details/model", "camera/details/serial",
                    "camera/details/mode", "camera/details/enable_live_view_in_standby_scene",
                    "camera/details/liveview_mode", "camera/details/liveview_window_overlays" }));
        QCOMPARE(keys.mid(73, 6),
            QStringList({ "video/show_controls", "video/duration", "video/turn_count",
                "camera/video/manufacturer", "camera/video/model", "camera/video/serial" }));
        for (const char* never : { "camera/360/mode", "camera/360/liveview_window_geometry",
                 "camera/details/liveview_window_rotation", "camera/video/mode", "window_geometry",
                 "upload/settings", "spb_loaded", "light_scene" })
            QVERIFY2(!keys.contains(never), never);
        QCOMPARE(int(std::set<QString>(keys.begin(), keys.end()).size()), keys.size());
    }

    void preset_keys_numbered_part_data()
    {
        QTest::addColumn<int>("regular");
        QTest::addColumn<int>("detail");
        QTest::addColumn<bool>("detail_shot");
        QTest::addColumn<bool>("cam2");
        QTest::addColumn<QStringList>("numbered");
        QTest::newRow("none, no details")
            << 0 << 0 << false << false
            << QStringList { "light_scene_0", "light_scene_1", "light_scene_2" };
        QTest::newRow("cam2 without details")
            << 0 << 0 << false << true
            << QStringList { "light_scene_0", "light_scene_1", "light_scene_2" };
        QTest::newRow("2 regular, 1 detail, details")
            << 2 << 1 << true << false
            << QStringList { "dolmarin_preset_0", "dolmarin_preset_1", "brush_files/detail_0",
                   "light_scene_0", "light_scene_1", "light_scene_2", "light_scene_3",
                   "light_scene_4" };
        QTest::newRow("details and cam2")
            << 0 << 0 << true << true
            << QStringList { "light_scene_0", "light_scene_1", "light_scene_2", "light_scene_3",
                   "light_scene_4", "light_scene_5", "light_scene_6" };
    }

    void preset_keys_numbered_part()
    {
        QFETCH(int, regular);
        QFETCH(int, detail);
        QFETCH(bool, detail_shot);
        QFETCH(bool, cam2);
        QFETCH(QStringList, numbered);
        application_config& config = fresh_config();
        config.number_of_regular_postprocessing_presets = regular;
        config.number_of_detail_postprocessing_presets = detail;
        config.enable_detail_shot = detail_shot;
        config.enable_detail_cam2 = cam2;
        const auto entries = settings_preset::preset_keys();
        QCOMPARE(keys_of(entries).mid(79), numbered);
        for (size_t i = 79; i < entries.size(); ++i)
            QCOMPARE(entries[i].default_value, QVariant(QString("")));
    }

    void preset_keys_defaults()
    {
        std::map<QString, QVariant> declared;
        for (const auto& e : k::all_entries())
            declared[e.key] = e.default_value;
        for (const auto& e : settings_preset::preset_keys()) {
            // A numbered key takes the default of its base key.
            const QString base = declared.count(e.key) ? e.key : e.key.left(e.key.lastIndexOf('_'));
            QVERIFY2(declared.count(base), qPrintable(e.key));
            QCOMPARE(e.default_value.userType(), declared[base].userType());
            QCOMPARE(e.default_value, declared[base]);
        }
    }

    void apply_writes_the_general_part()
    {
        QSettings store;
        store.setValue("focus_duration", 99); // stored, not in the preset: stays
        store.setValue("exif_copyright", "old"); // stored and in the preset: replaced
        settings_preset preset;
        preset.settings.insert("exif_copyright", "new");
        preset.settings.insert("positions_per_360_deg", 36);
        preset.settings.insert("window_geometry", "not a preset key");
        preset.settings.insert("unknown/key", 1);

        message_log log;
        preset.apply(store);
        QCOMPARE(store.value("exif_copyright").toString(), QStringLiteral("new"));
        QCOMPARE(store.value("positions_per_360_deg").toInt(), 36);
        QCOMPARE(store.value("focus_duration").toInt(), 99);
        QVERIFY(!store.contains("window_geometry"));
        QVERIFY(!store.contains("unknown/key"));
        QCOMPARE(store.value("trigger_duration").toInt(), 250);
        QVERIFY(log.contains("Debug: Preset doesn't contain 'trigger_duration' and it's not set. "
                             "Setting default value."));
        QVERIFY(!log.contains("Debug: Preset doesn't contain 'focus_duration' and it's not set. "
                              "Setting default value."));

        QStringList expected = keys_of(settings_preset::preset_keys());
        expected.sort();
        QStringList stored = store.allKeys();
        stored.sort();
        QCOMPARE(stored, expected);
    }

    void apply_empty_preset_fills_only_missing_defaults()
    {
        QSettings store;
        store.setValue("return_position", 45);
        settings_preset().apply(store);
        QCOMPARE(store.value("return_position").toInt(), 45);
        QCOMPARE(store.value("turntable_move/button_0").toInt(), -10);
        QCOMPARE(store.value("camera/details/mode").toUInt(), 1u);
        QCOMPARE(store.value("upload/remove_with_low_disk_space_limit").toFloat(), 10.0f);
        QCOMPARE(store.value("light_scene_2").toString(), QString());
        QVERIFY(!store.contains("light_scene_3"));
    }

    void apply_of_invalid_preset_changes_nothing()
    {
        QSettings store;
        settings_preset preset = sample_preset();
        preset.valid = false;
        preset.apply(store);
        QCOMPARE(store.allKeys(), QStringList());
    }

    void apply_uses_the_native_store()
    {
        settings_preset preset;
        preset.settings.insert("workspace_dir", "/studio");
        preset.apply();
        QCOMPARE(QSettings().value("workspace_dir").toString(), QStringLiteral("/studio"));
    }

    void component_merge_into_map()
    {
        const std::vector<ov::settings_key::entry> keys { k::turntable_speed, k::return_position,
            k::focus_duration };
        QVariantMap target { { "__type__", "vorbelin" }, { "return_position", 90 },
            { "foreign", 1 } };
        const QVariantMap source { { "__type__", "pano" }, { "turntable_speed", 40u },
            { "not_a_key", 7 } };
        message_log log;
        settings_preset().apply_component_settings(target, source, keys);
        QCOMPARE(target,
            QVariantMap({ { "__type__", "vorbelin" }, { "return_position", 90 }, { "foreign", 1 },
                { "turntable_speed", 40u }, { "focus_duration", 20 } }));
        QCOMPARE(log.lines,
            QStringList { "Debug: Component preset doesn't contain 'focus_duration' and it's not "
                          "set. Setting default value." });
    }

    void component_merge_into_settings()
    {
        QSettings store;
        store.setValue("upload/amazon_s3/region", "us-east-1");
        fake_s3_provider provider;
        const QVariantMap source { { "__type__", "amazon_s3" },
            { "upload/amazon_s3/secret_key", "k" } };
        settings_preset().apply_component_settings(store, source, provider.get_settings_keys());
        QCOMPARE(store.value("upload/amazon_s3/secret_key").toString(), QStringLiteral("k"));
        QCOMPARE(store.value("upload/amazon_s3/region").toString(), QStringLiteral("us-east-1"));
        QVERIFY(!store.contains("__type__"));

        settings_preset().apply_component_settings(
            QVariantMap { { "upload/amazon_s3/region", "eu" } }, provider.get_settings_keys());
        QCOMPARE(QSettings().value("upload/amazon_s3/region").toString(), QStringLiteral("eu"));
    }

    void upload_record_maps()
    {
        fake_s3_provider provider;
        fake_s3_record record;
        const QVariantMap map = provider.save_settings(&record, false);
        QCOMPARE(map.value("__type__").toString(), QStringLiteral("amazon_s3"));
        QCOMPARE(map.value("upload/amazon_s3/secret_key").toString(), QStringLiteral("s3cr3t"));

        QSettings store;
        record.apply_to_settings(store);
        QStringList keys = store.allKeys();
        keys.sort();
        QCOMPARE(keys, QStringList({ "upload/amazon_s3/region", "upload/amazon_s3/secret_key" }));
    }

    // A preset of the build's own profile, from the stored values.
    void create_for_vorbelin_standard()
    {
        application_config& config = fresh_config();
        config.enable_360deg_shot = true;
        config.enable_manual_shot = false;
        config.turntable_driver = "vorbelin";
        config.disable_background_removal_support = true;
        config.enable_shot_dupe_check = true;

        QSettings store;
        store.setValue("camera/360/liveview_mode", 2u);
        store.setValue("workspace_dir", "/studio/ws");
        settings_preset::sources from;
        from.has_turntable = true;
        from.turntable_map = { { "__type__", "vorbelin" }, { "positions_per_360_deg", 48 } };
        const settings_preset preset = settings_preset::create(store, from);

        QStringList expected { "exif_copyright", "exif_write_user_comment", "do_unsafe_cleanup",
            "photos_in_manual_mode", "workspace_dir", "post_processing/path_360korvelle",
            "post_processing/run_kv_automatically", "post_processing/send_originals_to_vql",
            "post_processing/send_extracted_originals_to_vql",
            "post_processing/send_details_to_vql", "post_processing/send_extracted_details_to_vql",
            "camera/360/enable_live_view_in_standby_scene", "camera/360/liveview_mode",
            "camera/details/mode", "camera/details/enable_live_view_in_standby_scene",
            "camera/details/liveview_mode", "camera/details2/mode",
            "camera/details2/enable_live_view_in_standby_scene", "camera/details2/liveview_mode",
            "camera/360/liveview_window_overlays", "camera/details/liveview_window_overlays",
            "camera/details2/liveview_window_overlays" };
        for (int n = 0; n < 6; ++n) {
            expected << QStringLiteral("dolmarin_preset_%1").arg(n)
                     << QStringLiteral("brush_files/detail_%1").arg(n);
        }
        expected.sort();
        QCOMPARE(sorted_keys(preset.settings), expected);
        QCOMPARE(preset.settings.value("camera/360/liveview_mode"), QVariant(2u));
        QCOMPARE(preset.settings.value("workspace_dir").toString(), QStringLiteral("/studio/ws"));
        QCOMPARE(preset.settings.value("photos_in_manual_mode"), QVariant(1));
        QCOMPARE(preset.turntable_map, from.turntable_map);
        QVERIFY(preset.light_scenes.isEmpty());
        QVERIFY(preset.upload_map.isEmpty());
        QVERIFY(preset.valid);
        QCOMPARE(preset.type_id, QChar('Y'));
    }

    // Every feature on: fields come from the dialog, the camera password never goes in.
    void create_with_every_feature()
    {
        application_config& config = fresh_config();
        config.enable_single_shot = config.enable_360deg_shot = true;
        config.enable_detail_shot = config.enable_detail_cam2 = true;
        config.enable_interior_mode = config.enable_ricoh_theta_support = true;
        config.enable_gphoto_support = config.enable_video_support = true;
        config.enable_dm_fk_auto_mode = true;
        config.product_specialization = "car";
        config.upload_provider = "amazon_s3";
        config.turntable_driver = config.light_controller_driver = "vorbelin";
        config.number_of_regular_postprocessing_presets = 2;
        config.number_of_detail_postprocessing_presets = 1;

        QSettings store;
        store.setValue("ricoh_theta/password", "camera-secret");
        QVariantMap fields;
        for (const auto& e : settings_preset::preset_keys())
            fields.insert(e.key, QStringLiteral("field:") + e.key);
        fields.insert("photos_in_manual_mode", "12");
        fields.insert("rotate_interior_panorama_by", "ninety");
        fields.insert("post_processing/method", 3);
        fields.remove("post_processing/send_videos_to_vql"); // a field the dialog lacks

        fake_s3_provider provider;
        fake_s3_record record;
        settings_preset::sources from;
        from.field = [&](const ov::settings_key::entry& e) { return fields.value(e.key); };
        from.has_turntable = from.has_light_controller = true;
        from.light_scenes = { QVariantMap { { "__type__", "vorbelin" }, { "laser", true } } };
        from.upload_provider = &provider;
        from.upload_settings = &record;
        const settings_preset preset = settings_preset::create(store, from);

        QStringList expected { "exif_copyright", "exif_write_user_comment", "do_unsafe_cleanup",
            "upload/remove_old", "upload/remove_old_after", "upload/remove_with_low_disk_space",
            "upload/remove_with_low_disk_space_limit", "vin_check", "photos_in_manual_mode",
            "workspace_dir", "dolmarin_preset_0", "dolmarin_preset_1", "brush_files/detail_0",
            "post_processing/path_dolmarin", "post_processing/path_fendrake",
            "post_processing/path_360korvelle", "post_processing/method",
            "post_processing/method_detail", "post_processing/start_in_automatic_mode",
            "post_processing/run_kv_automatically", "post_processing/send_originals_to_vql",
            "post_processing/send_extracted_originals_to_vql",
            "post_processing/send_details_to_vql", "post_processing/send_extracted_details_to_vql",
            "post_processing/send_interior_equirectangular_to_vql", "ricoh_theta/ip",
            "ricoh_theta/username", "ricoh_theta/use_manual_exposure", "ricoh_theta/ev",
            "ricoh_theta/shutter_speed", "ricoh_theta/use_manual_white_balance",
            "ricoh_theta/color_temperature",
            "ricoh_theta/process_manually_taken_interior_panoramas", "rotate_interior_panorama",
            "rotate_interior_panorama_by", "video/show_controls", "video/duration",
            "video/turn_count" };
        for (const char* role : { "360", "details", "details2", "video" }) {
            for (const char* name : { "manufacturer", "model", "serial" })
                expected << QStringLiteral("camera/%1/%2").arg(role, name);
        }
        for (const char* role : { "360", "details", "details2" }) {
            expected << QStringLiteral("camera/%1/enable_live_view_in_standby_scene").arg(role)
                     << QStringLiteral("camera/%1/liveview_mode").arg(role)
                     << QStringLiteral("camera/%1/liveview_window_overlays").arg(role);
        }
        expected << "camera/details/mode"
                 << "camera/details2/mode";
        expected.sort();
        QCOMPARE(sorted_keys(preset.settings), expected);

        QVERIFY(!preset.settings.contains("ricoh_theta/password"));
        QCOMPARE(preset.settings.value("photos_in_manual_mode"), QVariant(12));
        QCOMPARE(preset.settings.value("rotate_interior_panorama_by"), QVariant(0));
        QCOMPARE(preset.settings.value("post_processing/method"), QVariant(3));
        QCOMPARE(preset.settings.value("exif_copyright").toString(),
            QStringLiteral("field:exif_copyright"));
        // "Stored" keys come from the store, not from the dialog.
        QCOMPARE(preset.settings.value("camera/360/serial").toString(), QString());
        QCOMPARE(preset.settings.value("upload/remove_old_after"), QVariant(10080));
        QCOMPARE(preset.light_scenes, from.light_scenes);

        // The S3 record's secret stays out until the operator ticks its box.
        QCOMPARE(preset.upload_map, QVariantMap({ { "__type__", "amazon_s3" } }));
        k::preset::store_amazon_s3_data.set_value(store, true);
        store.sync();
        const settings_preset with_s3 = settings_preset::create(store, from);
        QCOMPARE(with_s3.upload_map.value("upload/amazon_s3/secret_key").toString(),
            QStringLiteral("s3cr3t"));
        QCOMPARE(with_s3.upload_map.value("__type__").toString(), QStringLiteral("amazon_s3"));
    }

    void create_with_every_flag_off()
    {
        application_config& config = fresh_config();
        config.enable_ricoh_theta_support = config.enable_gphoto_support = true;
        config.enable_video_support = config.enable_interior_mode = true;
        QSettings store;
        for (const auto& flag : k::preset::all_flags())
            flag.set_value(store, false);
        settings_preset::sources from;
        from.has_turntable = from.has_light_controller = true;
        from.turntable_map = { { "__type__", "pano" } };
        from.light_scenes = { QVariantMap { { "__type__", "ryx" } } };
        const settings_preset preset = settings_preset::create(store, from);
        QVERIFY(preset.settings.isEmpty());
        QVERIFY(preset.light_scenes.isEmpty());
        // The driver applies its own flags to its record.
        QCOMPARE(preset.turntable_map, from.turntable_map);
    }

    void create_details_only()
    {
        application_config& config = fresh_config();
        config.details_only = true;
        config.enable_gphoto_support = config.enable_detail_shot = true;
        QSettings store;
        const settings_preset preset = settings_preset::create(store, {});
        for (const char* absent : { "post_processing/path_360korvelle", "post_processing/method",
                 "post_processing/run_kv_automatically", "post_processing/send_originals_to_vql",
                 "camera/360/manufacturer", "photos_in_manual_mode" })
            QVERIFY2(!preset.settings.contains(absent), absent);
        for (const char* present :
            { "post_processing/method_detail", "post_processing/send_details_to_vql",
                "camera/details/serial", "post_processing/path_dolmarin" })
            QVERIFY2(preset.settings.contains(present), present);
    }
};

QTEST_GUILESS_MAIN(tst_settings_preset)
#include "tst_settings_preset.moc"

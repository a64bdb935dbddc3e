/*
 * Holds the settings key definitions against a hand-written table and then tries them on real
 * QSettings stores. The first tests compare keys, value types, defaults and order, and the middle
 * ones cover keys derived from a base entry, camera groups and reading or writing through an
 * entry. The last two check restrict_settings_file(): one by the permissions of the settings file,
 * the other by the order of file system events while a store with unsaved values is written. That
 * last test relies on inotify and so runs on Linux.
 */
#include "config/settings_file.h"
#include "config/settings_keys.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <set>
#include <sys/inotify.h>
#include <unistd.h>

namespace k = settings_keys;

namespace {

// The declared settings, written down from the product's key tables: key, type, default.
// Types: s text, b bool, i int, u unsigned int, f float.
struct declared {
    const char* key;
    char type;
    // Written the way QVariant::toString() gives it, so an off flag is "false" and the float 10 is
    // "10".
    const char* value;
};

// The order counts as well as the content, since the test walks this table and all_entries() in
// step. These 80 rows come first there; the camera groups and video settings follow and are
// checked separately.
const declared declared_entries[] = {
    { "", 's', "" },
    { "debug/no_dm_autostart", 'b', "false" },
    { "debug/no_gphoto_scan", 'b', "false" },
    { "window_geometry", 's', "" },
    { "photos_in_manual_mode", 'i', "1" },
    { "exif_copyright", 's', "" },
    { "exif_write_user_comment", 'b', "true" },
    { "do_unsafe_cleanup", 'b', "false" },
    { "vin_check", 'b', "true" },
    { "turntable_settings", 's', "" },
    { "front_gui_preset", 's', "" },
    { "workspace_dir", 's', "" },
    { "dolmarin_preset", 's', "" },
    { "brush_files/detail", 's', "" },
    { "last_brush_file_dir", 's', "" },
    { "post_processing/path_dolmarin", 's', "" },
    { "post_processing/path_fendrake", 's', "" },
    { "post_processing/path_360korvelle", 's', "" },
    { "post_processing/run_kv_automatically", 'b', "false" },
    { "post_processing/method", 'i', "1" },
    { "post_processing/method_detail", 'i', "1" },
    { "post_processing/korvelle_vertical_layers", 'i', "1" },
    { "post_processing/start_in_automatic_mode", 'b', "false" },
    { "post_processing/send_originals_to_vql", 'b', "false" },
    { "post_processing/send_extracted_originals_to_vql", 'b', "false" },
    { "post_processing/send_details_to_vql", 'b', "false" },
    { "post_processing/send_extracted_details_to_vql", 'b', "false" },
    { "post_processing/send_interior_equirectangular_to_vql", 'b', "false" },
    { "post_processing/send_videos_to_vql", 'b', "false" },
    { "return_to_position_when_done", 'b', "true" },
    { "return_position", 'i', "0" },
    { "positions_per_360_deg", 'i', "24" },
    { "pause_before_trigger", 'i', "0" },
    { "focus_duration", 'i', "20" },
    { "trigger_duration", 'i', "250" },
    { "pause_after_trigger", 'i', "10" },
    { "turntable_move/button_0", 'i', "-10" },
    { "turntable_move/button_1", 'i', "-1" },
    { "turntable_move/button_2", 'i', "1" },
    { "turntable_move/button_3", 'i', "10" },
    { "use_continuous_mode", 'b', "false" },
    { "invert_turntable_direction", 'b', "false" },
    { "light_scene", 's', "" },
    { "turntable_speed", 'i', "100" },
    { "turntable_vorbelin/connection_method", 'u', "1" },
    { "turntable_vorbelin/turntable_address", 's', "" },
    { "turntable_carousel/ip_address", 's', "" },
    { "turntable_carousel/speed_move_automatic", 'i', "50" },
    { "turntable_carousel/speed_move_manual", 'i', "50" },
    { "upload/settings", 's', "" },
    { "upload/remove_old", 'b', "false" },
    { "upload/remove_old_after", 'i', "10080" },
    { "upload/remove_with_low_disk_space", 'b', "false" },
    { "upload/remove_with_low_disk_space_limit", 'f', "10" },
    { "upload/tarsken_s3/api_env", 'u', "1" },
    { "upload/tarsken_s3/dealer_country", 's', "" },
    { "upload/tarsken_s3/dealer_id", 's', "" },
    { "upload/amazon_s3/access_key", 's', "" },
    { "upload/amazon_s3/secret_key", 's', "" },
    { "upload/amazon_s3/region", 's', "" },
    { "upload/amazon_s3/bucket", 's', "" },
    { "upload/amazon_s3/delimiter", 's', "" },
    { "upload/amazon_s3/sns_enabled", 's', "" },
    { "upload/amazon_s3/sns_arn", 's', "" },
    { "upload/amazon_s3/sns_message_template", 's', "" },
    { "upload/amazon_s3/process", 'b', "false" },
    { "upload/amazon_s3/prefix", 's', "" },
    { "ricoh_theta/ip", 's', "" },
    { "ricoh_theta/username", 's', "" },
    { "ricoh_theta/password", 's', "" },
    { "ricoh_theta/use_manual_exposure", 'b', "false" },
    { "ricoh_theta/ev", 'i', "0" },
    { "ricoh_theta/shutter_speed", 'i', "44" },
    { "ricoh_theta/use_manual_white_balance", 'b', "false" },
    { "ricoh_theta/color_temperature", 'i', "45" },
    { "ricoh_theta/process_manually_taken_interior_panoramas", 'b', "false" },
    { "rotate_interior_panorama", 'b', "false" },
    { "rotate_interior_panorama_by", 'i', "180" },
    { "spb_loaded", 'b', "false" },
    { "spb_last_update_timestamp", 's', "" },
};

// Turns a type letter into the id that QVariant::userType() reports. Comparing the text alone is
// not enough, as an int 1 and an unsigned 1 both read "1". A letter without a case gives
// UnknownType, which no valid default has, so a slip in the table fails the test.
int type_of(char type)
{
    switch (type) {
    case 's':
        return QMetaType::QString;
    case 'b':
        return QMetaType::Bool;
    case 'i':
        return QMetaType::Int;
    case 'u':
        return QMetaType::UInt;
    case 'f':
        return QMetaType::Float;
    }
    return QMetaType::UnknownType;
}

// Checks the nine entries of one camera role, starting at index at. The index is a copy, so the
// caller has to move on by 9 itself. A failing QCOMPARE returns from this helper only: the test is
// marked as failed, but its caller continues.
void expect_camera_group(const std::vector<k::entry>& list, size_t at, const QString& role)
{
    const declared group[] = {
        { "manufacturer", 's', "" },
        { "model", 's', "" },
        { "serial", 's', "" },
        { "mode", 'u', "1" },
        { "enable_live_view_in_standby_scene", 'b', "false" },
        { "liveview_mode", 'u', "1" },
        { "liveview_window_geometry", 's', "" },
        { "liveview_window_rotation", 'i', "0" },
        { "liveview_window_overlays", 's', "" },
    };
    for (const declared& d : group) {
        const k::entry& e = list.at(at++);
        QCOMPARE(e.key, QStringLiteral("camera/") + role + '/' + d.key);
        QCOMPARE(e.default_value.userType(), type_of(d.type));
        QCOMPARE(e.default_value.toString(), QString(d.value));
    }
}

} // namespace

// The slots share one default store and nothing resets it between them. Tests that depend on its
// content clear it or remove its file first.
class tst_settings_keys : public QObject {
    Q_OBJECT

private slots:
    // The names select the file behind a default-constructed QSettings, so the clearing and
    // removing below hits a store of this test's own.
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("tst_settings_keys"));
        QCoreApplication::setApplicationName(QStringLiteral("keys"));
    }

    void every_entry_with_its_default()
    {
        const std::vector<k::entry> list = k::all_entries();
        // 83 single settings, 80 from the table and 3 for video, plus four camera groups of 9
        // entries.
        QCOMPARE(list.size(), size_t(83 + 36));

        size_t at = 0;
        for (const declared& d : declared_entries) {
            const k::entry& e = list.at(at++);
            QCOMPARE(e.key, QString(d.key));
            QCOMPARE(e.default_value.userType(), type_of(d.type));
            QCOMPARE(e.default_value.toString(), QString(d.value));
        }
        // Guards the offsets used from here on: camera groups at 80, 89 and 98, the video settings
        // at 107 to 109, and the video camera group at 110 to 118, the last of the 119 entries.
        QCOMPARE(at, size_t(80));
        expect_camera_group(list, at, "360");
        expect_camera_group(list, at + 9, "details");
        expect_camera_group(list, at + 18, "details2");
        at += 27;
        QCOMPARE(list.at(at).key, QStringLiteral("video/show_controls"));
        QCOMPARE(list.at(at).default_value, QVariant(true));
        QCOMPARE(list.at(at + 1).key, QStringLiteral("video/duration"));
        QCOMPARE(list.at(at + 1).default_value, QVariant(10));
        QCOMPARE(list.at(at + 2).key, QStringLiteral("video/turn_count"));
        QCOMPARE(list.at(at + 2).default_value, QVariant(1));
        expect_camera_group(list, at + 3, "video");

        // Keys are unique but for the empty entry.
        std::set<QString> keys;
        // insert() reports false in second for a key already in the set, and the message then
        // names that key.
        for (const k::entry& e : list)
            QVERIFY2(keys.insert(e.key).second, qPrintable(e.key));
    }

    void text_defaults_are_empty_not_null()
    {
        // QString compares null and empty as equal, so the table check above cannot tell them
        // apart.
        QVERIFY(!k::exif_copyright.default_value.toString().isNull());
        QVERIFY(k::exif_copyright.default_value.toString().isEmpty());
    }

    void preset_content_flags()
    {
        const char* const names[] = { "store_exif", "store_cleanup", "store_vin",
            "store_return_to_position", "store_continuos_mode", "store_photos_per_rotation",
            "store_camera_trigger_times", "store_manual_movement", "store_speed", "store_direction",
            "store_vorbelin", "store_brandmoor", "store_workspace", "store_brushes",
            "store_ov_software", "store_post_processing_settings", "store_auto_kv", "store_vql",
            "store_light_scenes", "store_tarsken_env", "store_tarsken_country",
            "store_cam_selection_and_connection", "store_cam_settings_ricoh",
            "store_cam_settings_360", "store_cam_settings_details", "store_cam_settings_details2",
            "store_cam_liveview_overlays", "store_manual_panoramas", "store_panorama_view_angle",
            "store_amazon_s3_data", "video" };
        const std::vector<k::entry> flags = k::preset::all_flags();
        // Has to come before the loop, because names is indexed by the position of the flag.
        QCOMPARE(flags.size(), size_t(31));
        for (size_t i = 0; i < flags.size(); ++i) {
            // Compared letter by letter, since a renamed key would no longer find a value stored
            // under its old name.
            QCOMPARE(flags[i].key, QStringLiteral("preset/") + names[i]);
            QCOMPARE(flags[i].default_value.userType(), int(QMetaType::Bool));
            // The S3 record holds the secret key: it is left out unless the operator ticks it.
            QCOMPARE(
                flags[i].default_value.toBool(), flags[i].key != "preset/store_amazon_s3_data");
        }
    }

    void shot_parameters_and_profile_texts()
    {
        QCOMPARE(k::params::source_path.key, QStringLiteral("source_path"));
        QCOMPARE(k::params::image_source.default_value, QVariant(0));
        QCOMPARE(k::params::metadata.key, QStringLiteral("metadata"));
        QCOMPARE(k::profile::branding_ov_photobox, QStringLiteral("ov_photobox"));
        QCOMPARE(k::profile::specialization_car, QStringLiteral("car"));
        QCOMPARE(k::profile::appdata_public_user, QStringLiteral("public_user"));
    }

    // with_index() and with_suffix() join with an underscore, with_sub_index() with a slash: index
    // 3 gives light_scene_3, sub-index 0 gives front_gui_preset/0. QSettings treats a slash as a
    // group separator, so the two forms end up in different places in the store.
    void variants_data()
    {
        QTest::addColumn<QString>("made");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("default_value");

        QTest::newRow("light scene 3") << k::light_scene.with_index(3).key << "light_scene_3"
                                       << k::light_scene.with_index(3).default_value;
        QTest::newRow("front preset 0")
            << k::front_gui_preset.with_sub_index(0).key << "front_gui_preset/0"
            << k::front_gui_preset.with_sub_index(0).default_value;
        QTest::newRow("process originals")
            << k::amazon_s3_process.with_suffix("originals").key
            << "upload/amazon_s3/process_originals"
            << k::amazon_s3_process.with_suffix("originals").default_value;
        QTest::newRow("detail brush 12")
            << k::brush_files_detail.with_index(12).key << "brush_files/detail_12"
            << k::brush_files_detail.with_index(12).default_value;
        // A negative index is neither rejected nor altered.
        QTest::newRow("negative index")
            << k::dolmarin_preset.with_index(-1).key << "dolmarin_preset_-1"
            << k::dolmarin_preset.with_index(-1).default_value;
    }

    void variants()
    {
        QFETCH(QString, made);
        QFETCH(QString, key);
        QFETCH(QVariant, default_value);
        QCOMPARE(made, key);
        // The default travels with the key, type and all.
        const k::entry& base = QString(QTest::currentDataTag()).startsWith("process")
            ? k::amazon_s3_process
            : k::light_scene;
        // The base is picked by the row's tag. Rows starting with "process" are measured against
        // the bool entry, the others against light_scene, whose empty text default the front
        // preset, brush and dolmarin entries share. A new row with another type or default needs a
        // case of its own.
        QCOMPARE(default_value.userType(), base.default_value.userType());
        QCOMPARE(default_value, base.default_value);
    }

    void camera_group_copies()
    {
        // A copied group has to keep its keys, their types and the full list from entries().
        const k::camera_keys copy = k::camera_details2;
        QCOMPARE(copy.mode.key, QStringLiteral("camera/details2/mode"));
        QCOMPARE(copy.mode.default_value.userType(), int(QMetaType::UInt));
        QCOMPARE(copy.mode.default_value.toUInt(), 1u);
        QCOMPARE(copy.entries().size(), size_t(9));
        // The keys are built from the role name, so a role beyond the declared groups works too.
        QCOMPARE(k::camera_keys("custom").liveview_window_rotation.key,
            QStringLiteral("camera/custom/liveview_window_rotation"));
    }

    void readers_on_an_empty_store_get_defaults()
    {
        // A value left by another test or an earlier run would hide the default, so the store is
        // emptied first.
        QSettings store;
        store.clear();
        // The default has to come back in its declared type, not as text: a float here, while
        // sns_enabled below is a text and not a bool.
        const QVariant limit = k::upload_remove_with_low_disk_space_limit.value(store);
        QCOMPARE(limit.userType(), int(QMetaType::Float));
        QCOMPARE(limit.toFloat(), 10.0f);
        const QVariant sns = k::amazon_s3_sns_enabled.value(store);
        QCOMPARE(sns.userType(), int(QMetaType::QString));
        QCOMPARE(sns.toString(), QString());
        QCOMPARE(k::turntable_move_button_0.value(store).toInt(), -10);

        k::turntable_move_button_0.set_value(store, 7);
        QCOMPARE(k::turntable_move_button_0.value(store).toInt(), 7);
        // Reading by the literal key shows that set_value() stores under exactly that name.
        QCOMPARE(store.value("turntable_move/button_0").toInt(), 7);
    }

    void secrets()
    {
        QVERIFY(k::is_secret(k::amazon_s3_secret_key.key));
        QVERIFY(k::is_secret(k::ricoh_theta_password.key));
        // This key is not in the table above, so the answer has to follow from the form of the key
        // and not from a list of declared entries.
        QVERIFY(k::is_secret("upload/some_service/password"));
        // Names that merely identify an account, such as the access key and the user name, do not
        // count as secrets.
        QVERIFY(!k::is_secret(k::amazon_s3_access_key.key));
        QVERIFY(!k::is_secret(k::ricoh_theta_username.key));
        QVERIFY(!k::is_secret(k::workspace_dir.key));
    }

    // The store that holds secrets is readable by its owner only, also after QSettings has
    // rewritten it.
    void settings_file_is_private()
    {
        QSettings store;
        // With no file to start from, restrict_settings_file() has to create one.
        // QFile::permissions() has no flags set for a missing file, so the comparison below would
        // fail.
        QFile::remove(store.fileName());
        QVERIFY(!QFileInfo::exists(store.fileName()));
        QVERIFY(restrict_settings_file(store));
        // owner_only is mode 0600, and everyone covers all nine permission bits. Used as a mask,
        // everyone drops Qt's ReadUser and WriteUser flags, which describe the current user's
        // access and would upset the comparison.
        const auto owner_only = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        const auto everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
            | QFileDevice::WriteOther | QFileDevice::ExeOwner | QFileDevice::ExeGroup
            | QFileDevice::ExeOther;
        QCOMPARE(QFile::permissions(store.fileName()) & everyone, owner_only);

        k::amazon_s3_secret_key.set_value(store, "s3cr3t");
        // Forces the write now instead of at some later point, so the next permission check looks
        // at a file that QSettings has written itself.
        store.sync();
        QCOMPARE(store.status(), QSettings::NoError);
        QCOMPARE(QFile::permissions(store.fileName()) & everyone, owner_only);
        QSettings again;
        QCOMPARE(k::amazon_s3_secret_key.value(again).toString(), QStringLiteral("s3cr3t"));

        // An existing, readable file is closed down as well.
        QVERIFY(QFile::setPermissions(store.fileName(), everyone));
        // The mode is 0777 at this point, execute bits included, and has to come back to 0600.
        QVERIFY(restrict_settings_file(store));
        QCOMPARE(QFile::permissions(store.fileName()) & everyone, owner_only);
    }

    // A store that already holds values it has not written yet: they reach the disk only in a
    // file that is private by then. The folder's events show the order: before the settings
    // file is restricted (IN_ATTRIB) it is at most created and closed empty; its content comes
    // after, moved or linked in by QSettings' atomic write.
    void unsynced_values_never_reach_a_readable_file()
    {
        // A folder of its own keeps the events of unrelated files out of the watch.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("store.ini"));
        // Non-blocking, so that the read loop below ends once the queue is drained instead of
        // waiting for another event.
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        // The folder is watched and not the file, because the file does not exist yet and may
        // later be replaced by a rename. The watch has to be in place before the store is opened,
        // or early events would be missed.
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(folder.path()).constData(),
                    IN_CREATE | IN_ATTRIB | IN_MOVED_TO | IN_CLOSE_WRITE)
            >= 0);

        {
            // The inner block matters: destroying the QSettings writes whatever is still unsaved,
            // so the events of that write are already queued when the loop starts to read.
            QSettings store(path, QSettings::IniFormat);
            k::amazon_s3_secret_key.set_value(store, "s3cr3t");
            QVERIFY(restrict_settings_file(store));
        }

        QStringList events;
        // Records are read in place through a cast pointer, so the buffer needs the alignment of
        // inotify_event. One read can return several records.
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            // With the queue empty read() returns -1, which ends the loop just as a real error
            // would.
            const ssize_t n = ::read(watch, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                // Events on the folder itself carry no name and have a len of 0. Other files in
                // the folder, such as temporary ones, are skipped.
                if (e->len > 0 && QString::fromLocal8Bit(e->name) == QStringLiteral("store.ini")) {
                    if (e->mask & IN_CREATE)
                        events << "created";
                    if (e->mask & IN_ATTRIB)
                        events << "attrib";
                    if (e->mask & IN_MOVED_TO)
                        events << "moved";
                    if (e->mask & IN_CLOSE_WRITE)
                        events << "written";
                }
                // Records vary in length: a fixed header, then a padded name of len bytes. With a
                // 16-byte header and a 16-byte name field the next record starts 32 bytes further
                // on. The cast keeps the sum signed, like at.
                at += qint64(sizeof(inotify_event)) + e->len;
            }
        }
        ::close(watch);
        const QString seen = events.join(' ');
        // Splits the log at the first attrib. For "created written attrib moved" restricted is 2,
        // so created and written lie before it and moved after it. A move before it would mean
        // that content arrived too early.
        const int restricted = events.indexOf("attrib");
        QVERIFY2(restricted >= 0, qPrintable(seen));
        // "written" is accepted because IN_CLOSE_WRITE fires when a file opened for writing is
        // closed, even if nothing was written to it.
        for (const QString& before : events.mid(0, restricted))
            QVERIFY2(before == "created" || before == "written", qPrintable(seen));
        const QStringList after = events.mid(restricted + 1);
        // Something has to arrive afterwards, or the pending value did not reach the folder. A
        // rename shows up as moved, a link as created.
        QVERIFY2(after.contains("moved") || after.contains("created"), qPrintable(seen));
        // No mask is applied here, so the flags that Qt adds for the current user are part of the
        // expected value.
        QVERIFY(QFile::permissions(path)
            == (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                | QFileDevice::WriteUser));
        QSettings again(path, QSettings::IniFormat);
        QCOMPARE(k::amazon_s3_secret_key.value(again).toString(), QStringLiteral("s3cr3t"));
    }
};

// No widgets or windows are involved, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(tst_settings_keys)
#include "tst_settings_keys.moc"

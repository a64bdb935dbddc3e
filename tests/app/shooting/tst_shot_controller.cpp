// Whole shots without a window: the shot controller with a scripted turntable and light
// controller, a camera on the turntable's trigger output that writes each picture into the
// camera folder, the real workspace pipeline counting them, a real projects.db, and a host that
// answers the shot's questions as the test scripts them.

#include "shooting_fakes.h"
#include "shot_controller_test_access.h"

#include "config/application_config.h"
#include "config/profile_loader.h"
#include "config/settings_keys.h"
#include "hardware/hardware_interface.h"
#include "ov/widgets/application_log.h"
#include "pipeline/database/project_database.h"
#include "pipeline/workspace/file_copier.h"
#include "shooting/shot_controller.h"
#include "tessaline_resources.h"
#include "support/event_wait.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>
#include <vector>

using namespace shooting_test;
using access = shot_controller_test_access;

namespace {

const int wait_ms = test_support::event_wait_ms();

void set_setting(const settings_keys::entry& key, const QVariant& value)
{
    QSettings settings;
    key.set_value(settings, value);
    settings.sync();
}

// What the event loop has pending now (the devices' answers come from zero-delay timers), and
// what that posts in turn.
void drain_events()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool write_file(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("picture") == 7;
}

QString answer_name(shot_answer answer)
{
    switch (answer) {
    case shot_answer::ok:
        return QStringLiteral("ok");
    case shot_answer::yes:
        return QStringLiteral("yes");
    case shot_answer::no:
        return QStringLiteral("no");
    case shot_answer::cancel:
        return QStringLiteral("cancel");
    case shot_answer::abort:
        return QStringLiteral("abort");
    case shot_answer::none:
        break;
    }
    return QStringLiteral("none");
}

// The window's part, as a script: each call is noted ("names", "light test on", "ask Shot
// already exists [yes no] default no", ...), each check passes unless the test refuses it.
class scripted_host : public shot_host {
public:
    QStringList calls;
    QStringList told; // "critical|title|text"
    QString refuse; // "names", "vin", "battery" or "workspace"
    shot_answer answer = shot_answer::yes;
    bool detail_mode = false;

    bool names_complete() override { return check(QStringLiteral("names")); }
    shot_name_captions name_captions() const override
    {
        return { QStringLiteral("Project"), QStringLiteral("Product ID") };
    }
    bool vin_accepted() override { return check(QStringLiteral("vin")); }
    bool battery_accepted() override { return check(QStringLiteral("battery")); }
    bool prepare_workspace(bool leftovers) override
    {
        calls << QStringLiteral("workspace%1").arg(leftovers ? " with leftovers" : "");
        return refuse != QLatin1String("workspace");
    }
    bool detail_mode_active() const override { return detail_mode; }
    void load_regular_brush() override { calls << QStringLiteral("brush"); }
    void set_light_test_mode(bool on) override
    {
        calls << (on ? QStringLiteral("light test on") : QStringLiteral("light test off"));
    }
    void tell(shot_notice kind, const QString& title, const QString& text) override
    {
        const char* names[] = { "information", "warning", "critical" };
        told << QStringLiteral("%1|%2|%3").arg(names[int(kind)], title, text);
    }
    shot_answer ask(const QString& title, const QString&,
        std::initializer_list<shot_answer> answers, shot_answer default_answer) override
    {
        QStringList offered;
        for (const shot_answer a : answers)
            offered << answer_name(a);
        calls << QStringLiteral("ask %1 [%2] default %3")
                     .arg(title, offered.join(' '), answer_name(default_answer));
        return answer;
    }

private:
    bool check(const QString& what)
    {
        calls << what;
        return refuse != what;
    }
};

// A studio on the test's desk. The camera hangs on the turntable's trigger output: each picture
// the turntable takes lands in the camera folder as a file of its own.
struct studio {
    QTemporaryDir dir;
    ov::application_log log { nullptr };
    file_copier copier { log };
    project_database database;
    QSettings settings;
    std::vector<std::unique_ptr<light_scene>> scenes;
    hardware_interface hardware { QString(), QString() };
    scripted_host host;
    shot_controller shot { host, copier, database, settings, scenes };
    scripted_turntable* table = nullptr;
    scripted_lights* lights = nullptr;
    int pictures_taken = 0;
    QList<shot_end> ended;
    QList<QPair<int, int>> progress;
    QList<bool> busy;
    int prompts = 0;

    explicit studio(bool with_lights = false)
    {
        set_setting(settings_keys::workspace_dir, dir.path() + "/workspace");
        QDir().mkpath(dir.path() + "/workspace");
        QVERIFY(database.setup_sqlite_database(nullptr, dir.path()));
        copier.load_settings();
        copier.set_project_name(QStringLiteral("project"));
        copier.set_project_id(QStringLiteral("product"));
        hardware.turntable.reset(table = new scripted_turntable);
        if (with_lights) {
            hardware.light_controller.reset(lights = new scripted_lights);
            for (int i = 0; i < 3; ++i)
                scenes.emplace_back(new numbered_scene(i));
        }
        shot.set_hardware(&hardware);

        // The window's wiring.
        QObject::connect(table, &turntable_interface::camera_took_photo, &shot, [this] {
            write_file(camera_folder() + QStringLiteral("/capt%1.jpg").arg(++pictures_taken));
        });
        QObject::connect(table, &turntable_interface::motion_finished, &shot,
            &shot_controller::on_turntable_motion_finished);
        QObject::connect(table, &turntable_interface::camera_took_photo, &shot,
            &shot_controller::on_turntable_camera_took_photo);
        QObject::connect(table, qOverload<bool, QString, QString>(&device_interface::error), &shot,
            &shot_controller::on_turntable_failed_with);
        if (lights)
            QObject::connect(lights, &light_controller_interface::action_done, &shot,
                &shot_controller::on_light_controller_action_done);
        QObject::connect(&copier, &file_copier::camera_file_count_reached, &shot,
            &shot_controller::on_camera_file_count_reached);
        QObject::connect(&copier, &file_copier::camera_file_count_update, &shot,
            &shot_controller::on_camera_file_count_update);

        // What the window would show.
        QObject::connect(
            &shot, &shot_controller::shot_ended, &shot, [this](shot_end how) { ended << how; });
        QObject::connect(&shot, &shot_controller::progress, &shot,
            [this](int count, int target) { progress << qMakePair(count, target); });
        QObject::connect(&shot, &shot_controller::busy, &shot, [this](bool on) { busy << on; });
        QObject::connect(&shot, &shot_controller::next_layer_prompt, &shot, [this](bool show) {
            if (show)
                ++prompts;
        });
    }

    QString camera_folder() const { return copier.get_path(path_type::temp_camera); }
    QString extracted_folder() const { return copier.get_path(path_type::temp_extracted); }
    int pictures_in(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::Files).size();
    }
    // Until the engine has stopped and the camera folder has reached its target.
    bool wait_until_taken()
    {
        return QTest::qWaitFor(
            [this] { return ended.contains(shot_end::pictures_taken) && !shot.sequence_busy(); },
            wait_ms);
    }
};

} // namespace

class tst_shot_controller : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName("Orvantis");
        QCoreApplication::setApplicationName("Tessaline");
        tessaline_init_resources();
        // 360-degree shots with background removal; no detail or interior part.
        QVERIFY(load_application_profile(nullptr, QStringLiteral(":/config/ryx.json")));
    }

    void init()
    {
        QSettings settings;
        settings.clear();
        set_setting(settings_keys::pause_after_trigger, 0);
    }

    void a_360_shot_runs_to_its_pictures()
    {
        set_setting(settings_keys::positions_per_360_deg, 4);
        studio s;
        s.shot.start_regular_shot(shot_type::shot_360);
        QCOMPARE(s.shot.current_shot_type(), shot_type::shot_360);
        QVERIFY(s.wait_until_taken());

        // Position 0 is where the table stands; the table returns there after the last picture.
        QCOMPARE(s.table->calls,
            QStringList({ "set_position 0", "camera_params 20 250 0 0", "trigger", "rotate_to 90 2",
                "trigger", "rotate_to 180 2", "trigger", "rotate_to 270 2", "trigger",
                "rotate_to 0 2" }));
        QCOMPARE(s.pictures_in(s.camera_folder()), 4);
        QCOMPARE(s.copier.get_camera_count_target(), 4);
        QCOMPARE(s.ended, QList<shot_end>({ shot_end::pictures_taken }));
        QCOMPARE(s.progress.last(), qMakePair(4, 4));
        QCOMPARE(s.busy, QList<bool>({ false, true, false }));
        // Without background removal the turntable part is complete with its pictures.
        QVERIFY(s.shot.part_complete(shot_part::turntable));
        QCOMPARE(s.host.calls,
            QStringList({ "names", "vin", "battery", "workspace with leftovers", "brush",
                "light test on" }));
        QVERIFY(s.host.told.isEmpty());
        QVERIFY(!s.shot.first_shot_since_finalize());
    }

    void layers_wait_for_the_operator_data()
    {
        QTest::addColumn<bool>("go_on");
        QTest::addColumn<int>("pictures");
        QTest::addColumn<QStringList>("moves_after_the_prompt");
        QTest::newRow("Continue") << true << 4
                                  << QStringList({ "trigger", "rotate_to 180 2", "trigger",
                                         "rotate_to 0 2" });
        // "Abort" takes the shot to its end with the one layer taken: the table goes home.
        QTest::newRow("Abort") << false << 2 << QStringList();
    }

    void layers_wait_for_the_operator()
    {
        QFETCH(bool, go_on);
        QFETCH(int, pictures);
        QFETCH(QStringList, moves_after_the_prompt);
        set_setting(settings_keys::korvelle_vertical_layers, 2);
        studio s(true);
        s.shot.start_regular_shot(shot_type::double_shot);
        QVERIFY(QTest::qWaitFor([&s] { return s.prompts == 1; }, wait_ms));
        const QStringList first_layer { "set_position 0", "camera_params 20 250 0 0", "trigger",
            "rotate_to 180 2", "trigger", "rotate_to 0 2" };
        QCOMPARE(s.table->calls, first_layer);
        // Nothing moves while the operator prepares the object.
        drain_events();
        QCOMPARE(s.table->calls, first_layer);
        QCOMPARE(s.lights->calls, QStringList({ "scene 0", "scene 2" }));

        if (go_on)
            s.shot.next_layer_continue();
        else
            s.shot.next_layer_abort(1, 2);
        QVERIFY(s.wait_until_taken());
        QCOMPARE(s.table->calls.mid(first_layer.size()), moves_after_the_prompt);
        QCOMPARE(s.pictures_in(s.camera_folder()), pictures);
        QCOMPARE(s.copier.get_camera_count_target(), pictures);
        QCOMPARE(s.progress.last(), qMakePair(pictures, pictures));
        QCOMPARE(s.lights->calls,
            go_on ? QStringList({ "scene 0", "scene 2", "scene 0" })
                  : QStringList({ "scene 0", "scene 2" }));
        QVERIFY(s.shot.part_complete(shot_part::turntable));
        // The stored layer count is the operator's: the next shot takes both layers again.
        QCOMPARE(settings_keys::korvelle_vertical_layers.value(QSettings()).toInt(), 2);
    }

    // Each check before the shot can stop it, and then nothing moves; the first-shot clean-up
    // comes again at the next start when it was not got past.
    void checks_before_anything_moves_data()
    {
        QTest::addColumn<QString>("refuse");
        QTest::addColumn<bool>("taken_before");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("first_shot_still");
        QTest::newRow("names") << "names" << false << QStringList({ "names" }) << true;
        QTest::newRow("VIN") << "vin" << false << QStringList({ "names", "vin" }) << true;
        QTest::newRow("battery") << "battery" << false << QStringList({ "names", "vin", "battery" })
                                 << true;
        QTest::newRow("workspace")
            << "workspace" << false
            << QStringList({ "names", "vin", "battery", "workspace with leftovers" }) << true;
        QTest::newRow("taken before, No")
            << "" << true
            << QStringList({ "names", "vin", "battery", "workspace with leftovers",
                   "ask Shot already exists [yes no] default no" })
            << false;
    }

    void checks_before_anything_moves()
    {
        QFETCH(QString, refuse);
        QFETCH(bool, taken_before);
        QFETCH(QStringList, calls);
        QFETCH(bool, first_shot_still);
        set_setting(settings_keys::positions_per_360_deg, 4);
        studio s;
        if (taken_before)
            QVERIFY(s.database.add_shot(s.copier.get_current_shot_name()));
        s.host.refuse = refuse;
        s.host.answer = shot_answer::no;
        s.shot.start_regular_shot(shot_type::shot_360);
        QCOMPARE(s.host.calls, calls);
        QCOMPARE(s.shot.current_shot_type(), shot_type::none);
        QVERIFY(!s.shot.sequence_busy());
        QVERIFY(s.table->calls.isEmpty());
        QCOMPARE(s.shot.first_shot_since_finalize(), first_shot_still);

        // Once the operator lets it go, the shot starts; the clean-up is not asked for twice.
        s.host.calls.clear();
        s.host.refuse.clear();
        s.host.answer = shot_answer::yes;
        s.shot.start_regular_shot(shot_type::shot_360);
        QCOMPARE(s.shot.current_shot_type(), shot_type::shot_360);
        QCOMPARE(s.host.calls.contains("workspace with leftovers"), first_shot_still);
        QCOMPARE(
            s.host.calls.contains("ask Shot already exists [yes no] default no"), taken_before);
        QVERIFY(s.wait_until_taken());
        QCOMPARE(s.pictures_in(s.camera_folder()), 4);
    }

    // A setting changed while a shot runs (the settings dialog can be opened during a manual
    // shot) applies to the next shot: the running one completes by the numbers it started with.
    void a_settings_change_during_the_shot_keeps_its_completion_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("more positions") << settings_keys::positions_per_360_deg.key << QVariant(8);
        QTest::newRow("fewer positions") << settings_keys::positions_per_360_deg.key << QVariant(2);
        QTest::newRow("more layers") << settings_keys::korvelle_vertical_layers.key << QVariant(3);
        QTest::newRow("no background removal")
            << settings_keys::postprocessing_method.key << QVariant(1);
    }

    void a_settings_change_during_the_shot_keeps_its_completion()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        set_setting(settings_keys::positions_per_360_deg, 4);
        set_setting(settings_keys::postprocessing_method, 2);
        studio s;
        s.table->hold_answers = true;
        s.shot.start_regular_shot(shot_type::shot_360);
        QVERIFY(QTest::qWaitFor([&s] { return s.table->calls.contains("trigger"); }, wait_ms));
        {
            QSettings settings;
            settings.setValue(key, value);
        }
        s.table->hold_answers = false;
        s.table->release_one();
        QVERIFY(s.wait_until_taken());
        // Masking: a picture and its mask at each of the four positions.
        QCOMPARE(s.pictures_in(s.camera_folder()), 8);
        QCOMPARE(s.progress.last(), qMakePair(8, 8));
        QVERIFY(!s.shot.part_complete(shot_part::turntable));

        // The masking tool frees the pairs one by one.
        QVERIFY(QDir().mkpath(s.extracted_folder()));
        for (int i = 1; i <= 4; ++i) {
            QVERIFY(!s.shot.part_complete(shot_part::turntable));
            QVERIFY(write_file(s.extracted_folder() + QStringLiteral("/e%1.png").arg(i)));
            s.shot.dm_fk_action_done();
        }
        QVERIFY(s.shot.part_complete(shot_part::turntable));
        QCOMPARE(
            s.ended, QList<shot_end>({ shot_end::pictures_taken, shot_end::pictures_processed }));
    }

    // Cancel in the middle of the turns: the table goes back to its return position, the count
    // of the pictures ends, and the shot never completes.
    void cancel_sends_the_table_home()
    {
        set_setting(settings_keys::positions_per_360_deg, 4);
        studio s;
        s.table->hold_answers = true;
        s.shot.start_regular_shot(shot_type::shot_360);
        QVERIFY(QTest::qWaitFor(
            [&s] {
                if (s.table->held.empty())
                    return false;
                if (s.table->calls.last() == QLatin1String("rotate_to 90 2"))
                    return true;
                s.table->release_one();
                return false;
            },
            wait_ms));
        s.shot.cancel_shot(true);
        QCOMPARE(s.ended, QList<shot_end>({ shot_end::cancelled }));
        QCOMPARE(s.shot.current_shot_type(), shot_type::none);
        QCOMPARE(s.copier.get_camera_count_target(), 0);
        QVERIFY(s.shot.sequence_busy());
        QCOMPARE(access::sequence_events(s.shot).size(), size_t(1));
        QCOMPARE(access::sequence_events(s.shot).front().step, -1);

        s.table->hold_answers = false;
        s.table->release_one();
        QVERIFY(QTest::qWaitFor([&s] { return !s.shot.sequence_busy(); }, wait_ms));
        QCOMPARE(s.table->calls.mid(s.table->calls.size() - 2),
            QStringList({ "rotate_to 90 2", "rotate_to 0 2" }));
        QCOMPARE(s.table->calls.count("trigger"), 1);
        QCOMPARE(s.busy.last(), false);
        QVERIFY(!s.shot.part_complete(shot_part::turntable));
        QCOMPARE(s.ended, QList<shot_end>({ shot_end::cancelled }));
        QVERIFY(s.shot.first_shot_since_finalize());
    }

    // A turntable that reports an error mid-shot ends it at once, with the reason; it is not
    // asked to move home.
    void a_turntable_error_ends_the_shot()
    {
        set_setting(settings_keys::positions_per_360_deg, 4);
        studio s;
        s.table->hold_answers = true;
        s.shot.start_regular_shot(shot_type::shot_360);
        QVERIFY(QTest::qWaitFor([&s] { return !s.table->held.empty(); }, wait_ms));
        const QStringList before = s.table->calls;
        emit s.table->error(true, QStringLiteral("Turntable"), QStringLiteral("motor stalled"));
        QCOMPARE(s.host.told,
            QStringList({ "critical|Device error|The turntable reported an error: motor "
                          "stalled\nThe shot was cancelled. Please check the device and its "
                          "connection, then start the shot again." }));
        QCOMPARE(s.ended, QList<shot_end>({ shot_end::cancelled }));
        QVERIFY(!s.shot.sequence_busy());
        QVERIFY(access::sequence_events(s.shot).empty());
        // The answer to the step that was in flight finds no shot to advance.
        s.table->release_one();
        drain_events();
        QCOMPARE(s.table->calls, before);
    }
};

QTEST_MAIN(tst_shot_controller)
#include "tst_shot_controller.moc"

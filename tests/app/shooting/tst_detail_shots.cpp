// The detail mode of the main window: its refusals, the camera pictures it moves into
// "TempDetails", the buttons it turns, the lights with and without tethered cameras, the offered
// cleanup of leftovers, and its end.

#include "shooting_test_support.h"

#include "ov/widgets/button_dark.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>

using namespace shooting_test;

class tst_detail_shots : public QObject {
    Q_OBJECT

    QTemporaryDir workspace;
    // Every box the window shows is answered and recorded; no test waits for a person.
    std::unique_ptr<box_recorder> recorder;
    std::unique_ptr<MainWindow> window;
    recording_lights* lights = nullptr;
    ov::button_dark* details = nullptr;
    ov::button_dark* trigger_details = nullptr;
    ov::button_dark* trigger_details2 = nullptr;
    ov::button_dark* cancel = nullptr;

    MainWindow& w() { return *window; }
    QString temp(path_type type) { return w().copier().get_path(type); }

    static bool write_picture(const QString& path)
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return image.save(path, "JPG");
    }
    static QStringList files(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }

private slots:
    void initTestCase()
    {
        init_application();
        QVERIFY(workspace.isValid());
    }

    void init()
    {
        recorder = std::make_unique<box_recorder>();
        {
            QSettings settings;
            settings.clear();
            settings_keys::workspace_dir.set_value(settings, workspace.path());
        }
        // The store was emptied: discovery broadcasts must stay on the loopback network.
        vorbelin_test::keep_discovery_on_loopback();
        QCOMPARE(settings_keys::vorbelin_discovery_broadcast_address.value(QSettings()).toString(),
            vorbelin_test::loopback_broadcast);
        window = std::make_unique<MainWindow>(
            nullptr, QStringLiteral(":/config/ov_vorbelin_standard.json"));
        QVERIFY(window->constructed());
        lights = install_lights(w());
        w().copier().load_settings();
        access::fill_name_panel(w(), QStringLiteral("details"), QStringLiteral("p1"));
        w().copier().ensure_temp_folders_exist();
        // The window's own action and post-processing panels.
        details = access::button_details(w());
        trigger_details = access::button_trigger_details_camera(w());
        trigger_details2 = access::button_trigger_details2_camera(w());
        cancel = access::button_cancel(w());
        for (ov::button_dark* button : { details, trigger_details, trigger_details2, cancel })
            QVERIFY(button);
        for (ov::button_dark* button : { details, trigger_details, trigger_details2, cancel })
            button->setEnabled(false);
        // The action panel as the operator finds it before a shot.
        for (ov::button_dark* button : { access::button_single_shot(w()),
                 access::button_360_shot(w()), access::button_interior_360(w()) }) {
            if (button)
                button->setEnabled(true);
        }
        access::camera_details(w()) = camera_double(QStringLiteral("details"));
    }

    void cleanup()
    {
        window.reset();
        recorder.reset();
        QDir(workspace.path()).removeRecursively();
        QDir().mkpath(workspace.path());
    }

    void detail_mode_moves_camera_pictures_into_temp_details()
    {
        box_recorder& boxes = *recorder;
        access::start_detail_shot(w());
        QVERIFY(boxes.boxes.isEmpty());
        QVERIFY(access::detail_mode_active(w()));
        QVERIFY(!access::first_shot_since_finalize(w()));
        // Tethered cameras: the trigger button of a role that has a camera, the stop button and
        // Cancel are enabled; the lights wait for a trigger.
        QVERIFY(trigger_details->isEnabled());
        QVERIFY(!trigger_details2->isEnabled());
        QVERIFY(details->isEnabled());
        QVERIFY(cancel->isEnabled());
        QVERIFY(lights->sent.isEmpty());
        // The shot buttons and the name panel are closed while the details are taken.
        QVERIFY(!access::button_single_shot(w())->isEnabled());
        QVERIFY(!access::button_360_shot(w())->isEnabled());
        QVERIFY(!access::edit_product_id(w())->isEnabled());
        QVERIFY(!access::mark_detail_complete(w())->isVisibleTo(&w()));

        // The detail mode leaves alone what the camera folder held when it started; it notes
        // that on the workspace's scan thread, which serves the camera-file watch after it.
        {
            QSignalSpy counted(&w().copier(), &file_copier::camera_file_count_update);
            w().copier().start_signal_on_camera_image_count(0);
            QVERIFY(counted.wait(wait_ms));
            w().copier().stop_signal_on_camera_image_count();
        }
        QVERIFY(write_picture(temp(path_type::temp_camera) + QStringLiteral("/IMG_0001.jpg")));
        QVERIFY(write_picture(temp(path_type::temp_camera) + QStringLiteral("/IMG_0002.jpg")));
        QTRY_COMPARE_WITH_TIMEOUT(files(temp(path_type::temp_details)),
            QStringList({ "IMG_0001.jpg", "IMG_0002.jpg" }), wait_ms);
        QVERIFY(files(temp(path_type::temp_camera)).isEmpty());
        // The status panel counts them; details that need no processing complete the part.
        QTRY_COMPARE_WITH_TIMEOUT(
            access::label_detail_count(w())->text(), QStringLiteral("2"), wait_ms);
        QVERIFY(access::part_detail_complete(w()));
        QVERIFY(access::mark_detail_complete(w())->isVisibleTo(&w()));

        cout_capture out;
        access::stop_detail_shot(w());
        QVERIFY(!access::detail_mode_active(w()));
        QVERIFY(out.lines().contains(QStringLiteral("Stop detail shot")));
        // The standby scene, and the trigger buttons off.
        QCOMPARE(lights->sent, QStringList { "scene 2" });
        QVERIFY(access::light_test_mode(w()));
        QVERIFY(!trigger_details->isEnabled());

        // After the stop a new picture stays where the camera put it.
        QVERIFY(write_picture(temp(path_type::temp_camera) + QStringLiteral("/IMG_0003.jpg")));
        drain_events();
        QCOMPARE(files(temp(path_type::temp_camera)), QStringList { "IMG_0003.jpg" });
    }

    void without_tethering_the_lights_go_to_the_first_details_scene()
    {
        application_config::instance()->enable_gphoto_support = false;
        access::start_detail_shot(w());
        application_config::instance()->enable_gphoto_support = true;
        QVERIFY(access::detail_mode_active(w()));
        QCOMPARE(lights->sent, QStringList({ "off", "scene 3" }));
        QVERIFY(!trigger_details->isEnabled());
        access::stop_detail_shot(w());
    }

    void detail_brush_is_loaded_only_with_detail_processing()
    {
        access::loaded_brush(w()) = 0;
        access::start_detail_shot(w());
        QCOMPARE(access::loaded_brush(w()), 0);
        access::stop_detail_shot(w());
        {
            QSettings settings;
            settings_keys::postprocessing_method_detail.set_value(settings, 2);
        }
        access::start_detail_shot(w());
        QCOMPARE(access::loaded_brush(w()), int(MainWindow::trigger_details));
        access::stop_detail_shot(w());
    }

    // The details part is complete once its pictures are in: the camera's without processing,
    // the tool's results with it. Masking with two triggers takes the next picture under the
    // other details scene (without tethered cameras, which switch the scenes themselves).
    void details_part_and_scenes_follow_the_method_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("camera_pictures");
        QTest::addColumn<bool>("tool_result");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QString>("scene"); // sent on the camera's count; empty for none
        QTest::newRow("no processing, a picture") << 1 << 1 << false << true << "";
        QTest::newRow("no processing, none yet") << 1 << 0 << false << false << "";
        QTest::newRow("no processing, a tool result only") << 1 << 0 << true << false << "";
        QTest::newRow("masking, pictures but no result") << 2 << 3 << false << false << "scene 4";
        QTest::newRow("masking, a result") << 2 << 2 << true << true << "scene 3";
        QTest::newRow("chroma keying, a result") << 3 << 1 << true << true << "";
        QTest::newRow("masking with one trigger, a picture") << 4 << 1 << false << false << "";
    }
    void details_part_and_scenes_follow_the_method()
    {
        QFETCH(int, method);
        QFETCH(int, camera_pictures);
        QFETCH(bool, tool_result);
        QFETCH(bool, complete);
        QFETCH(QString, scene);
        {
            QSettings settings;
            settings_keys::postprocessing_method_detail.set_value(settings, method);
        }
        application_config::instance()->enable_gphoto_support = false;
        access::start_detail_shot(w());
        application_config::instance()->enable_gphoto_support = true;
        QVERIFY(access::detail_mode_active(w()));
        QVERIFY(!access::part_detail_complete(w()));
        if (tool_result) {
            QVERIFY(QDir().mkpath(temp(path_type::temp_extracted_details)));
            QVERIFY(write_picture(
                temp(path_type::temp_extracted_details) + QStringLiteral("/IMG_0001.jpg")));
        }
        const int sent_before = lights->sent.size();
        application_config::instance()->enable_gphoto_support = false;
        emit w().copier().detail_file_count_update(camera_pictures);
        application_config::instance()->enable_gphoto_support = true;
        QCOMPARE(
            lights->sent.mid(sent_before), scene.isEmpty() ? QStringList() : QStringList { scene });
        access::dm_fk_action_done(w());
        QCOMPARE(access::part_detail_complete(w()), complete);
        QCOMPARE(access::mark_detail_complete(w())->isVisibleTo(&w()), complete);
        access::stop_detail_shot(w());
    }

    void refusals_data()
    {
        QTest::addColumn<int>("case_number");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("pictures still on their way")
            << 0 << "Can't start details mode"
            << "Can't start details mode: Waiting for images.\nPlease wait for all remaining (3) "
               "images to finish transferring before trying again.";
        QTest::newRow("no product id")
            << 1 << "Please fill in all required fields"
            << "\"Project\" and \"Product ID\" mustn't be empty.\nAlso make sure you have a "
               "workspace directory set.";
    }
    void refusals()
    {
        QFETCH(int, case_number);
        QFETCH(QString, title);
        QFETCH(QString, text);
        box_recorder& boxes = *recorder;
        if (case_number == 0) {
            w().copier().start_signal_on_camera_image_count(3);
            QTRY_COMPARE_WITH_TIMEOUT(w().copier().get_camera_count_target(), 3, wait_ms);
        } else
            access::fill_name_panel(w(), QStringLiteral("details"), QString());
        access::start_detail_shot(w());
        w().copier().stop_signal_on_camera_image_count();
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].title, title);
        QCOMPARE(boxes.boxes[0].text, text);
        QVERIFY(!access::detail_mode_active(w()));
        QVERIFY(!details->isEnabled());
    }

    // The status panel's read-outs follow the workspace's counts: the bar never passes its
    // total, the text shows the count as it is.
    void progress_read_outs_follow_the_counts_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bar");
        QTest::newRow("on the way") << 3 << "3/8" << 3;
        QTest::newRow("complete") << 8 << "8/8" << 8;
        QTest::newRow("more than asked for") << 10 << "10/8" << 8;
    }
    void progress_read_outs_follow_the_counts()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QFETCH(int, bar);
        w().copier().start_signal_on_camera_image_count(8);
        QTRY_COMPARE_WITH_TIMEOUT(w().copier().get_camera_count_target(), 8, wait_ms);
        w().copier().stop_signal_on_camera_image_count();
        emit w().copier().camera_file_count_update(count);
        QCOMPARE(access::label_progress_360(w())->text(), text);
        QCOMPARE(access::progress_360(w())->maximum(), 8);
        QCOMPARE(access::progress_360(w())->value(), bar);
        emit w().copier().detail_file_count_update(count);
        QCOMPARE(access::label_detail_count(w())->text(), QString::number(count));
    }

    void leftovers_are_cleaned_up_when_the_operator_agrees()
    {
        box_recorder& boxes = *recorder;
        QVERIFY(QDir().mkpath(temp(path_type::temp_extracted)));
        QVERIFY(write_picture(temp(path_type::temp_extracted) + QStringLiteral("/old.jpg")));
        boxes.answer = [](const box_seen&) { return int(QMessageBox::Yes); };
        access::start_detail_shot(w());
        QCOMPARE(boxes.titles(), QStringList { "Cleanup needed" });
        QCOMPARE(boxes.boxes[0].buttons,
            QStringList({ "Clean up and continue", "Continue without cleaning up", "Cancel" }));
        QVERIFY(files(temp(path_type::temp_extracted)).isEmpty());
        QVERIFY(access::detail_mode_active(w()));
        access::stop_detail_shot(w());
    }

    void leftovers_question_cancelled_stops_the_start()
    {
        box_recorder& boxes = *recorder;
        QVERIFY(QDir().mkpath(temp(path_type::temp_extracted)));
        QVERIFY(write_picture(temp(path_type::temp_extracted) + QStringLiteral("/old.jpg")));
        boxes.answer = [](const box_seen&) { return int(QMessageBox::Cancel); };
        access::start_detail_shot(w());
        QCOMPARE(boxes.titles(), QStringList { "Cleanup needed" });
        QCOMPARE(files(temp(path_type::temp_extracted)), QStringList { "old.jpg" });
        QVERIFY(!access::detail_mode_active(w()));
    }
};

QTEST_MAIN(tst_detail_shots)
#include "tst_detail_shots.moc"

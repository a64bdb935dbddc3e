// What the main window does with the guided tour and with the companion programs at its ends:
// the tour's Done waits for a background-removal tool that is still busy (the simulated tool on
// this machine), the settings packet's hotspots reach the tour, and closing the window ends the
// tool and the live-view windows.

#include "app/hardware/vorbelin/vorbelin_test_network.h"
#include "app/mainwindow/support/main_window_test_access.h"
#include "app/pipeline/tools/tool_test_support.h"

#include "cameras/liveview/liveview_display.h"
#include "config/application_config.h"
#include "config/settings_keys.h"
#include "mainwindow/main_window.h"
#include "pipeline/tools/ipc_wrapper.h"
#include "pipeline/ui/guided_tour.h"
#include "tessaline_resources.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QDir>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QtTest>

using access = main_window_test_access;

class tst_main_window_tour : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home;
    QStringList boxes;

    // The simulated Fendrake, connected to the window's pipeline.
    static bool connect_fendrake(MainWindow& window, tool_test::own_sim& sim)
    {
        if (!sim.start(QStringLiteral("fendrake")))
            return false;
        window.copier().set_tool_port_lookup(sim.lookup());
        ov::ipc_v2_client& client = window.copier().tool_fendrake();
        // The window may have started the bundled Fendrake and connected to it already (how far
        // it got depends on how busy the machine is): this test's own takes its place.
        if (client.socket()->peerPort() != sim.port)
            client.socket()->abort();
        // start() waits only 100 ms, which a busy machine need not give it: the connection is
        // waited for, however long it takes to come.
        client.start(QStringLiteral("ov.fendrake.ipc"));
        return QTest::qWaitFor(
            [&sim, &client] {
                return client.is_connected() && client.socket()->peerPort() == sim.port
                    && sim.record.count_event(QStringLiteral("connected")) >= 1;
            },
            tool_test::wait_ms);
    }

    static bool quit_sent(const tool_test::own_sim& sim)
    {
        for (const tool_test::request& next : tool_test::requests(sim.record)) {
            if (next.command == QLatin1String("DoAction")
                && next.arguments.value(QStringLiteral("Name")).toString() == QLatin1String("Quit"))
                return true;
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName("Orvantis");
        QCoreApplication::setApplicationName("Tessaline");
        tessaline_init_resources();
        qputenv("TARSKEN_API_URL", "http://127.0.0.1:9");
        ov::message_box::set_test_responder([this](ov::message_box& box) {
            boxes << box.windowTitle() + "|" + box.text();
            return int(QMessageBox::Ok);
        });
    }

    void init()
    {
        home = std::make_unique<QTemporaryDir>();
        const QString system = home->path() + "/system";
        set_appdata_candidates_source([system] { return QStringList { system }; });
        QSettings().clear();
        vorbelin_test::keep_discovery_on_loopback();
        {
            // The window warns at every settings load while no workspace is configured.
            QSettings settings;
            settings.setValue("workspace_dir", QDir::homePath() + "/workspace");
        }
        *application_config::instance() = application_config();
        tool_test::bundled_tools::configure();
        boxes.clear();
    }

    // Done ends the detail shot, unless the tool that processes the detail pictures is busy;
    // only the tarsken branding offers the tour.
    void done_data()
    {
        QTest::addColumn<int>("profile");
        QTest::addColumn<int>("method_detail");
        QTest::addColumn<bool>("tool");
        QTest::addColumn<bool>("refused");
        QTest::newRow("tool busy") << 5 << 3 << true << true;
        QTest::newRow("no tool running") << 5 << 3 << false << false;
        QTest::newRow("details not processed") << 5 << 1 << true << false;
        QTest::newRow("no tour without the branding") << 8 << 3 << true << false;
    }

    void done()
    {
        QFETCH(int, profile);
        QFETCH(int, method_detail);
        QFETCH(bool, tool);
        QFETCH(bool, refused);
        {
            QSettings store;
            settings_keys::postprocessing_method.set_value(store, 3);
            settings_keys::postprocessing_method_detail.set_value(store, method_detail);
        }
        MainWindow window(nullptr, MainWindow::product_profile_resource(profile));
        QVERIFY(window.constructed());
        tool_test::own_sim sim;
        if (tool) {
            QVERIFY(connect_fendrake(window, sim));
            QVERIFY(sim.console("busy on", "ok: busy on"));
        }
        emit access::tour(window)->done();
        // A busy answer later than the question's limit (a loaded machine) is no answer, and
        // told as such; the operator tries again.
        const QStringList late { "Can't complete guided tour|Can't complete guided tour: Fendrake "
                                 "does not answer and may hang.\nPlease check Fendrake and "
                                 "restart it if it hangs, then try again." };
        for (int attempt = 0; attempt < 20 && boxes == late; ++attempt) {
            QTRY_VERIFY_WITH_TIMEOUT(
                window.copier().background_removal_tool_answering(), tool_test::wait_ms);
            boxes.clear();
            emit access::tour(window)->done();
        }
        if (refused) {
            QCOMPARE(boxes,
                QStringList { "Can't complete guided tour|Can't complete guided tour: Fendrake is "
                              "busy processing images.\nPlease wait for Fendrake to finish and "
                              "try again." });
        } else {
            QCOMPARE(boxes, QStringList());
        }
    }

    // The default packet's hotspots become the tour's tiles, with the tarsken branding only.
    void packet_hotspots_data()
    {
        QTest::addColumn<int>("profile");
        QTest::addColumn<int>("tiles");
        QTest::newRow("tarsken") << 5 << 3;
        QTest::newRow("other branding") << 8 << 0;
    }

    void packet_hotspots()
    {
        QFETCH(int, profile);
        QFETCH(int, tiles);
        const QJsonObject packet {
            { "hotspots",
                QJsonArray { QJsonObject { { "name", "front" }, { "required", true } },
                    QJsonObject { { "name", "rear" } } } },
            { "hotspots_panorama", QJsonArray { QJsonObject { { "name", "dash" } } } },
        };
        // The app-data folder of the profile, found as the window will find it.
        *application_config::instance() = application_config();
        {
            QFile profile_file(MainWindow::product_profile_resource(profile));
            QVERIFY(profile_file.open(QIODevice::ReadOnly));
            QVERIFY(!parse_application_config(
                *application_config::instance(), QString::fromUtf8(profile_file.readAll())));
        }
        const QString appdata = get_appdata_location(false);
        QVERIFY(QDir().mkpath(appdata));
        QFile file(appdata + "/default.spb");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(packet).toJson());
        file.close();

        MainWindow window(nullptr, MainWindow::product_profile_resource(profile));
        QVERIFY(window.constructed());
        QCOMPARE(access::tour(window)->item_count(), tiles);
        QVERIFY(access::tour(window)->isHidden());
    }

    // Closing the window closes the live-view windows and asks the running tool to quit. On a busy
    // machine the window's start-up commands may still be on their way to the tool (here: the
    // bundled tool never listens, so they wait for this test's), and the tool may record the Quit
    // only after close() gave up waiting for its answer (here: the tool is held across close()
    // and let go once the test has looked). Or the window closes before its poll has seen the
    // tool answer (here: this test connects the tool without a turn of the event loop, and the
    // tool is held, so that the wait for the Quit's answer runs the poll): the start-up commands
    // never go to the tool, the Quit stays the last it is sent. So does a brush the window loads
    // while the Quit waits (a shot's step, run by that wait): whether the poll would see the tool
    // then, or the program the window started has ended and a copy of it answers (a start would
    // take the copy for the program), or the window started its program again and is told of its
    // start only after the Quit (the brush is loaded as it is told: the start would poll, or find
    // the tool connected, and send it).
    void close_ends_tools_and_liveviews_data()
    {
        QTest::addColumn<bool>("busy_machine");
        QTest::addColumn<bool>("poll_not_done");
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("brush_at_the_quit");
        QTest::newRow("the tool connected at the start") << false << false << "running" << false;
        QTest::newRow("start-up commands late, the Quit recorded late")
            << true << false << "running" << false;
        QTest::newRow("the poll has not seen the tool at the close")
            << true << true << "running" << false;
        QTest::newRow("the poll has not seen the tool, a brush loaded during the Quit")
            << true << true << "running" << true;
        QTest::newRow("the program ended, a copy answers, a brush loaded during the Quit")
            << true << true << "ended" << true;
        QTest::newRow("the program started again, its start told after the Quit")
            << true << true << "starting" << true;
    }
    void close_ends_tools_and_liveviews()
    {
        QFETCH(bool, busy_machine);
        QFETCH(bool, poll_not_done);
        QFETCH(QString, program);
        QFETCH(bool, brush_at_the_quit);
        {
            QSettings store;
            settings_keys::postprocessing_method.set_value(store, 3);
        }
        if (busy_machine)
            qputenv("COMPANION_SIM_OPTIONS", "--no-listen");
        MainWindow window(nullptr, MainWindow::product_profile_resource(10));
        qunsetenv("COMPANION_SIM_OPTIONS");
        QVERIFY(window.constructed());
        tool_test::own_sim sim;
        ipc_wrapper& fendrake = window.copier().tool_fendrake();
        if (poll_not_done) {
            // The bundled tool runs and the window polls its endpoint, which never answers.
            QTRY_VERIFY_WITH_TIMEOUT(fendrake.is_polling(), tool_test::wait_ms);
            if (program != QLatin1String("running")) {
                // The operator closed the program the window started (before the test's tool
                // can be found: the poll would reach it).
                QCOMPARE(
                    QProcess::execute(QStringLiteral("kill"),
                        { QStringLiteral("-KILL"), QString::number(fendrake.child().processId()) }),
                    0);
                QTRY_COMPARE_WITH_TIMEOUT(
                    fendrake.child().state(), QProcess::NotRunning, tool_test::wait_ms);
            }
            QVERIFY(sim.start(QStringLiteral("fendrake")));
            if (program == QLatin1String("starting")) {
                // The window starts it again, as a shot does, while its endpoint is not found.
                window.copier().set_tool_port_lookup([](const QString&) { return quint16(0); });
                qputenv("COMPANION_SIM_OPTIONS", "--no-listen");
                QVERIFY(window.copier().start_background_removal_tool(folder_set::regular));
                qunsetenv("COMPANION_SIM_OPTIONS");
                QCOMPARE(fendrake.child().state(), QProcess::Starting);
            }
            window.copier().set_tool_port_lookup(sim.lookup());
            if (program == QLatin1String("running")) {
                // The poll runs anew (it may have given up while the test's tool started), and
                // the test connects the tool before any of its ticks can.
                fendrake.start();
                QVERIFY(fendrake.is_polling());
            }
            fendrake.ov::ipc_v2_client::start(QStringLiteral("ov.fendrake.ipc"));
            if (!fendrake.is_connected())
                fendrake.socket()->waitForConnected(tool_test::wait_ms);
            QVERIFY(fendrake.is_connected());
            if (program == QLatin1String("running"))
                QVERIFY(fendrake.is_polling());
            if (program == QLatin1String("starting"))
                QCOMPARE(fendrake.child().state(), QProcess::Starting);
        } else {
            QVERIFY(connect_fendrake(window, sim));
        }
        if (busy_machine && !poll_not_done)
            QTRY_VERIFY_WITH_TIMEOUT(
                !tool_test::requests(sim.record).isEmpty(), tool_test::wait_ms);
        window.show();
        const QList<gphoto::liveview_display*> liveviews { access::liveview_360(window),
            access::liveview_details(window), access::liveview_details2(window) };
        for (gphoto::liveview_display* liveview : liveviews) {
            QVERIFY(liveview);
            liveview->show();
        }
        const QString tool = QString::number(sim.process.processId());
        if (busy_machine)
            QCOMPARE(
                QProcess::execute(QStringLiteral("kill"), { QStringLiteral("-STOP"), tool }), 0);
        bool brush_loaded = false;
        const auto load_brush = [&window, &brush_loaded] {
            brush_loaded = true;
            window.copier().background_removal_tool_set_brush(QString());
        };
        if (brush_at_the_quit && program == QLatin1String("starting")) {
            connect(&fendrake.child(), &QProcess::stateChanged, &window,
                [&brush_loaded, load_brush](QProcess::ProcessState state) {
                    if (state == QProcess::Running && !brush_loaded)
                        load_brush();
                });
        } else if (brush_at_the_quit) {
            QTimer::singleShot(0, &window, load_brush);
        }
        QVERIFY(window.close());
        if (brush_at_the_quit) {
            QVERIFY(fendrake.quit_sent());
            QVERIFY(!fendrake.is_polling());
            // The start is told while the Quit waits, unless the machine is slower than its
            // ten seconds.
            QTRY_VERIFY_WITH_TIMEOUT(brush_loaded, tool_test::wait_ms);
        }
        if (busy_machine)
            QTimer::singleShot(0, [tool] {
                QProcess::execute(QStringLiteral("kill"), { QStringLiteral("-CONT"), tool });
            });
        for (gphoto::liveview_display* liveview : liveviews)
            QVERIFY(!liveview->isVisible());
        // The Quit is waited for, not the first request.
        QTRY_VERIFY_WITH_TIMEOUT(quit_sent(sim), tool_test::wait_ms);
        // What came with the Quit has been read once the Quit is answered.
        if (brush_at_the_quit)
            QTRY_VERIFY_WITH_TIMEOUT(!sim.record.replies_out().isEmpty(), tool_test::wait_ms);
        const QList<tool_test::request> sent = tool_test::requests(sim.record);
        QCOMPARE(sent.last().command, QString("DoAction"));
        QCOMPARE(sent.last().arguments.value("Name").toString(), QString("Quit"));
        if (poll_not_done)
            QCOMPARE(sent.size(), 1);
        QVERIFY(boxes.isEmpty());
    }
};

QTEST_MAIN(tst_main_window_tour)
#include "tst_main_window_tour.moc"

// The camera manager against libgphoto2: scans (through a detection seam, since libgphoto2's
// autodetection does not find its virtual camera, and through the real autodetection), opening,
// the configuration dump compared with the gphoto2 command, message routing, driver folders and
// the release of every camera at the end.

#include "camera_test_support.h"

#include "cameras/gphoto/driver_folders.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTemporaryFile>

#include <iostream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

using namespace camera_test;

namespace {

// What a scan of the detection seam reports; changed by the test between scans.
struct detected_cameras {
    // Held both by the detector function and by set(), so a scan copies either the old list or the
    // new one and not a half-replaced mix.
    std::mutex mutex;
    QList<gphoto::cam_id> list;
    // Counts detector runs, which lets a test tell how many scans really took place; init() puts
    // it back to 0.
    int calls = 0;

    // The returned function keeps a pointer to this object, so the object must stay in place as
    // long as a manager can still scan. cleanup() drops the manager after each test, well before
    // the fixture's members go.
    gphoto::gphoto::detector detector()
    {
        return [this] {
            std::lock_guard<std::mutex> lock(mutex);
            ++calls;
            // The copy is made while the guard still holds the lock, so a later set() changes only
            // what following scans report.
            return list;
        };
    }
    void set(const QList<gphoto::cam_id>& cameras)
    {
        std::lock_guard<std::mutex> lock(mutex);
        list = cameras;
    }
};

// Everything written to file descriptor 1 (the C library's standard output) meanwhile.
class stdout_capture {
public:
    // Redirects the descriptor rather than a C++ stream, so output of child processes, which
    // inherit descriptor 1, is caught as well.
    stdout_capture()
    {
        // Opening comes first because the temporary file has no descriptor to hand to dup2 until
        // then.
        file.open();
        // Text already waiting in the C library's buffer is pushed to the real output, or it would
        // turn up in the captured text.
        std::fflush(stdout);
        // A second descriptor for the real output, kept so that finish() can point descriptor 1
        // back to it.
        saved = ::dup(1);
        ::dup2(file.handle(), 1);
    }
    // Must be called once per object: it puts descriptor 1 back and closes the saved copy, which
    // leaves nothing for a second call to restore.
    QString finish()
    {
        // Flushed before the switch back, so that text still buffered lands in the file and not on
        // the real output.
        std::fflush(stdout);
        ::dup2(saved, 1);
        ::close(saved);
        // The duplicated descriptor shares its file position with this one, so after the writes it
        // stands at the end; reading needs it back at the start.
        file.seek(0);
        return QString::fromUtf8(file.readAll());
    }

private:
    QTemporaryFile file;
    int saved = -1;
};

// One configuration widget as the gphoto2 command and the dump show it.
struct widget_line {
    QString type;
    bool read_only;
    // Needed by QCOMPARE, which compares whole entries of the dump and of the command's listing.
    bool operator==(const widget_line& other) const
    {
        return type == other.type && read_only == other.read_only;
    }
};

} // namespace

namespace QTest {
// Lets a failed QCOMPARE print both sides, for example as "radio RW". Qt Test frees the returned
// text with delete[], which is why it comes from qstrdup.
template <> char* toString(const widget_line& w)
{
    return qstrdup(qPrintable(w.type + (w.read_only ? " RO" : " RW")));
}
} // namespace QTest

// Each test gets a new manager whose detection is replaced by `detected`. A test typically fills
// `detected`, runs scan(), and then checks listed() and, if it called watch_events() first, the
// order of the announcements in `events`.
class tst_gphoto_manager : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<gphoto::gphoto> manager;
    detected_cameras detected;
    // Additions and removals share one list, so a test can check their order relative to each
    // other.
    QStringList events;
    // Two folders give two ports for one and the same model, which is how the tests get identical
    // cameras and a camera that changes its port.
    QTemporaryDir card_a;
    QTemporaryDir card_b;

    gphoto::cam_id vcam() const { return { virtual_model, virtual_port }; }
    gphoto::cam_id dir_a() const { return { directory_model, directory_port(card_a.path()) }; }
    gphoto::cam_id dir_b() const { return { directory_model, directory_port(card_b.path()) }; }

    // Connects to the manager of the current test, so it has to be called after init() and before
    // the first scan whose signals matter. The connections end with that manager.
    void watch_events()
    {
        // The slot also checks that a new camera can already be looked up when its addition is
        // announced. QVERIFY leaves only the lambda here, but the failure is still recorded for
        // the test.
        connect(manager.get(), &gphoto::gphoto::camera_added, this,
            [this](const gphoto::cam_id& id, const QString& serial) {
                events << QStringLiteral("added %1 @ %2 (%3)").arg(id.name, id.port, serial);
                QVERIFY(manager->get_camera(id));
            });
        connect(manager.get(), &gphoto::gphoto::camera_removed, this,
            [this](const gphoto::cam_id& id, const QString& serial) {
                events << QStringLiteral("removed %1 @ %2 (%3)").arg(id.name, id.port, serial);
                // Still listed while the signal is delivered.
                QVERIFY(manager->get_camera(id));
            });
    }

    // Runs one scan to its end and returns false if it has not finished within wait_ms. Waiting
    // runs the event loop, so the announcements of the scan have normally arrived in `events` when
    // this returns.
    bool scan(gphoto::gphoto::scan_mode mode)
    {
        // The spy exists before the request is made, so the end of the scan cannot be missed.
        QSignalSpy finished(manager.get(), &gphoto::gphoto::scan_finished);
        manager->scan_for_cameras(mode);
        return finished.wait(wait_ms);
    }

    // Keeps the manager's own order, which the tests compare too: cameras are listed by identity,
    // not in the order of detection.
    QList<gphoto::cam_id> listed() const
    {
        QList<gphoto::cam_id> ids;
        for (const gphoto::camera_ptr& cam : manager->get_cameras())
            ids << cam->get_id();
        return ids;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(write_file(card_a.filePath(QStringLiteral("A.JPG")), jpeg(1)));
        QVERIFY(write_file(card_b.filePath(QStringLiteral("B.JPG")), jpeg(2)));
    }

    void init()
    {
        make_pictures(
            picture_root(), { { QStringLiteral("DCIM/100TEST/IMG_0001.JPG"), jpeg(30) } });
        manager = std::make_unique<gphoto::gphoto>();
        // `detected` outlives the managers, so the list and the count left by the previous test
        // have to be cleared.
        detected.set({});
        detected.calls = 0;
        // Set before any scan is asked for, so no test reaches the real autodetection unless it
        // removes the detector itself.
        manager->set_detector(detected.detector());
        events.clear();
    }
    void cleanup() { manager.reset(); }

    void scan_adds_and_removes_cameras_by_identity()
    {
        watch_events();
        detected.set({ vcam() });
        QVERIFY(scan(gphoto::gphoto::notify));
        // The value in parentheses is the serial number the virtual camera reports. The directory
        // camera reports none, hence the empty "()" in the texts further down.
        QCOMPARE(events, QStringList { "added USB PTP Class Camera @ usb:001,001 (0.1)" });
        QCOMPARE(listed(), QList<gphoto::cam_id> { vcam() });
        const gphoto::camera_ptr first = manager->get_camera(vcam());
        QVERIFY(first && first->is_open());

        // Seen again: the same open camera, nothing announced.
        QVERIFY(scan(gphoto::gphoto::notify));
        QCOMPARE(events.size(), 1);
        // Compares the pointers: a second scan must keep the object that is already open instead
        // of opening the port again.
        QCOMPARE(manager->get_camera(vcam()), first);

        detected.set({ vcam(), dir_a() });
        QVERIFY(scan(gphoto::gphoto::notify));
        QCOMPARE(events.size(), 2);
        QCOMPARE(events.last(), QStringLiteral("added Directory Browse @ %1 ()").arg(dir_a().port));

        // The same model moved to another port: added and removed in one scan, the addition first.
        detected.set({ dir_b(), vcam() });
        QVERIFY(scan(gphoto::gphoto::notify));
        // The first two events were checked above, so mid(2) holds just those of this scan.
        QCOMPARE(events.mid(2),
            QStringList({ QStringLiteral("added Directory Browse @ %1 ()").arg(dir_b().port),
                QStringLiteral("removed Directory Browse @ %1 ()").arg(dir_a().port) }));
        QCOMPARE(listed(), QList<gphoto::cam_id>({ dir_b(), vcam() }));

        // Everything unplugged: removed in identity order, nothing listed afterwards.
        detected.set({});
        QVERIFY(scan(gphoto::gphoto::notify));
        // Four events came before: two additions, then the addition and the removal caused by the
        // change of port.
        QCOMPARE(events.mid(4),
            QStringList({ QStringLiteral("removed Directory Browse @ %1 ()").arg(dir_b().port),
                QStringLiteral("removed USB PTP Class Camera @ usb:001,001 (0.1)") }));
        QVERIFY(manager->get_cameras().isEmpty());
        QVERIFY(!manager->get_camera(vcam()));
        // The object lives on with whoever holds it.
        QVERIFY(first->is_open());
    }

    void silent_scan_announces_nothing()
    {
        watch_events();
        detected.set({ vcam() });
        QVERIFY(scan(gphoto::gphoto::silent));
        QCOMPARE(listed(), QList<gphoto::cam_id> { vcam() });
        // The camera is listed already, so this scan has nothing new to report: an addition found
        // silently is not announced later on.
        QVERIFY(scan(gphoto::gphoto::notify));
        QVERIFY(events.isEmpty());
        // The removal has to stay silent as well, while the camera still leaves the list.
        detected.set({});
        QVERIFY(scan(gphoto::gphoto::silent));
        QVERIFY(events.isEmpty());
        QVERIFY(manager->get_cameras().isEmpty());
    }

    void identical_cameras_on_two_ports_both_open()
    {
        detected.set({ dir_b(), dir_a() });
        QVERIFY(scan(gphoto::gphoto::notify));
        QList<gphoto::cam_id> expected { dir_a(), dir_b() };
        // The folder names are random, so which of the two ports sorts first differs from run to
        // run and the expected order has to be worked out here.
        std::sort(expected.begin(), expected.end());
        QCOMPARE(listed(), expected);
        for (const gphoto::camera_ptr& cam : manager->get_cameras())
            QVERIFY(cam->is_open());
    }

    void camera_that_fails_to_open_is_tried_again()
    {
        log_capture log;
        watch_events();
        // The port is a usable one; it is the unknown model name that makes opening fail.
        const gphoto::cam_id unknown { QStringLiteral("No Such Camera 9000"), virtual_port };
        detected.set({ unknown });
        QVERIFY(scan(gphoto::gphoto::notify));
        QVERIFY(scan(gphoto::gphoto::notify));
        // One warning per scan: a camera that failed is not remembered, so the second scan tries
        // it afresh.
        QCOMPARE(log.count(QtWarningMsg,
                     QStringLiteral("Failed to open camera No Such Camera 9000 @ usb:001,001")),
            2);
        QVERIFY(events.isEmpty());
        QVERIFY(manager->get_cameras().isEmpty());
    }

    // Two scans but one line per process name: the second scan finds the camera listed already and
    // so ends no processes again. The expected text is the one for a process that is not running,
    // so the machine must run none of the three.
    void claiming_processes_are_ended_before_each_new_camera()
    {
        detected.set({ vcam() });
        stdout_capture out;
        QVERIFY(scan(gphoto::gphoto::notify));
        QVERIFY(scan(gphoto::gphoto::notify));
        // Finished before the comparisons, so that a failure report goes to the real output and
        // not into the file.
        const QString printed = out.finish();
        for (const char* name : { "PTPCamera", "gvfs-gphoto2-volume-monitor", "gvfsd-gphoto2" })
            QCOMPARE(
                printed.count(QStringLiteral("No process named %1\n").arg(QLatin1String(name))), 1);
    }

    void real_autodetection_reports_the_virtual_camera()
    {
        // An empty detector takes the replacement away, and the manager asks libgphoto2 itself.
        manager->set_detector({});
        // With a file "001,001" in the working folder the virtual camera answers to the USB ids
        // in its first bytes (here those of the model libgphoto2 knows it as), and plays back
        // the rest as its protocol stream, which ends at once: detected, but it cannot be opened.
        QVERIFY(write_file(QStringLiteral("001,001"), QByteArray::fromHex("b0043704")));
        log_capture log;
        watch_events();
        // The result is kept and checked only after the file is removed; a failing QVERIFY would
        // return at once and leave the file in the working folder for later scans.
        const bool finished = scan(gphoto::gphoto::notify);
        QFile::remove(QStringLiteral("001,001"));
        QVERIFY(finished);
        QCOMPARE(log.count(QtWarningMsg,
                     QStringLiteral("Failed to open camera Nikon DSC D750 @ usb:001,001")),
            1);
        QVERIFY(events.isEmpty());
        QVERIFY(manager->get_cameras().isEmpty());

        // Without it the bus is empty.
        log.clear();
        QVERIFY(scan(gphoto::gphoto::notify));
        QVERIFY(log.matching(QtWarningMsg, QStringLiteral("Failed to open camera .*")).isEmpty());
    }

    void auto_scan_starts_once()
    {
        log_capture log;
        detected.set({ vcam() });
        QSignalSpy finished(manager.get(), &gphoto::gphoto::scan_finished);
        manager->start_camera_autodetect();
        QVERIFY(manager->camera_autodetect_active());
        QVERIFY(manager->scan_running());
        QVERIFY(finished.wait(wait_ms));
        // The first scan comes from the start itself and does not wait for the timer.
        QCOMPARE(detected.calls, 1);

        // Starting while already active has no effect: no extra scan, and the log still holds a
        // single start line.
        manager->start_camera_autodetect();
        QVERIFY(!manager->scan_running());
        QCOMPARE(log.count(QtInfoMsg, QStringLiteral("Starting camera auto scan timer...")), 1);

        // The timer scans by itself.
        QVERIFY(finished.wait(wait_ms));
        // Entry 1 is the second scan, the one made by the timer; its mode shows that timer scans
        // announce what they find.
        QCOMPARE(finished.at(1).at(0).value<gphoto::gphoto::scan_mode>(), gphoto::gphoto::notify);
        QCOMPARE(detected.calls, 2);

        manager->stop_camera_autodetect();
        QVERIFY(!manager->camera_autodetect_active());
        QCOMPARE(log.count(QtInfoMsg, QStringLiteral("Stopping camera auto scan timer...")), 1);
    }

    // The first request starts a scan, and the three that arrive meanwhile are merged into one
    // more. A single notify among them decides the mode of that scan, even though a silent request
    // follows it: four requests, two scans, silent and then notify.
    void requests_during_a_scan_are_served_once()
    {
        detected.set({ vcam() });
        QSignalSpy finished(manager.get(), &gphoto::gphoto::scan_finished);
        manager->scan_for_cameras(gphoto::gphoto::silent);
        manager->scan_for_cameras(gphoto::gphoto::silent);
        manager->scan_for_cameras(gphoto::gphoto::notify);
        manager->scan_for_cameras(gphoto::gphoto::silent);
        // No events run between the four requests above; only here does the event loop get to
        // deliver the ends of the scans.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, wait_ms);
        QCOMPARE(finished.at(0).at(0).value<gphoto::gphoto::scan_mode>(), gphoto::gphoto::silent);
        QCOMPARE(finished.at(1).at(0).value<gphoto::gphoto::scan_mode>(), gphoto::gphoto::notify);
        QVERIFY(!manager->scan_running());
        QCOMPARE(detected.calls, 2);
    }

    void configuration_dump_agrees_with_the_gphoto2_command()
    {
        detected.set({ vcam() });
        QVERIFY(scan(gphoto::gphoto::silent));
        const gphoto::camera_ptr cam = manager->get_camera(vcam());
        QVERIFY(cam);

        std::ostringstream dumped;
        // The dump goes to std::cout, so swapping its buffer is enough to catch it. The old buffer
        // must be back before `dumped` goes out of scope, or std::cout would write to a destroyed
        // object.
        std::streambuf* const previous = std::cout.rdbuf(dumped.rdbuf());
        manager->get_config(*cam);
        std::cout.rdbuf(previous);
        const QStringList lines
            = QString::fromStdString(dumped.str()).split('\n', Qt::SkipEmptyParts);

        // Starts as a failure, so a command that does not get as far as setting it cannot pass for
        // a success.
        int exit_code = -1;
        const QString reference = QString::fromUtf8(
            run_gphoto2({ QStringLiteral("--camera"), virtual_model, QStringLiteral("--port"),
                            virtual_port, QStringLiteral("--list-all-config") },
                &exit_code));
        QCOMPARE(exit_code, 0);

        // The command lists the leaves: path, "Readonly:" and "Type:" lines per widget.
        QMap<QString, widget_line> expected;
        QString current;
        for (const QString& line : reference.split('\n')) {
            if (line.startsWith('/')) {
                // Only the last part of the path is kept, since the dump shows bare names:
                // "/main/a/b" becomes "b". The lines that follow fill in this entry until the next
                // path.
                current = line.section('/', -1);
                expected[current] = { QString(), false };
            } else if (line.startsWith(QStringLiteral("Readonly: "))) {
                expected[current].read_only = line.endsWith('1');
            } else if (line.startsWith(QStringLiteral("Type: "))) {
                // Drops the six characters of "Type: " and lowers the case, so that "Type: RADIO"
                // becomes "radio" and matches the lowered "Radio" of the dump.
                expected[current].type = line.mid(6).toLower();
            }
        }
        // Guards against an empty or unreadable listing, which could otherwise agree with an
        // equally empty dump.
        QVERIFY2(expected.size() > 10, qPrintable(reference));

        // Captures the indent, the access mark, the name and the kind, with an optional value
        // after a colon. For the serial number line checked below, captures 2 to 4 are "RO",
        // "serialnumber" and "Text".
        const QRegularExpression dump_line(QStringLiteral(
            "^( *)\\[(RO|RW)\\] \\[([^\\]]+)\\] .* "
            "\\((Window|Section|Text|Range|Toggle|Radio|Menu|Button|Date)\\)(: .*)?$"));
        QMap<QString, widget_line> got;
        for (const QString& line : lines) {
            const QRegularExpressionMatch m = dump_line.match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line));
            const QString type = m.captured(4).toLower();
            // The command lists leaves only, so windows and sections are left out here to make the
            // two sets comparable.
            if (type != QLatin1String("window") && type != QLatin1String("section"))
                got[m.captured(3)] = { type, m.captured(2) == QLatin1String("RO") };
        }
        // QMap keeps its keys sorted, so the order of the two listings does not matter. Equal keys
        // mean that neither side has a widget the other lacks.
        QCOMPARE(got.keys(), expected.keys());
        for (const QString& name : expected.keys())
            QCOMPARE(got.value(name), expected.value(name));

        // The tree shape and the value parts.
        QVERIFY2(
            lines.first().startsWith(QStringLiteral("[RW] [main] ")), qPrintable(lines.first()));
        QVERIFY2(lines.first().endsWith(QStringLiteral(" (Window)")), qPrintable(lines.first()));
        // The dump indents by two spaces per level, so four spaces mean a widget inside a section
        // of the window.
        QVERIFY(lines.contains(
            QStringLiteral("    [RO] [serialnumber] Serial Number (Text): \"0.1\"")));
        QVERIFY(lines.contains(
            QStringLiteral("    [RO] [manufacturer] Camera Manufacturer (Text): \"GP\"")));
        // Each choice is followed by a comma and a space, the last one included.
        QVERIFY(lines.contains(
            QStringLiteral("    [RW] [capturetarget] Capture Target (Radio): Choices: [\"Internal "
                           "RAM\", \"Memory card\", ] Value: \"Internal RAM\"")));
        QVERIFY(
            lines.contains(QStringLiteral("    [RW] [fastfs] Fast Filesystem (Toggle): Value: 1")));
        QVERIFY(lines
                    .filter(QRegularExpression(
                        QStringLiteral("^  \\[RW\\] \\[status\\] .* \\(Section\\)$")))
                    .size()
            == 1);
    }

    void dump_prints_every_kind_and_can_leave_out_read_only_widgets()
    {
        // A small tree of the kinds the cameras above do not have: widgets are made with a
        // label, the name is set apart.
        const auto widget
            = [](CameraWidgetType type, const char* name, const char* label, CameraWidget* parent) {
                  // Appending hands the widget over to its parent, so freeing the root later frees
                  // the whole tree.
                  CameraWidget* w = nullptr;
                  gp_widget_new(type, label, &w);
                  gp_widget_set_name(w, name);
                  if (parent)
                      gp_widget_append(parent, w);
                  return w;
              };
        CameraWidget* root = widget(GP_WIDGET_WINDOW, "root", "Root", nullptr);
        CameraWidget* section = widget(GP_WIDGET_SECTION, "section", "Section", root);
        // Gets choices but no value, to cover the "(null)" the dump prints for a value that is not
        // set.
        CameraWidget* choice = widget(GP_WIDGET_RADIO, "choice", "Choice", section);
        gp_widget_add_choice(choice, "a");
        gp_widget_add_choice(choice, "b");
        CameraWidget* fixed = widget(GP_WIDGET_TEXT, "fixed", "Fixed", section);
        gp_widget_set_readonly(fixed, 1);
        gp_widget_set_value(fixed, "x");
        CameraWidget* range = widget(GP_WIDGET_RANGE, "range", "Range", section);
        gp_widget_set_range(range, 0.5f, 10.0f, 0.25f);
        // libgphoto2 takes the value by untyped pointer: to a float for a range and to an int for
        // a date, while a text is passed as the string itself. The variable's type must therefore
        // match the kind of widget.
        const float value = 2.5f;
        gp_widget_set_value(range, &value);
        CameraWidget* when = widget(GP_WIDGET_DATE, "when", "When", root);
        const int seconds = 1700000000;
        gp_widget_set_value(when, &seconds);
        widget(GP_WIDGET_BUTTON, "press", "Press", root);

        std::ostringstream dumped;
        std::streambuf* const previous = std::cout.rdbuf(dumped.rdbuf());
        // The first pass leaves out read-only widgets and with them the access marks, as these
        // would all be the same; the second prints everything with its mark. In the expected text
        // "fixed" therefore appears only in the second half.
        manager->dump_widget_tree(root, true, 0);
        manager->dump_widget_tree(root, false, 0);
        std::cout.rdbuf(previous);
        // Freed before the comparison, because a failing QCOMPARE returns from the test at once.
        gp_widget_free(root);
        QCOMPARE(QString::fromStdString(dumped.str()),
            QStringLiteral(
                "[root] Root (Window)\n"
                "  [section] Section (Section)\n"
                "    [choice] Choice (Radio): Choices: [\"a\", \"b\", ] Value: \"(null)\"\n"
                "    [range] Range (Range): Min: 0.5 Max: 10 Increment: 0.25. Value: 2.5\n"
                "  [when] When (Date): Value: 1700000000\n"
                "  [press] Press (Button)\n"
                "[RW] [root] Root (Window)\n"
                "  [RW] [section] Section (Section)\n"
                "    [RW] [choice] Choice (Radio): Choices: [\"a\", \"b\", ] Value: \"(null)\"\n"
                "    [RO] [fixed] Fixed (Text): \"x\"\n"
                "    [RW] [range] Range (Range): Min: 0.5 Max: 10 Increment: 0.25. Value: 2.5\n"
                "  [RW] [when] When (Date): Value: 1700000000\n"
                "  [RW] [press] Press (Button)\n"));
    }

    void library_messages_reach_the_log_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<int>("type"); // -1: dropped
        QTest::newRow("error") << int(GP_LOG_ERROR) << "ptp_usb_getresp [usb.c:516]"
                               << int(QtWarningMsg);
        // Differs from the dropped rows below only in the number inside the brackets, which shows
        // that the filter looks at the full domain text.
        QTest::newRow("event error, other line")
            << int(GP_LOG_ERROR) << "ptp_usb_event [usb.c:590]" << int(QtWarningMsg);
        QTest::newRow("noisy error") << int(GP_LOG_ERROR) << "ptp_usb_event [usb.c:587]" << -1;
        QTest::newRow("noisy error, Debian's library")
            << int(GP_LOG_ERROR) << "ptp_usb_event [usb.c:589]" << -1;
        QTest::newRow("noisy libusb error")
            << int(GP_LOG_ERROR) << "gp_libusb1_match_device_by_class [libusb1.c:1405]" << -1;
        QTest::newRow("domain compared whole")
            << int(GP_LOG_ERROR) << "ptp_usb_event" << int(QtWarningMsg);
        QTest::newRow("verbose") << int(GP_LOG_VERBOSE) << "ptp_usb_sendreq" << int(QtInfoMsg);
        QTest::newRow("debug") << int(GP_LOG_DEBUG) << "camera_init" << int(QtDebugMsg);
        QTest::newRow("noisy debug") << int(GP_LOG_DEBUG) << "gp_port_set_timeout" << -1;
        QTest::newRow("data") << int(GP_LOG_DATA) << "camera_init" << -1;
    }
    void library_messages_reach_the_log()
    {
        QFETCH(int, level);
        QFETCH(QString, domain);
        QFETCH(int, type);
        log_capture log;
        // Calls the handler directly, as the library would, so no camera is needed to produce the
        // messages.
        gphoto::gphoto::on_library_log(
            GPLogLevel(level), domain.toUtf8().constData(), "text", nullptr);
        // A dropped message must leave no line at all, at whatever level.
        if (type < 0) {
            QVERIFY(log.lines().isEmpty());
        } else {
            QCOMPARE(log.lines().size(), 1);
            QCOMPARE(int(log.lines().first().type), type);
            QCOMPARE(log.lines().first().text, QStringLiteral("libgphoto2[%1]: text").arg(domain));
        }
    }

    void manager_releases_the_cameras_it_opened()
    {
        log_capture log;
        detected.set({ vcam() });
        QVERIFY(scan(gphoto::gphoto::notify));
        // This second owner keeps the camera object alive after the manager is gone, so its state
        // can still be examined.
        const gphoto::camera_ptr held = manager->get_camera(vcam());
        QVERIFY(held);
        QTemporaryDir role;
        camera_relay relay_took(held.get());
        QSignalSpy took(&relay_took, &camera_relay::took_photo);
        // Tethering, live view and a trigger are all started so that the manager has running work
        // to stop. Waiting for the photo proves that the tether was really active.
        held->start_tethered_shooting(role.path(), QString(), role.path(), QString());
        held->start_liveview(1);
        held->trigger();
        QVERIFY(took.wait(wait_ms));

        // Only messages from the release itself should count below.
        log.clear();
        manager.reset();
        // Threads joined before the handle went: no thread ever called the library with a
        // released camera, which it refuses as bad parameters.
        QVERIFY(!held->is_tethered_shooting());
        QVERIFY(!held->liveview_is_active());
        QVERIFY(!held->is_open());
        QVERIFY2(
            log.matching(QtWarningMsg, QStringLiteral(".*gphoto2 error: .*\\(-2\\)")).isEmpty(),
            qPrintable(log.dump()));
        QCOMPARE(log.count(QtInfoMsg,
                     QStringLiteral("Stopping Tether Thread (USB PTP Class Camera (0.1))")),
            1);
        // The camera outlives the manager harmlessly.
        held->trigger();
        // A trigger on a released camera is not kept as pending, since nothing is left to carry it
        // out.
        QVERIFY(!held->trigger_pending());
    }

    void bundle_driver_folders_are_used_when_present_data()
    {
        QTest::addColumn<bool>("iolibs");
        QTest::addColumn<bool>("camlibs");
        QTest::addColumn<QStringList>("set");
        QTest::newRow("both") << true << true << QStringList { "IOLIBS", "CAMLIBS" };
        QTest::newRow("ports only") << true << false << QStringList { "IOLIBS" };
        QTest::newRow("none") << false << false << QStringList();
    }
    void bundle_driver_folders_are_used_when_present()
    {
        QFETCH(bool, iolibs);
        QFETCH(bool, camlibs);
        QFETCH(QStringList, set);
        const QByteArray saved_iolibs = qgetenv("IOLIBS");
        const QByteArray saved_camlibs = qgetenv("CAMLIBS");
        QTemporaryDir bundle;
        // The function is given the "MacOS" folder and looks in "Libraries" beside it, so both are
        // made under the same parent.
        QDir().mkpath(bundle.filePath(QStringLiteral("MacOS")));
        if (iolibs)
            QDir().mkpath(bundle.filePath(QStringLiteral("Libraries/iolibs")));
        if (camlibs)
            QDir().mkpath(bundle.filePath(QStringLiteral("Libraries/camlibs")));
        // One variable starts with a known text and the other unset, so the checks can tell a
        // variable left alone from one that was written.
        qputenv("IOLIBS", "unchanged");
        qunsetenv("CAMLIBS");

        // The returned list names the variables that were set, IOLIBS before CAMLIBS.
        QCOMPARE(gphoto::use_bundle_driver_folders(bundle.filePath(QStringLiteral("MacOS"))), set);
        QCOMPARE(qgetenv("IOLIBS"),
            iolibs ? QFile::encodeName(bundle.filePath(QStringLiteral("Libraries/iolibs")))
                   : QByteArray("unchanged"));
        QCOMPARE(qgetenv("CAMLIBS"),
            camlibs ? QFile::encodeName(bundle.filePath(QStringLiteral("Libraries/camlibs")))
                    : QByteArray());

        qputenv("IOLIBS", saved_iolibs);
        if (saved_camlibs.isNull())
            qunsetenv("CAMLIBS");
        else
            qputenv("CAMLIBS", saved_camlibs);
    }
};

// Scans, timers and signals need an event loop but no window, so a core application is enough.
QTEST_GUILESS_MAIN(tst_gphoto_manager)
#include "tst_gphoto_manager.moc"

// The camera object against libgphoto2 itself: its virtual PTP camera (built from Debian's
// source package) and the "Directory Browse" camera on a folder.

#include "camera_test_support.h"

#include "cameras/gphoto/gphoto_exception.h"
#include "config/application_config.h"

#include <QtCore/QTemporaryDir>

#include <cstring>

using namespace camera_test;

// Each test builds its own cameras as locals, so they are gone before cleanup() destroys the
// manager whose address they were given. Camera signals are watched through a camera_relay and a
// spy on it; the waits run the event loop that delivers what worker threads emit.
class tst_gphoto_camera : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<gphoto::gphoto> manager;
    QByteArray source; // the one picture of the virtual camera

    // Returns null when the camera does not open, because QVERIFY cannot be used in a function
    // that returns a value. Callers check the pointer first.
    gphoto::camera_ptr open_virtual()
    {
        auto cam = make_camera(*manager, virtual_model, virtual_port);
        if (!cam->open())
            return nullptr;
        return cam;
    }

    // The files the camera still holds, fetched by a download walk into a fresh folder.
    QStringList remaining_on(gphoto::camera& cam, const QString& folder)
    {
        // The relay and the spy exist before the walk starts, so its finish cannot be missed. The
        // walk takes the files off the camera, so a test calls this last.
        camera_relay relay_done(&cam);
        QSignalSpy done(&relay_done, &camera_relay::download_finished);
        cam.download_all_images(folder);
        // A time-out gives a marker entry, not an empty list, so it cannot pass for an empty
        // camera and shows up in the failed comparison.
        if (!done.wait(wait_ms))
            return { QStringLiteral("<download did not finish>") };
        return files_below(folder);
    }

private slots:
    void init()
    {
        // The same bytes serve as the expected result later: a shot by the virtual camera delivers
        // a copy of this one picture.
        source = jpeg(10);
        make_pictures(picture_root(), { { QStringLiteral("DCIM/100TEST/IMG_0001.JPG"), source } });
        // A new manager per test also starts the picture counter at 0, which the tests rely on
        // when they expect capt0000001 first.
        manager = std::make_unique<gphoto::gphoto>();
    }
    void cleanup() { manager.reset(); }

    // Zero and positive results are successes, since the library returns counts that way; only
    // negative ones raise. An empty text in the second column stands for "no exception".
    void check_result_raises_with_the_library_text_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("what");
        QTest::newRow("ok") << 0 << QString();
        QTest::newRow("a count") << 3 << QString();
        QTest::newRow("io") << -7
                            << QStringLiteral("gphoto2 error: gp_x(cam) failed: I/O problem (-7)");
        QTest::newRow("unknown model")
            << -105 << QStringLiteral("gphoto2 error: gp_x(cam) failed: Unknown model (-105)");
    }
    void check_result_raises_with_the_library_text()
    {
        QFETCH(int, result);
        QFETCH(QString, what);
        // Both directions are covered: a negative result that raises nothing fails on the
        // non-empty text, and a success that raises fails because the message differs from the
        // empty text.
        try {
            gphoto::check_result("gp_x(cam)", result);
            QVERIFY2(what.isEmpty(), "no exception");
        } catch (const gphoto::gphoto_exception& error) {
            QCOMPARE(QString::fromUtf8(error.what()), what);
            QCOMPARE(error.code, result);
        }
    }

    void exception_text_is_bounded()
    {
        // The call text alone is 5000 characters, far beyond the limit, so the message has to be
        // cut. The 1023 expected below is what a buffer of 1024 bytes holds beside its terminating
        // null.
        const std::string call(5000, 'c');
        try {
            gphoto::check_result(call.c_str(), -1);
            QFAIL("no exception");
        } catch (const gphoto::gphoto_exception& error) {
            QCOMPARE(int(std::strlen(error.what())), 1023);
        }
    }

    void open_reads_the_identity()
    {
        const auto cam = open_virtual();
        QVERIFY(cam);
        QVERIFY(cam->is_open());
        // What the virtual camera reports, as the gphoto2 command shows it.
        QCOMPARE(cam->get_manufacturer_name(), QStringLiteral("GP"));
        QCOMPARE(cam->get_serial(), QStringLiteral("0.1"));
        QCOMPARE(cam->get_camera_model(), QStringLiteral("VC"));
        // This form uses the model name given to set_identity(), "USB PTP Class Camera", while
        // format_description() below joins the manufacturer and the model that the camera itself
        // reports, "GP" and "VC". Its argument decides whether the serial follows in brackets.
        QCOMPARE(cam->format_name_and_serial(), QStringLiteral("USB PTP Class Camera (0.1)"));
        QCOMPARE(cam->format_description(true), QStringLiteral("GP VC (0.1)"));
        QCOMPARE(cam->format_description(false), QStringLiteral("GP VC"));
        cam->close();
        QVERIFY(!cam->is_open());
        // Closing a closed camera has to be harmless, so the second call must leave the state as
        // it was.
        cam->close();
        QVERIFY(!cam->is_open());
    }

    void camera_without_identity_widgets_still_opens()
    {
        // The directory camera reports no manufacturer, model or serial. Opening must succeed all
        // the same, with those texts left empty.
        QTemporaryDir folder;
        QVERIFY(write_file(folder.filePath(QStringLiteral("a.jpg")), source));
        const auto cam = make_camera(*manager, directory_model, directory_port(folder.path()));
        QVERIFY(cam->open());
        QCOMPARE(cam->get_serial(), QString());
        QCOMPARE(cam->format_name_and_serial(), directory_model);
        // Two empty names joined by one blank give " ". The empty serial adds no brackets,
        // although it was asked for.
        QCOMPARE(cam->format_description(true), QStringLiteral(" "));
    }

    void unknown_model_fails_to_open()
    {
        // The capture is in place before open(), as the messages checked below are written during
        // that call.
        log_capture log;
        const auto cam = make_camera(*manager, QStringLiteral("No Such Camera 9000"), virtual_port);
        QVERIFY(!cam->open());
        QVERIFY(!cam->is_open());
        // The count must be exactly 1: the failure is reported a single time, with the model, the
        // library call that failed and its code, -105.
        QCOMPARE(log.count(QtWarningMsg,
                     QStringLiteral("Failed to open camera No Such Camera 9000: gphoto2 error: "
                                    "gp_abilities_list_lookup_model failed: Unknown model (-105)")),
            1);
        // The library's own error reaches the log under its domain.
        QVERIFY2(!log.matching(QtWarningMsg,
                         QStringLiteral("libgphoto2\\[gp_abilities_list_lookup_model.*\\]: .*No "
                                        "Such Camera 9000.*"))
                      .isEmpty(),
            qPrintable(log.dump()));
    }

    void tethered_picture_lands_in_the_role_folder_and_leaves_the_camera()
    {
        // Captures from before the camera opens until the end, so the check for event time-outs
        // covers the whole tethered session.
        log_capture log;
        const auto cam = open_virtual();
        QVERIFY(cam);
        QTemporaryDir role;
        QTemporaryDir videos;
        camera_relay relay_took(cam.get());
        QSignalSpy took(&relay_took, &camera_relay::took_photo);
        // The first pair is folder and name prefix for pictures, the second pair the same for
        // videos. A picture's name is prefix, "capt", the counter in seven digits and the camera's
        // suffix: "d_" with counter 1 gives d_capt0000001.JPG.
        cam->start_tethered_shooting(
            role.path(), QStringLiteral("d_"), videos.path(), QStringLiteral("d_"));
        QVERIFY(cam->is_tethered_shooting());

        cam->trigger();
        QVERIFY(took.wait(wait_ms));
        QCOMPARE(files_below(role.path()), QStringList { QStringLiteral("d_capt0000001.JPG") });
        QCOMPARE(read_file(role.filePath(QStringLiteral("d_capt0000001.JPG"))), source);
        // The counter belongs to the manager, not to the camera, and stands at the number used
        // last.
        QCOMPARE(manager->get_current_picture_number(), 1);

        cam->trigger();
        // The spy counts from the start of the test, so 2 means that the second picture has
        // arrived.
        QTRY_COMPARE_WITH_TIMEOUT(took.count(), 2, wait_ms);
        QCOMPARE(files_below(role.path()),
            QStringList(
                { QStringLiteral("d_capt0000001.JPG"), QStringLiteral("d_capt0000002.JPG") }));
        QCOMPARE(manager->get_current_picture_number(), 2);
        // Both triggers have been served by now, so none may still be waiting. The videos folder
        // stays empty because a JPG is not counted as a video.
        QVERIFY(!cam->trigger_pending());
        QVERIFY(files_below(videos.path()).isEmpty());

        cam->stop_tethered_shooting();
        QVERIFY(!cam->is_tethered_shooting());
        // The idle passes' event time-outs stay out of the operator's log.
        QVERIFY2(
            log.matching(QtWarningMsg, QStringLiteral("libgphoto2\\[ptp_usb_event.*")).isEmpty(),
            qPrintable(log.dump()));
        // Only the picture that was there before is left on the camera.
        QTemporaryDir rest;
        // A shot that tethering had fetched but not deleted would appear here as a further file.
        QCOMPARE(remaining_on(*cam, rest.path()), QStringList { QStringLiteral("IMG_0001.JPG") });
    }

    void tethered_picture_never_replaces_a_file()
    {
        const auto cam = open_virtual();
        QVERIFY(cam);
        QTemporaryDir role;
        // Occupies the name that counter value 1 would give, without a prefix.
        QVERIFY(write_file(role.filePath(QStringLiteral("capt0000001.JPG")), "earlier shot"));
        camera_relay relay_took(cam.get());
        QSignalSpy took(&relay_took, &camera_relay::took_photo);
        cam->start_tethered_shooting(role.path(), QString(), role.path(), QString());
        cam->trigger();
        QVERIFY(took.wait(wait_ms));
        cam->stop_tethered_shooting();

        QCOMPARE(read_file(role.filePath(QStringLiteral("capt0000001.JPG"))),
            QByteArray("earlier shot"));
        // Number 1 is taken, so the picture moves on to number 2. The counter follows to 2, which
        // keeps the next shot from trying the occupied name again.
        QCOMPARE(read_file(role.filePath(QStringLiteral("capt0000002.JPG"))), source);
        QCOMPARE(manager->get_current_picture_number(), 2);
    }

    void receiver_may_call_the_camera()
    {
        const auto cam = open_virtual();
        QVERIFY(cam);
        QTemporaryDir role;
        // Filled on the tether thread by the lambda below and read on the test's thread at the
        // end.
        QString model_seen;
        // A direct connection runs on the tether thread: the camera's lock must be free by then.
        connect(
            cam.get(), &gphoto::camera::took_photo, cam.get(),
            [&model_seen, &cam] { model_seen = cam->get_camera_model(); }, Qt::DirectConnection);
        // Connected after the lambda, and Qt calls receivers in the order of their connection. The
        // lambda has therefore finished before the relay's event is queued, so model_seen is set
        // once the spy has seen the signal.
        camera_relay relay_took(cam.get());
        QSignalSpy took(&relay_took, &camera_relay::took_photo);
        cam->start_tethered_shooting(role.path(), QString(), role.path(), QString());
        cam->trigger();
        // If the camera still held its lock while emitting, get_camera_model() would block the
        // tether thread and this wait would time out.
        QVERIFY(took.wait(wait_ms));
        cam->stop_tethered_shooting();
        QCOMPARE(model_seen, QStringLiteral("VC"));
    }

    void unwritable_picture_ends_tethering_and_stays_on_the_camera()
    {
        log_capture log;
        const auto cam = open_virtual();
        QVERIFY(cam);
        QTemporaryDir base;
        // This folder is never created, so opening the first picture in it for writing must fail.
        const QString missing = base.filePath(QStringLiteral("gone"));
        camera_relay relay_took(cam.get());
        QSignalSpy took(&relay_took, &camera_relay::took_photo);
        camera_relay relay_told(cam.get());
        QSignalSpy told(&relay_told, &camera_relay::tether_failed);
        cam->start_tethered_shooting(missing, QString(), missing, QString());
        cam->trigger();
        QVERIFY(told.wait(wait_ms));
        // The failure signal can reach the test before the tether thread has wound down, so the
        // state is polled instead of being read once.
        QTRY_VERIFY_WITH_TIMEOUT(!cam->is_tethered_shooting(), wait_ms);
        QCOMPARE(told.count(), 1);
        // took_photo promises a picture on disk, so it must not be sent for one that could not be
        // written.
        QCOMPARE(took.count(), 0);
        QCOMPARE(
            log.count(QtCriticalMsg,
                QStringLiteral("Failed to open %1/capt0000001.JPG for writing (and truncating it)")
                    .arg(missing)),
            1);
        // A picture that cannot be written is an expected failure, handled and told through
        // tether_failed. It must not be logged as a crash of the thread.
        QVERIFY(
            log.matching(QtWarningMsg, QStringLiteral("Detected tether thread crash.*")).isEmpty());

        QTemporaryDir rest;
        const QStringList left = remaining_on(*cam, rest.path());
        // The original picture and the shot that could not be saved: a picture may be deleted from
        // the camera only after it has been written locally.
        QCOMPARE(left.size(), 2);
        QVERIFY2(left.contains(QStringLiteral("IMG_0001.JPG")), qPrintable(left.join(' ')));
        // The shot still bears the camera's own name, GPH_ and four digits, since the capt names
        // are given only to local files.
        QVERIFY2(left.filter(QRegularExpression(QStringLiteral("^GPH_\\d{4}\\.JPG$"))).size() == 1,
            qPrintable(left.join(' ')));
    }

    void take_photo_writes_the_named_picture()
    {
        const auto cam = open_virtual();
        QVERIFY(cam);
        QTemporaryDir folder;
        camera_relay relay_took(cam.get());
        QSignalSpy took(&relay_took, &camera_relay::took_photo);
        QVERIFY(cam->take_photo(folder.path(), QStringLiteral("shot")));
        // Checked without a wait: take_photo() emits on the calling thread, so the relay and the
        // spy have the signal before the call returns.
        QCOMPARE(took.count(), 1);
        // The same name again must not overwrite the first picture; the second one becomes
        // shot_1.JPG.
        QVERIFY(cam->take_photo(folder.path(), QStringLiteral("shot")));
        QCOMPARE(files_below(folder.path()),
            QStringList({ QStringLiteral("shot.JPG"), QStringLiteral("shot_1.JPG") }));
        // Named pictures do not move the counter; an empty name takes it, in the working folder.
        QCOMPARE(manager->get_current_picture_number(), 0);
        QVERIFY(cam->take_photo(QString(), QString()));
        QVERIFY(QFile::exists(QDir::current().filePath(QStringLiteral("capt0000001.JPG"))));
        // Left in the working folder, this file would occupy number 1 for later shots there.
        QFile::remove(QDir::current().filePath(QStringLiteral("capt0000001.JPG")));
    }

    void take_photo_refuses_while_tethered()
    {
        const auto cam = open_virtual();
        QVERIFY(cam);
        QTemporaryDir role;
        QTemporaryDir other;
        camera_relay relay_took(cam.get());
        QSignalSpy took(&relay_took, &camera_relay::took_photo);
        cam->start_tethered_shooting(role.path(), QString(), role.path(), QString());
        // Tethering already owns the camera's captures, so a single shot is refused instead of
        // being mixed in with them.
        QVERIFY(!cam->take_photo(other.path(), QStringLiteral("x")));
        // The refusal must leave tethering intact: this trigger still delivers, and under number
        // 1, so the refused call has used up no number.
        cam->trigger();
        QVERIFY(took.wait(wait_ms));
        cam->stop_tethered_shooting();
        QCOMPARE(files_below(role.path()), QStringList { QStringLiteral("capt0000001.JPG") });
        QVERIFY(files_below(other.path()).isEmpty());
    }

    void download_walk_empties_the_camera_without_replacing_files()
    {
        // Three different shades give three different byte strings, so a file's content tells
        // which picture it is, whatever its name.
        const QByteArray a = jpeg(1), b = jpeg(2), c = jpeg(3);
        // Replaces the folder made by init() before the camera opens. Two pictures share the name
        // IMG_0001.JPG in different folders, which makes them collide in the one flat target
        // folder.
        make_pictures(picture_root(),
            { { QStringLiteral("DCIM/100TEST/IMG_0001.JPG"), a },
                { QStringLiteral("DCIM/100TEST/IMG_0002.JPG"), b },
                { QStringLiteral("DCIM/101TEST/IMG_0001.JPG"), c } });
        const auto cam = open_virtual();
        QVERIFY(cam);
        QTemporaryDir target;
        // A second kind of collision: the name is taken by a file that was there before the walk.
        QVERIFY(write_file(target.filePath(QStringLiteral("IMG_0002.JPG")), "kept"));

        log_capture log;
        camera_relay relay_done(cam.get());
        QSignalSpy done(&relay_done, &camera_relay::download_finished);
        cam->download_all_images(target.path());
        QVERIFY(done.wait(wait_ms));
        // Counts the files downloaded, 3, not the files in the folder, which are 4 with the one
        // kept.
        QCOMPARE(done.at(0).at(0).toInt(), 3);
        QCOMPARE(done.at(0).at(1).toString(), QString());
        QCOMPARE(files_below(target.path()),
            QStringList({ QStringLiteral("IMG_0001.JPG"), QStringLiteral("IMG_0001_1.JPG"),
                QStringLiteral("IMG_0002.JPG"), QStringLiteral("IMG_0002_1.JPG") }));
        QCOMPARE(read_file(target.filePath(QStringLiteral("IMG_0002.JPG"))), QByteArray("kept"));
        QCOMPARE(read_file(target.filePath(QStringLiteral("IMG_0002_1.JPG"))), b);
        // Either of the two IMG_0001.JPG may be fetched first and keep the plain name, so their
        // contents are compared as a set.
        const QSet<QByteArray> first_ones { read_file(
                                                target.filePath(QStringLiteral("IMG_0001.JPG"))),
            read_file(target.filePath(QStringLiteral("IMG_0001_1.JPG"))) };
        QCOMPARE(first_ones, QSet<QByteArray>({ a, c }));
        QCOMPARE(log.matching(QtInfoMsg, QStringLiteral("Downloaded image to .*")).size(), 3);

        // The camera is empty now: a second walk finds nothing.
        cam->download_all_images(target.path());
        QVERIFY(done.wait(wait_ms));
        // The spy keeps both signals; index 1 is the second walk. Finding nothing is a success
        // with the count 0, and the target keeps its four files.
        QCOMPARE(done.at(1).at(0).toInt(), 0);
        QCOMPARE(files_below(target.path()).size(), 4);
    }

    void download_walk_goes_depth_first_with_files_before_folders()
    {
        // One file in the root and two in sibling folders: the order ROOT, A, B comes about only
        // if a folder's files are handled before its subfolders.
        QTemporaryDir card;
        QVERIFY(write_file(card.filePath(QStringLiteral("ROOT.JPG")), jpeg(4)));
        QVERIFY(write_file(card.filePath(QStringLiteral("DCIM/100AAA/A.JPG")), jpeg(5)));
        QVERIFY(write_file(card.filePath(QStringLiteral("DCIM/101AAA/B.JPG")), jpeg(6)));
        const auto cam = make_camera(*manager, directory_model, directory_port(card.path()));
        QVERIFY(cam->open());
        QTemporaryDir target;

        log_capture log;
        camera_relay relay_done(cam.get());
        QSignalSpy done(&relay_done, &camera_relay::download_finished);
        // The trailing slash is deliberate: the logged paths checked below must contain a single
        // one.
        cam->download_all_images(target.path() + QLatin1Char('/'));
        QVERIFY(done.wait(wait_ms));
        QCOMPARE(done.at(0).at(0).toInt(), 3);
        const QString to = target.path() + QLatin1Char('/');
        // Messages are captured in the order they are logged, so comparing the whole list checks
        // the order of the walk.
        QCOMPARE(log.matching(QtInfoMsg, QStringLiteral("Downloaded image to .*")),
            QStringList({ QStringLiteral("Downloaded image to ") + to + QStringLiteral("ROOT.JPG"),
                QStringLiteral("Downloaded image to ") + to + QStringLiteral("A.JPG"),
                QStringLiteral("Downloaded image to ") + to + QStringLiteral("B.JPG") }));
        QCOMPARE(read_file(to + QStringLiteral("B.JPG")), jpeg(6));
        // The directory camera deletes for real.
        QCOMPARE(files_below(card.path()), QStringList());
    }

    // A card whose file names carry control characters and path pieces: libgphoto2 hands them
    // on as they are, and nothing of them may reach the local path.
    void download_walk_reduces_hostile_names()
    {
        QTemporaryDir card;
        QTemporaryDir base;
        // The target is one level below the temporary folder, so a file that climbs out of it by
        // one step would still be seen when base is listed.
        const QString target = base.filePath(QStringLiteral("role"));
        QVERIFY(QDir().mkpath(target));
        // Control characters are dropped, so "tab\there.JPG" becomes "tabhere.JPG", and only what
        // follows the last backslash is kept, here "slash.JPG". An empty second text means that
        // nothing is left before the suffix, so the picture gets a counter name instead.
        const QList<QPair<QString, QString>> names {
            // on the card, and as written
            { QStringLiteral("IMG_0001.JPG"), QStringLiteral("IMG_0001.JPG") },
            { QStringLiteral("tab\there.JPG"), QStringLiteral("tabhere.JPG") },
            { QStringLiteral("esc\x1b[2J.JPG"), QStringLiteral("esc[2J.JPG") },
            { QStringLiteral("x\\..\\..\\slash.JPG"), QStringLiteral("slash.JPG") },
            { QStringLiteral("\x01\x02.JPG"), QString() },
            { QStringLiteral("\x7f.jpg"), QString() },
        };
        QMap<QString, QByteArray> expected; // written name -> bytes; counter names apart
        QList<QByteArray> countered;
        // Shades 20 to 25 give each file its own bytes. The last two, 24 and 25, go to the counter
        // names, where only the content can identify them.
        for (int i = 0; i < names.size(); ++i) {
            QVERIFY(write_file(
                card.filePath(QStringLiteral("DCIM/100AAA/") + names[i].first), jpeg(20 + i)));
            if (names[i].second.isEmpty())
                countered << jpeg(20 + i);
            else
                expected.insert(names[i].second, jpeg(20 + i));
        }
        const auto cam = make_camera(*manager, directory_model, directory_port(card.path()));
        QVERIFY(cam->open());

        camera_relay relay_done(cam.get());
        QSignalSpy done(&relay_done, &camera_relay::download_finished);
        cam->download_all_images(target);
        QVERIFY(done.wait(wait_ms));
        // Odd names are reduced, not skipped: all six files must arrive.
        QCOMPARE(done.at(0).at(0).toInt(), names.size());
        QCOMPARE(done.at(0).at(1).toString(), QString());

        // Everything landed in the role folder, under reduced or counter names.
        QStringList written = files_below(base.path());
        for (const QString& name : expected.keys()) {
            // Takes the expected names off the list, so that what remains afterwards are the
            // counter names and anything unexpected.
            QVERIFY2(written.removeOne(QStringLiteral("role/") + name), qPrintable(name));
            QCOMPARE(read_file(target + QLatin1Char('/') + name), expected.value(name));
        }
        // Six files less the four with expected names.
        QCOMPARE(written.size(), 2);
        QList<QByteArray> counter_bytes;
        for (const QString& rest : written) {
            // The suffix is kept as it was on the card, so both JPG and jpg can occur.
            QVERIFY2(QRegularExpression(QStringLiteral("^role/capt000000[12]\\.(JPG|jpg)$"))
                         .match(rest)
                         .hasMatch(),
                qPrintable(rest));
            counter_bytes << read_file(base.filePath(rest));
        }
        // Which picture gets number 1 depends on the order in which the card is listed, so only
        // the set of contents is fixed.
        QCOMPARE(QSet<QByteArray>(counter_bytes.begin(), counter_bytes.end()),
            QSet<QByteArray>(countered.begin(), countered.end()));
        // Only the two pictures without a usable name have moved the counter.
        QCOMPARE(manager->get_current_picture_number(), 2);
        QCOMPARE(files_below(card.path()), QStringList());
    }

    void download_interrupted_keeps_what_it_has()
    {
        // The pictures lie in separate folders, so the second folder can be removed whole without
        // touching the first picture.
        make_pictures(picture_root(),
            { { QStringLiteral("DCIM/100TEST/IMG_0001.JPG"), jpeg(7) },
                { QStringLiteral("DCIM/101TEST/IMG_0002.JPG"), jpeg(8) } });
        const auto cam = open_virtual();
        QVERIFY(cam);
        // The camera has listed its pictures; the second one vanishes before it is fetched, as
        // when a card or cable goes during the walk.
        const QString second = picture_root() + QStringLiteral("/DCIM/101TEST");
        QVERIFY(QDir(second).removeRecursively());
        QTemporaryDir target;

        log_capture log;
        camera_relay relay_done(cam.get());
        QSignalSpy done(&relay_done, &camera_relay::download_finished);
        cam->download_all_images(target.path());
        QVERIFY(done.wait(wait_ms));
        // An interrupted walk still reports its finish, with the number of files fetched so far
        // and the error text beside it.
        QCOMPARE(done.at(0).at(0).toInt(), 1);
        // The camera fails when it lists or fetches the picture that is gone.
        QVERIFY2(
            done.at(0).at(1).toString().startsWith(QStringLiteral("gphoto2 error: gp_camera_f")),
            qPrintable(done.at(0).at(1).toString()));
        // Nothing may be left under the name of the second picture, not even an empty or partial
        // file.
        QCOMPARE(files_below(target.path()), QStringList { QStringLiteral("IMG_0001.JPG") });
        QCOMPARE(read_file(target.filePath(QStringLiteral("IMG_0001.JPG"))), jpeg(7));
        // One warning for the whole walk, which names the camera and its serial so that the
        // operator can tell several cameras apart.
        QCOMPARE(log.matching(QtWarningMsg,
                        QStringLiteral("Error code -?\\d+ in Download Thread \\(USB PTP Class "
                                       "Camera \\(0\\.1\\)\\): "
                                       "gphoto2 error: gp_camera_f.*"))
                     .size(),
            1);
    }

    void download_needs_a_folder()
    {
        const auto cam = open_virtual();
        QVERIFY(cam);
        camera_relay relay_done(cam.get());
        QSignalSpy done(&relay_done, &camera_relay::download_finished);
        cam->download_all_images(QString());
        // Checked without a wait: an empty folder name is refused inside the call itself, so the
        // signal arrives before it returns.
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.at(0).at(0).toInt(), 0);
        QVERIFY(!done.at(0).at(1).toString().isEmpty());
        // The refusal must not leave the camera marked as busy.
        QVERIFY(!cam->is_downloading());
    }

    void video_files_are_told_by_suffix_data()
    {
        QTest::addColumn<bool>("video_support");
        QTest::addColumn<QString>("camera_name");
        QTest::addColumn<bool>("video");
        QTest::newRow("mp4 any case") << true << QStringLiteral("clip.MP4") << true;
        QTest::newRow("mts") << true << QStringLiteral("00001.mts") << true;
        QTest::newRow("mov is not in the list") << true << QStringLiteral("clip.MOV") << false;
        QTest::newRow("picture") << true << QStringLiteral("IMG_0001.JPG") << false;
        // The whole name is "mp4", without a dot, so there is no suffix to go by.
        QTest::newRow("no suffix") << true << QStringLiteral("mp4") << false;
        // With the switch off, even a listed suffix counts as a picture.
        QTest::newRow("support off") << false << QStringLiteral("clip.MP4") << false;
    }
    void video_files_are_told_by_suffix()
    {
        QFETCH(bool, video_support);
        QFETCH(QString, camera_name);
        QFETCH(bool, video);
        // counts_as_video() is static and follows the switch in the application's configuration,
        // so the test sets it there and puts the former value back after the comparison.
        const auto config = application_config::instance();
        const bool before = config->enable_video_support;
        config->enable_video_support = video_support;
        QCOMPARE(gphoto::camera::counts_as_video(camera_name), video);
        config->enable_video_support = before;
    }
};

// Runs with a QCoreApplication and no display: the tests need an event loop for queued signals but
// no windows, and QImage works without a GUI application.
QTEST_GUILESS_MAIN(tst_gphoto_camera)
#include "tst_gphoto_camera.moc"

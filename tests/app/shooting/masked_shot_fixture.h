#pragma once

// What the tests of masked shots through the window share: a 360-degree studio on the simulated
// vorbelin turntable with its camera double on 127.0.0.1, the companion-tool simulators started
// from their bundles, and the waits and counts that look at what a shot left in its folders.

#include "finalization_test_support.h"
#include "simulated_turntable.h"
#include "support/event_wait.h"

#include "hardware/hardware_interface.h"

#include <QtCore/QCollator>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QImage>

#include <algorithm>
#include <csignal>
#include <functional>

namespace shooting_test {

// A shot, a box or a tool's answer takes as long as the machine lets it: none of these waits is
// what the tests check, so each lasts as long as the test may run.
inline const int shot_wait_ms = test_support::event_wait_ms();

// Waits in the event loop until `done` holds; false when `ms` run out first. It sleeps until an
// event comes, at least every 20 ms, so that it leaves the cores to the programs it waits for.
inline bool wait_for(const std::function<bool()>& done, int ms = shot_wait_ms)
{
    QDeadlineTimer deadline(ms);
    QTimer tick;
    tick.start(20);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The masking program has ended, and the window knows it.
inline bool masking_tool_gone(MainWindow& w)
{
    const QProcess& program = w.copier().background_removal_tool_get_ipc()->child();
    return program.state() == QProcess::NotRunning && !w.copier().background_removal_tool_running();
}

// Ends the masking program from outside, as the signal `how` ends it, and waits until the window
// knows it.
inline bool end_masking_tool(MainWindow& w, int how)
{
    const QProcess& program = w.copier().background_removal_tool_get_ipc()->child();
    return ::kill(pid_t(program.processId()), how) == 0
        && wait_for([&] { return masking_tool_gone(w); });
}

// The background-removal program has replied to the window's last call to it, and so to every
// call before: a program answers in turn. Its replies counted against the requests it recorded
// agree for a moment while a call is still on its way (each call goes out in a write of its own:
// at a connection the folders, then the automatic mode), and what that call asks would come
// only after the test has looked.
inline bool replied_to_last_call(MainWindow& w, const sim::record_file& record)
{
    const ipc_wrapper& program = *w.copier().background_removal_tool_get_ipc();
    return tool_test::replied(record, program.next_call_id() - 1);
}

// The program started for the second time has been sent at least `owed` calls and has replied to
// the window's last: until the window has sent the new one anything, the last call replied to is
// one the ended program had answered.
inline bool second_start_answered(MainWindow& w, const sim::record_file& record, int owed)
{
    return record.count_event("started") == 2
        && tool_test::requests_since_start(record).size() >= owed
        && replied_to_last_call(w, record);
}

inline int image_count(const QString& folder)
{
    return int(QDir(folder).entryList(QDir::Files).size());
}

// The shot's 360 part is complete, and the camera watch has counted every picture of it: from
// then on nothing clears the completion. The watch looks every second and counts on the scan
// thread. The tool's results can complete the part first (at the sequence's end), and a count
// the watch took before the last pictures came, delivered after that, clears the completion
// again until the watch's next look: a Finalize pressed in between is told that the turntable
// part is not done.
inline bool part_360_counted(MainWindow& w)
{
    const file_copier& copier = w.copier();
    return access::part_360_complete(w) && copier.get_camera_count_target() > 0
        && copier.get_camera_count() >= copier.get_camera_count_target();
}

// What part_360_counted looks at, for the message of a wait that ran out.
inline QString part_360_state(MainWindow& w)
{
    const file_copier& copier = w.copier();
    return QStringLiteral("the 360 part is %1complete, the camera watch has counted %2 of %3 "
                          "pictures; %4 pictures in the camera folder, %5 freed; the sequence "
                          "%6")
        .arg(access::part_360_complete(w) ? QString() : QStringLiteral("not "))
        .arg(copier.get_camera_count())
        .arg(copier.get_camera_count_target())
        .arg(image_count(copier.get_path(path_type::temp_camera)))
        .arg(image_count(copier.get_path(path_type::temp_extracted)))
        .arg(access::sequence_running(w) ? QStringLiteral("runs") : QStringLiteral("has ended"));
}

// The pictures of a folder in the camera's numbering.
inline QStringList pictures_in_order(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files);
    QCollator collator;
    collator.setNumericMode(true);
    std::sort(names.begin(), names.end(),
        [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    for (QString& name : names)
        name = folder + QLatin1Char('/') + name;
    return names;
}

// The reports of saved images the masking program sent while nothing was connected to it.
inline int reports_sent_to_no_one(const sim::record_file& record)
{
    int count = 0;
    for (const QVariantMap& line : record.requests_out()) {
        if (line.value(QStringLiteral("command")).toString() == QLatin1String("ActionDone")
            && !line.value(QStringLiteral("sent")).toBool())
            ++count;
    }
    return count;
}

// The results the masking program saves for the pairs from the `first`-th to before the
// `end`-th of `pictures`, written as the program writes them when the operator saves them by
// hand.
inline bool free_by_hand(const QStringList& pictures, int first, int end, const QString& extracted)
{
    for (int pair = first; pair < end; ++pair) {
        QImage result(64, 48, QImage::Format_ARGB32);
        result.fill(Qt::transparent);
        const QString name = QFileInfo(pictures.at(2 * pair)).completeBaseName();
        if (!result.save(extracted + QLatin1Char('/') + name + QStringLiteral(".png"), "PNG"))
            return false;
    }
    return true;
}

// The pairs of `pictures` from the `first`-th on, as the hand-over loads them.
inline QList<QVariantMap> pairs_from(const QStringList& pictures, int first)
{
    QList<QVariantMap> pairs;
    for (int i = 2 * first; i + 1 < pictures.size(); i += 2)
        pairs << QVariantMap { { QStringLiteral("Photo"), pictures.at(i) },
            { QStringLiteral("Mask"), pictures.at(i + 1) } };
    return pairs;
}

// The pairs the program was handed (each loaded and saved), by their photos' file names; with
// `after_drop`, only those it received after the connection was dropped on a command.
inline QStringList handed_photos(const sim::record_file& record, bool after_drop = false)
{
    QStringList photos;
    QList<tool_test::request> sent;
    bool counting = !after_drop;
    for (const QVariantMap& line : record.lines()) {
        if (line.value(QStringLiteral("event")).toString() == QLatin1String("dropped_on"))
            counting = true;
        else if (counting && line.value(QStringLiteral("dir")).toString() == QLatin1String("in")
            && line.value(QStringLiteral("kind")).toString() == QLatin1String("request"))
            sent << tool_test::request_of(line);
    }
    for (int i = 0; i + 1 < sent.size(); ++i) {
        if (sent.at(i).command == QLatin1String("LoadFiles")
            && tool_test::names_of({ sent.at(i + 1) }).constFirst()
                == QLatin1String("DoAction:Save"))
            photos << QFileInfo(sent.at(i).arguments.value(QStringLiteral("Photo")).toString())
                          .fileName();
    }
    return photos;
}

// How often the program wrote each result file whole.
inline QMap<QString, int> results_written(const sim::record_file& record)
{
    QMap<QString, int> written;
    for (const QVariantMap& line : record.lines()) {
        if (line.value(QStringLiteral("event")).toString() == QLatin1String("output"))
            ++written[QFileInfo(line.value(QStringLiteral("file")).toString()).fileName()];
    }
    return written;
}

// The program has written `written` results, as its record says.
inline bool program_done(const sim::record_file& record, int written)
{
    return record.count_event(QStringLiteral("output")) >= written;
}

// The results in the export folder by the name of the picture each is named after.
inline QMap<QString, QImage> results_by_picture(const QString& extracted)
{
    QMap<QString, QImage> results;
    for (const QString& name : QDir(extracted).entryList({ "capt*.png" }, QDir::Files))
        results.insert(QFileInfo(name).completeBaseName(), QImage(extracted + "/" + name));
    return results;
}

// Each position of the shot filed in "Extracted from Background" holds the picture given for it
// in `before` (in the map's order: capt1, capt3, capt5, capt7 for four pairs named after their
// photos): none moved up into a position that is not its own.
inline bool filed_in_order(const QString& filed, const QMap<QString, QImage>& before, QString* why)
{
    const QStringList names = QDir(filed).entryList(QDir::Files, QDir::Name);
    if (names.size() != before.size()) {
        *why = QStringLiteral("%1 results filed, %2 expected: %3")
                   .arg(names.size())
                   .arg(before.size())
                   .arg(names.join(", "));
        return false;
    }
    int position = 0;
    for (auto it = before.begin(); it != before.end(); ++it, ++position) {
        const QString name = names.at(position);
        if (!name.endsWith(QStringLiteral("_%1.png").arg(position + 1, 2, 10, QLatin1Char('0')))
            || QImage(filed + "/" + name) != it.value()) {
            *why = QStringLiteral("position %1 (%2) does not hold the result of %3")
                       .arg(position + 1)
                       .arg(name, it.key());
            return false;
        }
    }
    return true;
}

// The results of a program that numbers them (cut_<n>.png) in the export folder, by the position
// (from 1) of the pair each was made of, as the program's record says: the photo of its last
// writing is that pair's first camera picture (capt<2k-1>).
inline QMap<int, QImage> numbered_results_by_position(
    const sim::record_file& record, const QString& extracted)
{
    QMap<QString, QString> photo_of;
    for (const QVariantMap& line : record.lines()) {
        if (line.value(QStringLiteral("event")).toString() == QLatin1String("result_of"))
            photo_of.insert(QFileInfo(line.value(QStringLiteral("file")).toString()).fileName(),
                QFileInfo(line.value(QStringLiteral("photo")).toString()).completeBaseName());
    }
    QMap<int, QImage> by_position;
    for (const QString& name : QDir(extracted).entryList({ "cut_*.png" }, QDir::Files)) {
        const int picture = photo_of.value(name).mid(4).toInt();
        if (picture > 0)
            by_position.insert((picture + 1) / 2, QImage(extracted + QLatin1Char('/') + name));
    }
    return by_position;
}

// Each position filed in `filed` holds the program's cut-out of its own pair, as `expected`
// (numbered_results_by_position, taken before the filing) names them, and no other is filed.
inline bool numbered_results_filed_at_their_positions(
    const QMap<int, QImage>& expected, const QString& filed, QString* why)
{
    const QStringList names = QDir(filed).entryList(QDir::Files, QDir::Name);
    if (names.size() != expected.size()) {
        *why = QStringLiteral("%1 results filed, %2 expected: %3")
                   .arg(names.size())
                   .arg(expected.size())
                   .arg(names.join(", "));
        return false;
    }
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const QStringList at = names.filter(QRegularExpression(
            QStringLiteral("_%1\\.png$").arg(it.key(), 2, 10, QLatin1Char('0'))));
        if (at.size() != 1 || QImage(filed + QLatin1Char('/') + at.first()) != it.value()) {
            *why = QStringLiteral("position %1 does not hold the cut-out of its own pair (%2)")
                       .arg(it.key())
                       .arg(at.join(", "));
            return false;
        }
    }
    return true;
}

// Presses Finalize, every box answered with its "go on" button, until the shot is filed.
inline void file_the_shot(MainWindow& w, box_log& boxes)
{
    boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
    press_finalize_until_done(w);
}

// Presses Finalize until the masked 360 shot of four positions is filed, answering every box
// with its "go on" button, and checks what it filed: no refusal and no missing turntable part
// among the boxes shown from the `from`-th on, the shot over, its 8 pictures and 4 results in the
// project folders.
inline void finalize_the_masked_360(MainWindow& w, studio& s, box_log& boxes, int from)
{
    boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
    press_finalize_until_done(w);
    QCOMPARE(access::current_shot_type(w), shot_type::none);
    for (const QString& box : boxes.shown.mid(from))
        QVERIFY2(!box.startsWith("Can't finalize shot") && !box.contains("- Turntable"),
            qPrintable(box));
    QCOMPARE(image_count(s.path(path_type::originals)), 8);
    QCOMPARE(image_count(s.path(path_type::extracted)), 4);
}

// The studio of a masked 360 shot: the simulated turntable, the window opened on it and the
// masking program's start-up waited for. A test class derives from it.
class masked_shot_fixture {
protected:
    // The test case's and each test's turntable: started once, at full speed for each test, the
    // camera double detached after each.
    void init_test_case(const char* application)
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Orvantis"));
        QCoreApplication::setApplicationName(QLatin1String(application));
        tessaline_init_resources();
        QVERIFY(turntable.start());
    }
    void init_test() { turntable.box.turntable().set_degrees_per_second(3600); }
    void cleanup_test() { turntable.detach_camera(); }

    simulated_turntable turntable;

    // A 360-degree studio on the simulated turntable (with `lights`, the controller's lights as
    // well, on the same line), the names typed into the name panel (with `names`; otherwise the
    // panel and the workspace hold none, as after the program's start), the camera double writing
    // into the shot's camera folder, the table connected and idle.
    MainWindow& open(
        studio& s, const QJsonObject& features = {}, bool lights = false, bool names = true)
    {
        turntable.keep_discovery_on_loopback();
        const QJsonObject top { { "drivers",
            QJsonObject {
                { "turntable", "vorbelin" }, { "light_controller", lights ? "vorbelin" : "" } } } };
        MainWindow& w = names ? s.open(features, top) : s.open(features, top, {}, {});
        if (names)
            access::fill_name_panel(w, "Spring", "B-17");
        if (!turntable.attach_camera(s.path(path_type::temp_camera), 64, 48))
            qFatal("the camera double does not listen");
        if (!wait_for([&w, lights] {
                return w.hardware()->turntable->is_connected()
                    && !w.hardware()->turntable->has_commands_pending()
                    && (!lights
                        || (w.hardware()->light_controller->is_connected()
                            && !w.hardware()->light_controller->has_commands_pending()))
                    && access::button_360_shot(w)->isEnabled();
            }))
            qFatal("the simulated turntable did not connect");
        return w;
    }

    static void settings(studio& s, int positions, int layers, int method)
    {
        s.set(settings_keys::positions_per_360_deg, positions);
        s.set(settings_keys::korvelle_vertical_layers, layers);
        s.set(settings_keys::postprocessing_method, method);
        s.set(settings_keys::postprocessing_method_detail, 1);
        s.set(settings_keys::run_kv_automatically, false);
        s.set(settings_keys::start_in_automatic_mode, false);
        s.set(settings_keys::pause_after_trigger, 10);
        s.set(settings_keys::focus_duration, 20);
        s.set(settings_keys::trigger_duration, 50);
        s.set(settings_keys::turntable_speed, 100u);
    }

    // Four positions, one layer, masked by Dolmarin in its automatic mode, started so that it
    // hangs, unasked, while the file the returned path names exists.
    static QString masking_tool_that_may_hang(studio& s)
    {
        settings(s, 4, 1, 2);
        s.set(settings_keys::start_in_automatic_mode, true);
        const QString gate = s.dir.filePath(QStringLiteral("dolmarin hangs"));
        s.tools.set_options(QStringLiteral("--pairs --hang-while \"%1\"").arg(gate));
        return gate;
    }

    // Four positions, one layer, the pairs masked by Dolmarin (in its automatic mode when
    // `automatic`; the simulator's further `options`), the window open with the profile's
    // `features` and the tool's start-up commands answered.
    MainWindow& open_with_masking_tool(
        studio& s, bool automatic, const QString& options = {}, const QJsonObject& features = {})
    {
        settings(s, 4, 1, 2);
        s.set(settings_keys::start_in_automatic_mode, automatic);
        s.tools.set_options(QStringLiteral("--pairs ") + options);
        MainWindow& w = open(s, features);
        const QString unanswered = tool_unanswered(s, w, "dolmarin");
        if (!unanswered.isEmpty())
            qFatal("%s", qPrintable(unanswered));
        return w;
    }

    // A 360 shot of four positions taken to its end (`pictures` camera triggers), the turntable
    // idle.
    bool take_the_360(MainWindow& w, int pictures = 8)
    {
        const int shots = turntable.box.turntable().camera_shots();
        access::button_360_shot(w)->click();
        return access::current_shot_type(w) == shot_type::shot_360 && wait_for([&] {
            return turntable.box.turntable().camera_shots() - shots == pictures
                && !access::sequence_running(w);
        });
    }

    // Starts a 360 shot whose moves of 90 degrees take 2 s and waits for its first picture in
    // `camera`: what the test does next happens in the turntable steps.
    bool start_a_slow_360(MainWindow& w, const QString& camera)
    {
        turntable.box.turntable().set_degrees_per_second(45);
        access::button_360_shot(w)->click();
        return access::current_shot_type(w) == shot_type::shot_360
            && wait_for([&] { return image_count(camera) > 0; });
    }

    // Takes the rest of a 360 shot of four positions at full speed, `shots` being the turntable's
    // count of pictures before the shot started.
    bool finish_the_360(MainWindow& w, int shots)
    {
        turntable.box.turntable().set_degrees_per_second(3600);
        return wait_for([&] {
            return turntable.box.turntable().camera_shots() - shots == 8
                && !access::sequence_running(w);
        });
    }

    // A 360 shot of four positions whose masking program is ended, as the signal `how` ends it,
    // in the turntable steps (after the first picture); the rest of the shot is taken at full
    // speed. The pairs the program had freed when it ended; -1 when the shot did not get there.
    int a_360_whose_masking_tool_ends(MainWindow& w, studio& s, int how)
    {
        const int shots = turntable.box.turntable().camera_shots();
        if (!start_a_slow_360(w, s.path(path_type::temp_camera)) || !end_masking_tool(w, how))
            return -1;
        const int freed = image_count(s.path(path_type::temp_extracted));
        return finish_the_360(w, shots) ? freed : -1;
    }

    // A slow 360 shot whose masking program is killed after the first picture and started again
    // while the pictures come: by Finalize's "Start", or by the switch off and on (it ended with
    // the mode on, as the operator had it); the boxes are answered with their "go on" button.
    // Empty once the program started anew has answered, otherwise what went wrong.
    QString started_again_while_pictures_come(
        MainWindow& w, studio& s, box_log& boxes, bool by_finalize)
    {
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const int shots = turntable.box.turntable().camera_shots();
        if (!start_a_slow_360(w, s.path(path_type::temp_camera)) || !end_masking_tool(w, SIGKILL))
            return QStringLiteral("the shot did not start, or the program did not end");
        turntable.box.turntable().set_degrees_per_second(10);
        if (by_finalize) {
            access::button_finalize(w)->click();
            if (boxes.titles() != QStringList({ "Dolmarin has ended", "Can't finalize shot" }))
                return QStringLiteral("boxes: ") + boxes.shown.join(QStringLiteral(" / "));
        } else {
            if (boxes.titles() != QStringList { "Dolmarin has ended" })
                return QStringLiteral("boxes: ") + boxes.shown.join(QStringLiteral(" / "));
            access::button_automatic_mode(w)->click();
            if (w.copier().auto_mode_wanted())
                return QStringLiteral("the switch did not go off");
            access::button_automatic_mode(w)->click();
        }
        if (!wait_for([&] { return second_start_answered(w, dolmarin, 3); }))
            return QStringLiteral("not started again: ") + tool_test::record_summary(dolmarin);
        if (turntable.box.turntable().camera_shots() - shots >= 8)
            return QStringLiteral("the shot's pictures were all in before the program was up");
        return QString();
    }

    // The background-removal tool the window started is connected and has answered every
    // command it was sent (the folders, its automatic mode): a shot started before would rightly
    // be refused. Waited for half the test's limit: empty once so, otherwise what did not come.
    static QString tool_unanswered(studio& s, MainWindow& w, const QString& tool)
    {
        const sim::record_file record = s.tools.record(tool);
        const int limit = shot_wait_ms / 2;
        if (wait_for(
                [&] {
                    return w.copier().background_removal_tool_running()
                        && w.copier().background_removal_tool_answering()
                        && replied_to_last_call(w, record);
                },
                limit))
            return QString();
        const ipc_wrapper& program = *w.copier().background_removal_tool_get_ipc();
        return QStringLiteral("%1 has not replied to the window's last call (%2) within %3 ms "
                              "(connected: %4, answering: %5); its record: %6")
            .arg(tool)
            .arg(program.next_call_id() - 1)
            .arg(limit)
            .arg(w.copier().background_removal_tool_running())
            .arg(w.copier().background_removal_tool_answering())
            .arg(tool_test::record_summary(record));
    }
};

} // namespace shooting_test

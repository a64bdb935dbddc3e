// The end of a shot cut short by a fault and completed at the program's next start, through the
// window's own Finalize and shot buttons: a project folder that turns read-only in the middle of
// the moves, a workspace disk that cannot take the plan, a plan that was cut or edited, metadata
// that the disk refused. Every picture is counted by its content before and after: none lost,
// none replaced, none filed under another product, and the operator told what happened. The
// program's "restart" is a new main window on the same workspace, settings and app data.
#include "end_of_shot_faults_support.h"
#include "finalization_test_support.h"

#include "ov/application/language.h"
#include "ov/exiftool/exiftool.h"
#include "support/small_disk.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>
#include <QtGui/QImage>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

using namespace shooting_test;
using namespace end_of_shot_test;

Q_DECLARE_METATYPE(shot_type)

namespace {

// Every box answered with its "go on" button: Finalize anyway, Finalize, Ok.
void answer_yes(box_log& boxes)
{
    boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
}

QStringList names_of(const QMap<QString, QByteArray>& files)
{
    return files.keys();
}

QList<QByteArray> sorted_sums(const QMap<QString, QByteArray>& files)
{
    QList<QByteArray> values = files.values();
    std::sort(values.begin(), values.end());
    return values;
}

// The finalised names of `count` pictures of product `product` in project P (two digits).
QStringList finalised_names(const QString& product, int count, const QString& suffix)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << QStringLiteral("P-%1_%2.%3")
                     .arg(product)
                     .arg(i, 2, 10, QLatin1Char('0'))
                     .arg(suffix);
    return names;
}

// The checksums of `files` in the camera's order.
QList<QByteArray> in_order(const QMap<QString, QByteArray>& files)
{
    return files.values();
}

int count_packages(MainWindow& w, const QString& id)
{
    int count = 0;
    for (const auto& package : w.upload_provider()->get_packages())
        count += package->get_id() == id ? 1 : 0;
    return count;
}

// The files of the package `id` by name (the first such package; empty when there is none).
QStringList package_files(MainWindow& w, const QString& id)
{
    for (const auto& package : w.upload_provider()->get_packages()) {
        if (package->get_id() != id)
            continue;
        QStringList names;
        for (const QString& file : package->get_local_files())
            names << QFileInfo(file).fileName();
        names.sort();
        return names;
    }
    return {};
}

// The titles of the boxes shown besides the Finalize button's own questions.
QStringList titles_besides_finalize(const box_log& boxes)
{
    QStringList titles = boxes.titles();
    titles.removeAll(QStringLiteral("Finalize?"));
    return titles;
}

// Whether a box of each of `expected` ("title|words") was shown: one of that title that holds
// the words.
bool all_told(const box_log& boxes, const QStringList& expected)
{
    return std::all_of(expected.begin(), expected.end(), [&boxes](const QString& box) {
        const QString title = box.section('|', 0, 0) + '|';
        const QString words = box.section('|', 1);
        return std::any_of(boxes.shown.begin(), boxes.shown.end(),
            [&](const QString& line) { return line.startsWith(title) && line.contains(words); });
    });
}

// The system's words for an error code, as the program's boxes show them.
QString system_cause(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// The step of a write that failed ("write: No space left on device"), a word of the log only.
const QRegularExpression step_word(QStringLiteral("\\b(create|write|flush|size|close|rename): "));

// Every log line while it lives; the end of a shot logs from its worker threads too.
class message_capture {
public:
    message_capture()
    {
        current() = this;
        previous = qInstallMessageHandler(&message_capture::handler);
    }
    ~message_capture()
    {
        qInstallMessageHandler(previous);
        current() = nullptr;
    }
    message_capture(const message_capture&) = delete;
    message_capture& operator=(const message_capture&) = delete;

    bool contains(const QRegularExpression& pattern) const
    {
        QMutexLocker lock(&mutex);
        return !lines.filter(pattern).isEmpty();
    }

    mutable QMutex mutex;
    QStringList lines;

private:
    static message_capture*& current()
    {
        static message_capture* capture = nullptr;
        return capture;
    }
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        message_capture* capture = current();
        if (!capture)
            return;
        {
            QMutexLocker lock(&capture->mutex);
            capture->lines << text;
        }
        if (capture->previous)
            capture->previous(type, context, text);
    }
    QtMessageHandler previous = nullptr;
};

void kill_exiftool()
{
    const qint64 pid = ov::exiftool::instance()->process_id();
    if (pid > 0)
        ::kill(pid_t(pid), SIGKILL);
}

} // namespace

class tst_end_of_shot_faults : public QObject {
    Q_OBJECT

    // A window of the test's profile on project P and `product`, whose workspace access is
    // `layer` (a plain one when none is given).
    MainWindow& open(studio& s, const QString& product,
        std::shared_ptr<file_operations> layer = nullptr,
        const QJsonObject& features = { { "enable_detail_shot", false } })
    {
        MainWindow& w = s.open(features, s3_profile, "P", product);
        w.upload_provider()->disable();
        access::fill_name_panel(w, "P", product);
        if (layer)
            w.copier().set_file_operations(layer);
        return w;
    }

    static void prepare(studio& s, bool metadata)
    {
        s.set(settings_keys::exif_write_user_comment, metadata);
        s.set(settings_keys::postprocessing_method, 1);
        // Nothing listens there; the queue is switched off anyway.
        configure_s3(s, "http://127.0.0.1:9", "shots");
        enable_packet(s, "originals", "%p/%i");
    }

    // The studio on product V, whose Originals turns read-only after `moves` pictures arrived.
    std::shared_ptr<read_only_folders> open_turning(
        studio& s, bool metadata, int moves, MainWindow** window)
    {
        prepare(s, metadata);
        auto turning = std::make_shared<read_only_folders>();
        *window = &open(s, "V", turning);
        turning->turn_read_only_after(s.path(path_type::originals), moves);
        return turning;
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Orvantis"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_end_of_shot_faults"));
        tessaline_init_resources();
    }

    // Originals turns read-only after 10 of 24 moves. While it stays so, the next start tells
    // why and neither cleans up nor shoots, and Finalize of another product plans nothing. Then
    // the 14 pictures either wait until the folder is mended, or the operator takes them away by
    // hand; either way the camera's next shot, written under the same names, is never taken for
    // them, and no finalised picture is replaced.
    void a_plan_never_takes_the_next_shots_pictures_data()
    {
        QTest::addColumn<bool>("taken_away");
        QTest::newRow("the folder is mended") << false;
        QTest::newRow("the pictures are taken away by hand") << true;
    }

    void a_plan_never_takes_the_next_shots_pictures()
    {
        QFETCH(bool, taken_away);
        studio s;
        MainWindow* w = nullptr;
        open_turning(s, false, 10, &w);
        const QString camera = s.path(path_type::temp_camera);
        const QString originals_v = s.path(path_type::originals);
        const QMap<QString, QByteArray> shot_v = write_files(camera, "IMG_%1.JPG", 24, "V");
        QCOMPARE(shot_v.size(), 24);

        box_log boxes;
        answer_yes(boxes);
        press_finalize(*w);
        QVERIFY2(boxes.titles().contains("Moving some files failed"),
            qPrintable(boxes.shown.join('\n')));
        QCOMPARE(sums(originals_v).values(), in_order(shot_v).mid(0, 10));
        QCOMPARE(sums(originals_v).keys(), finalised_names("V", 10, "JPG"));
        QCOMPARE(names_of(sums(camera)), names_of(shot_v).mid(10));
        QVERIFY(QFileInfo::exists(s.workspace + "/.finalisation-journal"));

        // Started again with the folder still read-only: told why, nothing moved.
        boxes.shown.clear();
        auto still = std::make_shared<read_only_folders>();
        still->make_read_only(originals_v);
        w = &open(s, "V", still);
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown.isEmpty(), wait_ms);
        QCOMPARE(boxes.titles(), QStringList { "Interrupted finalisation not completed" });
        QVERIFY2(boxes.shown.first().contains("14 file(s) could not be moved into\n"
                     + QDir::toNativeSeparators(originals_v) + " (Read-only file system)"),
            qPrintable(boxes.shown.first()));
        QCOMPARE(names_of(sums(camera)), names_of(shot_v).mid(10));

        // A shot's start stops before the clean-up, with the reason. (The studio of this test
        // has no turntable, whose readiness enables the shot buttons: the manual shot's start
        // is called as its button calls it.)
        boxes.shown.clear();
        access::start_regular_shot(*w, shot_type::manual);
        QCOMPARE(boxes.titles(), QStringList { "Interrupted finalisation not completed" });
        QCOMPARE(access::current_shot_type(*w), shot_type::none);
        QCOMPARE(names_of(sums(camera)), names_of(shot_v).mid(10));
        QCOMPARE(sums(s.workspace + "/Cleanup").size(), 0);

        // Finalize of another product plans nothing of V's into W.
        boxes.shown.clear();
        access::fill_name_panel(*w, "P", "W");
        w->copier().set_project_id("W");
        press_finalize(*w);
        QVERIFY2(boxes.titles().contains("Interrupted finalisation not completed"),
            qPrintable(boxes.shown.join('\n')));
        QVERIFY(!QFileInfo::exists(s.workspace + "/P/W"));
        QCOMPARE(names_of(sums(camera)), names_of(shot_v).mid(10));

        QMap<QString, QByteArray> shot_w;
        if (taken_away) {
            // The operator moves them out by hand; the camera writes its next shot.
            QDir().mkpath(s.workspace + "/by hand");
            for (const QString& name : names_of(shot_v).mid(10))
                QVERIFY(QFile::rename(camera + "/" + name, s.workspace + "/by hand/" + name));
            shot_w = write_files(camera, "IMG_%1.JPG", 24, "W");
        }

        // Started again, the folder writable.
        boxes.shown.clear();
        w = &open(s, "V");
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown.isEmpty(), wait_ms);
        QCOMPARE(boxes.titles(), QStringList { "Interrupted finalisation completed" });
        QVERIFY(!QFileInfo::exists(s.workspace + "/.finalisation-journal"));
        if (taken_away) {
            QVERIFY2(boxes.shown.first().contains("14 picture(s) of the shot had left the "
                                                  "temporary folders without reaching the project "
                                                  "folders"),
                qPrintable(boxes.shown.first()));
            QCOMPARE(sums(originals_v).values(), in_order(shot_v).mid(0, 10));
            // The next shot's pictures stay where the camera wrote them.
            QCOMPARE(sums(camera), shot_w);
        } else {
            QVERIFY2(boxes.shown.first().contains("14 picture(s) moved into the project folders"),
                qPrintable(boxes.shown.first()));
            QCOMPARE(sums(originals_v).keys(), finalised_names("V", 24, "JPG"));
            QCOMPARE(sums(originals_v).values(), in_order(shot_v));
            QCOMPARE(sums(camera).size(), 0);
            shot_w = write_files(camera, "IMG_%1.JPG", 24, "W");
        }
        const QMap<QString, QByteArray> finalised_v = sums(originals_v);

        // The next shot, of product W, under the camera's same names.
        boxes.shown.clear();
        access::fill_name_panel(*w, "P", "W");
        w->copier().set_project_id("W");
        press_finalize(*w);
        QVERIFY2(!boxes.titles().contains("Interrupted finalisation not completed"),
            qPrintable(boxes.shown.join('\n')));
        const QString originals_w = s.workspace + "/P/W/Originals";
        QCOMPARE(sums(originals_w).keys(), finalised_names("W", 24, "JPG"));
        QCOMPARE(sums(originals_w).values(), in_order(shot_w));
        QCOMPARE(sums(originals_v), finalised_v);
        QCOMPARE(sums(camera).size(), 0);
        if (taken_away) {
            QList<QByteArray> rest = in_order(shot_v).mid(10);
            std::sort(rest.begin(), rest.end());
            QCOMPARE(sorted_sums(sums(s.workspace + "/by hand")), rest);
        }
        // V's pictures queued once, when all of them were in place (or had gone); W's once.
        QCOMPARE(count_packages(*w, "Originals for P/V"), 1);
        QCOMPARE(package_files(*w, "Originals for P/V"),
            finalised_names("V", taken_away ? 10 : 24, "JPG"));
        QCOMPARE(count_packages(*w, "Originals for P/W"), 1);
    }

    // A workspace disk that cannot take the plan: Finalize moves nothing and says why, with the
    // plan's path. A real full disk (a filled tmpfs as the workspace) where the machine allows
    // mounting, else the file-size limit. The operator reads the system's cause alone, in a
    // sentence of the operator's language; the log names the step of the write with it.
    void a_plan_that_cannot_be_written_moves_nothing_data()
    {
        QTest::addColumn<QString>("disk");
        QTest::addColumn<QString>("language");
        QTest::newRow("full tmpfs") << "tmpfs"
                                    << "en";
        QTest::newRow("file-size limit") << "limit"
                                         << "en";
        QTest::newRow("full tmpfs, German") << "tmpfs"
                                            << "de";
        QTest::newRow("full tmpfs, French") << "tmpfs"
                                            << "fr";
        QTest::newRow("file-size limit, German") << "limit"
                                                 << "de";
        QTest::newRow("file-size limit, French") << "limit"
                                                 << "fr";
    }

    void a_plan_that_cannot_be_written_moves_nothing()
    {
        QFETCH(QString, disk);
        QFETCH(QString, language);
        QObject translators;
        ov::install_translators(&translators, language);
        studio s;
        prepare(s, false);
        std::unique_ptr<test_support::small_disk> small;
        if (disk == "tmpfs") {
            small = std::make_unique<test_support::small_disk>(s.workspace, 256 * 1024);
            if (!small->mounted())
                QSKIP("this machine allows no mounts; the file-size limit row covers it");
        }
        MainWindow& w = open(s, "V");
        const QString camera = s.path(path_type::temp_camera);
        const QMap<QString, QByteArray> shot = write_files(camera, "IMG_%1.JPG", 8, "V");
        QCOMPARE(shot.size(), 8);
        // The system's own words for the fault, as the operator's system gives them.
        const QString cause = system_cause(small ? ENOSPC : EFBIG);

        box_log boxes;
        answer_yes(boxes);
        {
            std::unique_ptr<test_support::file_size_limit> limit;
            if (small)
                QVERIFY(small->fill());
            else
                limit = std::make_unique<test_support::file_size_limit>(64);
            const message_capture log;
            press_finalize(w);
            QVERIFY2(log.contains(QRegularExpression(
                         "could not write '.*/\\.finalisation-journal': write: " + cause)),
                qPrintable(log.lines.join('\n')));
        }
        const QString told
            = boxes.shown
                  .filter(
                      QCoreApplication::translate("file_copier", "Finalisation not started") + "|")
                  .value(0);
        QVERIFY2(!told.isEmpty(), qPrintable(boxes.shown.join('\n')));
        QVERIFY2(told.contains(s.workspace + "/.finalisation-journal"), qPrintable(told));
        QVERIFY2(told.contains("\n(" + cause + ")"), qPrintable(told));
        QVERIFY2(!told.contains(step_word), qPrintable(told));
        QVERIFY(!boxes.titles().contains("Moving some files failed"));
        QCOMPARE(sums(camera), shot);
        QCOMPARE(sums(s.workspace + "/P/V/Originals").size(), 0);
        QVERIFY(!QFileInfo::exists(s.workspace + "/.finalisation-journal"));
        // The shot stays open: it can be finalised once the disk has room.
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
        if (small)
            small->free_space();
        boxes.shown.clear();
        press_finalize(w);
        QCOMPARE(sums(s.workspace + "/P/V/Originals").values(), in_order(shot));
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QVERIFY(!QFileInfo::exists(s.workspace + "/.finalisation-journal"));
    }

    // The workspace's disk runs full once the pictures are in place: the journal cannot note the
    // shot's uploads, so Finalize queues none and says so, and the next start, the disk still
    // full, says again why nothing is queued. Each time the operator reads the system's cause
    // alone inside a sentence of the operator's language; the log names the step with it.
    void a_journal_not_saved_is_told_by_its_cause_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("German") << "de";
        QTest::newRow("French") << "fr";
    }

    void a_journal_not_saved_is_told_by_its_cause()
    {
        QFETCH(QString, language);
        QObject translators;
        ov::install_translators(&translators, language);
        studio s;
        prepare(s, false);
        test_support::small_disk small(s.workspace, 256 * 1024);
        if (!small.mounted())
            QSKIP("this machine allows no mounts");
        MainWindow* w = &open(s, "V");
        const QString camera = s.path(path_type::temp_camera);
        const QMap<QString, QByteArray> shot = write_files(camera, "IMG_%1.JPG", 4, "V");
        QCOMPARE(shot.size(), 4);
        const QString journal = s.workspace + "/.finalisation-journal";
        const QString cause = system_cause(ENOSPC);
        box_log boxes;
        answer_yes(boxes);
        const auto box_titled = [&boxes](const char* title) {
            return boxes.shown.filter(QCoreApplication::translate("MainWindow", title) + "|")
                .value(0);
        };

        finalisation_journal::set_step_hook([&small](const QString& step) {
            if (step == QLatin1String("metadata"))
                QVERIFY(small.fill());
        });
        {
            const message_capture log;
            press_finalize(*w);
            finalisation_journal::set_step_hook({});
            QTRY_VERIFY_WITH_TIMEOUT(!box_titled("Uploads not queued").isEmpty(), wait_ms);
            QVERIFY2(log.contains(QRegularExpression(
                         "could not write '.*/\\.finalisation-journal': write: " + cause)),
                qPrintable(log.lines.join('\n')));
        }
        const QString not_queued = box_titled("Uploads not queued");
        QVERIFY2(not_queued.contains(journal + "\n(" + cause + ")"), qPrintable(not_queued));
        QVERIFY2(!not_queued.contains(step_word), qPrintable(not_queued));
        QCOMPARE(sums(s.workspace + "/P/V/Originals").values(), in_order(shot));
        QCOMPARE(int(w->upload_provider()->get_packages().size()), 0);

        // Started again, the disk still full.
        boxes.shown.clear();
        w = &open(s, "V");
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown.isEmpty(), wait_ms);
        const QString waiting = box_titled("Interrupted finalisation not completed");
        QVERIFY2(!waiting.isEmpty(), qPrintable(boxes.shown.join('\n')));
        QVERIFY2(waiting.contains(journal + "\n(" + cause + ")"), qPrintable(waiting));
        QVERIFY2(!waiting.contains(step_word), qPrintable(waiting));
        QCOMPARE(int(w->upload_provider()->get_packages().size()), 0);
        small.free_space();
    }

    // A plan cut in half or edited to name other places is not followed: the operator is told,
    // the pictures it was moving go into "Cleanup" as leftovers of a shot not known any more, and
    // nothing finalised, nothing outside the workspace's own folders is touched.
    // In German and French the box gives the reason in the operator's language (the log keeps
    // it in English), inside a sentence of that language.
    void a_plan_that_cannot_be_followed_sets_its_pictures_aside_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("told");
        const QString en = QStringLiteral("en");
        QTest::newRow("cut in half") << "cut" << en << "cannot be followed";
        // The web spin's folder moves first; the product is read from a picture's move.
        QTest::newRow("cut in half, after the web spin's folder")
            << "cut, web spin first" << en << "cannot be followed";
        QTest::newRow("a move from outside the workspace")
            << "from outside" << en << "outside the folders";
        QTest::newRow("a move to outside the workspace")
            << "to outside" << en << "outside the folders";
        QTest::newRow("a move into another product")
            << "other product" << en << "outside the folders";
        QTest::newRow("a move between kinds") << "other kind" << en << "outside the folders";
        QTest::newRow("written before moves named their files")
            << "no identity" << en << "without the identity of its file";
        QTest::newRow("cut in half, German")
            << "cut"
            << "de"
            << "Der Plan eines unterbrochenen Abschlusses kann nicht befolgt werden (sein Text "
               "ist beschädigt und kann nicht gelesen werden).";
        QTest::newRow("a move to outside the workspace, French")
            << "to outside"
            << "fr"
            << QString::fromUtf8("Le plan d'une finalisation interrompue ne peut pas être suivi "
                                 "(il déplace «\u00a0");
        QTest::newRow("written before moves named their files, German")
            << "no identity"
            << "de"
            << "(er enthält eine Verschiebung ohne die Kennung ihrer Datei).";
        QTest::newRow("written before moves named their files, French")
            << "no identity"
            << "fr"
            << QString::fromUtf8("(il contient un déplacement sans l'identité de son fichier).");
    }

    void a_plan_that_cannot_be_followed_sets_its_pictures_aside()
    {
        QFETCH(QString, edit);
        QFETCH(QString, language);
        QFETCH(QString, told);
        studio s;
        MainWindow* w = nullptr;
        open_turning(s, false, 3, &w);
        const QString camera = s.path(path_type::temp_camera);
        const QString originals = s.path(path_type::originals);
        const QMap<QString, QByteArray> shot = write_files(camera, "IMG_%1.JPG", 8, "V");
        const bool web_spin = edit.contains("web spin");
        if (web_spin) {
            const QString spin = s.path(path_type::temp_html_360) + "/korvelle";
            QVERIFY(write_web_spin_index(spin));
        }
        // A file outside the workspace that an edited plan names.
        const QString outside = s.dir.filePath("outside");
        const QMap<QString, QByteArray> elsewhere = write_files(outside, "secret_%1.jpg", 1, "X");

        box_log boxes;
        answer_yes(boxes);
        press_finalize(*w);
        QCOMPARE(sums(originals).values(), in_order(shot).mid(0, 3));
        const QMap<QString, QByteArray> finalised = sums(originals);

        const QString path = s.workspace + "/.finalisation-journal";
        QByteArray bytes = content_of(path);
        QJsonObject plan = QJsonDocument::fromJson(bytes).object();
        QJsonArray moves = plan.value("moves").toArray();
        const int fourth = web_spin ? 4 : 3;
        if (web_spin)
            QVERIFY(moves.at(0).toObject().value("folder").toBool());
        QJsonObject pending = moves.at(fourth).toObject();
        QVERIFY(pending.value("from").toString().endsWith("/IMG_0004.JPG"));
        if (edit == "from outside") {
            const QString secret = outside + "/secret_0001.jpg";
            pending["from"] = secret;
            pending["source"] = file_operations::identify(secret).to_text();
        } else if (edit == "to outside") {
            pending["to"] = s.dir.filePath("elsewhere/P-V_04.JPG");
        } else if (edit == "other product") {
            pending["to"] = s.workspace + "/P/X/Originals/P-V_04.JPG";
        } else if (edit == "other kind") {
            pending["to"] = s.workspace + "/P/V/Interior 360 Original/P-V_04.JPG";
        } else if (edit == "no identity") {
            for (int i = 0; i < moves.size(); ++i) {
                QJsonObject move = moves.at(i).toObject();
                move.remove("source");
                moves[i] = move;
            }
        }
        if (edit != "no identity")
            moves[fourth] = pending;
        plan["moves"] = moves;
        bytes
            = edit.startsWith("cut") ? bytes.left(bytes.size() / 2) : QJsonDocument(plan).toJson();
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(bytes), qint64(bytes.size()));
        }

        // Started again, the folder writable, in the operator's language.
        QObject translators;
        ov::install_translators(&translators, language);
        boxes.shown.clear();
        w = &open(s, "V");
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown.isEmpty(), wait_ms);
        // Title, the pictures set aside and the shot that was being finalised, in each language.
        const QMap<QString, QStringList> words {
            { "en",
                { "Finalisation journal damaged", "The 5 pictures it had not moved yet",
                    "It was finalising P / V." } },
            { "de",
                { QString::fromUtf8("Abschlussplan beschädigt"),
                    QString::fromUtf8("5 Bilder, die er noch nicht verschoben hatte"),
                    QString::fromUtf8("Er galt dem Abschluss von P / V.") } },
            { "fr",
                { QString::fromUtf8("Plan de finalisation endommagé"),
                    QString::fromUtf8("5 photos qu'il n'avait pas encore déplacées"),
                    QString::fromUtf8("Il finalisait P / V.") } },
        };
        QCOMPARE(boxes.titles(), QStringList { words.value(language).at(0) });
        const QString box = boxes.shown.first();
        QVERIFY2(box.contains(told), qPrintable(box));
        QVERIFY2(box.contains(path + ".damaged"), qPrintable(box));
        QVERIFY2(box.contains(words.value(language).at(1)), qPrintable(box));
        QVERIFY2(box.contains(words.value(language).at(2)), qPrintable(box));
        // What was not done for the shot, and what the operator can do.
        if (language == QLatin1String("en")) {
            for (const char* part : { "may lack the shot's metadata", "are not queued for upload",
                     "the shot is not recorded", "finalize the product again" })
                QVERIFY2(box.contains(part), qPrintable(box));
        }
        // No English reason inside a German or French sentence.
        if (language != QLatin1String("en")) {
            static const QRegularExpression english(
                QStringLiteral("\\((it|its|no usable) |unterminated|illegal|garbage"));
            QVERIFY2(!box.contains(english), qPrintable(box));
        }
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(content_of(path + ".damaged"), bytes);

        // Nothing finalised was touched, nothing outside was moved, the rest waits in Cleanup.
        QCOMPARE(sums(originals), finalised);
        QCOMPARE(sums(outside), elsewhere);
        QVERIFY(!QFileInfo::exists(s.dir.filePath("elsewhere")));
        QVERIFY(!QFileInfo::exists(s.workspace + "/P/X"));
        QCOMPARE(sums(s.workspace + "/P/V/Interior 360 Original").size(), 0);
        QCOMPARE(sums(camera).size(), 0);
        QList<QByteArray> rest = in_order(shot).mid(3);
        std::sort(rest.begin(), rest.end());
        QCOMPARE(sorted_sums(sums(s.workspace + "/Cleanup")), rest);

        // Finalize again: nothing is left to number over the finalised pictures.
        boxes.shown.clear();
        press_finalize(*w);
        QVERIFY2(boxes.titles().contains(
                     QCoreApplication::translate("MainWindow", "Nothing to finalize")),
            qPrintable(boxes.shown.join('\n')));
        QCOMPARE(sums(originals), finalised);
    }

    // A workspace folder set with a separator at its end, a "." or a doubled separator (a preset
    // may carry one) is the same folder: an interrupted finalisation is completed, not taken
    // for a plan that leads elsewhere, and a plan cut in half names the shot it was finalising.
    void a_workspace_in_any_form_keeps_its_journal_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("cut");
        for (const char* form : { "%1", "%1/", "%1/./", "%1//" }) {
            const QByteArray shown = QString(form).arg("/ws").toUtf8();
            QTest::addRow("\"%s\", interrupted", shown.constData()) << QString(form) << false;
            QTest::addRow("\"%s\", cut in half", shown.constData()) << QString(form) << true;
        }
    }

    void a_workspace_in_any_form_keeps_its_journal()
    {
        QFETCH(QString, form);
        QFETCH(bool, cut);
        studio s;
        s.set(settings_keys::workspace_dir, form.arg(s.workspace));
        MainWindow* w = nullptr;
        open_turning(s, false, 3, &w);
        const QString camera = s.workspace + "/TempCamera";
        const QString originals = s.workspace + "/P/V/Originals";
        const QMap<QString, QByteArray> shot = write_files(camera, "IMG_%1.JPG", 8, "V");

        box_log boxes;
        answer_yes(boxes);
        press_finalize(*w);
        QVERIFY2(boxes.titles().contains("Moving some files failed"),
            qPrintable(boxes.shown.join('\n')));
        QCOMPARE(sums(originals).values(), in_order(shot).mid(0, 3));
        const QString path = s.workspace + "/.finalisation-journal";
        QVERIFY(QFileInfo::exists(path));
        if (cut) {
            const QByteArray bytes = content_of(path);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(bytes.left(bytes.size() / 2)), qint64(bytes.size() / 2));
        }

        boxes.shown.clear();
        w = &open(s, "V");
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown.isEmpty(), wait_ms);
        if (cut) {
            QCOMPARE(boxes.titles(), QStringList { "Finalisation journal damaged" });
            QVERIFY2(boxes.shown.first().contains("It was finalising P / V."),
                qPrintable(boxes.shown.first()));
            QCOMPARE(sums(originals).values(), in_order(shot).mid(0, 3));
        } else {
            QCOMPARE(boxes.titles(), QStringList { "Interrupted finalisation completed" });
            QCOMPARE(sums(originals).values(), in_order(shot));
            QCOMPARE(sums(originals).keys(), finalised_names("V", 8, "JPG"));
            QCOMPARE(sums(camera).size(), 0);
        }
        QVERIFY(!QFileInfo::exists(path));
        // The paths the window makes are in the one form.
        QCOMPARE(w->copier().get_workspace_dir(), s.workspace);
        QCOMPARE(s.path(path_type::temp_camera), camera);
        QCOMPARE(s.path(path_type::originals), originals);
        QCOMPARE(s.path(path_type::project_root), s.workspace + "/P/V/");
    }

    // The app-data disk is full when the shot's packages are queued: the operator is told which
    // kinds are not queued, the journal keeps them, Finalize of another product waits for them,
    // and the next start queues them, once, when the disk has room again.
    void refused_uploads_are_queued_at_the_next_start_data()
    {
        QTest::addColumn<QString>("disk");
        QTest::newRow("full tmpfs") << "tmpfs";
        QTest::newRow("file-size limit") << "limit";
    }

    void refused_uploads_are_queued_at_the_next_start()
    {
        QFETCH(QString, disk);
        studio s;
        prepare(s, false);
        std::unique_ptr<test_support::small_disk> small;
        if (disk == "tmpfs") {
            small = std::make_unique<test_support::small_disk>(s.dir.filePath("data"), 1024 * 1024);
            if (!small->mounted())
                QSKIP("this machine allows no mounts; the file-size limit row covers it");
        }
        MainWindow* w = &open(s, "V");
        const QString camera = s.path(path_type::temp_camera);
        const QMap<QString, QByteArray> shot = write_files(camera, "IMG_%1.JPG", 4, "V");
        const QString journal = s.workspace + "/.finalisation-journal";

        box_log boxes;
        answer_yes(boxes);
        std::unique_ptr<test_support::file_size_limit> limit;
        const auto fill = [&] {
            if (small)
                QVERIFY(small->fill());
            else
                limit = std::make_unique<test_support::file_size_limit>(100);
        };
        if (small) {
            fill();
        } else {
            // The limit holds for the workspace as well, where the plan is written first and
            // the shot's upload group before the first package (without which nothing is
            // queued): it comes once the group is saved.
            finalisation_journal::set_step_hook([&fill](const QString& step) {
                if (step == QLatin1String("uploads planned"))
                    fill();
            });
        }
        press_finalize(*w);
        finalisation_journal::set_step_hook({});
        limit.reset();
        QTRY_VERIFY_WITH_TIMEOUT(boxes.titles().contains("Uploads not queued"), wait_ms);
        const QString told = boxes.shown.filter("Uploads not queued|").first();
        QVERIFY2(told.contains("Originals"), qPrintable(told));
        QCOMPARE(sums(s.workspace + "/P/V/Originals").values(), in_order(shot));
        QCOMPARE(count_packages(*w, "Originals for P/V"), 0);
        QVERIFY(QFileInfo::exists(journal));

        // Still full: Finalize of another product waits, and says why.
        boxes.shown.clear();
        const QMap<QString, QByteArray> next = write_files(camera, "IMG_%1.JPG", 2, "W");
        access::fill_name_panel(*w, "P", "W");
        w->copier().set_project_id("W");
        if (!small)
            fill();
        press_finalize(*w);
        limit.reset();
        const QString waiting
            = boxes.shown.filter("Interrupted finalisation not completed|").value(0);
        QVERIFY2(waiting.contains("not queued for upload yet:\nOriginals"),
            qPrintable(boxes.shown.join('\n')));
        QVERIFY(!QFileInfo::exists(s.workspace + "/P/W"));
        QCOMPARE(sums(camera), next);

        // Room again: the next start queues them, once.
        if (small)
            small->free_space();
        boxes.shown.clear();
        w = &open(s, "V");
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown.isEmpty(), wait_ms);
        QCOMPARE(boxes.titles(), QStringList { "Interrupted finalisation completed" });
        QVERIFY2(boxes.shown.first().contains("The shot's uploads have been queued."),
            qPrintable(boxes.shown.first()));
        QCOMPARE(count_packages(*w, "Originals for P/V"), 1);
        QVERIFY(!QFileInfo::exists(journal));
        QCOMPARE(sums(s.workspace + "/P/V/Originals").values(), in_order(shot));
    }

    // The disk refuses the metadata of the pictures that arrived, and the project folder turns
    // read-only before the last two: at the completion every picture of the shot gets its
    // metadata, not only the two that move then.
    void metadata_that_failed_is_written_at_the_completion()
    {
        studio s;
        MainWindow* w = nullptr;
        open_turning(s, true, 6, &w);
        const QString camera = s.path(path_type::temp_camera);
        const QString originals = s.path(path_type::originals);
        QMap<QString, QRgb> colours;
        for (int i = 1; i <= 8; ++i) {
            const QString name = QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
            QImage image(32, 24, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 40, 200, 200));
            QVERIFY(image.save(camera + "/" + name, "JPG"));
            colours.insert(name, QImage(camera + "/" + name).pixel(16, 12));
        }

        // The file-size limit stands in for a disk that runs full once the plan is written, and
        // is lifted before the plan is saved again after the metadata; ExifTool starts again
        // under each.
        std::unique_ptr<test_support::file_size_limit> limit;
        finalisation_journal::set_step_hook([&limit](const QString& step) {
            if (step == QLatin1String("planned")) {
                limit = std::make_unique<test_support::file_size_limit>(64);
                kill_exiftool();
            } else if (step == QLatin1String("metadata")) {
                limit.reset();
                kill_exiftool();
            }
        });
        box_log boxes;
        answer_yes(boxes);
        press_finalize(*w);
        finalisation_journal::set_step_hook({});
        QVERIFY(!limit);
        QVERIFY2(boxes.titles().contains("Moving some files failed"),
            qPrintable(boxes.shown.join('\n')));
        const QString missing = boxes.shown.filter("Metadata missing|").value(0);
        QVERIFY2(missing.contains("into 6 picture(s)"), qPrintable(boxes.shown.join('\n')));
        QVERIFY2(missing.contains("File too large"), qPrintable(missing));
        QVERIFY2(missing.contains("at the next start or Finalize"), qPrintable(missing));
        QCOMPARE(sums(originals).size(), 6);
        for (const QString& name : sums(originals).keys())
            QCOMPARE(exif_tag(originals + "/" + name, "UserComment"), QString());

        boxes.shown.clear();
        w = &open(s, "V");
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown.isEmpty(), wait_ms);
        QCOMPARE(boxes.titles(), QStringList { "Interrupted finalisation completed" });
        QVERIFY2(
            boxes.shown.first().contains("2 picture(s) moved"), qPrintable(boxes.shown.first()));
        const QStringList names = finalised_names("V", 8, "JPG");
        QCOMPARE(sums(originals).keys(), names);
        for (int i = 0; i < 8; ++i) {
            const QString path = originals + "/" + names[i];
            QCOMPARE(exif_tag(path, "UserComment"), QStringLiteral("P V"));
            QCOMPARE(QImage(path).pixel(16, 12), colours.values()[i]);
        }
        QVERIFY(!QFileInfo::exists(s.workspace + "/.finalisation-journal"));
    }

    // Pictures that carry the shot's metadata already (the masking tool's results, tagged when
    // the web spin took them as its input) lack nothing when a write of it fails at Finalize:
    // the box names only the camera's pictures, which lack it, and counts only them. ExifTool
    // reads every picture back whose write failed. A full disk once every file has moved, and
    // a folder that takes files but no tagged copy.
    void metadata_missing_names_only_pictures_without_it_data()
    {
        QTest::addColumn<QString>("disk");
        QTest::newRow("full tmpfs") << "tmpfs";
        QTest::newRow("tagged copies refused") << "refused";
    }

    void metadata_missing_names_only_pictures_without_it()
    {
        QFETCH(QString, disk);
        studio s;
        prepare(s, true);
        s.set(settings_keys::postprocessing_method, 2);
        std::unique_ptr<test_support::small_disk> small;
        if (disk == "tmpfs") {
            small = std::make_unique<test_support::small_disk>(s.workspace, 1024 * 1024);
            if (!small->mounted())
                QSKIP("this machine allows no mounts; the other row covers it");
        }
        // The masking tool's results are written here, not by the tool.
        const QJsonObject features { { "enable_detail_shot", false },
            { "disable_background_removal_support", true } };
        auto layer = std::make_shared<read_only_folders>();
        MainWindow* w = &open(s, "V", layer, features);
        const QString camera = s.path(path_type::temp_camera);
        const QString extracted = s.path(path_type::temp_extracted);
        QVERIFY(add_pictures(camera, 8, 1, "IMG_%1.JPG"));
        QVERIFY(QDir().mkpath(extracted));
        for (int i = 1; i <= 4; ++i) {
            QImage picture(32, 24, QImage::Format_ARGB32);
            picture.fill(QColor(200, 40 * i, 60, 128));
            const QString path
                = extracted + QStringLiteral("/IMG_%1.png").arg(2 * i, 4, 10, QLatin1Char('0'));
            QVERIFY(picture.save(path, "PNG"));
            QVERIFY(w->copier().write_exif_info(path));
            QCOMPARE(exif_tag(path, "UserComment"), QStringLiteral("P V"));
        }
        const QString originals = s.path(path_type::originals);
        const QString results = s.path(path_type::extracted);
        std::atomic<bool> filled { false };
        if (small) {
            // The moves run on a worker thread; the disk is full once all 12 are done.
            finalisation_journal::set_step_hook([&small, &filled](const QString& step) {
                if (step == QLatin1String("moved 12"))
                    filled = small->fill();
            });
        } else {
            layer->refuse_replacing_in(originals, ENOSPC);
            layer->refuse_replacing_in(results, ENOSPC);
        }

        box_log boxes;
        answer_yes(boxes);
        press_finalize(*w);
        finalisation_journal::set_step_hook({});
        QCOMPARE(bool(filled), bool(small));
        const QString missing = boxes.shown.filter("Metadata missing|").value(0);
        QVERIFY2(missing.contains("into 8 picture(s)"), qPrintable(boxes.shown.join('\n')));
        QVERIFY2(missing.contains("Reason: " + system_cause(ENOSPC)), qPrintable(missing));
        const QStringList pictures = QDir(originals).entryList(QDir::Files, QDir::Name);
        QCOMPARE(pictures.size(), 8);
        for (const QString& name : pictures) {
            QVERIFY2(missing.contains(name), qPrintable(name + ": " + missing));
            QCOMPARE(exif_tag(originals + "/" + name, "UserComment"), QString());
        }
        const QStringList masked = QDir(results).entryList(QDir::Files, QDir::Name);
        QCOMPARE(masked, (QStringList { "P-V_01.png", "P-V_02.png", "P-V_03.png", "P-V_04.png" }));
        for (const QString& name : masked) {
            QVERIFY2(!missing.contains(name), qPrintable(name + ": " + missing));
            QCOMPARE(exif_tag(results + "/" + name, "UserComment"), QStringLiteral("P V"));
        }

        // Room again: the next start writes the metadata into the camera's pictures.
        if (small)
            small->free_space();
        boxes.shown.clear();
        w = &open(s, "V", nullptr, features);
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown.isEmpty(), wait_ms);
        QCOMPARE(boxes.titles(), QStringList { "Interrupted finalisation completed" });
        QVERIFY2(boxes.shown.first().contains("8 picture(s) got the shot's metadata now"),
            qPrintable(boxes.shown.first()));
        for (const QString& name : pictures)
            QCOMPARE(exif_tag(originals + "/" + name, "UserComment"), QStringLiteral("P V"));
        for (const QString& name : masked)
            QCOMPARE(exif_tag(results + "/" + name, "UserComment"), QStringLiteral("P V"));
    }

    // Originals turns read-only after 10 of 24 moves: the web spin's package is queued at
    // Finalize, the camera's pictures wait until they are all in place. Started again with the
    // folder writable, the pictures are queued once, all 24 in one package, and the unchanged
    // web spin is not queued again: no picture is sent twice.
    void a_kind_is_queued_once_when_its_files_are_in_place()
    {
        studio s;
        MainWindow* w = nullptr;
        open_turning(s, false, 10, &w);
        enable_packet(s, "korvelle", "%p/%i/spin");
        const QString camera = s.path(path_type::temp_camera);
        QCOMPARE(write_files(camera, "IMG_%1.JPG", 24, "V").size(), 24);
        QVERIFY(add_files(s.path(path_type::temp_html_360), { "index.html", "spin.js" }));

        box_log boxes;
        answer_yes(boxes);
        press_finalize(*w);
        QVERIFY2(boxes.titles().contains("Moving some files failed"),
            qPrintable(boxes.shown.join('\n')));
        QCOMPARE(count_packages(*w, "360 Korvelle for P/V"), 1);
        QCOMPARE(count_packages(*w, "Originals for P/V"), 0);

        boxes.shown.clear();
        w = &open(s, "V");
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown.isEmpty(), wait_ms);
        QCOMPARE(boxes.titles(), QStringList { "Interrupted finalisation completed" });
        QVERIFY2(boxes.shown.first().contains("The shot's uploads have been queued."),
            qPrintable(boxes.shown.first()));
        QCOMPARE(count_packages(*w, "360 Korvelle for P/V"), 1);
        QCOMPARE(count_packages(*w, "Originals for P/V"), 1);
        QCOMPARE(package_files(*w, "Originals for P/V"), finalised_names("V", 24, "JPG"));
        QCOMPARE(int(w->upload_provider()->get_packages().size()), 2);
        QVERIFY(!QFileInfo::exists(s.workspace + "/.finalisation-journal"));
    }

    // Metadata that fails is kept until it is written, and each time the operator is told why
    // in the system's words: a read-only folder at Finalize, a full disk at the next start;
    // only at the start after that, with room again, does it go in, and the pictures that were
    // queued without it are queued again, alone, with it.
    void metadata_is_kept_until_written_with_its_reason()
    {
        studio s;
        MainWindow* w = nullptr;
        open_turning(s, true, 10, &w);
        const QString camera = s.path(path_type::temp_camera);
        const QString originals = s.path(path_type::originals);
        QVERIFY(add_pictures(camera, 24, 1, "IMG_%1.JPG"));

        box_log boxes;
        answer_yes(boxes);
        press_finalize(*w);
        const QString read_only = boxes.shown.filter("Metadata missing|").value(0);
        QVERIFY2(read_only.contains("into 10 picture(s)"), qPrintable(boxes.shown.join('\n')));
        QVERIFY2(read_only.contains("Reason: Read-only file system"), qPrintable(read_only));
        QVERIFY2(!read_only.contains("disk full"), qPrintable(read_only));

        // Started again: the folder takes files again, but the disk has no room for a tagged
        // copy.
        boxes.shown.clear();
        auto full = std::make_shared<read_only_folders>();
        full->refuse_replacing_in(originals, ENOSPC);
        w = &open(s, "V", full);
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown.isEmpty(), wait_ms);
        QCOMPARE(boxes.titles(), QStringList { "Interrupted finalisation completed" });
        QVERIFY2(
            boxes.shown.first().contains("14 picture(s) moved"), qPrintable(boxes.shown.first()));
        QVERIFY2(
            boxes.shown.first().contains("into 24 picture(s)"), qPrintable(boxes.shown.first()));
        QVERIFY2(boxes.shown.first().contains("Reason: No space left on device"),
            qPrintable(boxes.shown.first()));
        QCOMPARE(sums(originals).keys(), finalised_names("V", 24, "JPG"));
        for (const QString& name : sums(originals).keys())
            QCOMPARE(exif_tag(originals + "/" + name, "UserComment"), QString());
        QCOMPARE(package_files(*w, "Originals for P/V"), finalised_names("V", 24, "JPG"));
        QVERIFY(QFileInfo::exists(s.workspace + "/.finalisation-journal"));

        // Temporary files that ExifTool, writing in place, left beside two pictures when its
        // program was killed (empty, and a whole copy): they go into "Cleanup", never into the
        // project folder's uploads, and the pictures get their metadata all the same.
        QVERIFY(QFile::copy(originals + "/P-V_02.JPG", originals + "/P-V_02.JPG_exiftool_tmp"));
        {
            QFile empty(originals + "/P-V_01.JPG_exiftool_tmp");
            QVERIFY(empty.open(QIODevice::WriteOnly));
        }

        // Room again: the metadata goes in, the operator is told, and the tagged pictures are
        // queued again, in a package of their own.
        boxes.shown.clear();
        w = &open(s, "V");
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown.isEmpty(), wait_ms);
        QCOMPARE(boxes.titles(), QStringList { "Interrupted finalisation completed" });
        QVERIFY2(boxes.shown.first().contains("24 picture(s) got the shot's metadata now"),
            qPrintable(boxes.shown.first()));
        for (const QString& name : sums(originals).keys())
            QCOMPARE(exif_tag(originals + "/" + name, "UserComment"), QStringLiteral("P V"));
        QCOMPARE(count_packages(*w, "Originals for P/V"), 1);
        QCOMPARE(package_files(*w, "Originals for P/V, 24 changed file(s)"),
            finalised_names("V", 24, "JPG"));
        QCOMPARE(sums(originals).keys(), finalised_names("V", 24, "JPG"));
        QCOMPARE(QDir(originals).entryList(QDir::Files | QDir::Hidden).size(), 24);
        QCOMPARE(sums(s.workspace + "/Cleanup").keys(),
            (QStringList { "P-V_01.JPG_exiftool_tmp", "P-V_02.JPG_exiftool_tmp" }));
        QVERIFY(!QFileInfo::exists(s.workspace + "/.finalisation-journal"));
        const QList<clean_row> rows = clean_rows(*w, s.path(path_type::project_root));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().counter, 2);

        // Nothing is left to tell: the start's completion runs first, then this.
        boxes.shown.clear();
        w = &open(s, "V");
        bool after_start = false;
        QTimer::singleShot(0, w, [&after_start] { after_start = true; });
        QTRY_VERIFY_WITH_TIMEOUT(after_start, wait_ms);
        QCOMPARE(boxes.shown, QStringList());
        QCOMPARE(int(w->upload_provider()->get_packages().size()), 2);
    }

    // An end of a shot that a fault cut short once every picture was in place, whose boxes
    // promise its completion at Finalize: ExifTool that fails on one picture, a full workspace
    // disk, an upload queue whose folder is full or read-only. A press while the fault lasts
    // tells why it still cannot be completed; the press once the fault is gone completes it:
    // the metadata in, each kind queued once, the journal gone. Neither asks for the parts of
    // the shot that has ended nor finds nothing to finalize; only the press after that, with no
    // interrupted end and no picture left, does. Pressed after the shot's end, and while a new
    // shot is under way that has no picture yet: it stays under way.
    void finalize_completes_an_interrupted_end_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("under_way");
        // Boxes as "title|words": at the shot's own Finalize, at the press while the fault
        // lasts; and the words of the completion's box.
        QTest::addColumn<QStringList>("at_shot");
        QTest::addColumn<QStringList>("while_faulty");
        QTest::addColumn<QStringList>("completed");
        const QString done
            = "The finalisation of P / V was interrupted. It has been completed now.";
        const QString queued = "The shot's uploads have been queued.";
        const QString not_completed = "Interrupted finalisation not completed|";
        const QString waiting = not_completed + "not queued for upload yet:\nOriginals";
        for (const bool under_way : { false, true }) {
            QTest::addRow("ExifTool fails on one picture%s", under_way ? ", a shot under way" : "")
                << "exiftool" << under_way << QStringList { "Metadata missing|into 1 picture(s)" }
                << QStringList { "Metadata missing|Reason: ExifTool did not write it" }
                << QStringList { done, "1 picture(s) got the shot's metadata now.", queued };
        }
        for (const QString& disk : { QStringLiteral("tmpfs"), QStringLiteral("limit") }) {
            const QString cause = system_cause(disk == "tmpfs" ? ENOSPC : EFBIG);
            const QString shown = disk == "tmpfs" ? "full tmpfs" : "file-size limit";
            QTest::addRow("workspace disk full, %s", qPrintable(shown))
                << "workspace " + disk << false
                << QStringList { "Metadata missing|into 4 picture(s)",
                       "Uploads not queued|(" + cause + ")" }
                << QStringList { not_completed + "(" + cause + ")", waiting,
                       not_completed + "Reason: " + cause }
                << QStringList { done, "4 picture(s) got the shot's metadata now.", queued };
            QTest::addRow("upload queue's folder full, %s", qPrintable(shown))
                << "uploads " + disk << false << QStringList { "Uploads not queued|Originals" }
                << QStringList { waiting, "Upload queue not saved|" + cause }
                << QStringList { done, queued };
        }
        QTest::addRow("upload queue's folder read-only, tmpfs")
            << "uploads read-only" << false << QStringList { "Uploads not queued|Originals" }
            << QStringList { waiting, "Upload queue not saved|" + system_cause(EROFS) }
            << QStringList { done, queued };
    }

    void finalize_completes_an_interrupted_end()
    {
        QFETCH(QString, fault);
        QFETCH(bool, under_way);
        QFETCH(QStringList, at_shot);
        QFETCH(QStringList, while_faulty);
        QFETCH(QStringList, completed);
        studio s;
        const bool metadata = !fault.startsWith("uploads");
        prepare(s, metadata);
        std::unique_ptr<test_support::small_disk> small;
        if (!fault.endsWith("limit") && fault != "exiftool") {
            // The project database beside the queue's folder, which it holds open for writing,
            // would keep the whole app-data folder from turning read-only: the queue's own
            // folder is a disk of its own then.
            const QString data = s.dir.filePath("data");
            const QString folder = fault.startsWith("workspace") ? s.workspace
                : fault == "uploads read-only"
                ? QStringLiteral("%1/%2/%3/amazon-s3")
                      .arg(data, QCoreApplication::organizationName(),
                          QCoreApplication::applicationName())
                : data;
            small = std::make_unique<test_support::small_disk>(folder, 1024 * 1024);
            if (!small->mounted())
                QSKIP("this machine allows no mounts; the file-size limit rows cover it");
        }
        MainWindow* w = &open(s, "V");
        const QString camera = s.path(path_type::temp_camera);
        const QString originals = s.path(path_type::originals);
        const QString journal = s.workspace + "/.finalisation-journal";
        QVERIFY(add_pictures(camera, 4, 1, "IMG_%1.JPG"));
        const QStringList names = finalised_names("V", 4, "JPG");

        // The fault, as it comes and goes. ExifTool started before a file-size limit is not
        // bound by it, nor one started under it after: it is started again.
        std::unique_ptr<test_support::file_size_limit> limit;
        std::atomic<bool> began { true };
        const auto begin_fault = [&] {
            if (fault == "exiftool") {
                QSettings().setValue(ov::exiftool::script_path_key, s.dir.filePath("no-exiftool"));
                kill_exiftool();
            } else if (fault == "uploads read-only") {
                began = small->set_read_only(true);
            } else if (small) {
                began = small->fill();
            } else {
                limit = std::make_unique<test_support::file_size_limit>(metadata ? 64 : 100);
                if (metadata)
                    kill_exiftool();
            }
        };
        const auto end_fault = [&] {
            if (fault == "exiftool") {
                QSettings().remove(ov::exiftool::script_path_key);
            } else if (fault == "uploads read-only") {
                began = small->set_read_only(false);
            } else if (small) {
                small->free_space();
            } else {
                limit.reset();
                if (metadata)
                    kill_exiftool();
            }
        };
        const auto press = [&] {
            if (under_way)
                press_finalize(*w);
            else
                access::button_finalize(*w)->click();
        };
        // The shot's own Finalize: every picture moves, the fault keeps the rest of its end.
        box_log boxes;
        answer_yes(boxes);
        if (fault == "exiftool") {
            finalisation_journal::set_step_hook([&](const QString& step) {
                if (step == QLatin1String("tagged 1"))
                    begin_fault();
                else if (step == QLatin1String("tagged 2"))
                    end_fault();
            });
        } else if (fault.startsWith("workspace")) {
            finalisation_journal::set_step_hook([&](const QString& step) {
                if (step == QLatin1String("moved 4"))
                    begin_fault();
            });
        } else if (fault == "uploads limit") {
            // The limit holds for the workspace as well: it comes once the upload group is saved.
            finalisation_journal::set_step_hook([&](const QString& step) {
                if (step == QLatin1String("uploads planned"))
                    begin_fault();
            });
        } else {
            begin_fault();
        }
        press_finalize(*w);
        finalisation_journal::set_step_hook({});
        if (fault != "exiftool")
            end_fault();
        QVERIFY(began);
        QTRY_VERIFY2_WITH_TIMEOUT(
            all_told(boxes, at_shot), qPrintable(boxes.shown.join('\n')), wait_ms);
        QCOMPARE(sums(originals).keys(), names);
        QCOMPARE(sums(camera).size(), 0);
        QVERIFY(QFileInfo::exists(journal));
        QCOMPARE(access::current_shot_type(*w), shot_type::none);
        QStringList untagged;
        for (const QString& name : names) {
            if (exif_tag(originals + "/" + name, "UserComment").isEmpty())
                untagged << name;
        }
        // The queue's rows write no metadata at all.
        QCOMPARE(untagged.size(), fault == "exiftool" ? 1 : 4);
        const int queued_at_shot = count_packages(*w, "Originals for P/V");
        QCOMPARE(queued_at_shot, fault == "exiftool" ? 1 : 0);
        QCOMPARE(int(w->upload_provider()->get_packages().size()), queued_at_shot);
        const QMap<QString, QByteArray> finalised = sums(originals);

        // Pressed while the fault lasts: told why, nothing queued.
        boxes.shown.clear();
        begin_fault();
        press();
        end_fault();
        QVERIFY(began);
        QVERIFY2(!boxes.titles().contains("Finalize?"), qPrintable(boxes.shown.join('\n')));
        QVERIFY2(
            !boxes.titles().contains("Nothing to finalize"), qPrintable(boxes.shown.join('\n')));
        // The queue tells of the state it could not save once the event loop runs again.
        QTRY_VERIFY2_WITH_TIMEOUT(
            all_told(boxes, while_faulty), qPrintable(boxes.shown.join('\n')), wait_ms);
        QCOMPARE(int(w->upload_provider()->get_packages().size()), queued_at_shot);
        QCOMPARE(sums(originals), finalised);
        QVERIFY(QFileInfo::exists(journal));

        // The fault gone: completed, each kind queued once, the shot under way still so.
        boxes.shown.clear();
        press();
        bool after_press = false;
        QTimer::singleShot(0, w, [&after_press] { after_press = true; });
        QTRY_VERIFY_WITH_TIMEOUT(after_press, wait_ms);
        QCOMPARE(boxes.titles(), QStringList { "Interrupted finalisation completed" });
        for (const QString& words : completed)
            QVERIFY2(boxes.shown.first().contains(words), qPrintable(boxes.shown.first()));
        QVERIFY(!QFileInfo::exists(journal));
        QCOMPARE(access::current_shot_type(*w), under_way ? shot_type::shot_360 : shot_type::none);
        QCOMPARE(sums(originals).keys(), names);
        QCOMPARE(sums(camera).size(), 0);
        if (metadata) {
            for (const QString& name : names)
                QCOMPARE(exif_tag(originals + "/" + name, "UserComment"), QStringLiteral("P V"));
        } else {
            QCOMPARE(sums(originals), finalised);
        }
        QCOMPARE(count_packages(*w, "Originals for P/V"), 1);
        QCOMPARE(package_files(*w, "Originals for P/V"), names);
        // Pictures a package took without their metadata go again, alone, once they have it.
        const QString again
            = QStringLiteral("Originals for P/V, %1 changed file(s)").arg(untagged.size());
        QCOMPARE(count_packages(*w, again), queued_at_shot);
        if (queued_at_shot > 0)
            QCOMPARE(package_files(*w, again), untagged);
        const int packages = 1 + queued_at_shot;
        QCOMPARE(int(w->upload_provider()->get_packages().size()), packages);
        const QList<clean_row> rows = clean_rows(*w, s.path(path_type::project_root));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().counter, packages);

        // Nothing is left: only now is there nothing to finalize.
        boxes.shown.clear();
        press();
        QCOMPARE(titles_besides_finalize(boxes), QStringList { "Nothing to finalize" });
        QCOMPARE(int(w->upload_provider()->get_packages().size()), packages);
        QCOMPARE(sums(originals).keys(), names);
    }

    // A journal left behind only because the workspace would not let it go (it turned read-only
    // once the shot was recorded) holds nothing to complete: Finalize goes over it, has nothing
    // to tell of it, and finds nothing to finalize, rather than saying nothing at all; once the
    // workspace is writable again the journal goes.
    void a_journal_with_nothing_left_is_nothing_to_finalize()
    {
        studio s;
        prepare(s, false);
        test_support::small_disk disk(s.workspace, 1024 * 1024);
        if (!disk.mounted())
            QSKIP("this machine allows no mounts");
        MainWindow& w = open(s, "V");
        QCOMPARE(write_files(s.path(path_type::temp_camera), "IMG_%1.JPG", 3, "V").size(), 3);
        const QString journal = s.workspace + "/.finalisation-journal";
        std::atomic<bool> turned { false };
        finalisation_journal::set_step_hook([&](const QString& step) {
            if (step == QLatin1String("recorded"))
                turned = disk.set_read_only(true);
        });
        box_log boxes;
        answer_yes(boxes);
        press_finalize(w);
        finalisation_journal::set_step_hook({});
        QVERIFY(turned);
        QVERIFY(QFileInfo::exists(journal));
        QCOMPARE(package_files(w, "Originals for P/V"), finalised_names("V", 3, "JPG"));

        for (const bool writable : { false, true }) {
            if (writable)
                QVERIFY(disk.set_read_only(false));
            boxes.shown.clear();
            access::button_finalize(w)->click();
            QCOMPARE(titles_besides_finalize(boxes), QStringList { "Nothing to finalize" });
            QCOMPARE(int(w.upload_provider()->get_packages().size()), 1);
            QCOMPARE(QFileInfo::exists(journal), !writable);
        }
    }

    // The end of a shot writes its journal before it moves and tags the pictures, and waits in
    // event loops meanwhile: a Finalize press handled in one of them (posted by another handler)
    // does not take that journal for one cut short and complete it inside the running end. The
    // end goes on as it would: every picture tagged, each kind queued once, the journal gone.
    void a_press_inside_a_running_end_completes_nothing()
    {
        studio s;
        prepare(s, true);
        MainWindow& w = open(s, "V");
        QVERIFY(add_pictures(s.path(path_type::temp_camera), 4, 1, "IMG_%1.JPG"));
        std::atomic<bool> pressed { false };
        finalisation_journal::set_step_hook([&](const QString& step) {
            if (step != QLatin1String("tagged 1") || pressed.exchange(true))
                return;
            QSemaphore handled;
            QMetaObject::invokeMethod(
                &w,
                [&w, &handled] {
                    access::button_finalize(w)->click();
                    handled.release();
                },
                Qt::QueuedConnection);
            QVERIFY(handled.tryAcquire(1, wait_ms));
        });
        box_log boxes;
        answer_yes(boxes);
        press_finalize(w);
        finalisation_journal::set_step_hook({});
        QVERIFY(pressed);
        QVERIFY2(boxes.titles().filter("Interrupted finalisation").isEmpty(),
            qPrintable(boxes.shown.join('\n')));
        const QString originals = s.path(path_type::originals);
        const QStringList names = finalised_names("V", 4, "JPG");
        QCOMPARE(sums(originals).keys(), names);
        for (const QString& name : names)
            QCOMPARE(exif_tag(originals + "/" + name, "UserComment"), QStringLiteral("P V"));
        QCOMPARE(package_files(w, "Originals for P/V"), names);
        QCOMPARE(int(w.upload_provider()->get_packages().size()), 1);
        QVERIFY(!QFileInfo::exists(s.workspace + "/.finalisation-journal"));
        QCOMPARE(access::current_shot_type(w), shot_type::none);
    }

    // Which pictures of a finalised shot still lack their metadata only its journal knows, and
    // Finalize of another product replaces the journal: the operator is asked first. "No"
    // finalises nothing and keeps the journal, so the next start writes the metadata; "Yes"
    // finalises the new product, and the earlier pictures stay without it.
    void another_products_finalize_asks_before_dropping_missing_metadata_data()
    {
        QTest::addColumn<bool>("finalize_anyway");
        QTest::newRow("no") << false;
        QTest::newRow("finalize anyway") << true;
    }
    void another_products_finalize_asks_before_dropping_missing_metadata()
    {
        QFETCH(bool, finalize_anyway);
        studio s;
        prepare(s, true);
        auto full = std::make_shared<read_only_folders>();
        MainWindow* w = &open(s, "V", full);
        const QString camera = s.path(path_type::temp_camera);
        const QString originals = s.path(path_type::originals);
        const QString journal = s.workspace + "/.finalisation-journal";
        full->refuse_replacing_in(originals, ENOSPC);
        QVERIFY(add_pictures(camera, 6, 1, "IMG_%1.JPG"));
        box_log boxes;
        answer_yes(boxes);
        press_finalize(*w);
        QVERIFY2(boxes.titles().contains("Metadata missing"), qPrintable(boxes.shown.join('\n')));
        QCOMPARE(sums(originals).keys(), finalised_names("V", 6, "JPG"));
        QVERIFY(QFileInfo::exists(journal));

        // The next product's pictures arrive; V's folder still has no room, so the completion
        // that comes before Finalize cannot write the metadata either.
        QVERIFY(add_pictures(camera, 6, 25, "IMG_%1.JPG"));
        const QMap<QString, QByteArray> next = sums(camera);
        access::fill_name_panel(*w, "P", "W");
        boxes.shown.clear();
        boxes.answer = [finalize_anyway](ov::message_box& box) {
            if (box.windowTitle() == QLatin1String("Metadata still missing"))
                return int(finalize_anyway ? QMessageBox::Yes : QMessageBox::No);
            return int(QMessageBox::Yes);
        };
        press_finalize(*w);
        const QStringList asked = boxes.shown.filter("Metadata still missing|");
        QVERIFY2(asked.size() == 1, qPrintable(boxes.shown.join('\n')));
        QVERIFY2(asked.first().contains("6 picture(s) of the finalised shot P / V still lack"),
            qPrintable(asked.first()));

        if (!finalize_anyway) {
            QCOMPARE(sums(camera), next);
            QCOMPARE(sums(originals).keys(), finalised_names("V", 6, "JPG"));
            QVERIFY(QFileInfo::exists(journal));
            // The next start completes the earlier shot: its pictures get the metadata.
            boxes.shown.clear();
            boxes.answer = nullptr;
            w = &open(s, "V");
            QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown.isEmpty(), wait_ms);
            QVERIFY2(boxes.shown.first().contains("6 picture(s) got the shot's metadata now"),
                qPrintable(boxes.shown.join('\n')));
            for (const QString& name : finalised_names("V", 6, "JPG"))
                QCOMPARE(exif_tag(originals + "/" + name, "UserComment"), QStringLiteral("P V"));
            QVERIFY(!QFileInfo::exists(journal));
            return;
        }
        const QString next_originals = s.path(path_type::originals);
        QVERIFY(next_originals != originals);
        QCOMPARE(sums(camera).size(), 0);
        QCOMPARE(sums(next_originals).keys(), finalised_names("W", 6, "JPG"));
        QCOMPARE(sums(originals).keys(), finalised_names("V", 6, "JPG"));
        for (const QString& name : finalised_names("W", 6, "JPG"))
            QCOMPARE(exif_tag(next_originals + "/" + name, "UserComment"), QStringLiteral("P W"));
        for (const QString& name : finalised_names("V", 6, "JPG"))
            QCOMPARE(exif_tag(originals + "/" + name, "UserComment"), QString());
        QVERIFY(!QFileInfo::exists(journal));
    }

    // A file that the plan did not know of at a pending move's target (the operator's own, put
    // there while the folder could not be written) keeps its place and its content; the shot's
    // picture takes the next free name beside it.
    void nothing_unplanned_at_a_pending_target_is_replaced()
    {
        studio s;
        MainWindow* w = nullptr;
        open_turning(s, false, 3, &w);
        const QString camera = s.path(path_type::temp_camera);
        const QString originals = s.path(path_type::originals);
        const QMap<QString, QByteArray> shot = write_files(camera, "IMG_%1.JPG", 6, "V");
        box_log boxes;
        answer_yes(boxes);
        press_finalize(*w);
        QCOMPARE(sums(originals).size(), 3);
        const QMap<QString, QByteArray> own = write_files(originals, "P-V_%1.JPG", 1, "own", 4);
        QCOMPARE(own.keys(), QStringList { "P-V_0004.JPG" });
        // The planned name of the 4th picture is P-V_04.JPG.
        QVERIFY(QFile::rename(originals + "/P-V_0004.JPG", originals + "/P-V_04.JPG"));

        boxes.shown.clear();
        w = &open(s, "V");
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown.isEmpty(), wait_ms);
        QCOMPARE(boxes.titles(), QStringList { "Interrupted finalisation completed" });
        QCOMPARE(sums(originals).value("P-V_04.JPG"), own.first());
        QList<QByteArray> expected = in_order(shot);
        expected << own.first();
        std::sort(expected.begin(), expected.end());
        QCOMPARE(sorted_sums(sums(originals)), expected);
        QCOMPARE(sums(camera).size(), 0);
    }

    // Links lead out of the workspace: a link among the camera's pictures is not finalised (its
    // target gets no metadata and stays where it is) and the operator is told; a project folder
    // that is a link receives nothing.
    void links_out_of_the_workspace_are_not_followed()
    {
        studio s;
        prepare(s, true);
        MainWindow* w = &open(s, "V");
        const QString camera = s.path(path_type::temp_camera);
        QVERIFY(add_pictures(camera, 3, 1, "IMG_%1.JPG"));
        const QString outside = s.dir.filePath("outside");
        QVERIFY(add_pictures(outside, 1, 9, "private_%1.jpg"));
        const QString target = outside + "/private_0009.jpg";
        const QByteArray before = content_of(target);
        QVERIFY(QFile::link(target, camera + "/IMG_0004.JPG"));

        box_log boxes;
        answer_yes(boxes);
        press_finalize(*w);
        const QString told = boxes.shown.filter("Links not finalised|").value(0);
        QVERIFY2(told.contains(camera + "/IMG_0004.JPG -> " + target),
            qPrintable(boxes.shown.join('\n')));
        QCOMPARE(sums(s.path(path_type::originals)).keys(), finalised_names("V", 3, "JPG"));
        for (const QString& name : finalised_names("V", 3, "JPG"))
            QCOMPARE(exif_tag(s.path(path_type::originals) + "/" + name, "UserComment"),
                QStringLiteral("P V"));
        QCOMPARE(content_of(target), before);
        QVERIFY(QFileInfo(camera + "/IMG_0004.JPG").isSymLink());
        QCOMPARE(package_files(*w, "Originals for P/V"), finalised_names("V", 3, "JPG"));

        // Product W's Originals is a link to a folder elsewhere.
        QVERIFY(QFile::remove(camera + "/IMG_0004.JPG"));
        QVERIFY(add_pictures(camera, 2, 1, "IMG_%1.JPG"));
        const QString elsewhere = s.dir.filePath("elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QDir().mkpath(s.workspace + "/P/W"));
        QVERIFY(QFile::link(elsewhere, s.workspace + "/P/W/Originals"));
        boxes.shown.clear();
        access::fill_name_panel(*w, "P", "W");
        w->copier().set_project_id("W");
        press_finalize(*w);
        const QString refused = boxes.shown.filter("Finalisation not started|").value(0);
        QVERIFY2(refused.contains(s.workspace + "/P/W/Originals\nis a link to\n" + elsewhere),
            qPrintable(boxes.shown.join('\n')));
        QCOMPARE(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(sums(camera).size(), 2);
        QCOMPARE(access::current_shot_type(*w), shot_type::shot_360);
    }

    // What a finalisation leaves where it is, a temporary ExifTool left or a link, is no picture
    // of the shot: the start's notice does not count it, the Finalize button finds nothing to
    // finalize, and a finalisation that moves nothing queues nothing again (queued again, every
    // result of the product would be sent a second time).
    void what_is_no_picture_is_not_finalised_again_data()
    {
        QTest::addColumn<QString>("left");
        QTest::newRow("ExifTool's temporary") << "temporary";
        QTest::newRow("a link to a file elsewhere") << "link";
        QTest::newRow("a dangling link") << "dangling";
    }

    void what_is_no_picture_is_not_finalised_again()
    {
        QFETCH(QString, left);
        studio s;
        prepare(s, false);
        MainWindow* w = &open(s, "V");
        const QString camera = s.path(path_type::temp_camera);
        QCOMPARE(write_files(camera, "IMG_%1.JPG", 3, "V").size(), 3);
        box_log boxes;
        answer_yes(boxes);
        press_finalize(*w);
        QCOMPARE(titles_besides_finalize(boxes), QStringList());
        QCOMPARE(package_files(*w, "Originals for P/V"), finalised_names("V", 3, "JPG"));

        // Left in the camera's folder after the shot was finalised.
        const QString outside = s.dir.filePath("outside");
        QCOMPARE(write_files(outside, "private_%1.jpg", 1, "X").size(), 1);
        const QString stale = camera + "/IMG_0004.JPG_exiftool_tmp";
        const QString link = camera + "/IMG_0004.JPG";
        if (left == "temporary")
            QCOMPARE(write_files(camera, "IMG_%1.JPG_exiftool_tmp", 1, "stale", 4).size(), 1);
        else if (left == "link")
            QVERIFY(QFile::link(outside + "/private_0001.jpg", link));
        else
            QVERIFY(QFile::link(outside + "/gone.jpg", link));

        // Started again: no picture is left over.
        boxes.shown.clear();
        w = &open(s, "V");
        bool after_start = false;
        QTimer::singleShot(0, w, [&after_start] { after_start = true; });
        QTRY_VERIFY_WITH_TIMEOUT(after_start, wait_ms);
        QVERIFY(!w->findChild<ov::message_box*>(QStringLiteral("leftover_notice")));
        QCOMPARE(boxes.shown, QStringList());
        QCOMPARE(count_packages(*w, "Originals for P/V"), 1);

        // Finalize of the same product: there is nothing to finalize.
        press_finalize(*w);
        QCOMPARE(titles_besides_finalize(boxes), QStringList { "Nothing to finalize" });
        QCOMPARE(count_packages(*w, "Originals for P/V"), 1);

        // The finalisation itself, as the button runs it past its checks, moves nothing and
        // queues nothing; a link is told, ExifTool's temporary kept in "Cleanup".
        boxes.shown.clear();
        access::run_finalize(*w);
        QCOMPARE(count_packages(*w, "Originals for P/V"), 1);
        QCOMPARE(int(w->upload_provider()->get_packages().size()), 1);
        QCOMPARE(sums(s.workspace + "/P/V/Originals").keys(), finalised_names("V", 3, "JPG"));
        if (left == "temporary") {
            QCOMPARE(boxes.shown, QStringList());
            QVERIFY(!QFileInfo::exists(stale));
            QCOMPARE(
                sums(s.workspace + "/Cleanup").keys(), QStringList { "IMG_0004.JPG_exiftool_tmp" });
        } else {
            QCOMPARE(boxes.titles(), QStringList { "Links not finalised" });
            QVERIFY2(boxes.shown.first().contains(link + " -> " + outside),
                qPrintable(boxes.shown.first()));
            QVERIFY(QFileInfo(link).isSymLink());
        }
    }

    // Links in the web spin's folder: one inside the export moves with it but never reaches a
    // package; the folder itself a link is neither finalised nor uploaded; a dangling link among
    // the camera's pictures stays. Each is told as the links among the pictures are.
    void links_of_the_web_spin_are_told_and_never_uploaded_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<QStringList>("spin");
        QTest::newRow("a link inside the web spin's export")
            << "inside"
            << QStringList { "in the 360Korvelle data",
                   "moved with the data into\n%w/P/V/HTML 360\n",
                   "not uploaded:\n%w/P/V/HTML 360/korvelle/secret.jpg -> %o/private_0001.jpg" }
            << QStringList { "index.html" };
        QTest::newRow("the web spin's folder a link")
            << "folder"
            << QStringList { "The folder\n%w/TempHtml360\nis a link to\n%o/export\nThe "
                             "360Korvelle data behind it was neither finalised nor uploaded" }
            << QStringList();
        QTest::newRow("a dangling link among the camera's pictures")
            << "dangling"
            << QStringList { "in the temporary folders", "not finalised",
                   "\n%w/TempCamera/IMG_0004.JPG -> %o/gone.jpg" }
            << QStringList { "index.html" };
    }

    void links_of_the_web_spin_are_told_and_never_uploaded()
    {
        QFETCH(QString, link);
        QFETCH(QStringList, told);
        QFETCH(QStringList, spin);
        studio s;
        prepare(s, false);
        enable_packet(s, "korvelle", "%p/%i/spin");
        MainWindow& w = open(s, "V");
        const QString camera = s.path(path_type::temp_camera);
        const QString html = s.path(path_type::temp_html_360);
        QCOMPARE(write_files(camera, "IMG_%1.JPG", 3, "V").size(), 3);
        const QString outside = s.dir.filePath("outside");
        QCOMPARE(write_files(outside, "private_%1.jpg", 1, "X").size(), 1);
        QCOMPARE(write_files(outside + "/export/korvelle", "index_%1.html", 1, "X").size(), 1);
        if (link == "folder") {
            QVERIFY(QDir(html).removeRecursively());
            QVERIFY(QFile::link(outside + "/export", html));
        } else {
            QVERIFY(write_web_spin_index(html + "/korvelle"));
        }
        if (link == "inside")
            QVERIFY(QFile::link(outside + "/private_0001.jpg", html + "/korvelle/secret.jpg"));
        if (link == "dangling")
            QVERIFY(QFile::link(outside + "/gone.jpg", camera + "/IMG_0004.JPG"));
        const QMap<QString, QByteArray> outside_before = sums(outside);

        box_log boxes;
        answer_yes(boxes);
        press_finalize(w);
        QCOMPARE(titles_besides_finalize(boxes), QStringList { "Links not finalised" });
        const QString box = boxes.shown.filter("Links not finalised|").value(0);
        for (const QString& part : told) {
            const QString expected
                = QString(part).replace("%w", s.workspace).replace("%o", outside);
            QVERIFY2(box.contains(expected), qPrintable(box));
        }
        QCOMPARE(package_files(w, "Originals for P/V"), finalised_names("V", 3, "JPG"));
        QCOMPARE(package_files(w, "360 Korvelle for P/V"), spin);
        QCOMPARE(count_packages(w, "360 Korvelle for P/V"), spin.isEmpty() ? 0 : 1);
        for (const auto& package : w.upload_provider()->get_packages()) {
            for (const QString& file : package->get_local_files())
                QVERIFY2(!QFileInfo(file).isSymLink(), qPrintable(file));
        }
        QCOMPARE(sums(outside), outside_before);
        QCOMPARE(sums(outside + "/export/korvelle").size(), 1);
        if (link == "folder")
            QVERIFY(QFileInfo(html).isSymLink());
    }

    // A project folder that has become a link since the plan leads elsewhere: the completion
    // moves nothing into it and says why; once it is a folder of its own again, the rest moves.
    void a_folder_turned_link_holds_the_completion()
    {
        studio s;
        MainWindow* w = nullptr;
        open_turning(s, false, 2, &w);
        const QString camera = s.path(path_type::temp_camera);
        const QString originals = s.path(path_type::originals);
        const QMap<QString, QByteArray> shot = write_files(camera, "IMG_%1.JPG", 4, "V");
        box_log boxes;
        answer_yes(boxes);
        press_finalize(*w);
        QCOMPARE(sums(originals).size(), 2);

        // Originals moved away by hand and a link put in its place.
        const QString elsewhere = s.dir.filePath("elsewhere");
        QVERIFY(QFile::rename(originals, elsewhere));
        QVERIFY(QFile::link(elsewhere, originals));
        boxes.shown.clear();
        w = &open(s, "V");
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown.isEmpty(), wait_ms);
        QCOMPARE(boxes.titles(), QStringList { "Interrupted finalisation not completed" });
        QVERIFY2(boxes.shown.first().contains(originals + " is a link to " + elsewhere),
            qPrintable(boxes.shown.first()));
        QCOMPARE(sums(elsewhere).size(), 2);
        QCOMPARE(sums(camera).size(), 2);

        QVERIFY(QFile::remove(originals));
        QVERIFY(QFile::rename(elsewhere, originals));
        boxes.shown.clear();
        w = &open(s, "V");
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown.isEmpty(), wait_ms);
        QCOMPARE(boxes.titles(), QStringList { "Interrupted finalisation completed" });
        QCOMPARE(sums(originals).values(), in_order(shot));
        QCOMPARE(sums(camera).size(), 0);
    }

    // The metadata is written while the window's event loop runs: when the first picture has
    // its metadata, an event posted to the window is handled before the next is written.
    void metadata_leaves_the_window_answering_at_finalize()
    {
        studio s;
        prepare(s, true);
        MainWindow& w = open(s, "V");
        QVERIFY(add_pictures(s.path(path_type::temp_camera), 6, 1, "IMG_%1.JPG"));
        QThread* const gui = QThread::currentThread();
        std::atomic<bool> answered { false };
        std::atomic<bool> on_gui { false };
        finalisation_journal::set_step_hook([&](const QString& step) {
            if (step != QLatin1String("tagged 1"))
                return;
            on_gui = QThread::currentThread() == gui;
            if (on_gui)
                return;
            QSemaphore handled;
            QMetaObject::invokeMethod(
                &w, [&handled] { handled.release(); }, Qt::QueuedConnection);
            answered = handled.tryAcquire(1, wait_ms);
        });
        box_log boxes;
        answer_yes(boxes);
        press_finalize(w);
        finalisation_journal::set_step_hook({});
        QVERIFY(!on_gui);
        QVERIFY(answered);
        QVERIFY2(!boxes.titles().contains("Metadata missing"), qPrintable(boxes.shown.join('\n')));
        for (const QString& name : finalised_names("V", 6, "JPG"))
            QCOMPARE(exif_tag(s.path(path_type::originals) + "/" + name, "UserComment"),
                QStringLiteral("P V"));
    }
};

QTEST_MAIN(tst_end_of_shot_faults)
#include "tst_end_of_shot_faults.moc"

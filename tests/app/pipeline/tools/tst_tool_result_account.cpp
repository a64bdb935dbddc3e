// The masking program's account of a shot: results matched to the camera pictures by name (by
// order only where none carries a picture's name), whole pictures only, and what the program was
// sent and took.
#include "pipeline/tools/tool_result_account.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QtTest>

#include <algorithm>

namespace {

QByteArray encoded(const char* format)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(30, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Files of the given names in `folder` (whole PNG pictures, or `bytes` when given), as the
// listing of the folder in that order.
QFileInfoList files(const QString& folder, const QStringList& names, const QByteArray& bytes = {})
{
    QDir().mkpath(folder);
    QFileInfoList list;
    for (const QString& name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        write(path, bytes.isNull() ? encoded("PNG") : bytes);
        list << QFileInfo(path);
    }
    return list;
}

// Sets the files' modification time `seconds` from now (negative: before); the list's entries are
// taken anew, so that none holds the time it read before.
QFileInfoList dated(const QFileInfoList& list, int seconds)
{
    QFileInfoList fresh;
    for (const QFileInfo& info : list) {
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadWrite)
            || !file.setFileTime(
                QDateTime::currentDateTime().addSecs(seconds), QFileDevice::FileModificationTime))
            qFatal("cannot date %s", qPrintable(info.absoluteFilePath()));
        fresh << QFileInfo(info.absoluteFilePath());
    }
    return fresh;
}

using reason = tool_result_account::stray_reason;

// The strays of the snapshot with the reason given, by their file names.
QStringList strays_for(const tool_result_account::snapshot& seen, reason why)
{
    QStringList result;
    for (const QString& path : seen.strays) {
        if (seen.stray_reasons.value(path) == why)
            result << QFileInfo(path).fileName();
    }
    return result;
}

QStringList names(const QFileInfoList& list)
{
    QStringList result;
    for (const QFileInfo& file : list)
        result << file.fileName();
    return result;
}

// The list's entries taken anew, with the files' sizes and times as they are now.
QFileInfoList absolute(const QFileInfoList& list)
{
    QFileInfoList fresh;
    for (const QFileInfo& file : list)
        fresh << QFileInfo(file.absoluteFilePath());
    return fresh;
}

QStringList names(const QStringList& paths)
{
    QStringList result;
    for (const QString& path : paths)
        result << QFileInfo(path).fileName();
    return result;
}

QStringList firsts(const QList<QStringList>& groups)
{
    QStringList result;
    for (const QStringList& group : groups)
        result << QFileInfo(group.first()).fileName();
    return result;
}

} // namespace

class tst_tool_result_account : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString camera() const { return dir.filePath(QStringLiteral("TempCamera")); }
    QString export_folder() const { return dir.filePath(QStringLiteral("TempExtracted")); }
    QFileInfoList eight_pictures() const
    {
        QStringList list;
        for (int i = 1; i <= 8; ++i)
            list << QStringLiteral("capt%1.jpg").arg(i, 7, 10, QLatin1Char('0'));
        return files(camera(), list, encoded("JPG"));
    }

private slots:
    void init()
    {
        QDir(camera()).removeRecursively();
        QDir(export_folder()).removeRecursively();
    }

    // A format's end is what tells a whole picture from one cut short; a format without one is
    // whole when it is not empty.
    void whole_picture_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("whole");
        const QByteArray png = encoded("PNG");
        const QByteArray jpeg = encoded("JPG");
        QTest::newRow("PNG") << png << true;
        QTest::newRow("PNG cut to half") << png.left(png.size() / 2) << false;
        QTest::newRow("PNG without its last byte") << png.chopped(1) << false;
        QTest::newRow("JPEG") << jpeg << true;
        QTest::newRow("JPEG padded after its end") << jpeg + QByteArray(16, '\0') << true;
        QTest::newRow("JPEG padded with fill bytes")
            << jpeg + QByteArray(8, '\xff') + QByteArray(8, '\0') << true;
        QTest::newRow("JPEG padded beyond its last 64 bytes")
            << jpeg + QByteArray(4096, '\0') << true;
        QTest::newRow("JPEG cut to half") << jpeg.left(jpeg.size() / 2) << false;
        QTest::newRow("JPEG cut to half and padded")
            << jpeg.left(jpeg.size() / 2) + QByteArray(100, '\0') << false;
        QTest::newRow("PNG with bytes after its end") << png + QByteArray("trailing data") << true;
        QTest::newRow("PNG cut short with bytes after")
            << png.left(png.size() / 2) + QByteArray("trailing data") << false;
        QTest::newRow("TIFF header and data") << QByteArray("II*\0somedata", 12) << true;
        QTest::newRow("empty") << QByteArray("") << false;
    }

    void whole_picture()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, whole);
        const QString path = dir.filePath(QStringLiteral("result.bin"));
        QVERIFY(write(path, bytes));
        QCOMPARE(tool_result_account::whole_picture(path), whole);
        QVERIFY(!tool_result_account::whole_picture(dir.filePath(QStringLiteral("missing.png"))));
    }

    // Results named after the pairs' first pictures: the one missing in the middle is the pair
    // not freed, a copy is no result, and each result has its own pair's position.
    void results_are_matched_by_name()
    {
        const QFileInfoList pictures = eight_pictures();
        const QFileInfoList results = files(export_folder(),
            { "capt0000001-copy.png", "capt0000001.png", "capt0000005.png", "capt0000007.png" });
        const tool_result_account::snapshot seen = tool_result_account::look(pictures, results, 2);
        QVERIFY(seen.by_name);
        QCOMPARE(seen.groups.size(), 4);
        QCOMPARE(seen.freed(), 3);
        QCOMPARE(firsts(seen.unfreed()), QStringList { "capt0000003.jpg" });
        QCOMPARE(seen.unfreed().first().size(), 2);
        QCOMPARE(names(seen.strays), QStringList { "capt0000001-copy.png" });
        QCOMPARE(seen.position_of(results.at(1).absoluteFilePath()), 0);
        QCOMPARE(seen.position_of(results.at(2).absoluteFilePath()), 2);
        QCOMPARE(seen.position_of(results.at(3).absoluteFilePath()), 3);
        QCOMPARE(seen.position_of(results.at(0).absoluteFilePath()), -1);
        QCOMPARE(names(seen.results()),
            QStringList({ "capt0000001.png", "capt0000005.png", "capt0000007.png" }));
    }

    // A result cut short is none: its pair counts as not freed and it is named as broken; a
    // whole second file for the same pair takes its place.
    void a_broken_result_frees_nothing()
    {
        const QFileInfoList pictures = eight_pictures();
        const QByteArray png = encoded("PNG");
        QFileInfoList results = files(export_folder(), { "capt0000001.png", "capt0000003.png" });
        results += files(export_folder(), { "capt0000005.png" }, png.left(png.size() / 2));
        tool_result_account::snapshot seen = tool_result_account::look(pictures, results, 2);
        QCOMPARE(seen.freed(), 2);
        QCOMPARE(names(seen.broken()), QStringList { "capt0000005.png" });
        QCOMPARE(firsts(seen.unfreed()), QStringList({ "capt0000005.jpg", "capt0000007.jpg" }));
        QCOMPARE(seen.position_of(results.at(2).absoluteFilePath()), -1);

        results += files(export_folder(), { "capt0000005.tif" }, QByteArray("II*\0data", 8));
        seen = tool_result_account::look(pictures, results, 2);
        QCOMPARE(seen.freed(), 3);
        QCOMPARE(seen.broken(), QStringList());
        QCOMPARE(names(seen.strays), QStringList { "capt0000005.png" });
    }

    // Where no result carries a picture's name, they are matched by their order, and every
    // whole one counts, also beyond the last group (its pictures lie elsewhere).
    void results_without_the_pictures_names_count_by_order()
    {
        const QFileInfoList pictures = eight_pictures();
        const QFileInfoList results = files(export_folder(), { "cut_1.png", "cut_2.png" });
        tool_result_account::snapshot seen = tool_result_account::look(pictures, results, 2);
        QVERIFY(!seen.by_name);
        QCOMPARE(seen.freed(), 2);
        QCOMPARE(firsts(seen.unfreed()), QStringList({ "capt0000005.jpg", "capt0000007.jpg" }));
        QCOMPARE(seen.strays, QStringList());

        seen = tool_result_account::look({}, results, 2);
        QCOMPARE(seen.freed(), 2);
        QCOMPARE(seen.unfreed(), QList<QStringList>());
        QCOMPARE(names(seen.beyond), QStringList({ "cut_1.png", "cut_2.png" }));
    }

    // A file the export folder held when the shot was armed was there before its pictures: an
    // earlier shot's result, left in the folder or under a name the camera gives again. It is no
    // result, by name or by order, and does not decide how the shot's own results are matched:
    // those that came after the arming count, in their order when they keep no names.
    void files_from_before_their_pictures_are_no_results_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("own");
        QTest::addColumn<bool>("by_name");
        QTest::addColumn<QStringList>("counted");
        QTest::addColumn<int>("pictures_in");
        const QStringList earlier_product({ "a_1.png", "a_2.png", "a_3.png", "a_4.png" });
        const QStringList names_again({ "capt0000001.png", "capt0000003.png" });
        QTest::newRow("an earlier product's results, the program keeps no names")
            << earlier_product << QStringList({ "cut_1.png", "cut_2.png" }) << false
            << QStringList({ "cut_1.png", "cut_2.png" }) << 8;
        QTest::newRow("none of the shot's own results yet")
            << earlier_product << QStringList() << false << QStringList() << 8;
        QTest::newRow("only the shot's first picture in")
            << earlier_product << QStringList() << false << QStringList() << 1;
        QTest::newRow("a picture's name again, the program keeps no names")
            << names_again << QStringList({ "cut_1.png" }) << false << QStringList({ "cut_1.png" })
            << 8;
        QTest::newRow("a picture's name again, the program keeps the names")
            << names_again << QStringList({ "capt0000005.png" }) << true
            << QStringList({ "capt0000005.png" }) << 8;
    }

    void files_from_before_their_pictures_are_no_results()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, own);
        QFETCH(bool, by_name);
        QFETCH(QStringList, counted);
        QFETCH(int, pictures_in);
        const QFileInfoList old = dated(files(export_folder(), before), -3600);
        tool_result_account account;
        account.arm({}, old);
        const QFileInfoList pictures = eight_pictures().mid(0, pictures_in);
        QFileInfoList results = old + files(export_folder(), own);
        std::sort(results.begin(), results.end(),
            [](const QFileInfo& a, const QFileInfo& b) { return a.fileName() < b.fileName(); });
        const tool_result_account::snapshot seen = account.look_at(pictures, results, 2);
        QCOMPARE(seen.by_name, by_name);
        QCOMPARE(names(seen.results()), counted);
        QCOMPARE(seen.freed(), int(counted.size()));
        QCOMPARE(strays_for(seen, reason::before_picture), before);
        QCOMPARE(seen.strays.size(), before.size());
        for (const QFileInfo& file : old)
            QCOMPARE(seen.position_of(file.absoluteFilePath()), -1);
    }

    // The pictures and results of a run before, kept in the folders: each result came after its
    // picture, and counts.
    void results_kept_with_their_pictures_count()
    {
        const QFileInfoList pictures = dated(eight_pictures(), -7200);
        const QFileInfoList results
            = dated(files(export_folder(), { "capt0000001.png", "capt0000003.png" }), -3600);
        const tool_result_account::snapshot seen = tool_result_account::look(pictures, results, 2);
        QVERIFY(seen.by_name);
        QCOMPARE(seen.freed(), 2);
        QCOMPARE(seen.strays, QStringList());
    }

    // A file that holds a camera picture's bytes is a copy of it, no result, even under the
    // picture's name: the program's own result is the pair's. Of two results of one pair the
    // newer counts, whichever comes first in the folder.
    void a_copy_of_a_picture_and_an_older_result_are_no_results_data()
    {
        QTest::addColumn<int>("png_age");
        QTest::addColumn<int>("tif_age");
        QTest::addColumn<QString>("counted");
        QTest::addColumn<QString>("second");
        QTest::newRow("the later in the folder is older") << 0 << -60 << "capt0000005.png"
                                                          << "capt0000005.tif";
        QTest::newRow("the later in the folder is newer") << -60 << 0 << "capt0000005.tif"
                                                          << "capt0000005.png";
    }

    void a_copy_of_a_picture_and_an_older_result_are_no_results()
    {
        QFETCH(int, png_age);
        QFETCH(int, tif_age);
        QFETCH(QString, counted);
        QFETCH(QString, second);
        const QFileInfoList pictures = dated(eight_pictures(), -120);
        QFile camera_picture(pictures.at(4).absoluteFilePath());
        QVERIFY(camera_picture.open(QIODevice::ReadOnly));
        const QByteArray picture_bytes = camera_picture.readAll();
        QFileInfoList results = files(export_folder(), { "capt0000005.jpg" }, picture_bytes);
        const tool_result_account::snapshot copy_only
            = tool_result_account::look(pictures, results, 2);
        QVERIFY(!copy_only.by_name);
        QCOMPARE(copy_only.freed(), 0);
        QCOMPARE(strays_for(copy_only, reason::copy_of_picture), QStringList { "capt0000005.jpg" });
        // The same bytes under another type are a copy all the same: no program makes a result
        // of a picture by keeping its bytes.
        QVERIFY(tool_result_account::copy_of_any(
            QFileInfo(files(export_folder(), { "capt0000005.png" }, picture_bytes)
                          .first()
                          .absoluteFilePath()),
            pictures));

        results += dated(files(export_folder(), { "capt0000005.png" }), png_age);
        results += dated(
            files(export_folder(), { "capt0000005.tif" }, QByteArray("II*\0data", 8)), tif_age);
        const tool_result_account::snapshot seen = tool_result_account::look(pictures, results, 2);
        QVERIFY(seen.by_name);
        QCOMPARE(names(seen.results()), QStringList { counted });
        QCOMPARE(seen.position_of(export_folder() + QLatin1Char('/') + counted), 2);
        QCOMPARE(strays_for(seen, reason::copy_of_picture), QStringList { "capt0000005.jpg" });
        QCOMPARE(strays_for(seen, reason::second_result), QStringList { second });
    }

    // A picture whose mask has not come is no group of its own.
    void a_picture_without_its_mask_is_loose()
    {
        const QFileInfoList pictures = eight_pictures().mid(0, 7);
        const tool_result_account::snapshot seen = tool_result_account::look(pictures, {}, 2);
        QCOMPARE(seen.groups.size(), 3);
        QCOMPARE(names(seen.loose), QStringList { "capt0000007.jpg" });
    }

    // A camera picture that is no whole picture (empty, or cut short by a full disk) cannot be
    // freed: its group is never owed, and a broken result of it is not one to hand over again.
    void a_camera_picture_that_is_not_whole_is_never_owed()
    {
        QFileInfoList pictures = eight_pictures();
        const QByteArray jpeg = encoded("JPG");
        QVERIFY(write(pictures.at(2).absoluteFilePath(), QByteArray()));
        QVERIFY(write(pictures.at(7).absoluteFilePath(), jpeg.left(jpeg.size() / 2)));
        pictures = dated(pictures, -60);
        const QFileInfoList results = files(export_folder(), { "capt0000003.jpg" }, QByteArray(""));
        const tool_result_account::snapshot seen = tool_result_account::look(pictures, results, 2);
        QCOMPARE(
            names(seen.broken_pictures()), QStringList({ "capt0000003.jpg", "capt0000008.jpg" }));
        QCOMPARE(seen.broken(), QStringList());
        QCOMPARE(firsts(seen.unfreed()),
            QStringList(
                { "capt0000001.jpg", "capt0000003.jpg", "capt0000005.jpg", "capt0000007.jpg" }));
        tool_result_account account;
        QCOMPARE(firsts(account.owed(seen)), QStringList({ "capt0000001.jpg", "capt0000005.jpg" }));
        QCOMPARE(firsts(account.beyond_freeing(seen)),
            QStringList({ "capt0000003.jpg", "capt0000007.jpg" }));
    }

    // A result that comes back broken is owed again once; once the result of that hand-over
    // comes back broken as well, the program is handed the picture no more, until it is
    // forgotten with the shot or the program.
    void a_picture_whose_result_came_back_broken_twice_is_owed_no_more()
    {
        const QFileInfoList pictures = dated(eight_pictures(), -120);
        const QByteArray png = encoded("PNG");
        const QFileInfoList results
            = dated(files(export_folder(), { "capt0000001.png" }, png.left(10)), -60)
            + files(export_folder(), { "capt0000003.png", "capt0000005.png", "capt0000007.png" });
        const tool_result_account::snapshot first_broken
            = tool_result_account::look(pictures, results, 2);
        const QString first = pictures.at(0).absoluteFilePath();
        tool_result_account account;
        account.sent(first, 2);
        account.taken(first);
        QCOMPARE(firsts(account.owed(first_broken)), QStringList { "capt0000001.jpg" });
        account.came_back_broken(first_broken);
        QCOMPARE(firsts(account.owed(first_broken)), QStringList { "capt0000001.jpg" });
        QCOMPARE(account.beyond_freeing(first_broken), QList<QStringList>());

        files(export_folder(), { "capt0000001.png" }, png.left(20));
        const tool_result_account::snapshot second_broken
            = tool_result_account::look(pictures, dated(results, 0), 2);
        QCOMPARE(account.owed(second_broken), QList<QStringList>());
        QCOMPARE(firsts(account.beyond_freeing(second_broken)), QStringList { "capt0000001.jpg" });
        account.forget();
        QCOMPARE(firsts(account.owed(second_broken)), QStringList { "capt0000001.jpg" });
    }

    // What the program was handed counts as taken once it replied; a closed connection leaves
    // it owed again, as does a result that came back broken; a new program has had nothing.
    void the_program_side()
    {
        const QFileInfoList pictures = eight_pictures();
        const QByteArray png = encoded("PNG");
        QFileInfoList results = files(export_folder(), { "capt0000001.png" });
        results += files(export_folder(), { "capt0000003.png" }, png.left(10));
        const tool_result_account::snapshot seen = tool_result_account::look(pictures, results, 2);
        tool_result_account account;
        QCOMPARE(firsts(account.owed(seen)),
            QStringList({ "capt0000003.jpg", "capt0000005.jpg", "capt0000007.jpg" }));

        const QString third = pictures.at(2).absoluteFilePath();
        const QString fifth = pictures.at(4).absoluteFilePath();
        const QString seventh = pictures.at(6).absoluteFilePath();
        for (const QString& first : { third, fifth, seventh })
            account.sent(first, 2);
        // The broken result's pair is owed again; the others are on their way.
        QCOMPARE(firsts(account.owed(seen)), QStringList { "capt0000003.jpg" });
        QCOMPARE(account.pictures_taken(), 0);
        account.taken(fifth);
        account.taken(fifth);
        QCOMPARE(account.pictures_taken(), 2);
        account.not_delivered(seventh);
        account.not_delivered(fifth);
        QCOMPARE(firsts(account.owed(seen)), QStringList({ "capt0000003.jpg", "capt0000007.jpg" }));
        account.owe_again({ { fifth } });
        QCOMPARE(firsts(account.owed(seen)),
            QStringList({ "capt0000003.jpg", "capt0000005.jpg", "capt0000007.jpg" }));
        account.sent(fifth, 2);
        // A save it refused is counted once per group, and only of a group it was handed.
        QCOMPARE(account.saves_refused(), 0);
        account.taken(fifth, false);
        account.taken(fifth, false);
        account.taken(pictures.at(0).absoluteFilePath(), false);
        QCOMPARE(account.saves_refused(), 1);
        account.forget();
        QVERIFY(!account.handed(fifth));
        QCOMPARE(account.pictures_taken(), 0);
        QCOMPARE(account.saves_refused(), 0);
    }

    // Armed, the account judges the results by what came after the arming, not by the files'
    // times: a result stamped seconds or an hour older than its picture (a camera or program
    // that keeps a capture time, a clock ahead) is the shot's. What the export folder held at
    // the arming is no result of a picture that came after it, and is the result of a picture
    // kept with it.
    void what_came_after_the_arming_is_the_shots_data()
    {
        QTest::addColumn<int>("result_lead");
        QTest::addColumn<bool>("program_names");
        QTest::newRow("2 s older, named") << -2 << true;
        QTest::newRow("an hour older, named") << -3600 << true;
        QTest::newRow("an hour newer, named") << 3600 << true;
        QTest::newRow("2 s older, numbered") << -2 << false;
        QTest::newRow("an hour older, numbered") << -3600 << false;
    }

    void what_came_after_the_arming_is_the_shots()
    {
        QFETCH(int, result_lead);
        QFETCH(bool, program_names);
        const QFileInfoList old = dated(
            files(export_folder(),
                program_names ? QStringList { "capt0000003.png" } : QStringList { "a_0001.png" }),
            -7200);
        tool_result_account account;
        account.arm({}, old);
        const QFileInfoList pictures = eight_pictures();
        QStringList own;
        for (int i = 1; i <= 7; i += 2)
            own << (program_names ? QStringLiteral("capt%1.png").arg(i, 7, 10, QLatin1Char('0'))
                                  : QStringLiteral("cut_%1.png").arg(i));
        if (program_names)
            own.removeAll(QStringLiteral("capt0000003.png"));
        QFileInfoList results = dated(files(export_folder(), own), result_lead);
        const QFileInfoList listing = old + results;
        const tool_result_account::snapshot seen = account.look_at(pictures, listing, 2);
        QCOMPARE(seen.by_name, program_names);
        QCOMPARE(names(seen.results()), names(absolute(results)));
        QCOMPARE(strays_for(seen, reason::before_picture), names(absolute(old)));
        QCOMPARE(seen.arrived.size(), results.size());
        // Without the arming (the static look, as after a restart) no file's time decides
        // whose it is: whatever the lead, the result named after a picture is its, and the
        // numbered ones go by their order (five for four positions: order cannot tell).
        const tool_result_account::snapshot without_arming
            = tool_result_account::look(pictures, listing, 2);
        QCOMPARE(without_arming.by_name, program_names);
        QCOMPARE(without_arming.freed(), 4);
        QCOMPARE(strays_for(without_arming, reason::before_picture), QStringList());
        QCOMPARE(without_arming.order_unsure, !program_names);
    }

    // Pictures and results kept from a run before lie in the folders at the arming: the results
    // are theirs, whatever their times say (a camera clock an hour ahead of the program's).
    void results_kept_at_the_arming_with_their_pictures_data()
    {
        QTest::addColumn<int>("lead");
        QTest::addColumn<bool>("counted");
        QTest::newRow("newer") << 60 << true;
        QTest::newRow("2 s older") << -2 << true;
        QTest::newRow("25 s older") << -25 << true;
        QTest::newRow("an hour older") << -3600 << true;
    }

    void results_kept_at_the_arming_with_their_pictures()
    {
        QFETCH(int, lead);
        QFETCH(bool, counted);
        const QFileInfoList pictures = dated(eight_pictures(), -7200);
        const QFileInfoList results
            = dated(files(export_folder(), { "capt0000001.png" }), -7200 + lead);
        for (const bool armed : { true, false }) {
            tool_result_account account;
            if (armed)
                account.arm(pictures, results);
            const tool_result_account::snapshot seen = account.look_at(pictures, results, 2);
            QCOMPARE(seen.freed(), counted ? 1 : 0);
            QCOMPARE(strays_for(seen, reason::before_picture),
                counted ? QStringList() : QStringList { "capt0000001.png" });
        }
    }

    // Results that keep no names are matched by their order only where their number fits the
    // groups, or where the program numbers on after the pairs handed to it again: never beyond
    // the last position, never two to one, and nothing is owed blind.
    void order_never_files_a_result_at_another_position()
    {
        const QFileInfoList pictures = eight_pictures();
        const QByteArray png = encoded("PNG");
        tool_result_account account;
        account.arm(pictures, {});
        // One missing in the middle: which cannot be told.
        QFileInfoList results
            = files(export_folder(), { "cut_0001.png", "cut_0002.png", "cut_0003.png" });
        tool_result_account::snapshot seen = account.look_at(pictures, results, 2);
        QVERIFY(!seen.by_name);
        QVERIFY(seen.order_unsure);
        QCOMPARE(account.owed(seen), QList<QStringList>());
        // One more than the positions, no hand-over to explain it.
        results += files(export_folder(), { "cut_0004.png", "cut_0005.png" });
        seen = account.look_at(pictures, results, 2);
        QVERIFY(seen.order_unsure);
        QCOMPARE(names(seen.unplaced), QStringList { "cut_0005.png" });
        QCOMPARE(names(seen.results()),
            QStringList({ "cut_0001.png", "cut_0002.png", "cut_0003.png", "cut_0004.png" }));
        QCOMPARE(seen.position_of(results.last().absoluteFilePath()), -1);
        QCOMPARE(account.owed(seen), QList<QStringList>());

        // The fourth written broken, and reported: its pair is owed again, handed over, and its
        // second result, numbered on, takes its position.
        QVERIFY(QFile::remove(results.last().absoluteFilePath()));
        results.removeLast();
        QVERIFY(write(results.last().absoluteFilePath(), png.left(png.size() / 2)));
        results = absolute(results);
        // One report for each result saved.
        for (int i = 0; i < results.size(); ++i)
            account.saved_reported(results);
        seen = account.look_at(pictures, results, 2);
        QVERIFY(!seen.order_unsure);
        QCOMPARE(names(seen.broken()), QStringList { "cut_0004.png" });
        QCOMPARE(firsts(account.owed(seen)), QStringList { "capt0000007.jpg" });
        account.came_back_broken(seen);
        results += files(export_folder(), { "cut_0005.png" });
        // Its place is known until the shot is armed anew, whatever the program's side forgets.
        account.forget();
        seen = account.look_at(pictures, results, 2);
        QVERIFY(!seen.order_unsure);
        QCOMPARE(names(seen.results()),
            QStringList({ "cut_0001.png", "cut_0002.png", "cut_0003.png", "cut_0005.png" }));
        QCOMPARE(strays_for(seen, reason::second_result), QStringList { "cut_0004.png" });
        QCOMPARE(seen.freed(), 4);
    }

    // A result not whole yet whose writer has not reported it is neither whole nor broken: its
    // pair is not owed again. Reported as it stands, it is broken.
    void a_result_being_written_is_not_judged()
    {
        const QFileInfoList pictures = eight_pictures();
        const QByteArray png = encoded("PNG");
        tool_result_account account;
        account.arm(pictures, {});
        QFileInfoList results
            = files(export_folder(), { "capt0000001.png", "capt0000003.png", "capt0000005.png" });
        for (int i = 0; i < results.size(); ++i)
            account.saved_reported(results);
        results += files(export_folder(), { "capt0000007.png" }, png.left(png.size() / 2));
        tool_result_account::snapshot seen = account.look_at(pictures, results, 2);
        QCOMPARE(names(seen.writing), QStringList { "capt0000007.png" });
        QCOMPARE(seen.broken(), QStringList());
        QCOMPARE(seen.freed(), 3);
        QCOMPARE(account.owed(seen), QList<QStringList>());
        account.came_back_broken(seen);
        QCOMPARE(account.beyond_freeing(seen), QList<QStringList>());

        account.saved_reported(absolute(results));
        seen = account.look_at(pictures, absolute(results), 2);
        QCOMPARE(seen.writing, QStringList());
        QCOMPARE(names(seen.broken()), QStringList { "capt0000007.png" });
        QCOMPARE(firsts(account.owed(seen)), QStringList { "capt0000007.jpg" });
        // Written on after the report: being written again.
        QVERIFY(write(results.last().absoluteFilePath(), png.left(png.size() / 2 + 7)));
        seen = account.look_at(pictures, absolute(results), 2);
        QCOMPARE(names(seen.writing), QStringList { "capt0000007.png" });
    }

    // The program ended while it wrote a result, or its connection closed and took the report
    // with it: no report comes. The result is not judged while it may still be written; once two
    // looks found it unchanged for the settling time it is broken, and its pair is owed again.
    void a_result_no_report_comes_for_is_judged_once_it_stands_still()
    {
        const QFileInfoList pictures = eight_pictures();
        const QByteArray png = encoded("PNG");
        tool_result_account account;
        qint64 now = 1000;
        account.set_clock([&now] { return now; });
        account.arm(pictures, {});
        QFileInfoList results
            = files(export_folder(), { "capt0000001.png", "capt0000003.png", "capt0000005.png" });
        for (int i = 0; i < results.size(); ++i)
            account.saved_reported(results);
        results += files(export_folder(), { "capt0000007.png" }, png.left(png.size() / 2));
        tool_result_account::snapshot seen = account.look_at(pictures, results, 2);
        QCOMPARE(names(seen.writing), QStringList { "capt0000007.png" });
        now += tool_result_account::settle_ms - 1;
        seen = account.look_at(pictures, results, 2);
        QCOMPARE(names(seen.writing), QStringList { "capt0000007.png" });
        QCOMPARE(account.owed(seen), QList<QStringList>());
        now += 1;
        seen = account.look_at(pictures, results, 2);
        QCOMPARE(seen.writing, QStringList());
        QCOMPARE(names(seen.broken()), QStringList { "capt0000007.png" });
        QCOMPARE(firsts(account.owed(seen)), QStringList { "capt0000007.jpg" });
        // Written on, it may be being written again: the time it stands still starts anew.
        QVERIFY(write(results.last().absoluteFilePath(), png.left(png.size() / 2 + 9)));
        now += tool_result_account::settle_ms;
        seen = account.look_at(pictures, absolute(results), 2);
        QCOMPARE(names(seen.writing), QStringList { "capt0000007.png" });
    }

    // A file with a camera picture's bytes is a copy under any name and type; the one named after
    // the pair's first picture is its result, also when a newer one is named after the second:
    // that one the program made of pictures paired otherwise (its second picture first).
    void the_programs_own_result_beats_a_file_placed_beside_it()
    {
        const QFileInfoList pictures = dated(eight_pictures(), -60);
        QFile camera_picture(pictures.at(2).absoluteFilePath());
        QVERIFY(camera_picture.open(QIODevice::ReadOnly));
        const QFileInfoList own = dated(
            files(export_folder(),
                { "capt0000001.png", "capt0000003.png", "capt0000005.png", "capt0000007.png" }),
            -30);
        QFile first_result(own.at(0).absoluteFilePath());
        QVERIFY(first_result.open(QIODevice::ReadOnly));
        const QFileInfoList placed
            = files(export_folder(), { "capt0000004.png" }, camera_picture.readAll())
            + files(export_folder(), { "capt0000008.png" }, first_result.readAll());
        QFileInfoList listing = own + placed;
        std::sort(listing.begin(), listing.end(),
            [](const QFileInfo& a, const QFileInfo& b) { return a.fileName() < b.fileName(); });
        const tool_result_account::snapshot seen = tool_result_account::look(pictures, listing, 2);
        QVERIFY(seen.by_name);
        QCOMPARE(names(seen.results()), names(absolute(own)));
        QCOMPARE(strays_for(seen, reason::copy_of_picture), QStringList { "capt0000004.png" });
        QCOMPARE(strays_for(seen, reason::other_pairing), QStringList { "capt0000008.png" });
        QCOMPARE(strays_for(seen, reason::second_result), QStringList());
    }
};

QTEST_MAIN(tst_tool_result_account)
#include "tst_tool_result_account.moc"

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
        QTest::newRow("JPEG cut to half") << jpeg.left(jpeg.size() / 2) << false;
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

    // A picture whose mask has not come is no group of its own.
    void a_picture_without_its_mask_is_loose()
    {
        const QFileInfoList pictures = eight_pictures().mid(0, 7);
        const tool_result_account::snapshot seen = tool_result_account::look(pictures, {}, 2);
        QCOMPARE(seen.groups.size(), 3);
        QCOMPARE(names(seen.loose), QStringList { "capt0000007.jpg" });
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
        account.forget();
        QVERIFY(!account.handed(fifth));
        QCOMPARE(account.pictures_taken(), 0);
    }
};

QTEST_MAIN(tst_tool_result_account)
#include "tst_tool_result_account.moc"

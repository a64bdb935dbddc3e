/*
 * Pins the tables in ov::exiftool_data and then the results of
 * ov::exiftool::remove_nonwriteable_tags. Qt Test runs the private slots itself: a slot ending in
 * _data fills a table of rows, and the slot of the same name without the suffix runs once per row,
 * fetching the columns by name. The order checked in the forbidden tag table is what the binary
 * search in the membership test depends on.
 */
#include "ov/exiftool/exiftool.h"
#include "ov/exiftool/exiftool_data.h"

#include <QtCore/QCryptographicHash>
#include <QtTest/QtTest>

#include <algorithm>
#include <string>

using tag_map = ov::exiftool::tag_map;
// QTest keeps column values by metatype, so addColumn<tag_map> and QFETCH(tag_map, ...) need this
// declaration to compile.
Q_DECLARE_METATYPE(tag_map)

class tst_exiftool_filter : public QObject {
    Q_OBJECT

private slots:
    void forbidden_tags_table()
    {
        const auto& tags = ov::exiftool_data::forbidden_tags;
        // QCOMPARE leaves the slot when it fails, so front() and back() are reached only with a
        // table of the right size.
        QCOMPARE(tags.size(), std::size_t(9456));
        QCOMPARE(tags.front(), std::string_view("A100DataOffset"));
        QCOMPARE(tags.back(), std::string_view("ZoomPos"));
        // Lookups search it, so it must be strictly ascending by byte value.
        QVERIFY(std::adjacent_find(tags.begin(), tags.end(),
                    [](std::string_view a, std::string_view b) { return !(a < b); })
            == tags.end());
        // all_of is true for an empty range, hence the separate test for an empty name. The
        // offending name becomes the failure message.
        for (std::string_view name : tags) {
            QVERIFY2(!name.empty()
                    && std::all_of(name.begin(), name.end(),
                        [](char c) {
                            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
                                || (c >= '0' && c <= '9') || c == '_' || c == '-';
                        }),
                std::string(name).c_str());
        }
        // The content as shipped: a changed, dropped or added name changes the digest.
        QCryptographicHash digest(QCryptographicHash::Sha1);
        // The newline goes between names and not after the last, so a shifted boundary shows:
        // "ab", "c" hashes as "ab\nc", but "a", "bc" as "a\nbc".
        for (std::size_t i = 0; i < tags.size(); ++i) {
            if (i > 0)
                digest.addData("\n", 1);
            // A string_view need not end in a null byte, so the length is passed along.
            digest.addData(tags[i].data(), int(tags[i].size()));
        }
        QCOMPARE(digest.result().toHex(), QByteArray("86c2dbec84fb4eb6e9221b1f5b3ba02a3f58a573"));
    }

    void forbidden_tags_membership_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("listed");
        for (const char* writable :
            { "Artist", "Copyright", "UserComment", "Orientation", "Software", "CreatorTool" })
            QTest::newRow(writable) << QString::fromLatin1(writable) << false;
        for (const char* read_only :
            { "FileSize", "FileType", "MIMEType", "ExifToolVersion", "Megapixels" })
            QTest::newRow(read_only) << QString::fromLatin1(read_only) << true;
        // Near misses of FileSize: the search compares whole names byte by byte, so another case,
        // a missing last letter or an extra one must each give false.
        QTest::newRow("other case") << QStringLiteral("filesize") << false;
        QTest::newRow("prefix only") << QStringLiteral("FileSiz") << false;
        QTest::newRow("longer") << QStringLiteral("FileSizeX") << false;
    }

    void forbidden_tags_membership()
    {
        QFETCH(QString, name);
        QFETCH(bool, listed);
        const auto& tags = ov::exiftool_data::forbidden_tags;
        const std::string key = name.toStdString();
        QCOMPARE(std::binary_search(tags.begin(), tags.end(), std::string_view(key)), listed);
    }

    void other_tables()
    {
        const auto& extensions = ov::exiftool_data::writable_file_extensions;
        QCOMPARE(extensions.size(), std::size_t(97));
        // Iteration follows byte order, where digits come before letters, so "3g2" leads.
        QCOMPARE(*extensions.begin(), std::string_view("3g2"));
        QCOMPARE(*extensions.rbegin(), std::string_view("xmp"));
        for (const char* e : { "jpg", "jpeg", "tif", "tiff", "png", "dng", "cr2", "heic" })
            QVERIFY2(extensions.count(e) == 1, e);
        QCOMPARE(extensions.count("bmp"), std::size_t(0));
        // Extensions are held in lower case and looked up exactly; "JPG" is absent although "jpg"
        // is present.
        QCOMPARE(extensions.count("JPG"), std::size_t(0));

        const auto& file_tags = ov::exiftool_data::filesystem_tags;
        QCOMPARE(file_tags.size(), std::size_t(3));
        QCOMPARE(file_tags[0], std::string_view("FileAccessDate"));
        QCOMPARE(file_tags[1], std::string_view("FileCreateDate"));
        QCOMPARE(file_tags[2], std::string_view("FileModifyDate"));
    }

    void remove_nonwriteable_tags_data()
    {
        QTest::addColumn<tag_map>("tags");
        QTest::addColumn<bool>("keep_file_tags");
        QTest::addColumn<tag_map>("expected");

        QTest::newRow("empty") << tag_map {} << false << tag_map {};
        QTest::newRow("read-only tag dropped") << tag_map { { "Artist", "A. Person" },
            { "FileSize", "12 kB" } } << false << tag_map { { "Artist", "A. Person" } };
        const tag_map location { { "FileName", "a.jpg" }, { "Directory", "/x" },
            { "Copyright", "c" } };
        QTest::newRow("file location dropped")
            << location << false << tag_map { { "Copyright", "c" } };
        QTest::newRow("file location kept") << location << true << location;
        // The flag is true here, yet the look tags still go, so it does not switch off the rest of
        // the filter. Plain "Look" stays, which a bare test for that prefix would get wrong.
        QTest::newRow("look tags")
            << tag_map { { "LookName", "x" }, { "LookUuid", "y" }, { "OverrideLookVignette", "z" },
                   { "LookParametersToneCurvePV2012Red", "r" }, { "Look", "kept" } }
            << true << tag_map { { "Look", "kept" } };
        QTest::newRow("encoding and thumbnail") << tag_map {
            { "SamplesPerPixel", "3" }, { "Compression", "JPEG" }, { "RowsPerStrip", "8" },
            { "BitsPerSample", "8" }, { "ThumbnailLength", "1" }, { "ThumbnailOffset", "2" },
            { "PhotoshopThumbnail", "b" }, { "Orientation", "Horizontal (normal)" }
        } << false << tag_map { { "Orientation", "Horizontal (normal)" } };
        // Names are matched exactly as keys: "File:FileSize" and "filesize" both survive, even
        // with keep_file_tags false.
        QTest::newRow("group prefix and letter case never match")
            << tag_map { { "File:FileSize", "1" }, { "filesize", "2" }, { "FILENAME", "3" },
                   { "System:FileName", "4" } }
            << false
            << tag_map { { "File:FileSize", "1" }, { "filesize", "2" }, { "FILENAME", "3" },
                   { "System:FileName", "4" } };
        // Only the key decides: Title stays though its value is "FileSize", and ExifToolVersion
        // goes though its value is empty.
        QTest::newRow("values play no part")
            << tag_map { { "UserComment", "" }, { "ExifToolVersion", "" }, { "Title", "FileSize" } }
            << false << tag_map { { "UserComment", "" }, { "Title", "FileSize" } };
        // The two ends of the sorted table are where a search with a wrong bound would miss.
        QTest::newRow("first and last names of the table") << tag_map { { "A100DataOffset", "1" },
            { "ZoomPos", "2" }, { "Make", "m" } } << false << tag_map { { "Make", "m" } };
    }

    void remove_nonwriteable_tags()
    {
        QFETCH(tag_map, tags);
        QFETCH(bool, keep_file_tags);
        QFETCH(tag_map, expected);
        // Copied before the call so that the last comparison can show the argument was left
        // unchanged.
        const tag_map before = tags;
        QCOMPARE(ov::exiftool::remove_nonwriteable_tags(tags, keep_file_tags), expected);
        QCOMPARE(tags, before);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_exiftool_filter)
#include "tst_exiftool_filter.moc"

/*
 * Runs the bridge against the installed ExifTool and checks what ends up in real picture files.
 * Small templates are drawn once and tests work on copies of them. Results are read back through a
 * separate reader as well as through the bridge, so a mistake the bridge makes alike in writing
 * and reading still shows. Other tests kill the process, let it quit at once, call the bridge from
 * inside its own wait or from several threads, or change the environment it starts in. cleanup()
 * clears the script setting after each test, so the next bridge starts from the default.
 */
#include "ov/exiftool/exiftool.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QtTest>

#include "support/event_wait.h"
#include "support/exiftool_reader.h"

#include <atomic>
#include <iostream>
#include <locale.h>
#include <memory>
#include <sstream>
#include <csignal>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using tag_map = ov::exiftool::tag_map;
// QTest::addColumn and QFETCH carry their values through QMetaType, which has to know the type
// before tag_map can be a column.
Q_DECLARE_METATYPE(tag_map)

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so a comparison of
// before and after says something only where the file is known to exist.
QByteArray file_bytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QMap<QString, QString> parse_short_listing(const QByteArray& output)
{
    QMap<QString, QString> result;
    // The name is the first run of non-blanks and the value is all that follows the colon and one
    // blank: "Title   : a: b" gives "Title" and "a: b". Lines of another shape are skipped, and a
    // repeated name keeps its last value.
    static const QRegularExpression line(QStringLiteral("^(\\S+)\\s*: (.*)$"));
    for (const QString& text : QString::fromUtf8(output).split('\n')) {
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch())
            result.insert(match.captured(1), match.captured(2));
    }
    return result;
}

// Whether the process has exited (a zombie not yet reaped by its parent counts as exited).
bool has_exited(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The program name stands in parentheses and may itself hold blanks or parentheses, so the
    // search runs from the end. In "4711 (perl) Z 1" the state is two characters after the last
    // ')'. Text without a ')' counts as an ended process.
    const int after_name = text.lastIndexOf(')');
    return after_name < 0 || text.mid(after_name + 2, 1) == "Z";
}

} // namespace

// One object serves the whole run, so the temporary folder, the templates and the counter are
// shared by all tests and rows. The folder and everything in it goes when the object is destroyed.
class tst_exiftool : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Folder of the template pictures, filled by initTestCase(); fixture() depends on it.
    QString templates;
    // Shared by pictures, gates and other generated files. Their numbers can have gaps, but no two
    // generated names clash.
    int fixture_count = 0;
    // Apart from the bridge under test.
    test_support::exiftool_reader reader;

    // Tags of the file as `exiftool -s` prints them.
    QMap<QString, QString> read_back(const QString& path, const QStringList& tags)
    {
        // A tag the file does not have gets no line in the output and so no entry in the map.
        // value() then gives an empty string, which is how the tests check that a tag is absent.
        QStringList options { QStringLiteral("-s") };
        for (const QString& tag : tags)
            options << QLatin1Char('-') + tag;
        QByteArray output;
        reader.read(options, path, &output);
        return parse_short_listing(output);
    }

    // A fresh copy of the small picture of the given format ("jpg", "tif", "png").
    QString fixture(const QString& format, const QString& name = QString())
    {
        const QString file_name = name.isEmpty()
            ? QStringLiteral("picture_%1.%2").arg(++fixture_count).arg(format)
            : name;
        // The name may bring a subfolder with it, so the folder is made first. QFile::copy() does
        // not overwrite, so a picture left under the same fixed name has to be removed before the
        // copy. An empty result means that the copy failed.
        const QString path = dir.filePath(file_name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile::remove(path);
        if (!QFile::copy(templates + QStringLiteral("/template.") + format, path))
            return QString();
        return path;
    }

    // An argument block for execute_raw_command whose condition holds the command inside
    // the real ExifTool until something is written into the FIFO `gate`.
    static QString gated(const QString& gate, const QString& copyright)
    {
        // Opening a FIFO for reading blocks until a writer opens it, and this is what holds the
        // command. The line then read, such as "go", is true for Perl and lets the write happen;
        // if the FIFO cannot be opened, the 0 makes the condition fail. Both values go into one
        // arg() call, so a percent sign in the first is not taken for a place marker of the
        // second.
        return QStringLiteral("-if\nopen(GATE, '<', '%1') ? scalar(<GATE>) : 0\n-Copyright=%2\n")
            .arg(gate, copyright);
    }

    QString make_gate()
    {
        const QString gate = dir.filePath(QStringLiteral("gate_%1").arg(++fixture_count));
        // Nobody has the FIFO open yet, so a command gated on it waits until a test opens it for
        // writing or kills the process.
        if (mkfifo(QFile::encodeName(gate).constData(), 0600) != 0)
            return QString();
        return gate;
    }

private slots:
    void initTestCase()
    {
        // The default QSettings constructor finds its storage by these two names, so they must be
        // set before any test or cleanup() uses it. application_info() also expects them, joined
        // by " - ".
        QCoreApplication::setOrganizationName(QStringLiteral("Orvantis"));
        QCoreApplication::setApplicationName(QStringLiteral("Tessaline"));
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty(),
            "exiftool must be on the search path");
        QVERIFY(dir.isValid());
        // gated() puts the path between single quotes in Perl code, where a quote in the path
        // would end the string.
        QVERIFY(!dir.path().contains(QLatin1Char('\'')));
        templates = dir.filePath(QStringLiteral("templates"));
        QVERIFY(QDir().mkpath(templates));
        for (const char* format : { "jpg", "tif", "png" }) {
            const QString target = templates + QStringLiteral("/template.") + format;
            // The width of 16 is checked again in read_parses_answer_lines().
            QCOMPARE(QProcess::execute(QStringLiteral("/usr/bin/convert"),
                         { QStringLiteral("-size"), QStringLiteral("16x12"),
                             QStringLiteral("gradient:red-blue"), target }),
                0);
            QVERIFY(QFileInfo(target).size() > 0);
        }
    }

    void cleanup()
    {
        // Runs after a failed test too. QVERIFY and QCOMPARE leave a test function early, so a
        // test cannot be relied on to remove its own script path.
        QSettings().remove(QLatin1String(ov::exiftool::script_path_key));
        QDir::setCurrent(dir.path());
    }

    void write_and_read_back_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("user_comment");
        QTest::addColumn<QString>("copyright");

        // Characters that mean something somewhere along the way: quotes to a shell, '=' and '<'
        // to ExifTool's assignments, '$' to its expressions, "%1" to QString::arg(). They all have
        // to arrive as plain text.
        const QString comment = QStringLiteral("Projekt Größe \"Ä\" 'ö' a=b c==d <x> $FileName %1");
        const QString copyright = QStringLiteral("© Müller & Söhne = \"Studio\"");
        for (const char* format : { "jpg", "tif", "png" }) {
            QTest::newRow(format) << format << QString() << comment << copyright;
            QTest::newRow(
                qPrintable(QStringLiteral("%1, spaces and non-ASCII in the path").arg(format)))
                << format << QStringLiteral("Ordner mit Lücken/Bild Nr. 1 – Ärger.%1").arg(format)
                << comment << copyright;
        }
        // Values that look like options. "-execute" ends a command in ExifTool's argument stream
        // when it stands on a line of its own; as a value it must be stored like any other text.
        QTest::newRow("dashes and percent signs")
            << "jpg" << QString() << QStringLiteral("-UserComment=x --y %2 100%")
            << QStringLiteral("-execute");
        // In stay-open mode ExifTool closes an answer with a line such as "{ready}" or "{ready3}".
        // The same text inside a value must not be taken for the end of the answer.
        QTest::newRow("ready markers inside values")
            << "jpg" << QString() << QStringLiteral("ends with {ready}")
            << QStringLiteral("{ready3}");
        QTest::newRow("outer white space and empty copyright")
            << "jpg" << QString() << QStringLiteral("kept inside  two  blanks") << QString();
    }

    void write_and_read_back()
    {
        QFETCH(QString, format);
        QFETCH(QString, name);
        QFETCH(QString, user_comment);
        QFETCH(QString, copyright);

        ov::exiftool bridge;
        const QString path = fixture(format, name);
        QVERIFY(!path.isEmpty());
        tag_map tags { { "UserComment", user_comment.toStdString() } };
        if (!copyright.isEmpty())
            tags["Copyright"] = copyright.toStdString();
        QVERIFY(bridge.write_exif_data(path, tags));

        const auto written
            = read_back(path, { QStringLiteral("UserComment"), QStringLiteral("Copyright") });
        QCOMPARE(written.value(QStringLiteral("UserComment")), user_comment);
        QCOMPARE(written.value(QStringLiteral("Copyright")), copyright);

        // The bridge reads back the same, and its next answers still belong to their commands.
        const tag_map read = bridge.read_exif_data(path, false, false);
        // at() throws for a missing tag, so a lost tag cannot pass for an empty value.
        QCOMPARE(QString::fromStdString(read.at("UserComment")), user_comment);
        QCOMPARE(read.count("Copyright"), std::size_t(copyright.isEmpty() ? 0 : 1));
        // FileName comes from the file asked about, so it shows that this answer belongs to this
        // command and not to the write before it.
        QCOMPARE(QString::fromStdString(read.at("FileName")), QFileInfo(path).fileName());
        // With the second argument true the keys carry their group, "ExifIFD:UserComment", and the
        // bare name is no longer there.
        const tag_map grouped = bridge.read_exif_data(path, true, false);
        QCOMPARE(QString::fromStdString(grouped.at("ExifIFD:UserComment")), user_comment);
        QCOMPARE(grouped.count("UserComment"), std::size_t(0));
    }

    void read_parses_answer_lines()
    {
        ov::exiftool bridge;
        const QString path = fixture(QStringLiteral("jpg"));
        // The equals signs inside the values must not confuse the parsing: "a=b" stays whole, and
        // "  x = y  " loses its outer blanks but keeps the inner ones.
        QVERIFY(bridge.write_exif_data(path, { { "Title", "a=b" }, { "Artist", "  x = y  " } }));
        const tag_map read = bridge.read_exif_data(path, false, false);
        QCOMPARE(read.at("Title"), std::string("a=b"));
        QCOMPARE(read.at("Artist"), std::string("x = y"));
        QCOMPARE(read.at("FileType"), std::string("JPEG"));
        QCOMPARE(read.at("ImageWidth"), std::string("16"));
        // A brace in a key would be a ready marker taken for a tag, and an equals sign would mean
        // a line split in the wrong place.
        for (const auto& [key, value] : read) {
            QVERIFY2(!key.empty() && key.find('{') == std::string::npos, key.c_str());
            QVERIFY2(key.find('=') == std::string::npos, key.c_str());
        }
    }

    // A stored value that spans lines, one of them a ready line, arrives on one line and
    // cannot cut an answer short or leak into the next one.
    void multi_line_value_with_ready_line()
    {
        // The comment is stored by a separate run of ExifTool, because the bridge refuses values
        // with line feeds. Option -E decodes "&#xa;" to a line feed, so the stored value has four
        // lines: "one", "{ready2}", "{ready}" and "-Artist=forged".
        const QString forged = fixture(QStringLiteral("jpg"));
        const QString plain = fixture(QStringLiteral("jpg"));
        QCOMPARE(
            QProcess::execute(QStringLiteral("exiftool"),
                { QStringLiteral("-q"), QStringLiteral("-overwrite_original"), QStringLiteral("-E"),
                    QStringLiteral("-UserComment=one&#xa;{ready2}&#xa;{ready}&#xa;-Artist=forged"),
                    forged }),
            0);
        ov::exiftool bridge;
        QVERIFY(bridge.write_exif_data(plain, { { "Artist", "plain" } }));
        // The two files take turns. If an answer were cut short at a forged marker, its rest would
        // be read as the start of the next one, and FileName or Artist would then belong to the
        // wrong picture. Repeating it also meets the markers at different points in the run of
        // commands.
        for (int round = 0; round < 3; ++round) {
            const tag_map first = bridge.read_exif_data(forged, false, false);
            // This picture was never given an Artist, so an entry could come only from the last
            // line of the comment.
            QCOMPARE(first.count("Artist"), std::size_t(0));
            QVERIFY(QString::fromStdString(first.at("UserComment")).contains("{ready2}"));
            QCOMPARE(first.at("FileName"), QFileInfo(forged).fileName().toStdString());
            const tag_map second = bridge.read_exif_data(plain, false, false);
            QCOMPARE(second.at("Artist"), std::string("plain"));
            QCOMPARE(second.at("FileName"), QFileInfo(plain).fileName().toStdString());
        }
    }

    void numeric_value_suffix()
    {
        ov::exiftool bridge;
        const QString path = fixture(QStringLiteral("jpg"));
        // The '#' makes ExifTool take 6 as the raw number. Without it the value is expected in its
        // printed form, the "Rotate 90 CW" that the reader shows below.
        QVERIFY(bridge.write_exif_data(path, { { "Orientation#", "6" } }));
        QCOMPARE(
            read_back(path, { QStringLiteral("Orientation") }).value(QStringLiteral("Orientation")),
            QStringLiteral("Rotate 90 CW"));
    }

    void empty_map_still_runs()
    {
        ov::exiftool bridge;
        const QString path = fixture(QStringLiteral("jpg"));
        const QByteArray before = file_bytes(path);
        // Having nothing to write counts as success, and the file must stay the same byte for
        // byte.
        QVERIFY(bridge.write_exif_data(path, {}));
        QCOMPARE(file_bytes(path), before);
    }

    void failed_writes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::newRow("text file") << "notes.txt" << QByteArray("not a picture\n") << true;
        // FF D8 is how a JPEG starts, but no JPEG follows. The length is given because the array
        // is to hold 19 bytes: the 2 of the marker, 16 characters and the literal's closing zero.
        QTest::newRow("garbage named .jpg")
            << "broken.jpg" << QByteArray("\xff\xd8 no picture here", 19) << true;
        QTest::newRow("missing file") << "missing.jpg" << QByteArray() << false;
    }

    void failed_writes()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        const QString path = dir.filePath(name);
        if (exists) {
            // The file is closed at the end of this block, so its content is on disk before
            // ExifTool opens it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(content);
        }
        ov::exiftool bridge;
        QVERIFY(!bridge.write_exif_data(path, { { "Copyright", "c" } }));
        // A failed write must neither remove an existing file nor create the missing one.
        QCOMPARE(QFileInfo::exists(path), exists);
        if (exists)
            QCOMPARE(file_bytes(path), content);
        // The failure was the file's, not the bridge's.
        const QString picture = fixture(QStringLiteral("jpg"));
        QVERIFY(bridge.write_exif_data(picture, { { "Copyright", "after" } }));
        QCOMPARE(
            bridge.read_exif_data(picture, false, false).at("Copyright"), std::string("after"));
    }

    // A tagged copy into a new file: the picture stays as it was and nothing is left beside it;
    // a copy that cannot be written says why, in ExifTool's words, and leaves no file.
    void tagged_copy_leaves_the_picture_alone()
    {
        ov::exiftool bridge;
        const QString path = fixture(QStringLiteral("jpg"));
        const QByteArray before = file_bytes(path);
        const QString copy = dir.filePath(QStringLiteral(".copy_%1.new").arg(++fixture_count));
        // Starts with a text so that the empty string after the call proves that success clears
        // it.
        QString error = QStringLiteral("unchanged");
        QVERIFY(bridge.write_exif_data_to(path, copy, { { "UserComment", "P V" } }, &error));
        QCOMPARE(error, QString());
        QCOMPARE(file_bytes(path), before);
        QCOMPARE(read_back(copy, { QStringLiteral("UserComment") }).value("UserComment"),
            QStringLiteral("P V"));
        // ExifTool's own name for the temporary file it writes beside a picture it changes in
        // place.
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("_exiftool_tmp")));

        // The copy's name is taken: nothing is replaced.
        const QByteArray copied = file_bytes(copy);
        QVERIFY(!bridge.write_exif_data_to(path, copy, { { "UserComment", "again" } }, &error));
        QVERIFY2(error.contains(QLatin1String("already exists")), qPrintable(error));
        QCOMPARE(file_bytes(copy), copied);

        // Not a picture.
        const QString text = dir.filePath(QStringLiteral("notes_%1.jpg").arg(++fixture_count));
        {
            QFile file(text);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a picture\n");
        }
        // Takes the number of the text file above; the different prefix keeps the names apart.
        const QString nothing = dir.filePath(QStringLiteral(".nothing_%1.new").arg(fixture_count));
        QVERIFY(!bridge.write_exif_data_to(text, nothing, { { "UserComment", "x" } }, &error));
        // On its own ExifTool prints the reason between an "Error:" prefix and the file's path.
        // The text handed back begins with the reason and leaves the path out.
        QVERIFY2(error.startsWith(QLatin1String("Not a valid JPG")), qPrintable(error));
        QVERIFY(!error.contains(text));
        QVERIFY(!QFileInfo::exists(nothing));
    }

    // ExifTool takes its arguments one per line, so a line break inside a value or name would
    // begin a new argument: "one\n-Artist=injected" would set Artist as well. Each row names the
    // warning expected for its odd part.
    void refused_arguments_data()
    {
        QTest::addColumn<tag_map>("tags");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");

        // Every map but the last holds one good tag: an odd tag is left out on its own.
        QTest::newRow("line feed in a value")
            << tag_map { { "Copyright", "kept" }, { "UserComment", "one\n-Artist=injected" } }
            << QString() << "refused the value of UserComment";
        QTest::newRow("carriage return in a value")
            << tag_map { { "Copyright", "kept" }, { "UserComment", "one\r-Artist=injected" } }
            << QString() << "refused the value of UserComment";
        QTest::newRow("line feed in a name")
            << tag_map { { "Artist\n-Copyright", "x" }, { "Copyright", "kept" } } << QString()
            << "refused the tag name";
        QTest::newRow("blank in a name")
            << tag_map { { "Copyright", "kept" }, { "User Comment", "x" } } << QString()
            << "refused the tag name";
        // With '<' in place of '=' ExifTool copies the value of another tag, here the file's name,
        // instead of storing a given text.
        QTest::newRow("copy from another tag")
            << tag_map { { "Copyright", "kept" }, { "Copyright<FileName", "" } } << QString()
            << "refused the tag name";
        QTest::newRow("option instead of a name") << tag_map { { "-delete_original!", "" },
            { "Copyright", "kept" } } << QString() << "refused the tag name";
        QTest::newRow("empty name") << tag_map { { "", "x" }, { "Copyright", "kept" } } << QString()
                                    << "refused the tag name";
        QTest::newRow("empty group") << tag_map { { ":Artist", "x" }, { "Copyright", "kept" } }
                                     << QString() << "refused the tag name";
        // A path cannot be left out as a tag can, so here the whole command is refused.
        QTest::newRow("line feed in the path")
            << tag_map { { "Copyright", "x" } } << QStringLiteral("two\nlines.jpg")
            << "refused the path";
    }

    void refused_arguments()
    {
        QFETCH(tag_map, tags);
        QFETCH(QString, name);
        QFETCH(QString, message);

        ov::exiftool bridge;
        const QString path = fixture(QStringLiteral("jpg"), name);
        QVERIFY(!path.isEmpty());
        const QByteArray before = file_bytes(path);
        // Has to be announced before the call that warns, and the test fails if the warning does
        // not come. The text is escaped because it is meant literally, not as a pattern.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(message)));
        // Rows without a name have an odd tag: the write succeeds and just that tag is missing.
        // The row with a name has an odd path: the write fails, the file keeps its bytes and a
        // read gives an empty map.
        if (name.isEmpty()) {
            QVERIFY(bridge.write_exif_data(path, tags));
            const QMap<QString, QString> written = read_back(path,
                { QStringLiteral("Copyright"), QStringLiteral("Artist"),
                    QStringLiteral("UserComment") });
            QCOMPARE(written.value(QStringLiteral("Copyright")), QStringLiteral("kept"));
            QCOMPARE(written.value(QStringLiteral("Artist")), QString());
            QCOMPARE(written.value(QStringLiteral("UserComment")), QString());
        } else {
            QVERIFY(!bridge.write_exif_data(path, tags));
            QCOMPARE(file_bytes(path), before);
            QTest::ignoreMessage(
                QtWarningMsg, QRegularExpression(QStringLiteral("refused the path")));
            QVERIFY(bridge.read_exif_data(path, false, false).empty());
        }

        // Nothing half-sent is left behind in the process.
        const QString other = fixture(QStringLiteral("jpg"));
        QVERIFY(bridge.write_exif_data(other, { { "Artist", "next" } }));
        QCOMPARE(bridge.read_exif_data(other, false, false).at("Artist"), std::string("next"));
        // Had part of the refused command stayed in the stream, the write to the other picture
        // could have carried it into this one.
        QCOMPARE(read_back(path, { QStringLiteral("Artist") }).value(QStringLiteral("Artist")),
            QString());
    }

    // The rows mark the borders of what counts as a name. A '#' is accepted only at the end and
    // after a name, so "Orientation#" passes while "#" and "Orien#tation" do not. A dash may stand
    // inside a name but not at its start, and each colon needs something after it.
    void tag_names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "UserComment" << true;
        QTest::newRow("digits and underscore") << "WB_RGGBLevels2" << true;
        QTest::newRow("dash inside") << "E-mailAddress" << true;
        QTest::newRow("group") << "XMP-dc:Title" << true;
        QTest::newRow("two groups") << "IFD0:EXIF:Copyright" << true;
        QTest::newRow("numeric value") << "Orientation#" << true;
        QTest::newRow("grouped numeric value") << "IFD0:Orientation#" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("hash only") << "#" << false;
        QTest::newRow("hash inside") << "Orien#tation" << false;
        QTest::newRow("leading dash") << "-Artist" << false;
        QTest::newRow("group with leading dash") << "-XMP:Title" << false;
        QTest::newRow("empty name after group") << "XMP:" << false;
        QTest::newRow("blank") << "User Comment" << false;
        // Followed by '=' this would read "Keywords+=", which adds to a list instead of setting
        // the value.
        QTest::newRow("list addition") << "Keywords+" << false;
        QTest::newRow("redirect") << "Copyright<Artist" << false;
        QTest::newRow("equals") << "Artist=x" << false;
        QTest::newRow("wildcard") << "*" << false;
        QTest::newRow("non-ASCII") << "Künstler" << false;
        QTest::newRow("tab") << "Artist\t" << false;
    }

    void tag_names()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        // A static check, so these rows need no bridge and no process.
        QCOMPARE(ov::exiftool::is_valid_tag_name(name.toStdString()), valid);
    }

    // Names that ExifTool would read as a comment line, an option or with their first blank
    // dropped, if they were passed as they stand.
    void awkward_relative_file_names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("leading dash") << "-delete_original!";
        QTest::newRow("leading hash") << "#picture.jpg";
        QTest::newRow("leading blank") << " picture.jpg";
    }

    void awkward_relative_file_names()
    {
        QFETCH(QString, name);
        const QString path = fixture(QStringLiteral("jpg"), name);
        QVERIFY(!path.isEmpty());
        // The name must be passed as relative, since a full path would start with a slash and hide
        // the awkward first character. The folder is set before the bridge is built because a
        // child process takes over the current directory when it starts.
        QVERIFY(QDir::setCurrent(dir.path()));
        ov::exiftool bridge;
        QVERIFY(bridge.write_exif_data(name, { { "Artist", "relative" } }));
        // Read through the full path, which shows that the intended file was changed.
        QCOMPARE(read_back(path, { QStringLiteral("Artist") }).value(QStringLiteral("Artist")),
            QStringLiteral("relative"));
        QCOMPARE(bridge.read_exif_data(name, false, false).at("Artist"), std::string("relative"));
    }

    void killed_while_waiting()
    {
        ov::exiftool bridge;
        // The process runs as soon as the bridge is built, before any command is sent.
        const qint64 first_pid = bridge.process_id();
        QVERIFY(first_pid > 0);
        // Nothing is ever written into this gate, so the command can end only through the kill.
        const QString gate = make_gate();
        QVERIFY(!gate.isEmpty());
        const QString path = fixture(QStringLiteral("jpg"));

        // Runs inside the bridge's wait for the answer, once a second has passed without one.
        QTimer::singleShot(0, this, [&] { ::kill(pid_t(bridge.process_id()), SIGKILL); });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ExifTool ended")));
        QVERIFY(!bridge.execute_raw_command(path, gated(gate, QStringLiteral("never"))));
        // The failed call returns only after the process has ended, so no waiting is needed here.
        QVERIFY(has_exited(first_pid));

        // The same bridge stays usable: this command starts a new process, which the changed
        // process id confirms.
        QVERIFY(bridge.write_exif_data(path, { { "Copyright", "again" } }));
        QVERIFY(bridge.process_id() > 0);
        QVERIFY(bridge.process_id() != first_pid);
        QCOMPARE(
            read_back(path, { QStringLiteral("Copyright") }).value(QStringLiteral("Copyright")),
            QStringLiteral("again"));
    }

    void killed_between_commands()
    {
        ov::exiftool bridge;
        const QString path = fixture(QStringLiteral("jpg"));
        QVERIFY(bridge.write_exif_data(path, { { "Copyright", "first" } }));
        const qint64 first_pid = bridge.process_id();
        QCOMPARE(::kill(pid_t(first_pid), SIGKILL), 0);
        // kill() returns before the process is gone. Without this wait the next command could
        // reach a process that is still dying, which is the case of killed_while_waiting(). A
        // zombie is enough, as its parent is the bridge in this very program.
        QTRY_VERIFY_WITH_TIMEOUT(has_exited(first_pid), test_support::event_wait_ms());

        // The next command finds the process gone and starts a new one instead of failing.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ExifTool ended")));
        QVERIFY(bridge.write_exif_data(path, { { "Copyright", "second" } }));
        QVERIFY(bridge.process_id() != first_pid);
        QCOMPARE(bridge.read_exif_data(path, false, false).at("Copyright"), std::string("second"));
    }

    void reentrant_call_from_timer_during_wait()
    {
        ov::exiftool bridge;
        const QString gate = make_gate();
        QVERIFY(!gate.isEmpty());
        const QString path = fixture(QStringLiteral("jpg"));
        const QString other = fixture(QStringLiteral("jpg"));
        const QByteArray other_before = file_bytes(other);

        // Each of these starts with the opposite of the expected result, so the test cannot pass
        // if the timer never runs.
        bool timer_ran = false;
        bool inner_write = true;
        std::size_t inner_read_size = 1;
        int gate_fd = -1;
        // The timer is due at once but needs a running event loop, and this thread enters one only
        // inside the wait of the outer command below. Both inner calls therefore meet a busy
        // bridge. They must be refused straight away, since waiting here would block the very
        // command they wait for.
        QTimer::singleShot(0, this, [&] {
            timer_ran = true;
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused")));
            inner_write = bridge.write_exif_data(other, { { "Copyright", "inner" } });
            // One announcement covers one message, so the second refused call needs its own.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused")));
            inner_read_size = bridge.read_exif_data(other, false, false).size();
            // Let the waiting command go on. Opened for reading and writing, the FIFO neither
            // blocks here nor loses the line before ExifTool opens it.
            gate_fd = ::open(QFile::encodeName(gate).constData(), O_RDWR);
            if (gate_fd >= 0)
                (void)!::write(gate_fd, "go\n", 3);
        });
        const bool outer = bridge.execute_raw_command(path, gated(gate, QStringLiteral("outer")));
        // Closed only now: a FIFO loses its unread data when its last open end is closed, so
        // closing inside the timer could have lost the line before ExifTool read it.
        if (gate_fd >= 0)
            ::close(gate_fd);

        QVERIFY(timer_ran);
        QVERIFY(gate_fd >= 0);
        QVERIFY(outer);
        QVERIFY(!inner_write);
        QCOMPARE(inner_read_size, std::size_t(0));
        QCOMPARE(bridge.read_exif_data(path, false, false).at("Copyright"), std::string("outer"));
        // The refused write must not have been queued and carried out later.
        QCOMPARE(file_bytes(other), other_before);
        // Once the wait is over the same call goes through.
        QVERIFY(bridge.write_exif_data(other, { { "Copyright", "inner" } }));
        QCOMPARE(bridge.read_exif_data(other, false, false).at("Copyright"), std::string("inner"));
    }

    void commands_from_several_threads()
    {
        ov::exiftool bridge;
        const int threads = 4;
        const int files_per_thread = 5;
        std::vector<QString> paths;
        // Made before the threads start, because fixture() changes the shared counter without a
        // lock.
        for (int i = 0; i < threads * files_per_thread; ++i)
            paths.push_back(fixture(QStringLiteral("jpg")));
        // Workers count their failures instead of using QVERIFY, which would only return from the
        // lambda and leave the test function running.
        std::atomic<int> failures { 0 };
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            // The thread number is captured by value because the loop goes on changing it while
            // the worker runs.
            workers.emplace_back([&, t] {
                for (int f = 0; f < files_per_thread; ++f) {
                    // Gives each thread its own stretch of pictures: file 3 of thread 2 is 2 * 5 +
                    // 3 = 13, within 10 to 14. No two threads touch the same file, so a wrong
                    // value means that answers got mixed up between callers.
                    const int i = t * files_per_thread + f;
                    const std::string value
                        = "thread " + std::to_string(t) + " file " + std::to_string(f);
                    if (!bridge.write_exif_data(paths[i], { { "Copyright", value } }))
                        ++failures;
                    // The index operator gives an empty string for a missing tag, which counts as
                    // a failure. at() would throw instead, and an exception leaving a thread ends
                    // the whole program.
                    if (bridge.read_exif_data(paths[i], false, false)["Copyright"] != value)
                        ++failures;
                }
            });
        }
        for (std::thread& worker : workers)
            worker.join();
        QCOMPARE(failures.load(), 0);
        // Checked again by the separate reader once all threads have been joined, so the values
        // are proven to be in the files and not only in the bridge's answers.
        for (int t = 0; t < threads; ++t)
            for (int f = 0; f < files_per_thread; ++f)
                QCOMPARE(read_back(paths[t * files_per_thread + f], { QStringLiteral("Copyright") })
                             .value(QStringLiteral("Copyright")),
                    QStringLiteral("thread %1 file %2").arg(t).arg(f));
    }

    void script_setting()
    {
        const QString path = fixture(QStringLiteral("jpg"));
        const QByteArray before = file_bytes(path);
        // Set before the bridge is built, because the constructor already tries to start the
        // script and gives the first warning.
        QSettings().setValue(QLatin1String(ov::exiftool::script_path_key),
            dir.filePath(QStringLiteral("no/such/exiftool")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("does not exist")));
        ov::exiftool bridge;
        // An id of 0 stands for no running process.
        QCOMPARE(bridge.process_id(), qint64(0));

        // A bridge without a process fails its commands instead of reporting success.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("does not exist")));
        QVERIFY(!bridge.write_exif_data(path, { { "Copyright", "x" } }));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("does not exist")));
        QVERIFY(bridge.read_exif_data(path, false, false).empty());
        // Neither failed command may have changed the picture.
        QCOMPARE(file_bytes(path), before);

        // Each command tries to start it again, so a corrected setting takes effect.
        QSettings().setValue(QLatin1String(ov::exiftool::script_path_key),
            QStandardPaths::findExecutable(QStringLiteral("exiftool")));
        QVERIFY(bridge.write_exif_data(path, { { "Copyright", "configured" } }));
        QVERIFY(bridge.process_id() > 0);
        QCOMPARE(
            read_back(path, { QStringLiteral("Copyright") }).value(QStringLiteral("Copyright")),
            QStringLiteral("configured"));
    }

    void script_that_exits_at_once()
    {
        const QString script = dir.filePath(QStringLiteral("quits.pl"));
        {
            QFile file(script);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Unlike a missing script this one does start, but it writes to standard error and
            // exits with code 3 without answering, so the bridge has to notice the end by itself
            // instead of waiting for a ready line.
            file.write("print STDERR \"no stay-open here\\n\"; exit 3;\n");
        }
        QSettings().setValue(QLatin1String(ov::exiftool::script_path_key), script);
        ov::exiftool bridge;
        const QString path = fixture(QStringLiteral("jpg"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ExifTool ended")));
        QVERIFY(!bridge.write_exif_data(path, { { "Copyright", "x" } }));
        // The warning is expected again, as the second command also meets a script that ends.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ExifTool ended")));
        QVERIFY(bridge.read_exif_data(path, false, false).empty());
    }

    // A system locale the machine does not have (LANG=de_DE.UTF-8 without that locale): the
    // program's log holds no complaint of ExifTool's perl, and the metadata is written.
    void a_locale_the_machine_lacks_is_no_complaint()
    {
        QString missing;
        for (const char* name : { "de_DE.UTF-8", "fr_FR.UTF-8", "zz_ZZ.UTF-8" }) {
            // newlocale() returns null for a locale that is not installed. The last name belongs
            // to no real language or country, so a missing one should turn up even where the first
            // two are installed.
            locale_t found = ::newlocale(LC_ALL_MASK, name, locale_t(nullptr));
            if (!found) {
                missing = QString::fromLatin1(name);
                break;
            }
            ::freelocale(found);
        }
        QVERIFY(!missing.isEmpty());

        // The locale variables as "NAME=value" texts, kept so that later tests run in the
        // environment they would have had.
        QStringList saved;
        for (const QString& name : QProcessEnvironment::systemEnvironment().keys()) {
            if (name.startsWith(QLatin1String("LC_")) || name == QLatin1String("LANG")
                || name == QLatin1String("LANGUAGE"))
                saved << name + QLatin1Char('=') + qEnvironmentVariable(qPrintable(name));
        }
        // A guard for the end of the scope: a shared_ptr runs its deleter even for a null pointer,
        // so the variables also come back when a check returns early. It removes every locale
        // variable before restoring the saved ones, so the LANG set below does not remain where
        // there was none before.
        const std::shared_ptr<void> restore(nullptr, [saved](void*) {
            for (const QString& name : QProcessEnvironment::systemEnvironment().keys()) {
                if (name.startsWith(QLatin1String("LC_")) || name == QLatin1String("LANG")
                    || name == QLatin1String("LANGUAGE"))
                    qunsetenv(qPrintable(name));
            }
            // Only the first '=' separates, since the value is taken from field 1 to the end:
            // "LANG=a=b" gives "LANG" and "a=b".
            for (const QString& variable : saved)
                qputenv(qPrintable(variable.section(QLatin1Char('='), 0, 0)),
                    variable.section(QLatin1Char('='), 1).toUtf8());
        });
        // LC_ALL and the other LC_ variables take precedence over LANG and could hide the missing
        // locale, so they go first. All this comes before the bridge is built, because a child
        // process gets its environment when it starts.
        for (const QString& variable : saved)
            qunsetenv(qPrintable(variable.section(QLatin1Char('='), 0, 0)));
        qputenv("LANG", missing.toUtf8());

        // The log: everything the bridge writes to standard output, ExifTool's echoed errors
        // among it.
        std::ostringstream log;
        std::streambuf* const console = std::cout.rdbuf(log.rdbuf());
        // Declared after the log and so destroyed before it: std::cout never points at a buffer
        // that is gone, even when a check returns early.
        const std::shared_ptr<void> give_back(
            nullptr, [console](void*) { std::cout.rdbuf(console); });
        const QString path = fixture(QStringLiteral("jpg"));
        {
            // The bridge goes at the end of this block, so whatever it writes while shutting down
            // is in the log as well.
            ov::exiftool bridge;
            // The non-ASCII letter checks that text keeps its encoding although the locale cannot
            // be loaded.
            QVERIFY(bridge.write_exif_data(path, { { "Copyright", "Studio Ä" } }));
            QCOMPARE(
                bridge.read_exif_data(path, false, false).at("Copyright"), std::string("Studio Ä"));
        }
        // Puts the console back before the log is judged. The guard later sets the same buffer
        // again, which changes nothing.
        std::cout.rdbuf(console);
        const QString written = QString::fromStdString(log.str());
        // Perl's warning about a locale it cannot set contains this word; the case is ignored so
        // that any spelling is found.
        QVERIFY2(
            !written.contains(QLatin1String("locale"), Qt::CaseInsensitive), qPrintable(written));
        QVERIFY2(!written.contains(QLatin1String("[exiftool cerr]")), qPrintable(written));
    }

    void shut_down_ends_the_process()
    {
        qint64 pid = 0;
        {
            ov::exiftool bridge;
            pid = bridge.process_id();
            QVERIFY(pid > 0);
            QVERIFY(!has_exited(pid));
        }
        // Reaped, not merely asked to quit.
        QCOMPARE(::kill(pid_t(pid), 0), -1);
        // Signal 0 is not delivered and only asks whether the process exists. A zombie still
        // exists and would give 0, so ESRCH shows that the destructor waited for its child.
        // has_exited() would not do here, because it counts a zombie as ended.
        QCOMPARE(errno, ESRCH);
    }

    void instance_is_shared()
    {
        const std::shared_ptr<ov::exiftool> first = ov::exiftool::instance();
        QVERIFY(first);
        // Compares addresses, so an equal but separate bridge would not pass.
        QCOMPARE(ov::exiftool::instance().get(), first.get());
        const QString path = fixture(QStringLiteral("png"));
        QVERIFY(first->write_exif_data(path, { { "UserComment", "from the instance" } }));
        QCOMPARE(first->read_exif_data(path, false, false).at("UserComment"),
            std::string("from the instance"));
    }

    void application_info()
    {
        // The static form works on a map alone: it replaces the old Software, adds CreatorTool and
        // leaves Artist as it is.
        tag_map tags { { "Software", "old" }, { "Artist", "a" } };
        ov::exiftool::write_application_info_to_exif(tags);
        QCOMPARE(tags,
            (tag_map { { "Artist", "a" }, { "CreatorTool", "Orvantis - Tessaline" },
                { "Software", "Orvantis - Tessaline" } }));

        ov::exiftool bridge;
        const QString path = fixture(QStringLiteral("jpg"));
        // The form that takes a path writes the same two tags into the file. The call's result is
        // not looked at here, so the reader has to show that it worked.
        bridge.write_application_info_to_exif(path);
        const auto written
            = read_back(path, { QStringLiteral("Software"), QStringLiteral("CreatorTool") });
        QCOMPARE(written.value(QStringLiteral("Software")), QStringLiteral("Orvantis - Tessaline"));
        QCOMPARE(
            written.value(QStringLiteral("CreatorTool")), QStringLiteral("Orvantis - Tessaline"));
    }
};

// Supplies a QCoreApplication, which the timers and processes in these tests need, without
// requiring a display.
QTEST_GUILESS_MAIN(tst_exiftool)
#include "tst_exiftool.moc"

/*
 * Runs the multires generator on panoramas made on the spot and checks the files, signals and
 * messages it leaves behind. Most tests follow one path: a JPEG is written to a fresh folder,
 * generate() is called, run_outcome turns the event loop until the run ends, and the output folder
 * is read back. The real nona makes the faces where pictures matter, and small shell scripts take
 * its place for failures that it cannot be made to show. One test calls the tiler directly with
 * faces of its own. The spies and the message capture must exist before generate(), or early
 * signals and messages are lost.
 */
#include "ov/pannellum/multires_tiler.h"
#include "ov/pannellum/pannellum_multires_generator.h"
#include "synthetic_panorama.h"

#include "ov/image/icc_profile_helpers.h"
#include "ov_resources.h"
#include "support/event_wait.h"

#include <QtCore/QDir>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>
#include <QtTest/QtTest>

#include <FreeImage.h>
#include <lcms2.h>

#include <memory>
#include <mutex>

using namespace pannellum_test;

namespace {

// Every message of the generator while it lives, by kind.
class message_capture {
public:
    // The pointer is set before the handler is installed, since a message may arrive at once and
    // handle() finds its object through it. Only one capture can be in use at a time.
    message_capture()
    {
        current = this;
        previous = qInstallMessageHandler(&message_capture::handle);
    }
    ~message_capture()
    {
        // The old handler goes back in before the pointer is cleared, the reverse of the
        // constructor.
        qInstallMessageHandler(previous);
        current = nullptr;
    }

    // Returns a copy made under the lock, so the caller can walk through it while workers go on
    // logging.
    QStringList of(QtMsgType type)
    {
        std::lock_guard<std::mutex> guard(lock);
        return messages.value(type);
    }
    bool any(QtMsgType type, const QString& part)
    {
        for (const QString& message : of(type)) {
            if (message.contains(part))
                return true;
        }
        return false;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (current) {
            std::lock_guard<std::mutex> guard(current->lock);
            current->messages[type] << text;
        }
        // The message is passed on so that it still shows in the test's output. The lock is
        // already released here, so a handler that logs something itself does not block on it.
        if (current && current->previous)
            current->previous(type, context, text);
    }

    // Qt takes a plain function as message handler and hands it no object, so the object in use is
    // reached through this static pointer.
    static inline message_capture* current = nullptr;
    QtMessageHandler previous = nullptr;
    // Messages come from the tiler's workers too; a standard mutex, which the thread sanitizer
    // sees (it does not see into Qt's own).
    std::mutex lock;
    QHash<int, QStringList> messages;
};

// The outcome signals of one run, in the order they came.
struct run_outcome {
    // The spies connect here, so this object has to be made before generate() is called.
    explicit run_outcome(ov::pannellum_multires_generator& generator)
        : generated(&generator, &ov::pannellum_multires_generator::generated)
        , failed(&generator, &ov::pannellum_multires_generator::failed)
        , progress(&generator, &ov::pannellum_multires_generator::progress)
    {
    }

    // Waits for the run's end; true when it ended with generated().
    bool wait()
    {
        // nona on a loaded machine takes its time: as long as the test may run, never the pace
        // of a test.
        const QDeadlineTimer deadline(test_support::event_wait_ms());
        // The wait is on generated() alone, in slices of a second. A failed() ends the slice no
        // earlier, so a failing run is noticed when the current slice is over, up to a second
        // later.
        while (generated.isEmpty() && failed.isEmpty() && !deadline.hasExpired())
            generated.wait(1000);
        // One more turn of the event loop lets a second, unwanted outcome signal arrive, which
        // signals_seen() would then count.
        QCoreApplication::processEvents();
        // False also stands for a run that did not end in time. Tests of a failure therefore look
        // at the count of failed() as well.
        return !generated.isEmpty();
    }
    // A run that ends properly gives exactly 1: either generated() or failed(), not both and not
    // one of them twice.
    int signals_seen() const { return generated.size() + failed.size(); }

    QSignalSpy generated;
    QSignalSpy failed;
    QSignalSpy progress;
};

bool save_jpeg(const QImage& image, const QString& path)
{
    QImageWriter writer(path, "jpg");
    writer.setQuality(95);
    return writer.write(image);
}

QString nona_path()
{
    return QStandardPaths::findExecutable(QStringLiteral("nona"));
}

// Hidden and system entries are listed too, so that a forgotten temporary file makes a comparison
// fail. The names come sorted, and the expected lists have to be in the same order.
QStringList names_in(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// An invalid colour when the picture cannot be read.
QColor centre_colour(const QString& path)
{
    const QImage image(path);
    if (image.isNull())
        return QColor();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// A stand-in program for the outcomes the real nona cannot be made to give.
QString write_script(const QString& path, const QByteArray& body, bool executable = true)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("#!/bin/sh\n" + body + "\n");
    file.close();
    // Without the execute bit the file exists but cannot be started, which is a different failure
    // from a missing nona. The path is returned for use as the nona argument, and an empty string
    // means that the script could not be written.
    QFile::setPermissions(path,
        executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                   : QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// The panorama written as FreeImage can: TGA, which FreeImage reads and nona cannot.
bool save_with_freeimage(const QImage& image, const QString& path, FREE_IMAGE_FORMAT format,
    const QByteArray& icc = QByteArray())
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    FIBITMAP* bitmap = FreeImage_Allocate(rgb.width(), rgb.height(), 24);
    if (!bitmap)
        return false;
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* in = rgb.constScanLine(y);
        BYTE* out = FreeImage_GetScanLine(bitmap, rgb.height() - 1 - y);
        for (int x = 0; x < rgb.width(); ++x) {
            // QImage's RGB888 is red, green, blue in memory, while FreeImage's byte order depends
            // on the platform, so its own channel indices are used.
            out[3 * x + FI_RGBA_RED] = in[3 * x];
            out[3 * x + FI_RGBA_GREEN] = in[3 * x + 1];
            out[3 * x + FI_RGBA_BLUE] = in[3 * x + 2];
        }
    }
    // The profile has to be attached before saving, since it is written into the file with the
    // pixels.
    if (!icc.isEmpty())
        FreeImage_CreateICCProfile(bitmap, const_cast<char*>(icc.constData()), long(icc.size()));
    // For JPEG the best quality without chroma subsampling keeps the colour close to the one
    // given; the other formats get no flags.
    const bool ok = FreeImage_Save(format, bitmap, QFile::encodeName(path).constData(),
        format == FIF_JPEG ? JPEG_QUALITYSUPERB | JPEG_SUBSAMPLING_444 : 0);
    FreeImage_Unload(bitmap);
    return ok;
}

} // namespace

class tst_pannellum_multires_generator : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Counts up through all tests, so that each run has folders of its own (run1, run2 and so on)
    // below the one temporary folder.
    int folder_number = 0;

    QString new_folder()
    {
        const QString path = dir.filePath(QStringLiteral("run%1").arg(++folder_number));
        QDir().mkpath(path);
        return path;
    }

    // A synthetic panorama of the given size as a JPEG in a fresh folder.
    QString panorama(int width, int height)
    {
        // The panorama gets a folder to itself, apart from the caller's output folder, so it does
        // not turn up in listings of that one. An empty path is returned when it cannot be
        // written.
        const QString path = new_folder() + QStringLiteral("/pano.jpg");
        if (!save_jpeg(make_panorama(width, height), path))
            return QString();
        return path;
    }

private slots:
    // A failed check here keeps every test from running, so the tests can rely on the temporary
    // folder and on a nona being there.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY2(!nona_path().isEmpty(), "nona (Debian's hugin-tools) is not installed");
        FreeImage_Initialise(FALSE);
    }

    // The expected edges equal the width divided by pi, rounded down to a multiple of 8: 6000 / pi
    // is 1909.9, which gives 1904. The levels count how often the edge can be halved, itself
    // included, while it stays above 256: 1904, 952 and 476 make three, and 238 is no longer
    // counted. Width 830 gives 264 and one level, 829 falls to 256 and has none.
    void sizes_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<float>("cube");
        QTest::addColumn<int>("levels");
        QTest::newRow("6000") << 6000 << 1904.0f << 3;
        QTest::newRow("8000") << 8000 << 2544.0f << 4;
        QTest::newRow("4000") << 4000 << 1272.0f << 3;
        QTest::newRow("830, the first with a level") << 830 << 264.0f << 1;
        QTest::newRow("829") << 829 << 256.0f << 0;
        QTest::newRow("800") << 800 << 248.0f << 0;
        QTest::newRow("24, no face at all") << 24 << 0.0f << 0;
        QTest::newRow("16384") << 16384 << 5208.0f << 5;
    }
    void sizes()
    {
        QFETCH(int, width);
        QFETCH(float, cube);
        QFETCH(int, levels);
        const float computed = ov::pannellum_multires_generator::cube_resolution_for(width);
        // Exact comparison of floats works here because the expected edges are whole numbers that
        // a float holds exactly.
        QCOMPARE(computed, cube);
        QCOMPARE(ov::pannellum_multires_generator::max_level_for(computed), levels);
    }

    // The script nona reads, byte for byte, and a path that looks like a placeholder itself.
    void nona_script()
    {
        // The output folder is made beforehand because the fake nona is put into it as well.
        const QString folder = new_folder();
        const QString pano = panorama(2000, 1000);
        ov::pannellum_multires_generator generator;
        run_outcome outcome(generator);
        // A run that stops before nona leaves the script behind: nona is a program that
        // fails at once.
        const QString fake = write_script(folder + QStringLiteral("/nona"), "exit 3");
        const QString strange = folder + QStringLiteral("/pano $w$ $c$.jpg");
        QVERIFY(QFile::copy(pano, strange));
        generator.generate(fake, strange, folder);
        // The fake ends with exit code 3, so the run has to fail; the script it was given is then
        // still on disk to be read.
        QVERIFY(!outcome.wait());

        QFile script(folder + QStringLiteral("/nona.pto"));
        QVERIFY(script.open(QIODevice::ReadOnly));
        // One line per face, with %1 for the pitch and %2 for the yaw. The picture is turned and
        // not the view, so the upper face has pitch -90 and the left one yaw 90.
        const QByteArray line
            = "i a0 b0 c0 d0 e0 f4 h1000 n\"" + strange.toUtf8() + "\" p%1 r0 v360 w2000 y%2\n";
        // The face edge is 632 because 2000 / pi is 636.6 and the next multiple of 8 below is 632;
        // v90 is the quarter turn one face covers. The six lines that follow are in the order of
        // face_letters(), which ties nona's numbered output to the letters.
        const QByteArray expected = "p E0 R0 f0 h632 n\"TIFF_m\" u0 v90 w632\n"
                                    "m g1 i0 m2 p0.00784314\n"
            + QString::fromUtf8(line).arg(0).arg(0).toUtf8()
            + QString::fromUtf8(line).arg(0).arg(180).toUtf8()
            + QString::fromUtf8(line).arg(-90).arg(0).toUtf8()
            + QString::fromUtf8(line).arg(90).arg(0).toUtf8()
            + QString::fromUtf8(line).arg(0).arg(90).toUtf8()
            + QString::fromUtf8(line).arg(0).arg(-90).toUtf8() + "v\n*";
        QCOMPARE(script.readAll(), expected);
    }

    // The panorama's path stands between quotes on one line of nona's script. A quote would end
    // the name early, and a line break would end the line and begin another one.
    void refused_paths_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("quote") << QStringLiteral("pano\" v1.jpg");
        QTest::newRow("line feed") << QStringLiteral("pano\ni x.jpg");
        QTest::newRow("carriage return") << QStringLiteral("pano\r.jpg");
    }
    void refused_paths()
    {
        QFETCH(QString, name);
        const QString folder = new_folder();
        const QString path = folder + QLatin1Char('/') + name;
        // The file really exists under the odd name, so the refusal comes from the name and not
        // from a picture that cannot be loaded.
        QVERIFY(QFile::copy(panorama(1000, 500), path));
        message_capture messages;
        ov::pannellum_multires_generator generator;
        run_outcome outcome(generator);
        generator.generate(nona_path(), path, folder + QStringLiteral("/tiles"));
        QVERIFY(!outcome.wait());
        QCOMPARE(outcome.signals_seen(), 1);
        QVERIFY(
            messages.any(QtCriticalMsg, QStringLiteral("Failed to generate nona config file.")));
        // Nothing of the script may be left, not even a part of it.
        QVERIFY(!QFile::exists(folder + QStringLiteral("/tiles/nona.pto")));
    }

    // The whole road with the real nona: faces of the right colour under the right letters, the
    // tile grid of a 6000 x 3000 panorama and its configuration.
    void tiles_of_6000_by_3000()
    {
        const QString pano = panorama(6000, 3000);
        QVERIFY(!pano.isEmpty());
        // The folder does not exist yet: the run has to create it.
        const QString out = new_folder() + QStringLiteral("/tiles");
        message_capture messages;
        ov::pannellum_multires_generator generator;
        run_outcome outcome(generator);
        generator.generate(nona_path(), pano, out);
        QVERIFY(outcome.wait());
        QCOMPARE(outcome.signals_seen(), 1);
        // libtiff's complaints about the EXIF tags nona's faces lack reach no log: dozens of
        // lines per panorama that say nothing to the operator.
        QStringList complaints;
        // Fatal messages are left out because they would end the program anyway.
        for (const QtMsgType type : { QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg }) {
            for (const QString& message : messages.of(type)) {
                if (message.contains(QLatin1String("TIFFFieldWithTag")))
                    complaints << message;
            }
        }
        QVERIFY2(complaints.isEmpty(),
            qPrintable(QStringLiteral("%1 lines, the first: %2")
                           .arg(complaints.size())
                           .arg(complaints.value(0))));

        // The exact list also shows that a run that succeeds clears away nona's script and the six
        // face pictures.
        QCOMPARE(names_in(out), QStringList({ "1", "2", "3", "config.json", "fallback" }));

        // Edges 1904, 952, 476: 4 x 4, 2 x 2 and 1 tile per face; the last column and row
        // hold what is left over.
        struct level_grid {
            int level;
            int tiles;
            int last;
        };
        // The last column and row are 1904 - 1536 = 368 pixels on level 3 and 952 - 512 = 440 on
        // level 2, while level 1 is a single tile of 476.
        for (const level_grid grid : { level_grid { 3, 4, 1904 - 3 * 512 },
                 level_grid { 2, 2, 952 - 512 }, level_grid { 1, 1, 476 } }) {
            QStringList expected;
            for (int face = 0; face < 6; ++face) {
                for (int row = 0; row < grid.tiles; ++row) {
                    for (int column = 0; column < grid.tiles; ++column) {
                        // Letter, row, underscore, column: f0_3.jpg is the top right tile of the
                        // front face on level 3.
                        const QString name = QStringLiteral("%1%2_%3.jpg")
                                                 .arg(QLatin1Char(face_letters()[face]))
                                                 .arg(row)
                                                 .arg(column);
                        expected << name;
                        // The reader takes the size from the file's header, which spares decoding
                        // all 126 tiles.
                        const QSize size
                            = QImageReader(out + QStringLiteral("/%1/").arg(grid.level) + name)
                                  .size();
                        const QSize wanted(column == grid.tiles - 1 ? grid.last : 512,
                            row == grid.tiles - 1 ? grid.last : 512);
                        QVERIFY2(size == wanted,
                            qPrintable(QStringLiteral("level %1 %2: %3x%4")
                                           .arg(grid.level)
                                           .arg(name)
                                           .arg(size.width())
                                           .arg(size.height())));
                    }
                }
            }
            // The names were made in face order (f, b, u, d, l, r), while the folder listing is
            // alphabetical.
            expected.sort();
            QCOMPARE(names_in(out + QStringLiteral("/%1").arg(grid.level)), expected);
        }

        // Each letter shows its own direction's colour, on every level and in the fallback.
        for (int face = 0; face < 6; ++face) {
            const QChar letter = QLatin1Char(face_letters()[face]);
            const QString where[] = {
                // QString::arg would read "%11" and "%10" as placeholders of their own.
                out + QStringLiteral("/3/") + letter + QStringLiteral("1_1.jpg"),
                out + QStringLiteral("/2/") + letter + QStringLiteral("0_0.jpg"),
                out + QStringLiteral("/1/") + letter + QStringLiteral("0_0.jpg"),
                out + QStringLiteral("/fallback/%1.jpg").arg(letter),
            };
            for (const QString& path : where) {
                // Tile 1_1 of level 3 ends at 1024, beyond the middle of the face at 952: its
                // corner lies near the middle.
                const QImage image(path);
                QVERIFY2(!image.isNull(), qPrintable(path));
                // The tile starts at 512 on the face and is 512 wide, so 60 pixels from its far
                // corner is 512 + 452 = 964, which is 12 pixels from the middle at 952.
                const QColor seen = path.contains(QLatin1String("/3/"))
                    ? image.pixelColor(image.width() - 60, image.height() - 60)
                    : image.pixelColor(image.width() / 2, image.height() / 2);
                // The allowance of 12 is for scaling and JPEG losses. Any two face colours differ
                // by at least 170 in some channel, so a swapped face cannot slip through.
                QVERIFY2(colour_distance(seen, face_colour(face)) <= 12,
                    qPrintable(QStringLiteral("%1 shows %2").arg(path, seen.name())));
            }
            // The fallback has a fixed edge of 1024, whatever the edge of the face.
            QCOMPARE(QImageReader(out + QStringLiteral("/fallback/%1.jpg").arg(letter)).size(),
                QSize(1024, 1024));
        }
        QCOMPARE(names_in(out + QStringLiteral("/fallback")),
            QStringList({ "b.jpg", "d.jpg", "f.jpg", "l.jpg", "r.jpg", "u.jpg" }));

        QFile file(out + QStringLiteral("/config.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject config = QJsonDocument::fromJson(file.readAll()).object();
        // The whole object is compared, so an extra key fails too; a run without hotspots has no
        // hotSpots entry. In the path the viewer fills in level, face, row and column: 3/f0_1 is
        // level 3, front face, row 0, column 1, which has to agree with the tile names above.
        const QJsonObject expected {
            { "autoLoad", true },
            { "autoRotate", 0 },
            { "compass", false },
            { "multiRes",
                QJsonObject { { "path", "%l/%s%y_%x" }, { "fallbackPath", "fallback/%s" },
                    { "extension", "jpg" }, { "tileResolution", 512 }, { "maxLevel", 3 },
                    { "cubeResolution", 1904 } } },
            { "pitch", 0 },
            { "type", "multires" },
            { "yaw", 0 },
        };
        QCOMPARE(config, expected);

        // nona, each face, the configuration; in order and to the end.
        QVERIFY(!outcome.progress.isEmpty());
        int last = 0;
        // The total is 8: one step for nona, six for the faces and one for the configuration. The
        // numbers must rise strictly and end at the total.
        for (const QList<QVariant>& step : outcome.progress) {
            QVERIFY(step.at(0).toInt() > last);
            last = step.at(0).toInt();
            QCOMPARE(step.at(1).toInt(), 8);
        }
        QCOMPARE(last, 8);
    }

    // The run's viewer settings and hotspots as the configuration carries them.
    void settings_and_hotspots()
    {
        // A width of 1000 gives an edge of 312 (1000 / pi is 318.3) and a single level, which
        // keeps this run short.
        const QString pano = panorama(1000, 500);
        const QString out = new_folder() + QStringLiteral("/tiles");
        ov::pannellum_multires_generator generator;
        run_outcome outcome(generator);
        ov::pannellum_settings settings;
        settings.yaw = 90;
        settings.pitch = -10;
        settings.autoRotate = -2;
        settings.autoLoad = false;
        ov::pannellum_hotspot plain;
        // 1.5 and -20.25 have exact float values, so they come back from the JSON equal to the
        // doubles expected below.
        plain.pitch = 1.5f;
        plain.yaw = -20.25f;
        plain.icon = QStringLiteral("i.png");
        plain.icon_width = 32;
        plain.icon_height = 24;
        // The second hotspot differs from the first only in its three optional texts. The
        // comparison below therefore shows that they are written when set and left out when empty.
        ov::pannellum_hotspot full = plain;
        full.clickHandlerArgs = QStringLiteral("seat");
        full.url = QStringLiteral("https://example.invalid/seat");
        full.cssClass = QStringLiteral("spot");
        generator.generate(nona_path(), pano, out, settings, { plain, full });
        QVERIFY(outcome.wait());

        QFile file(out + QStringLiteral("/config.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject config = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(config.value("yaw").toInt(), 90);
        QCOMPARE(config.value("pitch").toInt(), -10);
        QCOMPARE(config.value("autoRotate").toInt(), -2);
        QCOMPARE(config.value("autoLoad").toBool(), false);
        QCOMPARE(config.value("multiRes").toObject().value("maxLevel").toInt(), 1);
        QCOMPARE(config.value("multiRes").toObject().value("cubeResolution").toInt(), 312);
        // The hotspots have to come out in the order in which they were passed.
        const QJsonArray spots = config.value("hotSpots").toArray();
        QCOMPARE(spots.size(), 2);
        const QJsonObject first { { "pitch", 1.5 }, { "yaw", -20.25 }, { "type", "info" },
            { "icon", "i.png" }, { "icon_width", 32 }, { "icon_height", 24 } };
        QCOMPARE(spots.at(0).toObject(), first);
        QJsonObject second = first;
        second.insert("clickHandlerArgs", "seat");
        second.insert("url", "https://example.invalid/seat");
        second.insert("cssClass", "spot");
        QCOMPARE(spots.at(1).toObject(), second);
        // 312 pixels fit into one tile of 512, so level 1 holds one file per face.
        QCOMPARE(names_in(out + QStringLiteral("/1")).size(), 6);
    }

    // Each tile is the right piece of its face, upright and unmirrored, on every level, and the
    // fallback is the whole face: faces with a gradient across and down (which a flat colour
    // cannot show) and the face number in blue, cut without nona.
    void tiles_copy_the_face_pixels()
    {
        // 1100 is two full tiles and a rest of 76, so both full and cut tiles are covered.
        const int edge = 1100;
        // Red grows from left to right, green from top to bottom, and blue runs from 30 to 230
        // with the face number. Mirroring, turning, shifting or mixing up faces each changes the
        // colour at a sample point.
        const auto face_pixel = [edge](int face, double x, double y) {
            return QColor(int(x * 255.0 / edge), int(y * 255.0 / edge), 30 + face * 40);
        };
        const QString folder = new_folder();
        for (int face = 0; face < 6; ++face) {
            // As nona writes them: 8 bits per channel with alpha, stored bottom row first.
            FIBITMAP* bitmap = FreeImage_Allocate(edge, edge, 32);
            QVERIFY(bitmap);
            for (int y = 0; y < edge; ++y) {
                BYTE* row = FreeImage_GetScanLine(bitmap, edge - 1 - y);
                for (int x = 0; x < edge; ++x) {
                    const QColor c = face_pixel(face, x, y);
                    row[4 * x + FI_RGBA_RED] = BYTE(c.red());
                    row[4 * x + FI_RGBA_GREEN] = BYTE(c.green());
                    row[4 * x + FI_RGBA_BLUE] = BYTE(c.blue());
                    row[4 * x + FI_RGBA_ALPHA] = 255;
                }
            }
            // The tiler looks for the faces under names of its own making; they are numbered from
            // 0, the last being face0005.tif.
            const QString path = folder + QLatin1Char('/') + ov::multires_tiler::face_file(face);
            QVERIFY(FreeImage_Save(FIF_TIFF, bitmap, QFile::encodeName(path).constData(), 0));
            FreeImage_Unload(bitmap);
        }

        ov::multires_tiler::job work;
        work.folder = folder;
        work.cube_edge = edge;
        work.max_level = 2;
        QList<int> reported;
        // An empty result means that nothing failed. The callback gets the number of faces
        // finished so far, and the comparison below wants every number from 1 to 6 once and in
        // order.
        QVERIFY2(ov::multires_tiler::run(work, [&](int done) { reported << done; }).isEmpty(),
            "the tiler reported failures");
        QCOMPARE(reported, QList<int>({ 1, 2, 3, 4, 5, 6 }));

        // Level 2 is the face itself (3 x 3 tiles, the last 76 pixels), level 1 half of it
        // (2 x 2, the last 38); a tile pixel (i, j) shows the face at the tile's origin plus
        // (i, j), scaled by the level's factor.
        struct level_cut {
            int level;
            int tiles;
            double scale;
        };
        for (int face = 0; face < 6; ++face) {
            for (const level_cut cut : { level_cut { 2, 3, 1.0 }, level_cut { 1, 2, 2.0 } }) {
                for (int row = 0; row < cut.tiles; ++row) {
                    for (int column = 0; column < cut.tiles; ++column) {
                        const QString path
                            = ov::multires_tiler::tile_path(folder, cut.level, face, row, column);
                        const QImage tile(path);
                        QVERIFY2(!tile.isNull(), qPrintable(path));
                        // Level 2 keeps 1100 and level 1 has 550, so the last tiles are 1100 -
                        // 1024 = 76 and 550 - 512 = 38 pixels wide.
                        const int level_edge = int(edge / cut.scale);
                        QCOMPARE(tile.width(), std::min(512, level_edge - column * 512));
                        QCOMPARE(tile.height(), std::min(512, level_edge - row * 512));
                        // Points close to the corners show a shift by a whole tile or a mirrored
                        // tile best. The offsets also fit into the smallest tile, 38 pixels, where
                        // the second point is (33, 4).
                        for (const QPoint at : { QPoint(4, 4), QPoint(tile.width() - 5, 4),
                                 QPoint(4, tile.height() - 5),
                                 QPoint(tile.width() / 2, tile.height() / 3) }) {
                            // On level 1, pixel 4 of column 1 is (512 + 4) * 2 = 1032 on the face,
                            // which gives a red of int(1032 * 255 / 1100) = 239.
                            const QColor expected
                                = face_pixel(face, (column * 512 + at.x()) * cut.scale,
                                    (row * 512 + at.y()) * cut.scale);
                            const QColor seen = tile.pixelColor(at);
                            QVERIFY2(colour_distance(seen, expected) <= 6,
                                qPrintable(QStringLiteral("%1 at (%2,%3): %4, not %5")
                                               .arg(path)
                                               .arg(at.x())
                                               .arg(at.y())
                                               .arg(seen.name(), expected.name())));
                        }
                    }
                }
            }
            const QString fallback = folder + QStringLiteral("/fallback/")
                + QLatin1Char(face_letters()[face]) + QStringLiteral(".jpg");
            const QImage whole(fallback);
            QCOMPARE(whole.size(), QSize(1024, 1024));
            // Points near three different corners tell a turned or mirrored fallback from an
            // upright one.
            for (const QPoint at : { QPoint(10, 10), QPoint(1000, 20), QPoint(30, 990) }) {
                // The 1100 pixels of the face are squeezed into 1024: x = 1000 shows the face at
                // about 1074, a red of 249.
                const QColor expected
                    = face_pixel(face, at.x() * edge / 1024.0, at.y() * edge / 1024.0);
                QVERIFY2(colour_distance(whole.pixelColor(at), expected) <= 6,
                    qPrintable(
                        QStringLiteral("%1 at (%2,%3)").arg(fallback).arg(at.x()).arg(at.y())));
            }
        }
        // The faces are the caller's to remove.
        QVERIFY(QFile::exists(folder + QStringLiteral("/face0005.tif")));
    }

    // A panorama in another colour space gives tiles in sRGB, the viewer's assumption.
    void colour_profile_converted()
    {
        ov::init_toolkit_resources();
        cmsHPROFILE adobe = static_cast<cmsHPROFILE>(ov::load_adobe_rgb_profile());
        QVERIFY(adobe);
        cmsUInt32Number size = 0;
        // The first call, without a buffer, only tells the size needed; the second one fills the
        // buffer.
        QVERIFY(cmsSaveProfileToMem(adobe, nullptr, &size));
        QByteArray icc(int(size), '\0');
        QVERIFY(cmsSaveProfileToMem(adobe, icc.data(), &size));

        const QColor adobe_colour(60, 160, 90);
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        // The expected colour is worked out by lcms from the same profile that goes into the
        // picture, so no converted number has to be written down here.
        cmsHTRANSFORM to_srgb
            = cmsCreateTransform(adobe, TYPE_RGB_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
        const unsigned char in[3] = { 60, 160, 90 };
        unsigned char out_pixel[3] = {};
        cmsDoTransform(to_srgb, in, out_pixel, 1);
        cmsDeleteTransform(to_srgb);
        cmsCloseProfile(srgb);
        cmsCloseProfile(adobe);
        const QColor expected(out_pixel[0], out_pixel[1], out_pixel[2]);
        // The conversion must move the colour by more than 20. Otherwise the allowance of 4 below
        // could not tell a converted tile from an untouched one.
        QVERIFY(colour_distance(expected, adobe_colour) > 20);

        // With one flat colour the direction does not matter, so the middle of any face can be
        // compared.
        QImage flat(1000, 500, QImage::Format_RGB32);
        flat.fill(adobe_colour);
        const QString pano = new_folder() + QStringLiteral("/adobe.jpg");
        QVERIFY(save_with_freeimage(flat, pano, FIF_JPEG, icc));
        const QString out = new_folder() + QStringLiteral("/tiles");
        ov::pannellum_multires_generator generator;
        run_outcome outcome(generator);
        generator.generate(nona_path(), pano, out);
        QVERIFY(outcome.wait());
        // Two tiles and one fallback picture, since both kinds of output have to be converted.
        for (const char* name : { "1/f0_0.jpg", "1/u0_0.jpg", "fallback/r.jpg" }) {
            const QColor seen = centre_colour(out + QLatin1Char('/') + QLatin1String(name));
            QVERIFY2(colour_distance(seen, expected) <= 4,
                qPrintable(QStringLiteral("%1 shows %2, not %3")
                               .arg(QLatin1String(name), seen.name(), expected.name())));
        }
    }

    // Runs that stop: each ends with failed() alone and says why.
    void refusals_data()
    {
        // The kind picks the preparation in refusals(); the message is a part of the critical
        // message that the run has to log.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a picture") << "garbage"
                                       << "Failed to load";
        QTest::newRow("missing panorama") << "missing"
                                          << "Failed to load";
        QTest::newRow("6001 x 3000") << "aspect"
                                     << "Input image aspect ration mismatch.";
        QTest::newRow("800 x 400, no level") << "small"
                                             << "is too small";
        QTest::newRow("output folder is a file")
            << "output"
            << "does not exist and trying to create it failed.";
        QTest::newRow("nona cannot read the panorama (TGA)") << "tga"
                                                             << "Nona failed with exit code 1.";
        QTest::newRow("nona ends with an error") << "exit"
                                                 << "Nona failed with exit code 3.";
        QTest::newRow("nona cannot be started") << "noexec"
                                                << "Nona could not be started";
        QTest::newRow("nona crashes") << "crash"
                                      << "Nona crashed!";
        QTest::newRow("nona writes no faces") << "nofaces"
                                              << "Failed to load the cube face";
        QTest::newRow("a tile cannot be written") << "tile"
                                                  << "Failed to write the tile";
    }
    void refusals()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        const QString folder = new_folder();
        // Panorama, output folder and nona start out valid, and each kind spoils one of them, so
        // the failure seen comes from that one alone.
        QString pano = folder + QStringLiteral("/pano.jpg");
        QString out = folder + QStringLiteral("/tiles");
        QString nona = nona_path();
        const QImage small = make_panorama(1000, 500);
        QVERIFY(save_jpeg(small, pano));
        if (kind == "garbage") {
            QFile file(pano);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("this is no picture");
        } else if (kind == "missing") {
            // No file is ever written under this name.
            pano = folder + QStringLiteral("/none.jpg");
        } else if (kind == "aspect") {
            // One pixel more than twice the height is already enough for a refusal.
            QVERIFY(save_jpeg(make_panorama(6001, 3000), pano));
        } else if (kind == "small") {
            // 800 / pi is 254.6, which gives an edge of 248 and no level.
            QVERIFY(save_jpeg(make_panorama(800, 400), pano));
        } else if (kind == "output") {
            // A plain file takes the place of the folder, so nothing can be created below it, not
            // even by a user with all rights.
            QFile file(out);
            QVERIFY(file.open(QIODevice::WriteOnly));
            out += QStringLiteral("/inner");
        } else if (kind == "tga") {
            pano = folder + QStringLiteral("/pano.tga");
            // The generator gets past loading this picture through FreeImage; it is nona that
            // turns it down.
            QVERIFY(save_with_freeimage(small, pano, FIF_TARGA));
        } else if (kind == "exit") {
            nona = write_script(folder + QStringLiteral("/nona"), "exit 3");
        } else if (kind == "noexec") {
            nona = write_script(folder + QStringLiteral("/nona"), "exit 0", false);
        } else if (kind == "crash") {
            // The shell sends the signal to itself ($$ is its own process number), so the process
            // ends by a signal and not with an exit code.
            nona = write_script(folder + QStringLiteral("/nona"), "kill -SEGV $$");
        } else if (kind == "nofaces") {
            // Exit code 0 looks like success, so the failure has to come from the missing face
            // pictures.
            nona = write_script(folder + QStringLiteral("/nona"), "exit 0");
        } else if (kind == "tile") {
            // A folder where the first tile of the front face should go.
            QVERIFY(QDir().mkpath(out + QStringLiteral("/1/f0_0.jpg")));
        }
        QVERIFY(!nona.isEmpty());

        message_capture messages;
        ov::pannellum_multires_generator generator;
        run_outcome outcome(generator);
        generator.generate(nona, pano, out);
        // wait() is false for a run that hangs as well; the counts below make sure that it ended
        // with one failed().
        QVERIFY(!outcome.wait());
        QCOMPARE(outcome.failed.size(), 1);
        QCOMPARE(outcome.generated.size(), 0);
        QVERIFY2(messages.any(QtCriticalMsg, message),
            qPrintable(messages.of(QtCriticalMsg).join(QLatin1Char('\n'))));
        // The configuration is the last step of a run, so a run that stops earlier must not leave
        // one behind.
        QVERIFY(!QFile::exists(out + QStringLiteral("/config.json")));
    }

    // A nona that is not there starts no run and reports nothing: the caller checks first.
    void missing_nona_starts_nothing()
    {
        const QString folder = new_folder();
        message_capture messages;
        ov::pannellum_multires_generator generator;
        run_outcome outcome(generator);
        generator.generate(folder + QStringLiteral("/no-nona"), panorama(1000, 500),
            folder + QStringLiteral("/tiles"));
        // The warning is expected right after generate() returns, before the event loop has
        // turned.
        QVERIFY(messages.any(QtWarningMsg, QStringLiteral("does not exist.")));
        // The run would start from the event loop: give it the chance it must not take.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(outcome.signals_seen(), 0);
        QVERIFY(!QFile::exists(folder + QStringLiteral("/tiles")));
    }

    // nona beside the program wins over the one on the search path.
    void nona_beside_the_program()
    {
        ov::pannellum_multires_generator generator;
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/nona");
        // Left over from an interrupted run.
        QFile::remove(beside);
        // With nothing beside the program, the guess has to be the nona on the search path.
        QCOMPARE(generator.guess_nona_exe(), nona_path());
        QVERIFY(QFile::copy(nona_path(), beside));
        const QString found = generator.guess_nona_exe();
        // The copy is removed before the comparison, because a failing QCOMPARE leaves the
        // function at once and the copy would stay for later runs to find.
        QFile::remove(beside);
        QCOMPARE(found, beside);
    }
};

QTEST_GUILESS_MAIN(tst_pannellum_multires_generator)
#include "tst_pannellum_multires_generator.moc"

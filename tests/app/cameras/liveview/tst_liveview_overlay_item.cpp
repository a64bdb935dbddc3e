// The stored form of a live-view overlay, byte for byte, as the settings store keeps it.

#include "cameras/liveview/liveview_display_overlay_item.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <cmath>

using gphoto::liveview_display_overlay_item;

namespace {

// The version is part of the format: it decides how wide floats are written, so a reader must set
// the same one to get the item back.
QByteArray stream_bytes(const liveview_display_overlay_item& item, int version)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(version);
    out << item;
    return bytes;
}

// Differs from a default item in every field, so a test can tell a target left alone from one that
// was reset or partly overwritten.
liveview_display_overlay_item sample_item()
{
    liveview_display_overlay_item item;
    item.overlay_type = liveview_display_overlay_item::crosshair;
    item.direction = liveview_display_overlay_item::vertical;
    item.x = 7;
    item.y = 9;
    item.color = Qt::blue;
    item.image_path = QStringLiteral("/kept.png");
    return item;
}

// Exact comparison of floats is intended, since streaming must not change a value. A NaN in x or y
// makes the result false, even for an item compared with itself.
bool same(const liveview_display_overlay_item& a, const liveview_display_overlay_item& b)
{
    return a.overlay_type == b.overlay_type && a.direction == b.direction && a.x == b.x
        && a.y == b.y && a.color == b.color && a.image_path == b.image_path;
}

// Qt 4.0's stream of an opaque RGB colour: spec 1 (RGB, 8 bits), alpha, red, green, blue (16 bits
// each, the byte doubled), padding.
const char* const red_qt40 = "01 ffff ffff 0000 0000 0000";

// A version-2 record of hand-made fields (hex, spaces allowed), with an empty path.
QByteArray record(const char* type, const char* direction, const char* x, const char* y,
    const char* color = red_qt40)
{
    // Field widths in bytes are 4 for the version, 4 each for type, direction, x and y, 11 for the
    // colour and 4 for the path, 35 in all. The path's ffffffff is how QDataStream marks a null
    // string. The 4-byte floats fit Qt 4.0 streams, so the reading side must set that version.
    QByteArray hex = QByteArray("00000002") + type + direction + x + y + color + "ffffffff";
    return QByteArray::fromHex(hex.replace(' ', ""));
}

} // namespace

// Checks the stream operators from both sides: written items against fixed bytes, and hand-made
// bytes against the reader, including records it has to refuse. The last group goes through
// QSettings, where items travel inside variants.
class tst_liveview_overlay_item : public QObject {
    Q_OBJECT

private slots:
    // Variants of a custom type are stored under the type's name, so the type must be registered
    // before any test loads a list from QSettings.
    void initTestCase() { liveview_display_overlay_item::register_meta_type(); }

    void factories()
    {
        const auto h = liveview_display_overlay_item::make_horizontal_line(33, Qt::red);
        QCOMPARE(int(h.overlay_type), 1);
        QCOMPARE(int(h.direction), 1);
        QCOMPARE(h.x, 33.0f);
        QCOMPARE(h.y, 0.0f);
        QCOMPARE(h.color, QColor(Qt::red));
        // Direction 5 is neither horizontal nor vertical. The position 40 is then not taken over,
        // and x stays 0.
        const auto odd = liveview_display_overlay_item::make_line(
            static_cast<liveview_display_overlay_item::line_direction>(5), 40);
        QCOMPARE(odd.x, 0.0f);
        QCOMPARE(odd.color, QColor(Qt::white));
        // An image overlay has no position of its own here: x carries its opacity in percent.
        const auto picture = liveview_display_overlay_item::make_image_overlay("/a.png", 40);
        QCOMPARE(int(picture.overlay_type), 3);
        QCOMPARE(picture.x, 40.0f);
        QCOMPARE(picture.image_path, QStringLiteral("/a.png"));
        const liveview_display_overlay_item none;
        QCOMPARE(int(none.overlay_type), 0);
        QCOMPARE(int(none.direction), 1);
        QCOMPARE(none.color, QColor(Qt::white));
    }

    // Written against hand-made bytes, not against our own reader.
    void stream_bytes_of_a_horizontal_line()
    {
        const auto item = liveview_display_overlay_item::make_horizontal_line(33, Qt::red);
        // Integers and floats are big-endian. 42040000 has exponent 132 - 127 = 5 and fraction
        // 1.03125, and 32 * 1.03125 = 33.
        const QByteArray expected = QByteArray::fromHex(QByteArray("00000002" // version
                                                                   "00000001" // line
                                                                   "00000001" // horizontal
                                                                   "42040000" // 33.0f
                                                                   "00000000" // 0.0f
                                                            )
            + QByteArray(red_qt40).replace(' ', "") + "ffffffff"); // empty (null) string
        QCOMPARE(stream_bytes(item, QDataStream::Qt_4_0).toHex(), expected.toHex());

        // Newer streams write the floats as doubles.
        const QByteArray modern = stream_bytes(item, QDataStream::Qt_5_15);
        // Skips version, type and direction, 3 * 4 = 12 bytes, then takes two 8-byte doubles.
        // 4040800000000000 is 33.0 and the zeros are y.
        QCOMPARE(modern.mid(12, 16).toHex(), QByteArray("40408000000000000000000000000000"));
    }

    void records_round_trip_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("Qt 4.0") << int(QDataStream::Qt_4_0);
        QTest::newRow("Qt 5.15") << int(QDataStream::Qt_5_15);
    }
    void records_round_trip()
    {
        QFETCH(int, version);
        // The path has letters outside ASCII to exercise the string encoding, and 40.5 is exact in
        // both float and double, so either stream version must return the identical item.
        const auto item = liveview_display_overlay_item::make_image_overlay("/ü/ß.png", 40.5f);
        QByteArray bytes = stream_bytes(item, version);
        QDataStream in(bytes);
        in.setVersion(version);
        liveview_display_overlay_item read;
        in >> read;
        QCOMPARE(in.status(), QDataStream::Ok);
        QVERIFY(same(read, item));
        // Items are stored one after another in a list, so a reader that left bytes behind would
        // start the next item in the wrong place.
        QVERIFY(in.atEnd());
    }

    void a_version_1_record_keeps_the_path()
    {
        // Version 1 ends after the colour, with no path field. The values are kind 2, direction 0,
        // x 10 (41200000) and y 20 (41a00000).
        const QByteArray bytes = QByteArray::fromHex(QByteArray("00000001"
                                                                "00000002"
                                                                "00000000"
                                                                "41200000"
                                                                "41a00000")
            + QByteArray(red_qt40).replace(' ', ""));
        QDataStream in(bytes);
        in.setVersion(QDataStream::Qt_4_0);
        // Starts from a filled item, because an empty target could not show that the path is kept
        // while every other field is replaced.
        liveview_display_overlay_item read = sample_item();
        in >> read;
        QCOMPARE(in.status(), QDataStream::Ok);
        QCOMPARE(int(read.overlay_type), 2);
        QCOMPARE(int(read.direction), 0);
        QCOMPARE(read.x, 10.0f);
        QCOMPARE(read.y, 20.0f);
        QCOMPARE(read.color, QColor(Qt::red));
        QCOMPARE(read.image_path, QStringLiteral("/kept.png"));
        QVERIFY(in.atEnd());
    }

    void a_newer_record_is_left_after_its_version()
    {
        const QByteArray bytes = QByteArray::fromHex("00000003"
                                                     "00000001");
        // No stream version is set: only 32-bit integers are read before the reader stops, and
        // their form is the same in all versions.
        QDataStream in(bytes);
        liveview_display_overlay_item read = sample_item();
        in >> read;
        QVERIFY(same(read, sample_item()));
        // Just the 4 bytes of the version number are consumed. The rest has an unknown layout, so
        // it is neither interpreted nor skipped.
        QCOMPARE(in.device()->pos(), qint64(4));
    }

    // Records no editor writes, from a damaged settings store or preset: refused like a cut
    // record. Beside them, the edges that are still fine.
    void a_record_no_editor_wrote_is_refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("refused");
        const char* const line = "00000001";
        const char* const horizontal = "00000001";
        const char* const ten = "41200000";
        // NaN makes both x < 0 and x > 100 false, so a range check written in that form would let
        // it through. Both positions are tried, since each needs the check.
        QTest::newRow("NaN position") << record(line, horizontal, "7fc00000", ten) << true;
        QTest::newRow("NaN second position")
            << record("00000002", "00000000", ten, "ffc00000") << true;
        QTest::newRow("infinite position") << record(line, horizontal, "7f800000", ten) << true;
        // 7e967699 is about 1e38, finite but far out of range, so testing for infinity alone is
        // not enough.
        QTest::newRow("huge position") << record(line, horizontal, "7e967699", ten) << true;
        // bf800000 is -1.
        QTest::newRow("negative position") << record(line, horizontal, "bf800000", ten) << true;
        // 42c90000 is 100.5, the near neighbour of the accepted 100 (42c80000) further down.
        QTest::newRow("just above 100") << record(line, horizontal, "42c90000", ten) << true;
        // Kinds run from 0 to 3. 4 and -1 are the first values outside on either side, as 3 and -1
        // are for the directions 0 to 2.
        QTest::newRow("kind 4") << record("00000004", horizontal, ten, ten) << true;
        QTest::newRow("kind -1") << record("ffffffff", horizontal, ten, ten) << true;
        QTest::newRow("direction 3") << record(line, "00000003", ten, ten) << true;
        QTest::newRow("direction -1") << record(line, "ffffffff", ten, ten) << true;
        // The first byte of a colour names its model. The other bytes are those of plain red, so
        // the model alone causes the refusal.
        QTest::newRow("colour model 9")
            << record(line, horizontal, ten, ten, "09 ffff ffff 0000 0000 0000") << true;
        QTest::newRow("colour model -1")
            << record(line, horizontal, ten, ten, "ff ffff ffff 0000 0000 0000") << true;
        // Extended RGB: half-precision floats, red NaN.
        QTest::newRow("NaN colour")
            << record(line, horizontal, ten, ten, "05 3c00 7e00 0000 0000 0000") << true;
        // Alpha comes before red in the stream, so 7c00, infinity in half precision, is the alpha
        // here, and 3c00 is a red of 1.0.
        QTest::newRow("infinite alpha")
            << record(line, horizontal, ten, ten, "05 7c00 3c00 0000 0000 0000") << true;
        // HSV with a hue of 400 degrees (hundredths of a degree).
        QTest::newRow("hue beyond 359")
            << record(line, horizontal, ten, ten, "02 ffff 9c40 ffff ffff 0000") << true;
        // 8ca0 is 36000, a hue of exactly 360.00 degrees and the first one refused. The accepted
        // 8c9f below is 35999, or 359.99.
        QTest::newRow("HSL hue beyond 359")
            << record(line, horizontal, ten, ten, "04 ffff 8ca0 ffff ffff 0000") << true;

        QTest::newRow("0 and 100") << record(line, horizontal, "00000000", "42c80000") << false;
        QTest::newRow("kind none") << record("00000000", "00000000", ten, ten) << false;
        QTest::newRow("image") << record("00000003", "00000000", "42c80000", ten) << false;
        QTest::newRow("vertical") << record(line, "00000002", ten, ten) << false;
        // Model 0 is Qt's invalid colour, a state a QColor may legally have, so it loads and is
        // not taken for damage.
        QTest::newRow("invalid colour")
            << record(line, horizontal, ten, ten, "00 ffff 0000 0000 0000 0000") << false;
        QTest::newRow("hue 359.99")
            << record(line, horizontal, ten, ten, "02 ffff 8c9f ffff ffff 0000") << false;
        // ffff in the hue field means a colour without hue, such as grey. It must be let through
        // before the 359.99 limit is applied, or greys would be refused.
        QTest::newRow("grey hue") << record(
            line, horizontal, ten, ten, "02 ffff ffff 0000 8080 0000")
                                  << false;
        // 4000 is 2.0 in half precision. Extended RGB allows components beyond 1, so a finite
        // value above 1 is accepted.
        QTest::newRow("extended colour")
            << record(line, horizontal, ten, ten, "05 3c00 4000 0000 3c00 0000") << false;
        // CMYK needs a fifth component: the last two bytes, padding in the other models, hold
        // black here.
        QTest::newRow("cmyk") << record(line, horizontal, ten, ten, "03 ffff 1234 5678 9abc def0")
                              << false;
    }
    void a_record_no_editor_wrote_is_refused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, refused);
        QDataStream in(bytes);
        in.setVersion(QDataStream::Qt_4_0);
        liveview_display_overlay_item read = sample_item();
        in >> read;
        // A refusal has two halves: the stream reports corrupt data, and the target keeps every
        // old field. The reader therefore may not assign to the target until the whole record has
        // been checked.
        if (refused) {
            QCOMPARE(in.status(), QDataStream::ReadCorruptData);
            QVERIFY(same(read, sample_item()));
        } else {
            QCOMPARE(in.status(), QDataStream::Ok);
            QVERIFY(in.atEnd());
            // An accepted colour is either openly invalid or passes QColor's own validity check,
            // with nothing in between.
            QVERIFY(read.color.spec() == QColor::Invalid || read.color.isValid());
        }
    }

    // A damaged element in the store: the reader gets no overlay made of it.
    void a_damaged_element_in_the_store_gives_no_overlay()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("s.ini");
        {
            // The inner block matters: the destructor of QSettings writes pending changes, so the
            // file is complete before it is copied.
            QSettings store(path, QSettings::IniFormat);
            store.setValue("camera/front/liveview_window_overlays",
                QVariantList { QVariant::fromValue(
                                   liveview_display_overlay_item::make_vertical_line(25, Qt::red)),
                    QVariant::fromValue(
                        liveview_display_overlay_item::make_crosshair(std::nanf(""), 50)) });
        }
        // Read from a copy: the store would otherwise answer from what it holds in memory.
        const QString copy = dir.filePath("copy.ini");
        QVERIFY(QFile::copy(path, copy));
        QSettings store(copy, QSettings::IniFormat);
        const QVariantList read = store.value("camera/front/liveview_window_overlays").toList();
        // The damaged element may come back as no overlay at all or as a default one. Both pass; a
        // crosshair or a position that is not finite does not.
        for (const QVariant& element : read) {
            if (!element.canConvert<liveview_display_overlay_item>())
                continue;
            const auto item = element.value<liveview_display_overlay_item>();
            QVERIFY(std::isfinite(item.x) && std::isfinite(item.y));
            QVERIFY(item.overlay_type != liveview_display_overlay_item::crosshair);
        }
    }

    void a_truncated_record_changes_nothing_data()
    {
        QTest::addColumn<int>("length");
        // The length is measured from a real record, so full - 1 cuts into the last field, the
        // path, even if the format changes size.
        const int full = stream_bytes(
            liveview_display_overlay_item::make_crosshair(1, 2, Qt::green), QDataStream::Qt_4_0)
                             .size();
        // The cuts fall before the version, inside it, right after it, inside the direction (bytes
        // 8 to 11), after x, after y, and one byte short of the end.
        for (int length : { 0, 2, 4, 10, 16, 20, full - 1 })
            QTest::newRow(qPrintable(QString::number(length))) << length;
    }
    void a_truncated_record_changes_nothing()
    {
        QFETCH(int, length);
        const QByteArray bytes = stream_bytes(
            liveview_display_overlay_item::make_crosshair(1, 2, Qt::green), QDataStream::Qt_4_0)
                                     .left(length);
        QDataStream in(bytes);
        in.setVersion(QDataStream::Qt_4_0);
        liveview_display_overlay_item read = sample_item();
        in >> read;
        // The exact error is left open, as a cut record may be reported as past the end or as
        // corrupt. What counts is that it is not Ok.
        QVERIFY(in.status() != QDataStream::Ok);
        QVERIFY(same(read, sample_item()));
    }

    // The settings store carries the list as variants of the registered type.
    void the_list_survives_the_settings_store()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("s.ini");
        QVariantList list;
        // The string at the end shows that an entry of another type neither stops the list from
        // loading nor changes its length.
        list << QVariant::fromValue(liveview_display_overlay_item::make_vertical_line(25, Qt::red))
             << QVariant::fromValue(
                    liveview_display_overlay_item::make_crosshair(50, 50, Qt::green))
             << QVariant(QStringLiteral("not an overlay"));
        {
            // Scoped so that the store is written out before a second one opens the same path.
            QSettings store(path, QSettings::IniFormat);
            store.setValue("camera/front/liveview_window_overlays", list);
        }
        QSettings store(path, QSettings::IniFormat);
        const QVariantList read = store.value("camera/front/liveview_window_overlays").toList();
        QCOMPARE(read.size(), 3);
        QVERIFY(read.at(0).canConvert<liveview_display_overlay_item>());
        QVERIFY(same(read.at(0).value<liveview_display_overlay_item>(),
            list.at(0).value<liveview_display_overlay_item>()));
        QVERIFY(same(read.at(1).value<liveview_display_overlay_item>(),
            list.at(1).value<liveview_display_overlay_item>()));
        // A stored variant finds its type again by name, so the short and the qualified spelling
        // have to lead to the same type.
        QCOMPARE(QMetaType::type("liveview_display_overlay_item"),
            QMetaType::type("gphoto::liveview_display_overlay_item"));
    }
};

// No application object is created; the tests use colours, streams and a settings file given by
// path, none of which needs one.
QTEST_APPLESS_MAIN(tst_liveview_overlay_item)
#include "tst_liveview_overlay_item.moc"

/*
 * Checks the general helpers: date conversion, UTF-8 and UTF-16 coding, the Murmur3 hash, number
 * and format texts, splitting, directory listing and the assertion macro. Before the tests run,
 * initTestCase() verifies the time zone and asks Python for its encoding of a list of code points.
 * The encoding tests compare against those stored answers, so they depend on that step and on an
 * installed Python 3. The decoders take a pointer by reference and move it past what they
 * consumed, so both the returned value and the distance moved are checked. Other expected values
 * are written out as constants.
 */
#include "zbk/assert_or_throw.h"
#include "zbk/misc.h"
#include "zbk/split.h"
#include "support/event_wait.h"

#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <climits>
#include <ctime>
#include <set>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace {

// What Python's codecs make of one code point: UTF-8 bytes (surrogates passed through, as the
// encoder here writes them) and UTF-16 units; empty when Python has no encoding for it.
struct python_encoding {
    // Both stay empty when the matching flag is false; the flags keep that case apart from a real
    // encoding.
    QByteArray utf8;
    QVector<uint> utf16;
    bool has_utf8 = false;
    bool has_utf16 = false;
};

// Prints one line per argument: the argument as given, the UTF-8 bytes and the UTF-16 bytes in
// hex, or none. chr() refuses values above 10FFFF. Surrogates pass in UTF-8 by request but fail in
// UTF-16, so for them just the last field is none.
const char* const python_codec_script = R"(
import sys
for a in sys.argv[1:]:
    cp = int(a, 16)
    try:
        c = chr(cp)
    except ValueError:
        print(a, 'none', 'none'); continue
    u8 = c.encode('utf-8', 'surrogatepass').hex()
    try:
        u16 = c.encode('utf-16-le').hex()
    except UnicodeEncodeError:
        u16 = 'none'
    print(a, u8, u16)
)";

// The raw string keeps the backslashes, so Python resolves the escapes and this source stays
// independent of its own encoding. The third output line lists the code points that both decoders
// must return.
const char* const python_text_script = R"(
import sys
t = 'Gr\u00fc\u00dfe, \u4e16\u754c \U0001F600 caf\u00e9 \u20ac\U0010FFFF!'
print(t.encode('utf-8').hex())
print(t.encode('utf-16-le').hex())
print(' '.join('%x' % ord(c) for c in t))
)";

// Returns an empty list when Python cannot start, runs too long or exits with an error, so callers
// check the number of lines. Skipping empty parts removes the piece after the final line break.
QStringList run_python(const char* script, const QStringList& arguments)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList { "-c", script } + arguments);
    if (!python.waitForFinished(test_support::event_wait_ms()) || python.exitCode() != 0)
        return {};
    return QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

QVector<uint> utf16_units_from_le_hex(const QByteArray& hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    QVector<uint> units;
    // The low byte comes first: the bytes 3D D8 give the unit D83D. A single byte left at the end
    // is ignored.
    for (int i = 0; i + 1 < bytes.size(); i += 2)
        units << (uint(uchar(bytes[i])) | uint(uchar(bytes[i + 1])) << 8);
    return units;
}

// The values sit on both sides of each change in form: 7F and 80, 7FF and 800, FFFF and 10000 for
// the UTF-8 length, D7FF to E000 around the surrogates, and 10FFFF and 110000 at the end of
// Unicode.
const QList<uint> code_points { 0x0, 0x41, 0x7F, 0x80, 0xE9, 0x7FF, 0x800, 0x20AC, 0xD7FF, 0xD800,
    0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xFFFD, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF, 0x110000 };

} // namespace

class tst_misc : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void date_forms_data();
    void date_forms();
    void unmatched_dates_normalise_like_zero_dates();
    void date_field_without_number_throws();
    void formatted_time();

    void encode_like_python_data();
    void encode_like_python();
    void decode_python_text();
    void utf8_decoder_edges_data();
    void utf8_decoder_edges();
    void utf16_decoder_edges();
    void utf16_decoder_asserts_on_broken_pair();

    void murmur3_published_vectors_data();
    void murmur3_published_vectors();
    void murmur3_smhasher_verification();

    void append_decimal_data();
    void append_decimal();
    void itostr_extremes();
    void number_texts_from_many_threads();

    void snprintf_formats();
    void split_pieces_data();
    void split_pieces();
    void split_empty_text();

    void read_dir_lists_entries();
    void read_dir_of_missing_directory_is_empty();
    void current_working_dir_is_process_dir();

    void assertion_text();

private:
    // Keyed by code point, filled once before the first test and only read afterwards.
    QMap<uint, python_encoding> python_;
};

void tst_misc::initTestCase()
{
    // Dates are checked in a fixed zone with summer time (the test registers TZ for the run).
    QCOMPARE(qgetenv("TZ"), QByteArray("CET-1CEST,M3.5.0,M10.5.0/3"));
    // Makes the C library load the zone rules from TZ before any conversion depends on them.
    tzset();

    QStringList arguments;
    for (uint cp : code_points)
        arguments << QString::number(cp, 16);
    const QStringList lines = run_python(python_codec_script, arguments);
    // A failed Python run gives no lines and stops here, before the tests could compare against
    // missing entries.
    QVERIFY2(lines.size() == code_points.size(), "Python's codecs did not answer");
    for (const QString& line : lines) {
        const QStringList f = line.split(' ');
        QCOMPARE(f.size(), 3);
        python_encoding e;
        e.has_utf8 = f[1] != "none";
        e.has_utf16 = f[2] != "none";
        if (e.has_utf8)
            e.utf8 = QByteArray::fromHex(f[1].toLatin1());
        if (e.has_utf16)
            e.utf16 = utf16_units_from_le_hex(f[2].toLatin1());
        // Python repeats the argument as its first field, so an answer is matched by its code
        // point and not by its position.
        python_[f[0].toUInt(nullptr, 16)] = e;
    }
}

void tst_misc::date_forms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("expected");
    const qint64 march_7_2019 = 1551916800; // 01:00 CET
    QTest::newRow("YYYY-MM-DD") << "2019-03-07" << march_7_2019;
    QTest::newRow("MM/DD/YYYY") << "03/07/2019" << march_7_2019;
    QTest::newRow("DD.MM.YYYY") << "07.03.2019" << march_7_2019;
    QTest::newRow("MM/DD/YY") << "03/07/19" << march_7_2019;
    QTest::newRow("DD.MM.YY") << "07.03.19" << march_7_2019;
    QTest::newRow("YY-MM-DD") << "19-03-07" << march_7_2019;
    // Two-digit years turn over between 69 and 70: 69 becomes 2069 and 70 becomes 1970.
    QTest::newRow("69 is 2069") << "07.03.69" << qint64(3129840000);
    QTest::newRow("70 is 1970") << "07.03.70" << qint64(5616000);
    // The date is read as standard time even in summer: 01:00 CET is 02:00 CEST.
    QTest::newRow("summer") << "2019-07-07" << qint64(1562457600);
    // The month "0x" is read as 0, and month 0 of 2019 normalises to December 2018. The result is
    // 7 December 2018, 90 days before the March date.
    QTest::newRow("stray letter in a field") << "2019-0x-07" << qint64(1544140800);
    QTest::newRow("year 2000") << "01/01/00" << qint64(946684800);
}

void tst_misc::date_forms()
{
    QFETCH(QString, text);
    QFETCH(qint64, expected);
    QCOMPARE(qint64(zbk::timestamp_conversion(text.toStdString())), expected);
}

void tst_misc::unmatched_dates_normalise_like_zero_dates()
{
    // Ten characters that fit none of the forms give the same time as a date whose fields are all
    // zero.
    QCOMPARE(zbk::timestamp_conversion(std::string("garbage!!x")),
        zbk::timestamp_conversion(std::string("0000-00-00")));
    // Eight characters: the year field counts as a two-digit year.
    QCOMPARE(zbk::timestamp_conversion(std::string("garbage!")),
        zbk::timestamp_conversion(std::string("00-00-00")));
    QCOMPARE(zbk::timestamp_conversion(std::string("")),
        zbk::timestamp_conversion(std::string("0000-00-00")));
}

void tst_misc::date_field_without_number_throws()
{
    // The separators are in place but the day is "-x", which holds no number. This differs from
    // "0x" above, where a leading digit is enough.
    QVERIFY_EXCEPTION_THROWN(
        zbk::timestamp_conversion(std::string("2019-03--x")), std::invalid_argument);
    QVERIFY_EXCEPTION_THROWN(
        zbk::timestamp_conversion(std::string("--/07/2019")), std::invalid_argument);
}

void tst_misc::formatted_time()
{
    QCOMPARE(
        zbk::timestamp_conversion(1551916800L, "%Y-%m-%d %H:%M"), std::string("2019-03-07 01:00"));
    // The same zone gives CEST in July, so midnight UTC is shown as 02:00, while the March time
    // above is one hour ahead of UTC.
    QCOMPARE(zbk::timestamp_conversion(1562457600L, "%H:%M %Z"), std::string("02:00 CEST"));
    // Zero stands for the current time here, so the year must match today's. For the same reason
    // this overload cannot format the epoch itself.
    const long now = 0;
    const std::string year = zbk::timestamp_conversion(now, "%Y");
    QCOMPARE(year.size(), std::size_t(4));
    QCOMPARE(QString::fromStdString(year).toInt(), QDate::currentDate().year());
    QCOMPARE(now, 0L);
    // A text beyond the usual 99 characters is kept whole.
    const std::string long_format(150, 'x');
    QCOMPARE(zbk::timestamp_conversion(1551916800L, long_format + "%Y"), long_format + "2019");
}

void tst_misc::encode_like_python_data()
{
    QTest::addColumn<uint>("code_point");
    // One row per code point; the hex value in the row name shows which one failed.
    for (uint cp : code_points)
        QTest::newRow(qPrintable(QStringLiteral("U+%1").arg(cp, 4, 16, QChar('0')).toUpper()))
            << cp;
}

void tst_misc::encode_like_python()
{
    QFETCH(uint, code_point);
    // operator[] would quietly insert an empty entry for a missing key, so presence is checked
    // first.
    QVERIFY(python_.contains(code_point));
    const python_encoding& expected = python_[code_point];

    const zbk::utf8_bytes u8 = zbk::unicode_character_to_utf8(code_point);
    QByteArray ours;
    // U+0000 is one zero byte; otherwise the bytes end at the first zero.
    for (std::size_t i = 0; i < u8.size(); ++i) {
        // The result has a fixed size and unused places are zero. A zero therefore ends the text,
        // except at the first place of U+0000, where it is the content.
        if (u8[i] == 0 && !(i == 0 && code_point == 0))
            break;
        ours.append(u8[i]);
    }
    // Surrogates do have a UTF-8 form here, three bytes each. The value 110000 has none, and for
    // it every byte must be zero.
    if (expected.has_utf8)
        QCOMPARE(ours.toHex(), expected.utf8.toHex());
    else
        QVERIFY2(u8 == zbk::utf8_bytes {}, "a code point without UTF-8 form gave bytes");

    const zbk::utf16_units u16 = zbk::unicode_character_to_utf16(code_point);
    QVector<uint> units;
    for (std::size_t i = 0; i < u16.size(); ++i) {
        if (u16[i] == 0 && !(i == 0 && code_point == 0))
            break;
        units << uint(u16[i]);
    }
    if (expected.has_utf16)
        QCOMPARE(units, expected.utf16);
    else
        QVERIFY2(u16 == zbk::utf16_units {}, "a code point without UTF-16 form gave units");

    // Python's own bytes decode back to the code point.
    if (expected.has_utf8 && expected.has_utf16) {
        const char* p = expected.utf8.constData();
        QCOMPARE(zbk::utf8_to_unicode_character(p, std::size_t(expected.utf8.size())),
            std::uint32_t(code_point));
        // The pointer must stop exactly behind the character, because callers walk through a text
        // with it.
        QCOMPARE(p - expected.utf8.constData(), qptrdiff(expected.utf8.size()));

        // Each wchar_t holds one UTF-16 unit, whatever its real width, so U+1F600 takes two
        // elements.
        std::vector<wchar_t> wide(expected.utf16.begin(), expected.utf16.end());
        wchar_t* w = wide.data();
        QCOMPARE(zbk::utf16_to_unicode_character(w, wide.size()), std::uint32_t(code_point));
        QCOMPARE(w - wide.data(), qptrdiff(wide.size()));
    }
}

void tst_misc::decode_python_text()
{
    const QStringList lines = run_python(python_text_script, {});
    QCOMPARE(lines.size(), 3);
    const QByteArray utf8 = QByteArray::fromHex(lines[0].toLatin1());
    const QVector<uint> utf16 = utf16_units_from_le_hex(lines[1].toLatin1());
    QVector<uint> expected;
    for (const QString& h : lines[2].split(' '))
        expected << h.toUInt(nullptr, 16);

    QVector<uint> from_utf8;
    const char* p = utf8.constData();
    const char* end = p + utf8.size();
    // Walks the whole text one character at a time, passing the number of bytes that remain so the
    // decoder cannot read beyond the end.
    while (p < end) {
        const char* before = p;
        from_utf8 << zbk::utf8_to_unicode_character(p, std::size_t(end - p));
        // Broken or cut-off input leaves the pointer where it was. Without this check such a
        // result would keep the loop running forever.
        QVERIFY(p > before);
    }
    QCOMPARE(from_utf8, expected);

    std::vector<wchar_t> wide(utf16.begin(), utf16.end());
    QVector<uint> from_utf16;
    wchar_t* w = wide.data();
    wchar_t* wend = w + wide.size();
    while (w < wend) {
        wchar_t* before = w;
        from_utf16 << zbk::utf16_to_unicode_character(w, std::size_t(wend - w));
        QVERIFY(w > before);
    }
    QCOMPARE(from_utf16, expected);
}

void tst_misc::utf8_decoder_edges_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The number of bytes the decoder is told about, which may be smaller than the number in the
    // buffer, to imitate a cut-off text.
    QTest::addColumn<int>("remaining");
    QTest::addColumn<uint>("code_point");
    QTest::addColumn<int>("advance");
    QTest::newRow("e acute") << QByteArray("\xC3\xA9") << 2 << 0xE9u << 2;
    // C3 announces two bytes but one is left, so the result is 0 and the pointer stays.
    QTest::newRow("e acute, one byte left") << QByteArray("\xC3\xA9") << 1 << 0u << 0;
    QTest::newRow("euro, two bytes left") << QByteArray("\xE2\x82\xAC") << 2 << 0u << 0;
    QTest::newRow("emoji, three bytes left") << QByteArray("\xF0\x9F\x98\x80") << 3 << 0u << 0;
    // A byte of the form 10xxxxxx cannot start a character and is not skipped; a caller must step
    // over it on its own.
    QTest::newRow("continuation byte first") << QByteArray("\x80\x41") << 2 << 0u << 0;
    QTest::newRow("lead byte 0xF8") << QByteArray("\xF8\x88\x80\x80\x80") << 5 << 0u << 0;
    QTest::newRow("ascii") << QByteArray("A") << 1 << 0x41u << 1;
    // With nothing remaining, the byte that is present must not be decoded.
    QTest::newRow("nothing left") << QByteArray("A") << 0 << 0u << 0;
}

void tst_misc::utf8_decoder_edges()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, remaining);
    QFETCH(uint, code_point);
    QFETCH(int, advance);
    // Passes a pointer to writable characters, while encode_like_python() passes one to constant
    // characters; both must be accepted.
    char* start = bytes.data();
    char* p = start;
    QCOMPARE(zbk::utf8_to_unicode_character(p, std::size_t(remaining)), std::uint32_t(code_point));
    QCOMPARE(int(p - start), advance);
}

void tst_misc::utf16_decoder_edges()
{
    wchar_t high_only[] = { 0xD83D };
    wchar_t* p = high_only;
    // A high surrogate as the last unit counts as incomplete: the result is 0 and nothing is
    // consumed, so the caller can wait for more input.
    QCOMPARE(zbk::utf16_to_unicode_character(p, 1), 0u);
    QCOMPARE(p, high_only);

    wchar_t lone_low[] = { 0xDC00, 0x41 };
    p = lone_low;
    // A low surrogate on its own is returned unchanged and consumes one unit.
    QCOMPARE(zbk::utf16_to_unicode_character(p, 2), 0xDC00u);
    QCOMPARE(p, lone_low + 1);
}

void tst_misc::utf16_decoder_asserts_on_broken_pair()
{
    wchar_t broken[] = { 0xD83D, 0x41 };
    wchar_t* p = broken;
    try {
        // Here the second unit is present but is not a low surrogate, which is treated as an error
        // in the input and not as a cut-off text.
        zbk::utf16_to_unicode_character(p, 2);
        QFAIL("a high surrogate before a non-surrogate was accepted");
    } catch (const std::string& text) {
        const QString t = QString::fromStdString(text);
        QVERIFY2(
            t.startsWith("assert \"0xDC00<=ptr[1]&&ptr[1]<=0xDFFF\" failed at "), qPrintable(t));
        // The line number is matched by pattern, so edits to misc.cpp do not break the test.
        QVERIFY2(t.contains(QRegularExpression("misc\\.cpp:\\d+ in .*utf16_to_unicode_character")),
            qPrintable(t));
        QVERIFY(t.endsWith('\n'));
    }
    // The check fails before the pointer is moved, so it still points at the high surrogate.
    QCOMPARE(p, broken);
}

void tst_misc::murmur3_published_vectors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<uint>("seed");
    QTest::addColumn<uint>("hash");
    QTest::newRow("empty, seed 0") << QByteArray() << 0u << 0u;
    QTest::newRow("empty, seed 1") << QByteArray() << 1u << 0x514E28B7u;
    QTest::newRow("empty, seed ffffffff") << QByteArray() << 0xFFFFFFFFu << 0x81F16F39u;
    // The explicit lengths fix how many bytes are hashed. The rows of four, three, two and one
    // bytes cover a full block and each size of unfinished block.
    QTest::newRow("ff ff ff ff") << QByteArray("\xFF\xFF\xFF\xFF", 4) << 0u << 0x76293B50u;
    QTest::newRow("21 43 65 87") << QByteArray("\x21\x43\x65\x87", 4) << 0u << 0xF55B516Bu;
    QTest::newRow("21 43 65 87, seed 5082edee")
        << QByteArray("\x21\x43\x65\x87", 4) << 0x5082EDEEu << 0x2362F9DEu;
    QTest::newRow("21 43 65") << QByteArray("\x21\x43\x65", 3) << 0u << 0x7E4A8634u;
    QTest::newRow("21 43") << QByteArray("\x21\x43", 2) << 0u << 0xA0F7B07Au;
    QTest::newRow("21") << QByteArray("\x21", 1) << 0u << 0x72661CF4u;
    // Filled by count, because a literal would end at its first zero byte. The different hashes
    // for one to four zeros show that the length takes part in the result.
    QTest::newRow("00 00 00 00") << QByteArray(4, '\0') << 0u << 0x2362F9DEu;
    QTest::newRow("00 00 00") << QByteArray(3, '\0') << 0u << 0x85F0B427u;
    QTest::newRow("00 00") << QByteArray(2, '\0') << 0u << 0x30F4C306u;
    QTest::newRow("00") << QByteArray(1, '\0') << 0u << 0x514E28B7u;
    QTest::newRow("Hello, world!") << QByteArray("Hello, world!") << 1234u << 0xFAF6CDB3u;
    QTest::newRow("quick brown fox")
        << QByteArray("The quick brown fox jumps over the lazy dog") << 0x9747B28Cu << 0x2FA826CDu;
    QTest::newRow("aaaa") << QByteArray("aaaa") << 0x9747B28Cu << 0x5A97808Au;
    QTest::newRow("abc") << QByteArray("abc") << 0u << 0xB3DD93FAu;
}

void tst_misc::murmur3_published_vectors()
{
    QFETCH(QByteArray, bytes);
    QFETCH(uint, seed);
    QFETCH(uint, hash);
    // The hash works on unsigned bytes, while QByteArray stores plain char, hence the cast.
    QCOMPARE(zbk::hash_murmur3_32(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                 std::size_t(bytes.size()), seed),
        std::uint32_t(hash));
}

void tst_misc::murmur3_smhasher_verification()
{
    // SMHasher's verification: hash the keys {}, {0}, {0,1}, ... {0..254} with seeds 256 down
    // to 2, concatenate the hashes little-endian and hash that with seed 0.
    std::uint8_t key[256];
    std::uint8_t hashes[256 * 4];
    for (int i = 0; i < 256; ++i) {
        key[i] = std::uint8_t(i);
        // Round i hashes the first i bytes, so key[i], just written, is not yet included. The
        // first round has an empty key and seed 256, the last 255 bytes and seed 1.
        const std::uint32_t h = zbk::hash_murmur3_32(key, std::size_t(i), std::uint32_t(256 - i));
        // Writes the lowest byte first by shifting, so the result does not depend on the byte
        // order of the machine.
        for (int b = 0; b < 4; ++b)
            hashes[i * 4 + b] = std::uint8_t(h >> (8 * b));
    }
    QCOMPARE(zbk::hash_murmur3_32(hashes, sizeof hashes, 0), std::uint32_t(0xB0F57EE3));
}

void tst_misc::append_decimal_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "0";
    QTest::newRow("7") << 7 << "7";
    QTest::newRow("-1") << -1 << "-1";
    QTest::newRow("99") << 99 << "99";
    QTest::newRow("100") << 100 << "100";
    QTest::newRow("1000") << 1000 << "1000";
    QTest::newRow("-100") << -100 << "-100";
    QTest::newRow("123456789") << 123456789 << "123456789";
    QTest::newRow("int max") << INT_MAX << "2147483647";
    // The one int whose negation does not fit an int, so a conversion that merely flips the sign
    // would overflow.
    QTest::newRow("int min") << INT_MIN << "-2147483648";
}

void tst_misc::append_decimal()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    // Starts with some text to show that the digits are added behind it and nothing is
    // overwritten.
    std::string target = "id=";
    zbk::append_decimal(target, value);
    QCOMPARE(QString::fromStdString(target), "id=" + text);
    QCOMPARE(QString::fromStdString(zbk::itostr_signed(value).str()), text);
}

void tst_misc::itostr_extremes()
{
    QCOMPARE(
        std::string(zbk::itostr_signed(LLONG_MIN).c_str()), std::string("-9223372036854775808"));
    QCOMPARE(
        std::string(zbk::itostr_signed(LLONG_MAX).c_str()), std::string("9223372036854775807"));
    QCOMPARE(zbk::itostr_unsigned(ULLONG_MAX).str(), std::string("18446744073709551615"));
    QCOMPARE(zbk::itostr_unsigned(0).str(), std::string("0"));
    // The size counts the characters of the number, without a terminating zero.
    QCOMPARE(zbk::itostr_unsigned(10).size(), std::size_t(2));
    // Each result is a value of its own: a later call does not change an earlier one.
    const zbk::decimal_text first = zbk::itostr_signed(11);
    const zbk::decimal_text second = zbk::itostr_signed(-22);
    QCOMPARE(first.str(), std::string("11"));
    QCOMPARE(second.str(), std::string("-22"));
}

void tst_misc::number_texts_from_many_threads()
{
    // Threads count mismatches here instead of using the test macros, and the total is compared
    // once they are done.
    std::atomic<int> wrong { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 20000; ++i) {
                // Each thread has its own range of numbers, 1000003 apart and 20000 long. If
                // conversions shared a buffer, digits of another thread would show up. The largest
                // value is 8020023, well within int.
                const int value = (t + 1) * 1000003 + i;
                std::string text;
                zbk::append_decimal(text, value);
                if (text != std::to_string(value))
                    wrong.fetch_add(1);
                if (zbk::itostr_unsigned(unsigned(value)).str() != std::to_string(value))
                    wrong.fetch_add(1);
            }
        });
    }
    // All threads must be joined before the count is read; destroying a thread that is still
    // joinable would also end the program.
    for (auto& t : threads)
        t.join();
    QCOMPARE(wrong.load(), 0);
}

void tst_misc::snprintf_formats()
{
    // The first argument is the expected length. It is a hint and not a limit: 0 works for a
    // one-character result as well.
    QCOMPARE(zbk::snprintf(32, "%s-%03d", "shot", 7), std::string("shot-007"));
    QCOMPARE(zbk::snprintf(0, "%d", 0), std::string("0"));
    // Longer than announced: kept whole.
    QCOMPARE(zbk::snprintf(4, "%s", "turntable"), std::string("turntable"));
    QCOMPARE(zbk::snprintf(8, "%s", ""), std::string());
}

void tst_misc::split_pieces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("pieces");
    // The limit counts cuts, not pieces: one cut gives two pieces, and the rest keeps its
    // separators. Zero means no limit.
    QTest::newRow("limit 1") << "a;b;c" << 1 << QStringList { "a", "b;c" };
    QTest::newRow("no limit") << "a;b;c" << 0 << QStringList { "a", "b", "c" };
    QTest::newRow("limit above count") << "a;b;c" << 5 << QStringList { "a", "b", "c" };
    // A separator at the end is followed by an empty piece, so n separators give n + 1 pieces when
    // there is no limit.
    QTest::newRow("trailing separator") << "a;b;" << 0 << QStringList { "a", "b", "" };
    QTest::newRow("only a separator") << ";" << 0 << QStringList { "", "" };
    QTest::newRow("no separator") << "abc" << 0 << QStringList { "abc" };
}

void tst_misc::split_pieces()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QStringList, pieces);
    QStringList from_vector;
    for (const std::string& p : zbk::split(text.toStdString(), ';', limit))
        from_vector << QString::fromStdString(p);
    QCOMPARE(from_vector, pieces);
    QStringList from_callback;
    zbk::split(
        text.toStdString(), ';',
        [&](zbk::array<char> p) {
            // The pieces point into the source text without owning it. The temporary string lives
            // until the split call returns, so each piece is copied inside the callback.
            QVERIFY(!p.owned());
            from_callback << QString::fromStdString(p.str());
        },
        limit);
    QCOMPARE(from_callback, pieces);
}

void tst_misc::split_empty_text()
{
    int calls = 0;
    zbk::split(std::string(), ';', [&](zbk::array<char>) { ++calls; });
    // The two forms differ for empty text: the callback is not called at all, while the vector
    // holds one empty string.
    QCOMPARE(calls, 0);
    QCOMPARE(zbk::split(std::string(), ';'), std::vector<std::string> { std::string() });
}

void tst_misc::read_dir_lists_entries()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath("shot_0001.jpg"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(QDir(dir.path()).mkdir("TempCamera"));
    // Links are followed for the directory flag: the one to a directory counts as a directory, and
    // the one without a target is still listed, as no directory.
    QVERIFY(QFile::link(dir.filePath("TempCamera"), dir.filePath("link_to_dir")));
    QVERIFY(QFile::link(dir.filePath("missing"), dir.filePath("dangling")));

    const std::string base = dir.path().toStdString();
    // With or without a final slash the paths must be the same, with a single slash before the
    // name.
    for (const std::string& given : { base, base + "/" }) {
        // The order of directory entries is not fixed, so they are compared as a set. The expected
        // set also shows that the entries for the directory itself and its parent are left out.
        std::set<std::tuple<std::string, std::string, bool>> seen;
        for (const zbk::dir_entry& e : zbk::read_dir(given))
            seen.insert({ e.name, e.path, e.is_directory });
        const std::set<std::tuple<std::string, std::string, bool>> expected {
            { "shot_0001.jpg", base + "/shot_0001.jpg", false },
            { "TempCamera", base + "/TempCamera", true },
            { "link_to_dir", base + "/link_to_dir", true },
            { "dangling", base + "/dangling", false },
        };
        QVERIFY2(seen == expected, given.c_str());
    }
}

void tst_misc::read_dir_of_missing_directory_is_empty()
{
    QTemporaryDir dir;
    // A missing directory gives an empty list and no exception, so callers cannot tell it from an
    // empty one.
    QVERIFY(zbk::read_dir(dir.filePath("not_there").toStdString()).empty());
}

void tst_misc::current_working_dir_is_process_dir()
{
    QCOMPARE(QString::fromStdString(zbk::current_working_dir()), QDir::currentPath());
}

void tst_misc::assertion_text()
{
    // The assertion must stay exactly two lines below this one, since its message contains its own
    // line number. Insert nothing between them.
    const int line = __LINE__ + 2;
    try {
        ZBK_ASSERT(1 + 1 == 3);
        QFAIL("no exception");
    } catch (const std::string& text) {
        // The condition appears as it was written, spaces included. The function name matches
        // because macro and test expand __PRETTY_FUNCTION__ in the same function.
        const std::string expected = std::string("assert \"1 + 1 == 3\" failed at ") + __FILE__
            + ":" + std::to_string(line) + " in " + __PRETTY_FUNCTION__ + "\n";
        QCOMPARE(text, expected);
    }
    // A condition that holds must let execution continue; an exception here would fail the test.
    ZBK_ASSERT(2 + 2 == 4);
}

// Nothing here needs a window, but the Python process and the Qt helpers run under a core
// application object.
QTEST_GUILESS_MAIN(tst_misc)
#include "tst_misc.moc"

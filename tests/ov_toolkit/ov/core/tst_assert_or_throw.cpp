/*
 * Checks that a failed assertion throws a std::string that holds expression, file, line and
 * function in one fixed sentence, and that a passing one throws nothing. The function is called
 * directly with rows of made-up texts, then the macro is compared with what the compiler reports
 * for the place of the call.
 */
#include "ov/core/assert_or_throw.h"

#include <QtTest/QtTest>

#include <string>

class tst_assert_or_throw : public QObject {
    Q_OBJECT

private slots:
    void passing_check_throws_nothing();
    void failing_check_throws_text_data();
    void failing_check_throws_text();
    void macro_names_expression_file_line_function();
};

void tst_assert_or_throw::passing_check_throws_nothing()
{
    ov::assert_or_throw(true, "a.cpp", 1, "void f()", "x");
    OV_ASSERT(1 < 2);
}

void tst_assert_or_throw::failing_check_throws_text_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("text");
    QTest::newRow("strip check") << "/src/ov/image/image.cpp" << 212 << "void ov::image::split(int)"
                                 << "strips>0"
                                 << "assert \"strips>0\" failed at /src/ov/image/image.cpp:212 in "
                                    "void ov::image::split(int)\n";
    // Values are printed as they come: -3 gives "a.cpp:-3", and in the next row the empty texts
    // leave "at :0 in " with nothing filled in.
    QTest::newRow("negative line") << "a.cpp" << -3 << "f"
                                   << "a == b"
                                   << "assert \"a == b\" failed at a.cpp:-3 in f\n";
    QTest::newRow("empty texts") << "" << 0 << ""
                                 << ""
                                 << "assert \"\" failed at :0 in \n";
}

void tst_assert_or_throw::failing_check_throws_text()
{
    QFETCH(QString, file);
    QFETCH(int, line);
    QFETCH(QString, function);
    QFETCH(QString, expression);
    QFETCH(QString, text);
    // Named arrays keep the characters alive for as long as the pointers from constData() are
    // used.
    const QByteArray f = file.toUtf8();
    const QByteArray fn = function.toUtf8();
    const QByteArray e = expression.toUtf8();
    try {
        ov::assert_or_throw(false, f.constData(), line, fn.constData(), e.constData());
        QFAIL("no exception");
    } catch (const std::string& thrown) {
        QCOMPARE(QString::fromStdString(thrown), text);
    }
}

void tst_assert_or_throw::macro_names_expression_file_line_function()
{
    const int count = 0;
    // The 2 counts the lines down to OV_ASSERT. Nothing, not even a comment, may go between the
    // two without changing it.
    const int line = __LINE__ + 2;
    try {
        OV_ASSERT(count > 0);
        QFAIL("no exception");
    } catch (const std::string& thrown) {
        // __PRETTY_FUNCTION__ is read in the same function as the macro, so both give the same
        // text.
        const std::string expected = std::string("assert \"count > 0\" failed at ") + __FILE__ + ":"
            + std::to_string(line) + " in " + __PRETTY_FUNCTION__ + "\n";
        QCOMPARE(thrown, expected);
        QVERIFY(QString::fromStdString(thrown).contains(
            "tst_assert_or_throw::macro_names_expression_file_line_function"));
    }
}

QTEST_GUILESS_MAIN(tst_assert_or_throw)
#include "tst_assert_or_throw.moc"

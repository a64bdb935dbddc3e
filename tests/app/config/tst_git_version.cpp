/*
 * Checks the revision strings that the program reports and the build script that produces them,
 * then the application information box that displays them. Three layers are covered: the table
 * compiled into the program, the CMake script run as a separate process against temporary
 * directories and git repositories, and the box with its keyboard shortcut. The helpers pass
 * results as strings or maps, where a null string or an empty map means that a step failed. Tool
 * paths, the source directory and the expected compiler come from environment variables, which
 * have to be set before the run.
 */
#include "config/application_information_box.h"
#include "config/git_version.h"
#include "ov/widgets/message_box.h"
#include "support/event_wait.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSysInfo>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QShortcut>
#include <QtTest/QtTest>

namespace {

// An unset variable and an empty one both come back as an empty string, so callers test with
// isEmpty().
QString env(const char* name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

// Runs a program, returns its standard output (trimmed), or a null text when it failed.
QString run(const QString& program, const QStringList& arguments, const QString& dir = QString())
{
    QProcess p;
    if (!dir.isEmpty())
        p.setWorkingDirectory(dir);
    p.start(program, arguments);
    // A program that can't be started, runs past the time limit, crashes or exits with a non-zero
    // code ends up here, so callers need only one isNull() check.
    if (!p.waitForFinished(test_support::event_wait_ms()) || p.exitStatus() != QProcess::NormalExit
        || p.exitCode() != 0)
        return QString();
    // Success with no output is an empty text, not a null one.
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed() + QLatin1String("");
}

// The identity is passed with -c so that commits work on a machine with no git user configured.
// Quiet commands such as "init -q" print nothing, so success has to be tested with isNull(), not
// isEmpty().
QString git(const QString& dir, const QStringList& arguments)
{
    return run(env("GIT_EXECUTABLE"),
        QStringList {
            "-c", "user.name=Tessaline Test", "-c", "user.email=test@127.0.0.1", "-C", dir }
            + arguments);
}

// Runs the build's revision script on `source` and returns the three revisions it wrote.
QMap<QString, QString> revisions_for(const QString& source, const QString& git_executable)
{
    // The header is written to its own temporary directory, which is removed on return, so nothing
    // lands in the source or build tree.
    QTemporaryDir out;
    const QString header = out.filePath("git_revisions.h");
    const QString script = env("TESSALINE_SOURCE_DIR") + "/app/config/git_version.cmake";
    // The -D definitions must come before -P, because CMake only hands a script the variables
    // defined ahead of it.
    QString ran = run(env("CMAKE_COMMAND"),
        { "-DSOURCE_DIR=" + source, "-DOUTPUT=" + header, "-DGIT_EXECUTABLE=" + git_executable,
            "-P", script });
    QMap<QString, QString> found;
    // An empty map makes value() return a null string, which differs from "unknown", so a script
    // that failed to run can't pass for one that reported an unknown revision.
    if (ran.isNull())
        return found;
    QFile file(header);
    if (!file.open(QIODevice::ReadOnly))
        return found;
    // The macro name's suffix becomes the key: #define TESSALINE_REVISION_ZBK "1a2b3c4" gives
    // found["ZBK"] = "1a2b3c4".
    const QRegularExpression define("#define TESSALINE_REVISION_(\\w+) \"([^\"]*)\"");
    auto it = define.globalMatch(QString::fromUtf8(file.readAll()));
    while (it.hasNext()) {
        const auto m = it.next();
        found[m.captured(1)] = m.captured(2);
    }
    return found;
}

bool is_revision(const std::string& r)
{
    return QRegularExpression("^([0-9a-f]{7}|unknown)$")
        .match(QString::fromStdString(r))
        .hasMatch();
}

} // namespace

class tst_git_version : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void table_has_three_components();
    void formatted_lines();
    void revisions_of_this_checkout();
    void script_outside_a_checkout_says_unknown();
    void script_without_git_says_unknown();
    void script_inside_foreign_checkout_says_unknown();
    void script_takes_last_commit_per_library();

    void compiler_is_the_one_that_built_us();
    void box_text();
    void shortcut_opens_box_from_any_window();
};

// Qt Test calls this after each test function, even one that returned early on a failed check. The
// responder set by the shortcut test captures that test's locals by reference, so it must not stay
// installed.
void tst_git_version::cleanup()
{
    ov::message_box::set_test_responder(nullptr);
}

void tst_git_version::table_has_three_components()
{
    const auto v = git_version::versions();
    QCOMPARE(v.size(), std::size_t(3));
    // With the size fixed at three, finding these three names also proves that there are no
    // others.
    QVERIFY(v.count("application") && v.count("ov_toolkit") && v.count("zbk"));
    for (const auto& [name, revision] : v)
        QVERIFY2(is_revision(revision), (name + " = " + revision).c_str());
    QCOMPARE(git_version::version(), v.at("application"));
}

void tst_git_version::formatted_lines()
{
    const std::string text = git_version::versions_formatted();
    const auto v = git_version::versions();
    const std::string expected = "Component: application\tVersion: " + v.at("application")
        + "\nComponent: ov_toolkit\tVersion: " + v.at("ov_toolkit")
        + "\nComponent: zbk\tVersion: " + v.at("zbk") + "\n";
    QCOMPARE(text, expected);
    const QStringList lines = QString::fromStdString(text).split('\n');
    // The text ends with a newline, so splitting three lines yields a fourth, empty part.
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines.last().isEmpty());
    for (int i = 0; i < 3; ++i)
        QCOMPARE(lines[i].count('\t'), 1);
}

void tst_git_version::revisions_of_this_checkout()
{
    const QString source = env("TESSALINE_SOURCE_DIR");
    const QString top = env("GIT_EXECUTABLE").isEmpty()
        ? QString()
        : git(source, { "rev-parse", "--show-toplevel" });
    // Git also answers from a directory nested in a larger repository. Comparing canonical paths,
    // with symbolic links resolved, accepts only a checkout whose top level is the source
    // directory itself.
    if (top.isEmpty()
        || QFileInfo(top).canonicalFilePath() != QFileInfo(source).canonicalFilePath())
        QSKIP("the sources are not a git checkout of their own; the unknown case is covered below");
    const QString head = git(source, { "rev-parse", "HEAD" });
    // The first seven digits are cut from the full hash, since git may choose a longer
    // abbreviation by itself.
    QCOMPARE(QString::fromStdString(git_version::version()), head.left(7));
    const QString zbk = git(source, { "log", "-1", "--format=%H", "--", "zbk" });
    // The log is empty when no commit touches the directory, and then there is nothing to compare
    // with.
    if (!zbk.isEmpty())
        QCOMPARE(QString::fromStdString(git_version::versions().at("zbk")), zbk.left(7));
    const QString toolkit = git(source, { "log", "-1", "--format=%H", "--", "ov_toolkit" });
    if (!toolkit.isEmpty())
        QCOMPARE(QString::fromStdString(git_version::versions().at("ov_toolkit")), toolkit.left(7));
}

void tst_git_version::script_outside_a_checkout_says_unknown()
{
    QTemporaryDir plain;
    const auto r = revisions_for(plain.path(), env("GIT_EXECUTABLE"));
    QCOMPARE(r.value("APPLICATION"), QStringLiteral("unknown"));
    QCOMPARE(r.value("OV_TOOLKIT"), QStringLiteral("unknown"));
    QCOMPARE(r.value("ZBK"), QStringLiteral("unknown"));
}

void tst_git_version::script_without_git_says_unknown()
{
    const auto r = revisions_for(env("TESSALINE_SOURCE_DIR"), QString());
    QCOMPARE(r.value("APPLICATION"), QStringLiteral("unknown"));
    QCOMPARE(r.value("ZBK"), QStringLiteral("unknown"));
    // The empty path above and this path to a missing program are separate cases: one has no git
    // configured, the other has a git that can't be started.
    const auto missing = revisions_for(env("TESSALINE_SOURCE_DIR"), "/nonexistent/git");
    QCOMPARE(missing.value("APPLICATION"), QStringLiteral("unknown"));
}

void tst_git_version::script_inside_foreign_checkout_says_unknown()
{
    if (env("GIT_EXECUTABLE").isEmpty())
        QSKIP("no git");
    QTemporaryDir outer;
    QVERIFY(!git(outer.path(), { "init", "-q" }).isNull());
    QVERIFY(QDir(outer.path()).mkpath("sources/zbk"));
    QFile f(outer.filePath("top.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(!git(outer.path(), { "add", "top.txt" }).isNull());
    // The outer repository needs a real commit. Without one git would have no HEAD to report, and
    // "unknown" would prove nothing about the nested directory.
    QVERIFY(!git(outer.path(), { "commit", "-q", "-m", "outer" }).isNull());
    const auto r = revisions_for(outer.filePath("sources"), env("GIT_EXECUTABLE"));
    QCOMPARE(r.value("APPLICATION"), QStringLiteral("unknown"));
}

void tst_git_version::script_takes_last_commit_per_library()
{
    if (env("GIT_EXECUTABLE").isEmpty())
        QSKIP("no git");
    QTemporaryDir repo;
    const QString dir = repo.path();
    QVERIFY(!git(dir, { "init", "-q" }).isNull());
    const auto commit = [&](const QString& file, const QString& message) {
        QVERIFY(QDir(dir).mkpath(QFileInfo(file).path()));
        QFile f(QDir(dir).filePath(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(message.toUtf8());
        f.close();
        QVERIFY(!git(dir, { "add", file }).isNull());
        QVERIFY(!git(dir, { "commit", "-q", "-m", message }).isNull());
    };
    // The order of the commits matters: the toolkit ends up at HEAD~2, the support library at
    // HEAD~1 and the application at HEAD, so each expected revision is different.
    commit("ov_toolkit/ov/a.cpp", "toolkit");
    commit("zbk/zbk/b.cpp", "support library");
    commit("app/main.cpp", "application");
    const QString toolkit_commit = git(dir, { "rev-parse", "HEAD~2" });
    const QString zbk_commit = git(dir, { "rev-parse", "HEAD~1" });
    const QString head = git(dir, { "rev-parse", "HEAD" });

    const auto r = revisions_for(dir, env("GIT_EXECUTABLE"));
    QCOMPARE(r.value("APPLICATION"), head.left(7));
    QCOMPARE(r.value("OV_TOOLKIT"), toolkit_commit.left(7));
    QCOMPARE(r.value("ZBK"), zbk_commit.left(7));
}

void tst_git_version::compiler_is_the_one_that_built_us()
{
    const QString id = env("TESSALINE_CXX_COMPILER_ID");
    const QString version = env("TESSALINE_CXX_COMPILER_VERSION");
    QVERIFY(!id.isEmpty());
    const QMap<QString, QString> names { { "GNU", "GCC" }, { "Clang", "clang" },
        { "AppleClang", "clang" }, { "MSVC", "MSVC" } };
    // Checked before the lookup below, because an id missing from the map would give an empty name
    // there.
    QVERIFY2(names.contains(id), qPrintable(id));
    QCOMPARE(ov::application_information_box::compiler_name(), names[id]);
    // Only containment is required, so the displayed version may carry more text than the number
    // given by the build.
    QVERIFY2(ov::application_information_box::compiler_version().contains(version),
        qPrintable(ov::application_information_box::compiler_version() + " / " + version));
}

void tst_git_version::box_text()
{
    const QString text = ov::application_information_box::text();
    const QString expected = "OS: " + QSysInfo::prettyProductName()
        + "\nABI: " + QSysInfo::buildAbi() + "\n" + ov::application_information_box::compiler_name()
        + " Version: " + ov::application_information_box::compiler_version() + "\n\n"
        + QString::fromStdString(git_version::versions_formatted());
    QCOMPARE(text, expected);
    // Three system lines, one blank line, three component lines and the empty part after the final
    // newline make eight.
    QCOMPARE(text.split('\n').size(), 3 + 1 + 3 + 1);
}

void tst_git_version::shortcut_opens_box_from_any_window()
{
    QWidget main_window;
    QShortcut* shortcut = ov::application_information_box::install(&main_window);
    QCOMPARE(shortcut->parent(), &main_window);
    QCOMPARE(shortcut->context(), Qt::ApplicationShortcut);
    QCOMPARE(shortcut->key(), QKeySequence(0x6000047));
    main_window.show();

    // Another top-level window of the application has the focus.
    QWidget other;
    auto* edit = new QLineEdit(&other);
    other.show();
    other.activateWindow();
    // The key press must come from a window other than the shortcut's parent, or the
    // application-wide context would not be tested.
    QVERIFY(QTest::qWaitForWindowActive(&other, test_support::event_wait_ms()));
    edit->setFocus();

    QStringList titles;
    QStringList texts;
    QList<QWidget*> parents;
    // The responder answers in place of a user and records what each box showed.
    ov::message_box::set_test_responder([&](ov::message_box& box) {
        titles << box.windowTitle();
        texts << box.text();
        parents << box.parentWidget();
        return int(QMessageBox::Ok);
    });
    QTest::keyClick(edit, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE_WITH_TIMEOUT(titles.size(), 1, test_support::event_wait_ms());
    // A second press shows that the shortcut still works after the first box has been closed.
    QTest::keyClick(edit, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE_WITH_TIMEOUT(titles.size(), 2, test_support::event_wait_ms());
    QCOMPARE(titles, (QStringList { "Application Information", "Application Information" }));
    QCOMPARE(texts[0], ov::application_information_box::text());
    QCOMPARE(texts[1], texts[0]);
    // The box belongs to the window given to install(), not to the one that was active.
    QCOMPARE(parents[0], &main_window);
    // The key reached the box, not the line edit.
    QVERIFY(edit->text().isEmpty());
}

// The tests create widgets, so the generated main() has to set up a QApplication. The moc output
// is included below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(tst_git_version)
#include "tst_git_version.moc"

/*
 * Checks how the program picks its language, installs translations, asks for a restart after a
 * language change and opens the help page. The tests share process-wide state: the list of offered
 * languages, the stored "lang" setting and the message box responder, which cleanup() puts back
 * after each test. To see a real system locale, the binary starts itself with --child and compares
 * what that process prints. The restart test runs the application's event loop itself, because a
 * window being closed may need a nested loop.
 */
#include "ov/application/language.h"
#include "ov/widgets/message_box.h"
#include "tessaline_resources.h"
#include "support/event_wait.h"

#include <QtCore/QEventLoop>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTranslator>
#include <QtGui/QCloseEvent>
#include <QtGui/QDesktopServices>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QApplication>

// Lets the enum travel through QVariant, which QTest::addColumn() and QFETCH need for the "system"
// column.
Q_DECLARE_METATYPE(QLocale::Language)

namespace {

// In a child process: the suffix the real system locale (from the environment) gives.
int run_child()
{
    // A fresh process offers German and English only, so without this line the fr_FR and fr_CA
    // rows would print "en".
    ov::supported_languages().append(QLocale(QLocale::French, QLocale::AnyCountry));
    std::printf("%s\n", qPrintable(ov::get_language_suffix("lang")));
    return 0;
}

// Stands in for the program that would open a file link. QDesktopServices calls the slot by its
// name, so open() must stay a slot that takes one QUrl.
class url_catcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

// A top-level window whose close handler waits for an answer through a local event loop, as a
// window that asks its helper programs to quit does; it may refuse to close.
class closing_window : public QWidget {
public:
    explicit closing_window(bool refuse)
        : refuse(refuse)
    {
    }
    int closes = 0;
    // Counts the close attempts whose nested loop ran until its own timer ended it. It falls
    // behind closes when the application was told to quit before the window was closed.
    int answers_in_close = 0;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        ++closes;
        // Once the application has been told to quit, a nested exec() returns -1 at once instead
        // of waiting. The distinct exit code 1 therefore proves that the timer fired and the loop
        // really ran.
        QEventLoop wait;
        QTimer::singleShot(0, &wait, [&wait] { wait.exit(1); });
        if (wait.exec() == 1)
            ++answers_in_close;
        // An ignored close event leaves the window visible and makes QWidget::close() return
        // false.
        if (refuse)
            e->ignore();
        else
            QWidget::closeEvent(e);
    }

private:
    bool refuse;
};

// A Qt message handler is a plain function pointer and cannot capture anything, so the texts are
// collected in a variable outside the tests.
QStringList warnings;
void catch_warnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        warnings.append(text);
}

} // namespace

class tst_language : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // These names select the QSettings store and are part of the cache path that help_page()
        // checks. main() sets the same pair for the child process, so both read the same settings.
        QCoreApplication::setOrganizationName("Orvantis");
        QCoreApplication::setApplicationName("Tessaline");
        tessaline_init_resources();
    }

    // Runs after every data row too, so French appended for one row of suffix() is gone in the
    // next, and a "lang" value left by one test cannot decide the language in another.
    void cleanup()
    {
        ov::message_box::set_test_responder({});
        QSettings().remove("lang");
        ov::supported_languages() = { QLocale(QLocale::German, QLocale::AnyCountry),
            QLocale(QLocale::English, QLocale::AnyCountry) };
    }

    // Has to stay the first test: cleanup() assigns this same list, so after any other test the
    // comparison would hold whatever the library started with.
    void offered_languages_before_main()
    {
        QCOMPARE(ov::supported_languages(),
            (QList<QLocale> { QLocale(QLocale::German, QLocale::AnyCountry),
                QLocale(QLocale::English, QLocale::AnyCountry) }));
    }

    void suffix_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QLocale::Language>("system");
        QTest::addColumn<bool>("french_offered");
        QTest::addColumn<QString>("expected");
        QTest::newRow("german system") << "" << QLocale::German << true << "de";
        QTest::newRow("french system") << "" << QLocale::French << true << "fr";
        // The same system language as the row above, but French is missing from the offered list,
        // so the result falls back to "en".
        QTest::newRow("french before main offers it") << "" << QLocale::French << false << "en";
        QTest::newRow("korean has a suffix but is not offered")
            << "" << QLocale::Korean << true << "en";
        QTest::newRow("spanish") << "" << QLocale::Spanish << true << "en";
        QTest::newRow("english") << "" << QLocale::English << true << "en";
        QTest::newRow("stored wins") << "de" << QLocale::French << true << "de";
        // A stored suffix is returned without a look at the offered languages: "kr" stays although
        // Korean is not in the list, and even "xx" comes back unchanged.
        QTest::newRow("stored kr kept as is") << "kr" << QLocale::German << true << "kr";
        QTest::newRow("stored unknown kept as is") << "xx" << QLocale::German << true << "xx";
    }

    void suffix()
    {
        QFETCH(QString, stored);
        QFETCH(QLocale::Language, system);
        QFETCH(bool, french_offered);
        QFETCH(QString, expected);
        if (french_offered)
            ov::supported_languages().append(QLocale(QLocale::French, QLocale::AnyCountry));
        // Takes the stored value and the system language as arguments, so the rows need neither
        // QSettings nor a particular locale on the machine.
        QCOMPARE(ov::language_suffix_for(stored, system), expected);
    }

    void suffix_reads_setting()
    {
        QSettings().setValue("lang", "fr");
        QCOMPARE(ov::get_language_suffix("lang"), QString("fr"));
    }

    void system_locale_in_a_real_process_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("de_DE") << "de_DE.UTF-8"
                               << "de";
        // Only the language part counts: Austria gives the same suffix as Germany, as Canada does
        // for France below.
        QTest::newRow("de_AT") << "de_AT.UTF-8"
                               << "de";
        QTest::newRow("fr_FR") << "fr_FR.UTF-8"
                               << "fr";
        QTest::newRow("fr_CA") << "fr_CA.UTF-8"
                               << "fr";
        QTest::newRow("en_US") << "en_US.UTF-8"
                               << "en";
        QTest::newRow("ko_KR") << "ko_KR.UTF-8"
                               << "en";
        QTest::newRow("es_ES") << "es_ES.UTF-8"
                               << "en";
        QTest::newRow("C") << "C"
                           << "en";
    }

    void system_locale_in_a_real_process()
    {
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LC_ALL outranks LANG, so a value inherited from the machine running the test must be
        // replaced as well. LANGUAGE takes names without the encoding: "de_DE.UTF-8" becomes
        // "de_DE", while "C" has no dot and stays whole.
        env.insert("LC_ALL", locale);
        env.insert("LANG", locale);
        env.insert("LANGUAGE", locale.section('.', 0, 0));
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), { "--child" });
        QVERIFY(p.waitForFinished(test_support::event_wait_ms()));
        // run_child() ends its line with a newline, which trimmed() removes before the comparison.
        QCOMPARE(QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed(), expected);
    }

    // The English catalogues hold only the texts with plural forms; there are none for Korean.
    void translations_present_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<QString>("fatal_error");
        QTest::newRow("toolkit de")
            << ":/translations/toolkit_de" << true << "Schwerwiegender Fehler";
        QTest::newRow("toolkit fr") << ":/translations/toolkit_fr" << true << "Erreur fatale";
        QTest::newRow("toolkit en") << ":/translations/toolkit_en" << true << "";
        QTest::newRow("toolkit kr") << ":/translations/toolkit_kr" << false << "";
    }

    void translations_present()
    {
        QFETCH(QString, file);
        QFETCH(bool, loads);
        QFETCH(QString, fatal_error);
        QTranslator translator;
        QCOMPARE(translator.load(file, QString()), loads);
        // A translator gives a null string for a text it does not hold, so this line also serves
        // the catalogues without it: toolkit_en, which loads, and toolkit_kr, which does not.
        QCOMPARE(translator.translate("QObject", "Fatal error"), fatal_error);
        QVERIFY(QTranslator().load(":/translations/de", QString()));
        QVERIFY(QTranslator().load(":/translations/fr", QString()));
    }

    // What main installs: Qt's own words (the standard buttons of every box), the application's
    // and the toolkit's, each found for German and French; English finds no Qt words and shows
    // the source texts, but its own catalogues count: one file, two files.
    void installed_translators_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("finalize");
        QTest::addColumn<QString>("fatal_error");
        QTest::addColumn<QStringList>("files_failed");
        QTest::newRow("de") << "de"
                            << "Abbrechen"
                            << "Abschließen"
                            << "Schwerwiegender Fehler"
                            << QStringList { "1 Datei konnte nicht hochgeladen werden.",
                                   "2 Dateien konnten nicht hochgeladen werden." };
        QTest::newRow("fr") << "fr"
                            << "Annuler"
                            << "Finaliser"
                            << "Erreur fatale"
                            << QStringList { "1 fichier n'a pas pu être téléversé.",
                                   "2 fichiers n'ont pas pu être téléversés." };
        QTest::newRow("en") << "en"
                            << "Cancel"
                            << "Finalize"
                            << "Fatal error"
                            << QStringList { "1 file failed to upload.",
                                   "2 files failed to upload." };
    }

    void installed_translators()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, cancel);
        QFETCH(QString, finalize);
        QFETCH(QString, fatal_error);
        QFETCH(QStringList, files_failed);
        {
            // The translators live as long as this object, so the inner block sets the moment they
            // disappear. The box below is declared later and is therefore destroyed before them.
            QObject owner;
            const QList<QTranslator*> installed = ov::install_translators(&owner, suffix);
            QCOMPARE(installed.size(), 3);
            // The first translator is the one for Qt's own words. For English it stays in the list
            // without content, which is why the size is 3 for every suffix.
            QCOMPARE(installed.at(0)->isEmpty(), suffix == "en");
            QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
            QCOMPARE(QCoreApplication::translate("MainWindow", "Finalize"), finalize);
            QCOMPARE(QCoreApplication::translate("QObject", "Fatal error"), fatal_error);
            // The count picks the plural form and replaces %n; n - 1 is the index of the expected
            // text. In English, n = 1 shows that the catalogue is used, as the source text alone
            // would give "1 files".
            for (int n : { 1, 2 })
                QCOMPARE(QCoreApplication::translate("ov::amazon_s3_upload_package",
                             "%n files failed to upload.", nullptr, n),
                    files_failed.at(n - 1));
            // A standard button of a box speaks the language too.
            ov::message_box box(QMessageBox::Question, "t", "x", QMessageBox::Cancel, nullptr);
            QCOMPARE(box.button(QMessageBox::Cancel)->text(), cancel);
        }
        // The owner takes its translators with it.
        QCOMPARE(QCoreApplication::translate("MainWindow", "Finalize"), QString("Finalize"));
    }

    void restart_not_asked_when_unchanged()
    {
        int shown = 0;
        // Answers in place of the operator, so no box can block the test, and counts the calls.
        // The answer No is the "Quit now" button, so a question asked by mistake would also change
        // the result.
        ov::message_box::set_test_responder([&](ov::message_box&) {
            ++shown;
            return int(QMessageBox::No);
        });
        QSettings().setValue("lang", "de");
        // The stored "de" equals the language passed in, so the function returns false before it
        // creates a box.
        QVERIFY(!ov::ask_for_application_restart_if_language_changed(nullptr, "de"));
        QCOMPARE(shown, 0);
    }

    // With a parent, "Quit now" closes the parent's window as the operator would, while the
    // event loop still runs (a close handler that waits for an answer gets it), and then ends the
    // loop; a window that refuses to close keeps the program going.
    void restart_question_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<bool>("quits");
        QTest::addColumn<int>("closes");
        QTest::newRow("quit now") << int(QMessageBox::No) << "none" << true << 0;
        QTest::newRow("quit now, the window closes")
            << int(QMessageBox::No) << "window" << true << 1;
        QTest::newRow("quit now, the window refuses to close")
            << int(QMessageBox::No) << "refusing window" << false << 1;
        QTest::newRow("continue working") << int(QMessageBox::Yes) << "window" << false << 0;
        // -1 is neither button: a box that is merely closed must count as a wish to go on working.
        QTest::newRow("closed") << -1 << "window" << false << 0;
    }

    void restart_question()
    {
        QFETCH(int, answer);
        QFETCH(QString, parent);
        QFETCH(bool, quits);
        QFETCH(int, closes);
        closing_window window(parent == "refusing window");
        // The function gets this inner widget, not the window, so it has to find the top-level
        // window around it; closing only the widget would leave closes at 0.
        auto* inside = new QWidget(&window);
        window.show();
        QString title, text, yes, no;
        bool yes_default = false;
        // The texts are copied here because the box is only at hand during this call; the checks
        // follow after the loop has ended.
        ov::message_box::set_test_responder([&](ov::message_box& box) {
            title = box.windowTitle();
            text = box.text();
            yes = box.button(QMessageBox::Yes)->text();
            no = box.button(QMessageBox::No)->text();
            yes_default = static_cast<QAbstractButton*>(box.defaultButton())
                == box.button(QMessageBox::Yes);
            return answer;
        });
        QSettings().setValue("lang", "fr");
        // Starts as the opposite of the expected value, so a call that never happens cannot pass
        // for a right answer.
        bool result = !quits;
        // The zero timer delays the call until exec() below is running, which gives the function a
        // live event loop to end.
        QTimer::singleShot(0, [&] {
            result = ov::ask_for_application_restart_if_language_changed(
                parent == "none" ? nullptr : inside, "de");
            if (!result)
                QCoreApplication::exit(7); // the loop would otherwise go on
        });
        const int rc = QCoreApplication::exec();
        QCOMPARE(result, quits);
        // 0 means the loop ended without the test's own exit(7); 7 means the function returned
        // false and left the loop running.
        QCOMPARE(rc, quits ? 0 : 7);
        QCOMPARE(window.closes, closes);
        // Each close attempt must have received its answer. If the function ended the loop first
        // and closed the window afterwards, the nested loop would fail and this count would stay
        // at 0.
        QCOMPARE(window.answers_in_close, closes);
        // In the "none" row the program quits too, but the window was never handed over and so
        // remains visible.
        QCOMPARE(window.isVisible(), !(quits && parent == "window"));
        QCOMPARE(title, QString("Application language changed"));
        QCOMPARE(text,
            QString("The application language has been changed.\nThe application "
                    "needs to be restarted to use the new language."));
        QCOMPARE(yes, QString("Continue working"));
        QCOMPARE(no, QString("Quit now"));
        QVERIFY(yes_default);
    }

    void help_page()
    {
        url_catcher catcher;
        // Sends file links to the catcher, so open_help() starts no browser and the test can look
        // at the address.
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        QTemporaryDir dir;
        QFile source(dir.filePath("help_en.html"));
        QVERIFY(source.open(QIODevice::WriteOnly));
        // Both Ctrl and Strg are to become the platform's command key. The spellings CtXrl and
        // StXrg escape that replacement and both come out as a literal Ctrl. The last two bytes
        // are U+00E9 in UTF-8, which would come out wrong if the page were read or written in
        // another encoding.
        source.write("Press Ctrl+S or Strg+S; real control: CtXrl+Z, StXrg+A. \xC3\xA9");
        source.close();
        QSettings().setValue("lang", "en");

        // %1 is filled with the stored language suffix, so "en" leads to the help_en.html written
        // above.
        ov::open_help(dir.filePath("help_%1.html"));

        QCOMPARE(catcher.urls.size(), 1);
        const QString target = catcher.urls.first().toLocalFile();
        QCOMPARE(target, ov::help_target_path("en"));
        QVERIFY(target.endsWith("/tessaline_help_en.html"));
        // Per user: under the user's own cache, not the shared temporary folder.
        QVERIFY(target.startsWith(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)));
        QFile page(target);
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString key = ov::command_key_name();
        QCOMPARE(QString::fromUtf8(page.readAll()),
            QString("Press %1+S or %1+S; real control: Ctrl+Z, Ctrl+A. ").arg(key) + QChar(0xE9));
        QDesktopServices::unsetUrlHandler("file");
    }

    void help_page_missing()
    {
        url_catcher catcher;
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        QSettings().setValue("lang", "de");
        warnings.clear();
        // The handler is swapped only around the one call, so QtTest gets its own back before the
        // next check can report anything.
        auto previous = qInstallMessageHandler(catch_warnings);
        ov::open_help("/nonexistent/help_%1.html");
        qInstallMessageHandler(previous);
        // The whole list is compared, so a second warning would fail too. The template appears
        // with its %1 untouched, next to the path made from it.
        QCOMPARE(warnings,
            QStringList { "Could not open help file for language \"de\" with "
                          "template \"/nonexistent/help_%1.html\" resulting in "
                          "\"/nonexistent/help_de.html\"" });
        QVERIFY(catcher.urls.isEmpty());
        QDesktopServices::unsetUrlHandler("file");
    }
};

int main(int argc, char** argv)
{
    // The child must leave before any test runs: its standard output is compared as a whole, and
    // QtTest's report would mix with it. It needs no windows, so a QCoreApplication is enough.
    if (argc == 2 && QByteArray(argv[1]) == "--child") {
        QCoreApplication app(argc, argv);
        QCoreApplication::setOrganizationName("Orvantis");
        QCoreApplication::setApplicationName("Tessaline");
        return run_child();
    }
    QApplication app(argc, argv);
    tst_language test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_language.moc"

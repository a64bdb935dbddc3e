/*
 * Drives one installed application log from end to end and checks what reaches its tabs, report,
 * mail link and saved file. Text written to std::cout or std::cerr passes through the log's
 * capture and turns up in the application's tab once the event loop has run, so those checks poll
 * with a timeout, while text given to append is checked straight away. A test responder replaces
 * the user at message boxes, recording them in boxes and returning answer. Qt Test calls
 * initTestCase first, init before each test or data row, and cleanupTestCase last. The final
 * captured_text tests use objects of their own.
 */
#include "ov/widgets/application_log.h"
#include "ov/widgets/message_box.h"
#include "support/event_wait.h"

#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTextEdit>

#include <iostream>
#include <thread>
#include <vector>

// The capture can be installed once per process, so one log and one main window serve every
// test here; each test starts from a cleared log.
class tst_application_log : public QObject {
    Q_OBJECT

    struct box_seen {
        QString title;
        QString text;
    };

    QWidget* main_window = nullptr;
    ov::application_log* log = nullptr;
    std::streambuf* original_cout = nullptr;
    std::streambuf* original_cerr = nullptr;
    // Filled by the responder in initTestCase and emptied by clear_all, so a test can count from
    // zero the boxes it caused itself.
    QList<box_seen> boxes;
    int answer = QMessageBox::Ok;

    // Reads the stored text of the application's tab, not its view, so an active filter does not
    // alter the result.
    QString app_text() { return log->tab_for(QCoreApplication::applicationName()).text; }

    // Clicking the clear button raises a confirmation box, so answer must be Yes during the click.
    // That box is recorded like any other, which is why boxes is emptied afterwards; otherwise
    // tests expecting exactly one box would count two.
    void clear_all()
    {
        answer = QMessageBox::Yes;
        log->clear_button()->click();
        boxes.clear();
        answer = QMessageBox::Ok;
    }

private slots:
    void initTestCase()
    {
        // Name and version show up in the first tab's label, the report header and the mail link,
        // so they are set before the log is constructed.
        QCoreApplication::setApplicationName("Tessaline");
        QCoreApplication::setApplicationVersion("1.1.83");
        // The lambda captures this and reads answer when a box appears, so a test can change the
        // reply between two clicks.
        ov::message_box::set_test_responder([this](ov::message_box& box) {
            boxes.append({ box.windowTitle(), box.text() });
            return answer;
        });
        // Kept to prove that install swaps both stream buffers and that uninstall puts these same
        // pointers back.
        original_cout = std::cout.rdbuf();
        original_cerr = std::cerr.rdbuf();
        main_window = new QWidget;
        main_window->show();
        log = new ov::application_log(main_window);
        log->install();
        QVERIFY(log->is_installed());
        QVERIFY(std::cout.rdbuf() != original_cout);
        QVERIFY(std::cerr.rdbuf() != original_cerr);
    }

    void cleanupTestCase()
    {
        log->uninstall();
        QCOMPARE(std::cout.rdbuf(), original_cout);
        QCOMPARE(std::cerr.rdbuf(), original_cerr);
        // Never again in this process, not even through another instance.
        log->install();
        ov::application_log second(nullptr);
        second.install();
        QCOMPARE(std::cout.rdbuf(), original_cout);
        QVERIFY(!second.is_installed());
        delete main_window;
    }

    // The log is shared, so leftovers of the previous test must go. The window is opened first
    // because captured text waits while it is hidden; then the flush empties cout's partial chunk,
    // qWait(0) runs pending events, and only then is the log cleared. The chunk tests rely on
    // starting with an empty stream buffer.
    void init()
    {
        log->filter()->clear();
        log->open_log_window();
        QTRY_VERIFY_WITH_TIMEOUT(log->window()->isVisible(), test_support::event_wait_ms());
        std::cout << std::flush;
        QTest::qWait(0);
        clear_all();
    }

    void first_tab_is_the_application()
    {
        QCOMPARE(log->tabs()->tabText(0), QString("Tessaline"));
        QCOMPARE(log->window()->windowTitle(), QString("Application Log"));
        // With this attribute off, an open log window does not keep the application running after
        // its last main window closes.
        QVERIFY(!log->window()->testAttribute(Qt::WA_QuitOnClose));
    }

    void flushed_line_arrives()
    {
        std::cout << "hello from cout" << std::endl;
        std::cerr << "hello from cerr" << std::endl;
        QTRY_VERIFY_WITH_TIMEOUT(
            app_text().contains("hello from cout"), test_support::event_wait_ms());
        QTRY_VERIFY_WITH_TIMEOUT(
            app_text().contains("hello from cerr"), test_support::event_wait_ms());
    }

    void chunks_of_1023_until_flush()
    {
        std::cout << std::flush;
        QTRY_VERIFY_WITH_TIMEOUT(true, test_support::event_wait_ms());
        clear_all();
        const std::string big(5000, 'x');
        // 5000 characters make four chunks of 1023, which is 4092, and leave 908 over.
        std::cout << big; // no flush
        // Four full chunks leave at once; the last 908 characters wait for the flush.
        QTRY_COMPARE_WITH_TIMEOUT(app_text().count('x'), 4 * 1023, test_support::event_wait_ms());
        std::cout << std::flush;
        QTRY_COMPARE_WITH_TIMEOUT(app_text().count('x'), 5000, test_support::event_wait_ms());
    }

    void threads_all_arrive_in_order()
    {
        constexpr int threads = 8;
        constexpr int lines = 400;
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            // t is captured by value because the loop changes it while earlier workers are already
            // running.
            workers.emplace_back([t] {
                // Even numbers go to cerr and odd ones to cout, so the order check below holds
                // only if both streams feed the same text in the order of writing.
                for (int i = 0; i < lines; ++i) {
                    // One write per line, as the message handler writes.
                    const std::string line
                        = "worker " + std::to_string(t) + " line " + std::to_string(i) + "\n";
                    (i % 2 ? std::cout : std::cerr).write(line.data(), line.size());
                    (i % 2 ? std::cout : std::cerr).flush();
                }
            });
        }
        for (auto& w : workers)
            w.join();
        // The multiline option lets ^ and $ match at line ends, so only whole, unmixed lines
        // count: 8 * 400 = 3200 of them.
        QTRY_VERIFY_WITH_TIMEOUT(app_text().count(QRegularExpression("^worker \\d+ line \\d+$",
                                     QRegularExpression::MultilineOption))
                == threads * lines,
            test_support::event_wait_ms());
        QVector<int> next(threads, 0);
        // Skipping empty parts drops the piece after the final newline, which would fail the
        // four-part check.
        const auto all = app_text().split('\n', Qt::SkipEmptyParts);
        for (const QString& line : all) {
            const auto parts = line.split(' ');
            QCOMPARE(parts.size(), 4);
            const int t = parts[1].toInt();
            // Workers may interleave freely, but within one worker the numbers must rise by one
            // from 0, with no gap or repeat.
            QCOMPARE(parts[3].toInt(), next[t]);
            ++next[t];
        }
        for (int t = 0; t < threads; ++t)
            QCOMPARE(next[t], lines);
    }

    void hidden_window_keeps_text_waiting()
    {
        log->window()->hide();
        std::cout << "waiting while hidden" << std::endl;
        // Absence can't be polled for, so a fixed wait gives a refresh the chance to deliver the
        // text wrongly.
        QTest::qWait(300);
        QVERIFY(!app_text().contains("waiting while hidden"));
        log->open_log_window();
        QTRY_VERIFY_WITH_TIMEOUT(
            app_text().contains("waiting while hidden"), test_support::event_wait_ms());
    }

    void empty_refresh_adds_nothing()
    {
        // Block count is compared because appending even an empty string to a text view could add
        // a visible blank line.
        const int blocks = log->tab_for("Tessaline").view->document()->blockCount();
        QTest::qWait(300);
        QCOMPARE(log->tab_for("Tessaline").view->document()->blockCount(), blocks);
    }

    void utf8_split_between_chunks()
    {
        // "é" is two bytes; put its first byte at the end of one chunk.
        std::string text(1022, 'a');
        // 1022 letters plus 0xC3 fill the 1023-byte chunk exactly, so 0xA9 opens the next one.
        // Decoding the chunks separately would yield the replacement character U+FFFD, checked for
        // below.
        text += "\xC3\xA9 done";
        std::cout << text << std::flush;
        QTRY_VERIFY_WITH_TIMEOUT(
            app_text().contains(QString::fromUtf8("\xC3\xA9 done")), test_support::event_wait_ms());
        QVERIFY(!app_text().contains(QChar(0xFFFD)));
    }

    void filter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no filter") << ""
                                   << "a\nb"
                                   << "a\nb";
        // Kept lines each end in a newline, even the last, while an empty filter returns the text
        // unchanged. Empty lines pass any filter beside a match.
        QTest::newRow("case-insensitive") << "ERROR"
                                          << "ok line\nan Error here\n\nerror again\nfine"
                                          << "an Error here\n\nerror again\n";
        QTest::newRow("nothing matches") << "zzz"
                                         << "a\nb"
                                         << "";
        QTest::newRow("empty lines stay") << "x"
                                          << "\n\nx"
                                          << "\n\nx\n";
    }

    void filter()
    {
        QFETCH(QString, filter);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        log->filter()->setText(filter);
        QCOMPARE(log->filtered(text), expected);
    }

    void filter_refilters_view_and_keeps_stored_text()
    {
        log->append("Dolmarin", "Error one\nplain\nerror two");
        log->tabs()->setCurrentWidget(log->tab_for("Dolmarin").view);
        log->filter()->setText("error");
        // The filter changes only what the view shows; the stored text stays whole, so clearing
        // the filter can bring "plain" back.
        QCOMPARE(log->tab_for("Dolmarin").view->toPlainText(), QString("Error one\nerror two\n"));
        QCOMPARE(log->tab_for("Dolmarin").text, QString("Error one\nplain\nerror two"));
        log->filter()->clear();
        QCOMPARE(
            log->tab_for("Dolmarin").view->toPlainText(), QString("Error one\nplain\nerror two"));
    }

    void markup_shows_as_written()
    {
        log->append("Fendrake", "<b>bold?</b> &amp;");
        QCOMPARE(log->tab_for("Fendrake").view->toPlainText(), QString("<b>bold?</b> &amp;"));
    }

    void report_lists_categories_in_order()
    {
        log->append("Tessaline", "main text");
        // Zeta is appended before Alpha so that the expected order, application first and then the
        // others by name, can't come from insertion order.
        log->append("Zeta tool", "zeta text");
        log->append("Alpha tool", "alpha text");
        const QString report = log->report_text();
        QVERIFY(report.startsWith("Application: Tessaline (1.1.83)\nInstalled at: "
            + QCoreApplication::applicationDirPath() + "\nDate: "));
        const QString dashes(80, '-');
        const int main_at = report.indexOf("\n\nmain text");
        const int alpha_at
            = report.indexOf("main text\n\n" + dashes + "\nApplication: Alpha tool\nalpha text");
        const int zeta_at = report.indexOf("\n\n" + dashes + "\nApplication: Zeta tool\nzeta text");
        // indexOf gives -1 when a pattern is missing, so this chain also proves that the three
        // sections exist. The alpha pattern begins at "main text", two characters after main_at.
        QVERIFY(main_at > 0);
        QVERIFY(alpha_at > main_at);
        QVERIFY(zeta_at > alpha_at);
    }

    void mail_url_is_encoded()
    {
        log->append("Tessaline", "a&b c\n");
        const QString url = log->mail_url();
        QVERIFY(url.startsWith(
            "mailto:" + ov::application_log::support_address() + "?subject=TessalineLog%20"));
        QVERIFY(url.contains("&body=Application%3A%20Tessaline%20%281.1.83%29%0A"));
        // A raw & would start a new field in the mailto link and cut the body short, so it must
        // appear as %26.
        QVERIFY(url.contains("a%26b%20c%0A"));
    }

    void save_writes_report_to_desktop()
    {
        log->append("Tessaline", "saved line");
        log->save_button()->click();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QString("Application logs saved"));
        // The box text holds a message on its first line and the path after it; section drops that
        // first line.
        const QString path = boxes[0].text.section('\n', 1);
        QVERIFY(path.startsWith(
            QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + "/TessalineLog "));
        QVERIFY(path.endsWith(".log"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString content = QString::fromUtf8(file.readAll());
        QVERIFY(content.startsWith("Application: Tessaline (1.1.83)\n"));
        QVERIFY(content.contains("saved line"));
    }

    void save_into_unwritable_place()
    {
        // The parent folder does not exist, so the file can't even be opened.
        const QString path = QDir::tempPath() + "/no-such-folder/x.log";
        QVERIFY(!log->save_to(path));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QString("Failed to save application logs"));
        QCOMPARE(boxes[0].text,
            "Can't save the application logs to\n" + path
                + "\n\nYou might not have write permission or the disk "
                  "might be full.");
    }

    void save_onto_full_disk_is_not_saved()
    {
        // Small reports stay in the file's buffer until the flush, big ones fail in the write:
        // either way the operator hears of it and is not told the logs were saved.
        for (int size : { 10, 200000 }) {
            boxes.clear();
            clear_all();
            log->append("Tessaline", QString(size, 'y'));
            // On Linux this device opens normally but fails writes with "no space left", so the
            // error comes after a successful open.
            QVERIFY(!log->save_to("/dev/full"));
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes[0].title, QString("Failed to save application logs"));
            for (const auto& b : boxes)
                QVERIFY(b.title != "Application logs saved");
        }
    }

    void clear_asks_first()
    {
        log->append("Tessaline", "keep me");
        answer = QMessageBox::No;
        log->clear_button()->click();
        QCOMPARE(boxes.last().title, QString("Clear application logs"));
        QCOMPARE(boxes.last().text, QString("Do you really want to clear the application logs?"));
        QVERIFY(app_text().contains("keep me"));
        // answer stays Yes when the test ends; clear_all in the next init sets it back to Ok.
        answer = QMessageBox::Yes;
        log->clear_button()->click();
        QVERIFY(app_text().isEmpty());
        QVERIFY(log->tab_for("Tessaline").view->toPlainText().isEmpty());
        QVERIFY(log->tabs()->count() >= 1);
    }

    void kept_text_is_bounded()
    {
        log->set_text_limit(1000);
        for (int i = 0; i < 500; ++i)
            log->append("Bounded", QString("line %1\n").arg(i, 4, 10, QChar('0')));
        // Lines are 10 characters, so at most 100 of the 500 fit. Trimming must remove the oldest
        // text and cut at a line start.
        const QString text = log->tab_for("Bounded").text;
        QVERIFY(text.size() <= 1000);
        QVERIFY(text.startsWith("line "));
        QVERIFY(text.endsWith("line 0499\n"));
        // The limit belongs to the shared log, so it is raised again for the tests that follow.
        log->set_text_limit(32 * 1024 * 1024);
    }

    void captured_text_is_bounded()
    {
        ov::captured_text captured(100);
        for (int i = 0; i < 50; ++i) {
            const std::string line = "line " + std::to_string(100 + i) + "\n";
            captured.write(line.data(), line.size());
        }
        const std::string kept = captured.take();
        QVERIFY(kept.size() <= 100);
        QVERIFY(kept.rfind("line ", 0) == 0);
        // The size check comes first because size() - 9 is unsigned and would wrap on a shorter
        // string.
        QVERIFY(kept.size() >= 9 && kept.compare(kept.size() - 9, 9, "line 149\n") == 0);
        // Dropped text is counted in bytes: if eleven 9-byte lines stay, 99 bytes, the other 351
        // of 450 must be reported.
        QCOMPARE(captured.dropped_bytes() + kept.size(), std::size_t(50 * 9));
    }

    void captured_text_keeps_cut_sequence()
    {
        ov::captured_text captured(1000);
        captured.write("ab\xE2\x82", 4); // first two bytes of the euro sign
        // take holds back an unfinished UTF-8 sequence and returns it with the next write, so a
        // caller never decodes half a character.
        QCOMPARE(captured.take(), std::string("ab"));
        captured.write("\xAC!", 2);
        QCOMPARE(captured.take(), std::string("\xE2\x82\xAC!"));
    }

    void shortcuts_open_window()
    {
        for (Qt::Key key : { Qt::Key_L, Qt::Key_R }) {
            // Closed before each key press, so that seeing the window again proves the shortcut
            // opened it.
            log->window()->close();
            QVERIFY(!log->window()->isVisible());
            main_window->activateWindow();
            QTest::keyClick(main_window, key, Qt::ControlModifier | Qt::ShiftModifier);
            QTRY_VERIFY_WITH_TIMEOUT(log->window()->isVisible(), test_support::event_wait_ms());
        }
    }
};

QTEST_MAIN(tst_application_log)
#include "tst_application_log.moc"

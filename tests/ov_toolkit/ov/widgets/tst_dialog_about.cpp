/*
 * Checks the about dialog and the modal list of third-party libraries that it opens. The set-up
 * loads the resources and fixes the application's name, version and organisation, from which the
 * expected texts are made. A list case chooses the libraries, clicks the link and reads the list
 * from inside a callback, because the click does not return until the list closes. Further cases
 * cover licence files, the placing over a main window and the rights notice. The source revision
 * in that notice is static, so it outlives a single dialog and has to be reset.
 */
#include "support/modal.h"
#include "ov/widgets/clickable_label.h"
#include "ov/widgets/dialog_3rd_part_lib_info.h"
#include "ov/widgets/dialog_about.h"
#include "tessaline_resources.h"

#include <QtGui/QScreen>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QTextEdit>

#include <functional>

using test_support::when_modal_opens;

namespace {

// Searches the whole tree below the dialog, not just its direct children. A null name matches
// labels of any name, which look() uses to find captions without knowing their object names; a
// name that matches nothing gives an empty list.
QStringList label_texts(QWidget* dialog, const QString& name)
{
    QStringList texts;
    for (QLabel* label : dialog->findChildren<QLabel*>(name))
        texts << label->text();
    return texts;
}

} // namespace

// QtTest runs the private slots in the order declared, with initTestCase() once before the rest. A
// slot ending in _data fills a table, and its namesake runs once per row.
class tst_dialog_about : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void look();
    void library_list_data();
    void library_list();
    void no_list_before_it_is_chosen();
    void licence_text();
    void licence_entry_shows_its_text();
    void centring_data();
    void centring();
    void exec_centered_on_runs_modally();
    void rights_year_follows_utc_data();
    void rights_year_follows_utc();
    void rights_notice_names_the_revision();
};

void tst_dialog_about::initTestCase()
{
    // The resources come first, because the paths beginning with ":/" depend on them. Checking the
    // two images here makes a missing one fail at once, not as a puzzling picture mismatch in
    // look().
    tessaline_init_resources();
    QCoreApplication::setApplicationName(QStringLiteral("Tessaline"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.1.83"));
    QCoreApplication::setOrganizationName(QStringLiteral("Orvantis"));
    QCOMPARE(QImage(QStringLiteral(":/images/Head.png")).size(), QSize(800, 97));
    QVERIFY(!QImage(QStringLiteral(":/images/logo.png")).isNull());
}

void tst_dialog_about::look()
{
    ov::dialog_about dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("dialog_about"));
    QCOMPARE(dialog.styleSheet(),
        QStringLiteral(
            "#dialog_about{ background-color:rgb(47,47,47); }*{ color:rgb(198,213,210); }"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("About"));
    QCOMPARE(dialog.font().family(), QStringLiteral("FreeSans"));
    QCOMPARE(dialog.font().pointSize(), 12);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    QCOMPARE(dialog.layout()->contentsMargins(), QMargins(0, 0, 0, 10));

    auto* header = dialog.findChild<QWidget*>(QStringLiteral("logobg"));
    QVERIFY(header);
    // Minimum and maximum both equal the 97 pixels of Head.png, so the layout can neither cut the
    // background picture nor repeat it downwards.
    QCOMPARE(header->minimumHeight(), 97);
    QCOMPARE(header->maximumHeight(), 97);
    QCOMPARE(
        header->styleSheet(), QStringLiteral("#logobg{ background-image:url(:/images/Head.png);}"));
    auto* logo = dialog.findChild<QLabel*>(QStringLiteral("logo"));
    QVERIFY(logo);
    QCOMPARE(logo->styleSheet(), QStringLiteral("background-image:none; background-color:none;"));
    // Images in different formats compare unequal even when they look the same, so both sides are
    // brought to one format first.
    QCOMPARE(logo->pixmap(Qt::ReturnByValue)
                 .toImage()
                 .convertToFormat(QImage::Format_ARGB32_Premultiplied),
        QImage(QStringLiteral(":/images/logo.png"))
            .convertToFormat(QImage::Format_ARGB32_Premultiplied));

    auto* version = dialog.findChild<QLabel*>(QStringLiteral("version"));
    QVERIFY(version);
    QVERIFY2(version->text().startsWith(QStringLiteral("1.1.83 - 64 Bit ")),
        qPrintable(version->text()));
    auto* website = dialog.findChild<QLabel*>(QStringLiteral("website"));
    QVERIFY(website);
    QVERIFY(website->openExternalLinks());
    QVERIFY(website->text().contains(QStringLiteral("color:#728a84")));
    QCOMPARE(dialog.library_link()->text(),
        QStringLiteral("Click here for 3rd party library information"));
    QCOMPARE(dialog.library_link()->cursor().shape(), Qt::PointingHandCursor);

    const QStringList captions = label_texts(&dialog, QString());
    QVERIFY(captions.contains(QStringLiteral("Version:")));
    QVERIFY(captions.contains(QStringLiteral("Website:")));

    // The size is fixed: the width a fifth wider than needed.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QVERIFY(dialog.minimumWidth() > dialog.minimumSizeHint().width());
}

void tst_dialog_about::library_list_data()
{
    QTest::addColumn<bool>("with_exiftool");
    QTest::addColumn<bool>("with_imaging");
    QTest::addColumn<bool>("with_application_libraries");
    QTest::addColumn<QStringList>("names");
    // qVersion() gives the version of the Qt library loaded at run time, so the expected entry
    // follows the installed Qt.
    const QString qt = QStringLiteral("Qt ") + QString::fromLatin1(qVersion());
    QTest::newRow("main window's choice")
        << true << false << false << QStringList { qt, "Exiftool" };
    QTest::newRow("Qt only") << false << false << false << QStringList { qt };
    QTest::newRow("imaging") << false << true << false
                             << QStringList { qt, "FreeImage", "Little CMS", "libjpeg-turbo",
                                    "LibTIFF", "libpng" };
    QTest::newRow("everything") << true << true << true
                                << QStringList { qt, "Exiftool", "FreeImage", "Little CMS",
                                       "libjpeg-turbo", "LibTIFF", "libpng", "libgphoto2",
                                       "Hugin (nona)", "SQLite", "libmodbus" };
}

void tst_dialog_about::library_list()
{
    QFETCH(bool, with_exiftool);
    QFETCH(bool, with_imaging);
    QFETCH(bool, with_application_libraries);
    QFETCH(QStringList, names);
    ov::dialog_about dialog;
    dialog.default_3rdparty_libs(with_exiftool, with_imaging);
    // Added libraries come after the defaults, in the order given. The "everything" row therefore
    // expects Qt, Exiftool, five imaging libraries and these four, 11 names in all.
    if (with_application_libraries)
        dialog.add_3rdparty_libs({ ov::dialog_3rd_part_lib_info::libgphoto2_library(),
            ov::dialog_3rd_part_lib_info::nona_library(),
            ov::dialog_3rd_part_lib_info::sqlite_library(),
            ov::dialog_3rd_part_lib_info::libmodbus_library() });
    QVERIFY(dialog.library_list);

    QStringList shown;
    QStringList descriptions;
    QString heading;
    QWidget* parent = nullptr;
    QString title;
    bool fixed = false;
    // Has to be set up before the click: the modal list holds mouseClick() until reject() closes
    // it. The callback copies what it sees into locals, which are compared once the click has
    // returned.
    when_modal_opens([&](QWidget* modal) {
        shown = label_texts(modal, QStringLiteral("library_name"));
        descriptions = label_texts(modal, QStringLiteral("library_description"));
        // value(0) yields an empty string when there is no heading label, so that case ends in a
        // failed comparison and not in an out-of-range access.
        heading = label_texts(modal, QStringLiteral("heading")).value(0);
        parent = modal->parentWidget();
        title = modal->windowTitle();
        fixed = modal->minimumSize() == modal->maximumSize();
        QCOMPARE(modal->styleSheet(),
            QStringLiteral("QDialog{background-color:rgb(47,47,47); color:rgb(198,213,210);}"));
        // The ready-made entries show no licence text. A text edit appears for an entry with a
        // licence path, as licence_entry_shows_its_text() checks.
        QVERIFY(modal->findChildren<QTextEdit*>().isEmpty());
        static_cast<QDialog*>(modal)->reject();
    });
    QTest::mouseClick(dialog.library_link(), Qt::LeftButton);
    QCOMPARE(shown, names);
    QCOMPARE(descriptions.size(), names.size());
    QVERIFY(descriptions.first().contains(QStringLiteral("LGPL")));
    // No display name is set, so Qt falls back to the application name and the heading starts with
    // "Tessaline".
    QCOMPARE(heading,
        QStringLiteral("%1 uses the following open source and/or 3rd party libraries:")
            .arg(QGuiApplication::applicationDisplayName()));
    QCOMPARE(parent, &dialog);
    QCOMPARE(title, QStringLiteral("About 3rd party libraries"));
    QVERIFY(fixed);
}

void tst_dialog_about::no_list_before_it_is_chosen()
{
    ov::dialog_about dialog;
    QVERIFY(!dialog.library_list);
    QTest::mouseClick(dialog.library_link(), Qt::LeftButton);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // A right click does not open the list either.
    dialog.default_3rdparty_libs(true, false);
    // A list now exists, so the mouse button is the only reason left for nothing to open.
    QTest::mouseClick(dialog.library_link(), Qt::RightButton);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void tst_dialog_about::licence_text()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("licence.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The literal is split because "\x9fe" would be read as a single hex escape. Its text has 12
    // bytes, so a length of 13 also takes in the terminating null; another null and "after"
    // follow. The expected text ends before the first null and is decoded as UTF-8.
    file.write(QByteArray("Gr\xc3\xbc\xc3\x9f"
                          "e\nzwei",
                   13)
        + QByteArray(1, '\0') + "after");
    file.close();
    QCOMPARE(ov::dialog_3rd_part_lib_info::licence_text(path),
        QString::fromUtf8("Gr\xc3\xbc\xc3\x9f"
                          "e\nzwei"));
    // A file that cannot be opened gives a message with its path in place of the text, so the user
    // sees what is absent.
    QCOMPARE(ov::dialog_3rd_part_lib_info::licence_text(QStringLiteral(":/no/licence.txt")),
        QStringLiteral("Could not open license text resource at :/no/licence.txt"));
}

void tst_dialog_about::licence_entry_shows_its_text()
{
    ov::dialog_3rd_part_lib_info dialog;
    dialog.add_library({ QStringLiteral("Thing"), QStringLiteral("A thing."),
        QStringLiteral(":/missing/licence") });
    const auto edits = dialog.findChildren<QTextEdit*>();
    QCOMPARE(edits.size(), 1);
    QVERIFY(edits.first()->isReadOnly());
    QCOMPARE(edits.first()->toPlainText(),
        QStringLiteral("Could not open license text resource at :/missing/licence"));
}

void tst_dialog_about::centring_data()
{
    QTest::addColumn<QRect>("window");
    QTest::addColumn<bool>("moved");
    QTest::newRow("inside the screen") << QRect(50, 40, 700, 500) << true;
    QTest::newRow("odd sizes") << QRect(51, 41, 701, 503) << true;
    QTest::newRow("near the right edge") << QRect(700, 40, 700, 500) << false;
    QTest::newRow("above the screen") << QRect(50, -400, 700, 500) << false;
}

void tst_dialog_about::centring()
{
    QFETCH(QRect, window);
    QFETCH(bool, moved);
    QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    // The cases assume the offscreen platform's screen of 800 by 600 pixels or more.
    QVERIFY(screen->geometry().contains(QRect(0, 0, 800, 600)));
    const QRect screen_rect = screen->geometry();

    QWidget main_window;
    main_window.setGeometry(window);
    ov::dialog_about dialog;
    // Starts from a known corner position, so that a refused move can be told from a completed
    // one.
    dialog.setGeometry(QRect(QPoint(3, 4), dialog.size()));
    const QRect before = dialog.geometry();
    const bool result = dialog.centre_on(&main_window);
    // QRect::right() is left + width - 1, hence the "- 1" on the dialog's side too. For the window
    // at 50 and 700 wide, right is 749 and the middle (50 + 749) / 2 = 399; a dialog 401 wide then
    // starts at 399 - 200 = 199.
    const int left = (window.left() + window.right()) / 2 - (before.width() - 1) / 2;
    const int top = (window.top() + window.bottom()) / 2 - (before.height() - 1) / 2;
    const QRect centred(QPoint(left, top), before.size());
    // The dialog moves only if it would lie wholly on the screen; otherwise centre_on() returns
    // false and leaves the geometry as it was.
    QCOMPARE(result, moved && screen_rect.contains(centred));
    if (result)
        QCOMPARE(dialog.geometry(), centred);
    else
        QCOMPARE(dialog.geometry(), before);
}

void tst_dialog_about::exec_centered_on_runs_modally()
{
    QWidget main_window;
    main_window.setGeometry(100, 100, 600, 400);
    ov::dialog_about dialog;
    QRect seen;
    when_modal_opens([&](QWidget* modal) {
        QCOMPARE(modal, &dialog);
        seen = modal->geometry();
        dialog.accept();
    });
    QCOMPARE(dialog.exec_centered_on(&main_window), int(QDialog::Accepted));
    // The window covers 100 to 699 across and 100 to 499 down, so its middle is (399, 299) after
    // integer division.
    const QPoint expected(
        (100 + 699) / 2 - (dialog.width() - 1) / 2, (100 + 499) / 2 - (dialog.height() - 1) / 2);
    QCOMPARE(seen.topLeft(), expected);
}

void tst_dialog_about::rights_year_follows_utc_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("year");
    // 20:00 on 31 December five hours west of UTC is already the next year in UTC.
    QTest::newRow("new year's eve west of UTC")
        << QDateTime(QDate(2023, 12, 31), QTime(20, 0), Qt::OffsetFromUTC, -5 * 3600) << 2024;
    // 01:00 two hours east of UTC is 23:00 on 31 December 2023 in UTC, so the year is still the
    // old one.
    QTest::newRow("new year's morning east of UTC")
        << QDateTime(QDate(2024, 1, 1), QTime(1, 0), Qt::OffsetFromUTC, 2 * 3600) << 2023;
    QTest::newRow("midsummer UTC") << QDateTime(QDate(2030, 6, 21), QTime(12, 0), Qt::UTC) << 2030;
}

void tst_dialog_about::rights_year_follows_utc()
{
    QFETCH(QDateTime, now);
    QFETCH(int, year);
    QCOMPARE(ov::dialog_about::rights_year(now), year);
    QVERIFY(
        ov::dialog_about::rights_notice(now).contains(QStringLiteral("-%1 Orvantis").arg(year)));
}

void tst_dialog_about::rights_notice_names_the_revision()
{
    const QDateTime now(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);
    // An empty revision leaves out the brackets altogether. The revision is set again before the
    // dialog below is built, whose label must then show it.
    ov::dialog_about::set_source_revision(QString());
    QVERIFY(!ov::dialog_about::rights_notice(now).contains(QLatin1Char('(')));
    ov::dialog_about::set_source_revision(QStringLiteral("1a2b3c4"));
    QVERIFY(
        ov::dialog_about::rights_notice(now).endsWith(QStringLiteral("2025 Orvantis (1a2b3c4)")));
    ov::dialog_about dialog;
    auto* notice = dialog.findChild<QLabel*>(QStringLiteral("rights_notice"));
    QVERIFY(notice);
    QVERIFY(notice->text().endsWith(QStringLiteral(" (1a2b3c4)")));
    // Clears the static revision, which would otherwise carry over to notices made later in this
    // process.
    ov::dialog_about::set_source_revision(QString());
}

QTEST_MAIN(tst_dialog_about)
#include "tst_dialog_about.moc"

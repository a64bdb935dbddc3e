// The name panel: projects and labels kept in the project database, the values handed to the
// workspace pipeline, the VIN field's validator and the VIN check with its check characters.

#include "app/hardware/vorbelin/vorbelin_test_network.h"
#include "support/main_window_test_access.h"

#include "config/application_config.h"
#include "config/settings_keys.h"
#include "mainwindow/main_window.h"
#include "mainwindow/vin_check_digit.h"
#include "mainwindow/vin_validator.h"
#include "ov/upload/upload_provider.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/combobox.h"
#include "ov/widgets/lineedit.h"
#include "ov/widgets/message_box.h"
#include "tessaline_resources.h"
#include "support/event_wait.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSettings>
#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QLabel>

using access = main_window_test_access;

// Builds a MainWindow per test, fills in the name panel's fields and buttons through the access
// class, and checks the database, the settings and the pipeline for the result. One responder,
// installed for the whole run, answers each message box with the member answer and notes its title
// in boxes, so no test blocks on a dialog. Settings and the configuration singleton outlive a
// window, so init() resets both. The check digit function and the validator are also tested on
// their own, without a window.
class tst_main_window_name_panel : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home;
    // Titles of the message boxes in the order they came up; init() empties the list.
    QStringList boxes;
    // The button the responder reports for the next box. The VIN tests change it, with -1 for a
    // box that was closed without a choice.
    int answer = QMessageBox::Ok;

    // Acts like typing: in an editable combo box this changes only the text. The list gains no
    // item and the current index stays, so saving or selecting has to follow as a step of its own.
    static void enter(QComboBox* combo, const QString& text) { combo->setCurrentText(text); }

private slots:
    void initTestCase()
    {
        // These names decide where QSettings keeps its values, so they are set before init()
        // clears them for the first time.
        QCoreApplication::setOrganizationName("Orvantis");
        QCoreApplication::setApplicationName("Tessaline");
        tessaline_init_resources();
        // Points the service to a port of this machine before the first window exists, so no test
        // contacts the real one.
        qputenv("TARSKEN_API_URL", "http://127.0.0.1:9");
        // The lambda reads answer when a box comes up, not now, so a test may change it at any
        // time before the call that asks.
        ov::message_box::set_test_responder([this](ov::message_box& box) {
            boxes << box.windowTitle();
            return answer;
        });
    }

    void init()
    {
        // Assigning a new directory deletes the one of the previous test together with its files.
        home = std::make_unique<QTemporaryDir>();
        QVERIFY(home->isValid());
        const QString system = home->path() + "/system";
        // The lambda keeps its own copy of the path, since the local variable is gone by the time
        // it is called.
        set_appdata_candidates_source([system] { return QStringList { system }; });
        // Has to come before the workspace is stored below, which would otherwise be cleared
        // again.
        QSettings().clear();
        {
            // Loading the settings warns with a box while no workspace is configured.
            const QString workspace = QDir::tempPath() + QStringLiteral("/tessaline-panels-")
                + QString::number(QCoreApplication::applicationPid());
            // The process number in the name keeps parallel runs apart. The folder is shared by
            // all tests of one run and isn't emptied between them.
            QDir().mkpath(workspace);
            QSettings settings;
            settings_keys::workspace_dir.set_value(settings, workspace);
        }
        // Keeps the turntable search off the network before any test constructs a window.
        vorbelin_test::keep_discovery_on_loopback();
        *application_config::instance() = application_config();
        boxes.clear();
        answer = QMessageBox::Ok;
    }

    // Each row gives a VIN and the check character expected from each of the two weight tables.
    void check_characters_data()
    {
        QTest::addColumn<QString>("vin");
        QTest::addColumn<QString>("position_9");
        QTest::addColumn<QString>("eu");
        // By the usual position 9 rule the weighted sum is 351, and 351 = 31 * 11 + 10; a
        // remainder of 10 is written as X.
        QTest::newRow("example") << "1M8GDM9AXKP042788"
                                 << "X"
                                 << "X";
        // With every value 1 the sum is that of the position 9 weights, 89, and 89 = 8 * 11 + 1
        // gives 1.
        QTest::newRow("all ones") << "11111111111111111"
                                  << "1"
                                  << "X";
        // The example with its ninth character changed from X to 1. The position 9 result stays X,
        // since the check character can't count towards itself; the EU result moves from X to 5,
        // so there the place does count.
        QTest::newRow("position 9 ignored") << "1M8GDM9A1KP042788"
                                            << "X"
                                            << "5";
        // No characters make a sum of 0, so short input is allowed and gives "0".
        QTest::newRow("empty") << ""
                               << "0"
                               << "0";
        // The zeros add nothing, so the results come from the three umlauts alone and show that
        // they have values of their own.
        QTest::newRow("umlauts") << QString::fromUtf8("ÄÖÜ00000000000000") << "X"
                                 << "4";
        QTest::newRow("unknown characters count 0") << "-----------------"
                                                    << "0"
                                                    << "0";
        // The validator refuses these three letters, but the calculation still gives them values:
        // again only they can make the result differ from "0".
        QTest::newRow("I, O and Q have values") << "IOQ00000000000000"
                                                << "X"
                                                << "5";
    }

    void check_characters()
    {
        QFETCH(QString, vin);
        QFETCH(QString, position_9);
        QFETCH(QString, eu);
        // The same function serves both rules; only the weight table changes.
        QCOMPARE(QString(vin_check_digit(vin, vin_weights_position_9())), position_9);
        QCOMPARE(QString(vin_check_digit(vin, vin_weights_eu())), eu);
    }

    // The last column is the text after validation, because the validator may rewrite its input.
    void validator_data()
    {
        QTest::addColumn<bool>("check");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("shown");
        // Kept as int so that the states can go into a plain int column.
        const int ok = QValidator::Acceptable;
        const int refused = QValidator::Invalid;
        QTest::newRow("lower case") << true << "abc" << ok << "ABC";
        QTest::newRow("empty") << true << "" << ok << "";
        QTest::newRow("I") << true << "1I" << refused << "1I";
        // Upper case is applied even to refused text: "o" comes back as "O".
        QTest::newRow("o") << true << "o" << refused << "O";
        QTest::newRow("Q") << true << "Q" << refused << "Q";
        QTest::newRow("umlauts") << true << QString::fromUtf8("äöü") << ok
                                 << QString::fromUtf8("ÄÖÜ");
        QTest::newRow("blank") << true << "AB C" << refused << "AB C";
        // With the check off, the validator neither refuses anything nor changes the case.
        QTest::newRow("check off: as typed") << false << "abc-I o" << ok << "abc-I o";
    }

    void validator()
    {
        QFETCH(bool, check);
        QFETCH(QString, input);
        QFETCH(int, state);
        QFETCH(QString, shown);
        // Stored before the validator is made, so the row's value holds whether it is read at
        // construction or at the call.
        QSettings().setValue(settings_keys::vin_check.key, check);
        QLineEdit field;
        vin_validator validator(&field);
        // validate() takes text and cursor position by reference; the cursor stands at the end, as
        // after typing.
        int pos = input.size();
        QCOMPARE(int(validator.validate(input, pos)), state);
        QCOMPARE(input, shown);
        // 10 digits, the 23 letters left without I, O and Q, and the three umlauts make 36.
        QCOMPARE(validator.allowed_characters.size(), 36);
    }

    // Typing into the VIN field of the car specialisation.
    void vin_field_refuses_keystrokes()
    {
        // Profile 7 is the car specialisation, which has the additional EU field. init() cleared
        // the settings, so the VIN check is at its default.
        MainWindow window(nullptr, MainWindow::product_profile_resource(7));
        ov::lineedit* vin = access::edit_product_id(window);
        QVERIFY(access::edit_eu_check_digit(window));
        // Each key is judged by itself: the first nine characters are accepted and shown in upper
        // case, then "i" and "o" are refused without disturbing the rest.
        QTest::keyClicks(vin, "1m8gdm9axio");
        QCOMPARE(vin->text(), QString("1M8GDM9AX"));
        // Eleven more keys after nine characters: the first eight fill the field to 17, and the
        // last three have no effect.
        QTest::keyClicks(vin, "KP042788123");
        QCOMPARE(vin->text().size(), 17);
        // The EU field takes a single character, so the "y" is dropped.
        QTest::keyClicks(access::edit_eu_check_digit(window), "xy");
        QCOMPARE(access::edit_eu_check_digit(window)->text(), QString("X"));
    }

    // In the window's own font the VIN field shows a whole VIN, from its first character to its
    // last, whichever characters it holds, and the field lies inside the window.
    void vin_field_shows_a_whole_vin_data()
    {
        // W and M are among the widest letters, so these rows need far more room than a usual VIN.
        QTest::addColumn<QString>("vin");
        QTest::newRow("the demonstration's") << "1M8GDM9AXKP042788";
        QTest::newRow("W") << "WWWWWWWWWWWWWWWWW";
        QTest::newRow("M") << "MMMMMMMMMMMMMMMMM";
        QTest::newRow("umlauts") << QString::fromUtf8("ÄÖÜÄÖÜÄÖÜÄÖÜÄÖÜÄÖ").left(17);
    }
    void vin_field_shows_a_whole_vin()
    {
        QFETCH(QString, vin);
        MainWindow window(nullptr, MainWindow::product_profile_resource(7));
        // The pixel widths below depend on the font, so a substitute must fail here and not as a
        // puzzling width.
        QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("FreeSans"));
        window.show();
        // The layout gives the field its final width only once the window is shown.
        QVERIFY(QTest::qWaitForWindowExposed(&window, test_support::event_wait_ms()));
        ov::lineedit* field = access::edit_product_id(window);
        field->setText(vin);
        QCOMPARE(field->text(), vin);
        // The line edit scrolls its text when it paints: a text that does not fit loses its
        // first characters while the cursor stands at its end.
        field->setCursorPosition(0);
        // grab() paints at once, which brings the scroll position up to date before the cursor is
        // located.
        field->grab();
        // The cursor's middle in field coordinates, here before the first character and further
        // down behind the last one.
        const int start = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        field->setCursorPosition(vin.size());
        field->grab();
        const int end = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        const int text = field->fontMetrics().horizontalAdvance(vin);
        // If nothing scrolls, the two cursor places lie one text width apart. A text of 200 pixels
        // in room for 180 would scroll and give about 180, below the limit of 199. One pixel is
        // allowed for rounding.
        QVERIFY2(end - start >= text - 1,
            qPrintable(QStringLiteral("%1 shows %2 of %3 pixels in a field %4 wide")
                           .arg(vin)
                           .arg(end - start)
                           .arg(text)
                           .arg(field->width())));
        // Translated into window coordinates, since a field wide enough for the text could still
        // reach beyond the window's edge.
        const QRect in_window(field->mapTo(&window, QPoint(0, 0)), field->size());
        QVERIFY(window.rect().contains(in_window));
    }

    // An empty box title means that no box may come up; the answer then has no influence.
    void vin_check_data()
    {
        QTest::addColumn<bool>("check");
        QTest::addColumn<bool>("tarsken");
        QTest::addColumn<QString>("vin");
        QTest::addColumn<QString>("eu");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("box");
        const int yes = QMessageBox::Yes;
        const int no = QMessageBox::No;
        // clang-format off
        QTest::newRow("correct position 9") << true << false << "1M8GDM9AXKP042788" << "" << no << true << "";
        // With no EU digit given, a wrong ninth character is only a question: Yes goes on and No
        // stops.
        QTest::newRow("wrong position 9, continue") << true << false << "1M8GDM9A1KP042788" << "" << yes << true << "Possibly wrong VIN check digit";
        QTest::newRow("wrong position 9, stop") << true << false << "1M8GDM9A1KP042788" << "" << no << false << "Possibly wrong VIN check digit";
        // Closing the box counts as No.
        QTest::newRow("wrong position 9, box closed") << true << false << "1M8GDM9A1KP042788" << "" << -1 << false << "Possibly wrong VIN check digit";
        QTest::newRow("EU digit right") << true << false << "1M8GDM9AXKP042788" << "X" << no << true << "";
        // The ninth character is 1 where X would be right, but the EU digit 5 fits, so the VIN
        // passes without a question.
        QTest::newRow("EU digit decides alone") << true << false << "1M8GDM9A1KP042788" << "5" << no << true << "";
        // A wrong EU digit is final: even the answer Yes doesn't let the VIN through, although its
        // ninth character is right.
        QTest::newRow("EU digit wrong") << true << false << "1M8GDM9AXKP042788" << "3" << yes << false << "Wrong VIN or check digit";
        // A wrong length is refused before any digit is looked at, with a single box.
        QTest::newRow("16 characters") << true << false << "1M8GDM9AXKP04278" << "" << yes << false << "VIN incomplete";
        QTest::newRow("18 characters") << true << false << "1M8GDM9AXKP0427881" << "" << yes << false << "VIN incomplete";
        QTest::newRow("check off: anything") << false << false << "abc" << "" << no << true << "";
        // This branding insists on 17 characters even with the check off, but then leaves both
        // digits alone, as the next row shows.
        QTest::newRow("check off, tarsken: length") << false << true << "1M8GDM9AXKP04278" << "" << no << false << "VIN incomplete";
        QTest::newRow("check off, tarsken: digits not checked") << false << true << "1M8GDM9A1KP042788" << "3" << no << true << "";
        // clang-format on
    }

    void vin_check()
    {
        QFETCH(bool, check);
        QFETCH(bool, tarsken);
        QFETCH(QString, vin);
        QFETCH(QString, eu);
        QFETCH(int, answer);
        QFETCH(bool, result);
        QFETCH(QString, box);
        MainWindow window(nullptr, MainWindow::product_profile_resource(7));
        // Setting and branding are changed after the window was built, so do_vin_check() has to
        // read both when it is called.
        QSettings().setValue(settings_keys::vin_check.key, check);
        application_config::instance()->branding_id = tarsken ? "tarsken" : "vorbelin";
        // The fetched row value hides the member of the same name; the responder reads the member.
        this->answer = answer;
        QCOMPARE(window.do_vin_check(vin, eu), result);
        // Proves the number of boxes too: one at the most, and none where the row names no title.
        QCOMPARE(boxes, box.isEmpty() ? QStringList() : QStringList { box });
    }

    // Projects and labels go into the database once, into the list once, and to the pipeline.
    void projects_and_labels()
    {
        {
            // Lives in a scope of its own, so that this window and its database are gone before
            // the second one reads the names back.
            MainWindow window;
            ov::combobox* projects = access::combo_project(window);
            enter(projects, "Spring");
            access::button_save_project(window)->click();
            QCOMPARE(window.database().project_names(), QStringList({ "Spring" }));
            QCOMPARE(projects->count(), 1);
            QCOMPARE(window.copier().get_project_name(), QString("Spring"));
            enter(projects, "Autumn");
            // Return in the project field saves just like the button.
            emit projects->lineEdit()->returnPressed();
            enter(projects, "Spring");
            access::button_save_project(window)->click();
            // Saving "Spring" again adds no second entry, but still makes it the pipeline's
            // project. The names come back sorted, not in the order of entry.
            QCOMPARE(window.database().project_names(), QStringList({ "Autumn", "Spring" }));
            QCOMPARE(projects->count(), 2);
            QCOMPARE(window.copier().get_project_name(), QString("Spring"));
            // Nothing to save.
            enter(projects, "");
            // An empty name is ignored and leaves the list as it was.
            access::button_save_project(window)->click();
            QCOMPARE(projects->count(), 2);

            ov::combobox* labels = access::combo_label(window);
            enter(labels, "front");
            access::button_save_label(window)->click();
            enter(labels, "back");
            access::button_save_label(window)->click();
            QCOMPARE(window.database().label_names(), QStringList({ "back", "front" }));
            QCOMPARE(window.copier().get_label_name(), QString("back"));
            // Deleting with no selection changes nothing.
            labels->setCurrentIndex(-1);
            QCOMPARE(window.copier().get_label_name(), QString());
            access::button_delete_label(window)->click();
            QCOMPARE(labels->count(), 2);
            // Selecting an entry passes it on without a click on the save button.
            labels->setCurrentIndex(labels->findText("front"));
            QCOMPARE(window.copier().get_label_name(), QString("front"));
            access::button_delete_label(window)->click();
            // Deleting removes the label from the database as well as from the list, so it doesn't
            // return at the next start.
            QCOMPARE(window.database().label_names(), QStringList({ "back" }));
            QCOMPARE(labels->findText("front"), -1);
        }
        // The next start offers them, sorted, with nothing chosen.
        MainWindow window;
        ov::combobox* projects = access::combo_project(window);
        QCOMPARE(projects->count(), 2);
        QCOMPARE(projects->itemText(0), QString("Autumn"));
        QCOMPARE(projects->itemText(1), QString("Spring"));
        // The first entry must not be preselected, or shots could end up in a project nobody
        // chose.
        QCOMPARE(projects->currentIndex(), -1);
        QVERIFY(projects->currentText().isEmpty());
        QCOMPARE(access::combo_label(window)->count(), 1);
        projects->setCurrentIndex(0);
        QCOMPARE(window.copier().get_project_name(), QString("Autumn"));
        access::button_delete_project(window)->click();
        QCOMPARE(window.database().project_names(), QStringList({ "Spring" }));
    }

    void product_id_and_layers()
    {
        MainWindow window;
        ov::lineedit* product = access::edit_product_id(window);
        product->setText("A-100");
        // setText() doesn't emit this signal, so the end of the operator's input is signalled by
        // hand.
        emit product->editingFinished();
        QCOMPARE(window.copier().get_product_id(), QString("A-100"));
        // An empty field keeps what the pipeline has.
        product->clear();
        emit product->editingFinished();
        QCOMPARE(window.copier().get_product_id(), QString("A-100"));

        ov::lineedit* layers = access::edit_vertical_layers(window);
        QVERIFY(layers);
        QCOMPARE(layers->text(), QString("1"));
        layers->setText("4");
        emit layers->editingFinished();
        QCOMPARE(settings_keys::korvelle_vertical_layers.value(QSettings()).toInt(), 4);
        // The stored value goes from 4 to 1, so a number below 1 is replaced by 1 and doesn't just
        // leave the old value standing.
        layers->setText("0");
        emit layers->editingFinished();
        QCOMPARE(settings_keys::korvelle_vertical_layers.value(QSettings()).toInt(), 1);
        // Text that isn't a number ends as 1 too.
        layers->setText("x");
        emit layers->editingFinished();
        QCOMPARE(settings_keys::korvelle_vertical_layers.value(QSettings()).toInt(), 1);
    }

    // With the tarsken branding the project is the dealer id of the media service.
    void tarsken_dealer_id()
    {
        // Profile 5 brings the tarsken branding and with it an upload provider.
        MainWindow window(nullptr, MainWindow::product_profile_resource(5));
        QVERIFY(window.upload_provider());
        ov::combobox* projects = access::combo_project(window);
        // The label row does not show under this branding.
        QVERIFY(!access::combo_label(window)->isVisibleTo(&window));
        enter(projects, "D-4711");
        access::button_save_project(window)->click();
        // Saving puts the name into the list; selecting it there is the step after which setting
        // and pipeline are compared.
        projects->setCurrentIndex(projects->findText("D-4711"));
        QCOMPARE(settings_keys::tarsken_dealer_id.value(QSettings()).toString(), QString("D-4711"));
        QCOMPARE(window.copier().get_project_name(), QString("D-4711"));
    }

    // The number picks a built-in product profile; -1 makes the test write one of its own.
    void placeholders_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("product");
        QTest::addColumn<bool>("eu_field");
        QTest::addColumn<bool>("layers");
        QTest::newRow("general") << 6 << "Project"
                                 << "Product ID" << false << true;
        QTest::newRow("car") << 7 << "Dealer ID"
                             << "VIN + EU check digit" << true << true;
        QTest::newRow("details only") << 11 << "Project"
                                      << "Product ID" << false << false;
        // Same texts as for the general profile, although this one is listed as general only by
        // default.
        QTest::newRow("general by default") << 3 << "Project"
                                            << "Product ID" << false << true;
        // An unknown specialisation leaves both texts empty, but the field for the vertical layers
        // is still there.
        QTest::newRow("unknown specialisation") << -1 << ""
                                                << "" << false << true;
    }

    void placeholders()
    {
        QFETCH(int, number);
        QFETCH(QString, project);
        QFETCH(QString, product);
        QFETCH(bool, eu_field);
        QFETCH(bool, layers);
        QString resource = MainWindow::product_profile_resource(number);
        // Takes the general profile and changes nothing but the specialisation, so any difference
        // comes from that one value.
        if (number == -1) {
            QFile source(MainWindow::product_profile_resource(6));
            QVERIFY(source.open(QIODevice::ReadOnly));
            QJsonObject root = QJsonDocument::fromJson(source.readAll()).object();
            root["product_specialization"] = "boat";
            resource = home->path() + "/profile.json";
            QFile file(resource);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The file is closed at the end of this block, which writes out its buffer before the
            // window reads it.
            file.write(QJsonDocument(root).toJson());
        }
        MainWindow window(nullptr, resource);
        QCOMPARE(access::combo_project(window)->lineEdit()->placeholderText(), project);
        QCOMPARE(access::edit_product_id(window)->placeholderText(), product);
        // A field that a profile doesn't use isn't created at all, so its pointer is null.
        QCOMPARE(access::edit_eu_check_digit(window) != nullptr, eu_field);
        QCOMPARE(access::edit_vertical_layers(window) != nullptr, layers);
        QCOMPARE(access::combo_label(window)->lineEdit()->placeholderText(),
            QString("Label (optional)"));
    }

    // After a shot: the product id, its check digit and the label go; the project stays.
    void reset_and_enable()
    {
        // The car profile, because it is the one here with an EU check digit to reset.
        MainWindow window(nullptr, MainWindow::product_profile_resource(7));
        enter(access::combo_project(window), "Dealer");
        access::edit_product_id(window)->setText("VIN");
        access::edit_eu_check_digit(window)->setText("X");
        enter(access::combo_label(window), "front");
        access::progress_360(window)->setMaximum(10);
        access::progress_360(window)->setValue(5);
        access::label_progress_360(window)->setText("5/10");
        access::label_detail_count(window)->setText("7");
        // The same five widgets are checked for being enabled at the end; they are switched off
        // here so that enable_name_panel() has something to undo.
        for (QWidget* w : std::initializer_list<QWidget*> { access::combo_project(window),
                 access::edit_product_id(window), access::edit_eu_check_digit(window),
                 access::edit_vertical_layers(window), access::button_save_label(window) })
            w->setEnabled(false);

        // The three calls divide the work: texts, progress display and enabled state.
        window.reset_name_panel();
        window.reset_progress_panel();
        window.enable_name_panel();
        QCOMPARE(access::combo_project(window)->currentText(), QString("Dealer"));
        QVERIFY(access::edit_product_id(window)->text().isEmpty());
        QVERIFY(access::edit_eu_check_digit(window)->text().isEmpty());
        QVERIFY(access::combo_label(window)->currentText().isEmpty());
        QCOMPARE(access::combo_label(window)->currentIndex(), -1);
        // QProgressBar's reset state is one below the minimum, so no progress is shown; a value
        // equal to the minimum would mean 0 percent.
        QCOMPARE(
            access::progress_360(window)->value(), access::progress_360(window)->minimum() - 1);
        QVERIFY(access::label_progress_360(window)->text().isEmpty());
        // The counter goes back to "0", while the label of the 360-degree progress becomes empty.
        QCOMPARE(access::label_detail_count(window)->text(), QString("0"));
        for (QWidget* w : std::initializer_list<QWidget*> { access::combo_project(window),
                 access::edit_product_id(window), access::edit_eu_check_digit(window),
                 access::edit_vertical_layers(window), access::button_save_label(window) })
            QVERIFY(w->isEnabled());
    }
};

// Creates the application object and runs the class's private slots, with init() before each test
// and each row.
QTEST_MAIN(tst_main_window_name_panel)
#include "tst_main_window_name_panel.moc"

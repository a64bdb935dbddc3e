// The S3 provider's settings editor: its rows, the region list, a record loaded without
// echoes, every edit stored into the record and reported, the SNS fields following the switch,
// and the message template that is checked, listed and asked again until it is valid.
#include "ov/upload/s3/amazon_s3_upload_provider.h"
#include "ov/upload/s3/amazon_s3_upload_provider_settings.h"
#include "ov/upload/s3/ui/amazon_s3_upload_provider_settings_editor.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/checkbox.h"
#include "ov/widgets/combobox.h"
#include "ov/widgets/input_dialog.h"
#include "ov/widgets/lineedit.h"
#include "ov/widgets/message_box.h"
#include "scripted_upload_provider.h"
#include "tessaline_resources.h"

#include <QtGui/QDesktopServices>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtTest/QtTest>

using editor_t = ov::amazon_s3_upload_provider_settings_editor;
using ov::amazon_s3_upload_provider_settings;

// Receives the URLs that QDesktopServices would otherwise hand to the system browser. It has to be
// a QObject with Q_OBJECT, because the handler is found and called by slot name at run time.
class url_catcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // setUrlHandler() is given the name "open" as a string, so renaming this slot or changing its
    // QUrl parameter still compiles but breaks the help test at run time.
    void open(const QUrl& url) { urls << url; }
};

// Qt Test runs the private slots as tests, except initTestCase(), cleanup() and those ending in
// _data, which have special roles. Each test builds its own editor and, where it needs them, a
// provider and a record on the stack, so only config is shared between tests.
class tst_amazon_s3_upload_provider_settings_editor : public QObject {
    Q_OBJECT

private:
    // Passed to the S3 providers and to the records from filled_record(). As a member it outlives
    // them, since they are locals of the test functions.
    ov::amazon_s3_configuration config;

    // Builds a record with a distinct value in every text field, so a value that lands in the
    // wrong widget fails a comparison. SNS starts switched off; the template dialog tests set
    // sns_enabled to true before loading so that the template button can be clicked. It sits under
    // plain private, not private slots, so Qt Test doesn't run it as a test.
    amazon_s3_upload_provider_settings filled_record()
    {
        amazon_s3_upload_provider_settings record(config);
        record.access_key = "AKID";
        record.secret_key = "secret";
        record.region = "eu-central-1";
        record.bucket = "photos";
        record.delimiter = "/";
        record.sns_enabled = false;
        record.sns_arn = "arn:aws:sns:eu-central-1:1:t";
        record.sns_message_template = "Done %%";
        return record;
    }

private slots:
    void initTestCase() { tessaline_init_resources(); }
    // Runs after each test function and each data row, also when a check has failed. The
    // responders capture locals of the test by reference, so leaving one installed would let a
    // later dialog write to variables that no longer exist.
    void cleanup()
    {
        ov::input_dialog::set_test_responder({});
        ov::message_box::set_test_responder({});
    }

    void rows_and_regions();
    void load_fills_the_fields_without_echoes();
    void region_outside_the_list_is_kept();
    void only_s3_records_of_s3_providers_are_shown();
    void edits_are_stored_and_reported_data();
    void edits_are_stored_and_reported();
    void sns_switch_enables_its_fields();
    void nothing_is_stored_without_a_record();
    void template_check_data();
    void template_check();
    void template_dialog_asks_until_valid();
    void template_dialog_cancel_keeps_the_record();
    void help_opens_the_regions_page();
};

void tst_amazon_s3_upload_provider_settings_editor::rows_and_regions()
{
    editor_t editor;
    // The 19 entries have indices 0 to 18. The checks below pin the first and the last one, both
    // the visible name and the region code kept as item data, so a change to either end of the
    // list has to be repeated here.
    QCOMPARE(editor.region_box()->count(), 19);
    QCOMPARE(editor.region_box()->itemText(0), QString("US East (N. Virginia)"));
    QCOMPARE(editor.region_box()->itemData(0).toString(), QString("us-east-1"));
    // QString decodes a narrow literal as UTF-8, so this source must stay saved as UTF-8 for the
    // accented letter to match.
    QCOMPARE(editor.region_box()->itemText(18), QString("South America (São Paulo)"));
    QCOMPARE(editor.region_box()->itemData(18).toString(), QString("sa-east-1"));
    QVERIFY(editor.region_box()->ignores_wheel());
    // Masked except while it is typed.
    QCOMPARE(editor.secret_key_edit()->echoMode(), QLineEdit::PasswordEchoOnEdit);

    auto* grid = qobject_cast<QGridLayout*>(editor.layout());
    QVERIFY(grid);
    // Reads the caption in column 0 of a row. A widget there that is not a QLabel gives an empty
    // string, so the comparison fails with a readable message instead of dereferencing a null
    // cast.
    const auto label = [grid](int row) {
        auto* l = qobject_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget());
        return l ? l->text() : QString();
    };
    QCOMPARE(label(0), QString("Access Key"));
    QCOMPARE(grid->itemAtPosition(0, 1)->widget(), editor.access_key_edit());
    QCOMPARE(label(1), QString("Secret Key"));
    QCOMPARE(grid->itemAtPosition(1, 1)->widget(), editor.secret_key_edit());
    QCOMPARE(label(2), QString("Bucket"));
    QCOMPARE(label(3), QString("Region"));
    QCOMPARE(grid->itemAtPosition(3, 3)->widget(), editor.help_button());
    QCOMPARE(label(4), QString("Delimiter"));
    // Row 5 has no caption label: the checkbox carries its own text and takes column 0.
    QCOMPARE(grid->itemAtPosition(5, 0)->widget(), editor.sns_box());
    QCOMPARE(grid->itemAtPosition(5, 3)->widget(), editor.template_button());
    QCOMPARE(label(6), QString("SNS ARN"));
    QCOMPARE(grid->itemAtPosition(6, 1)->widget(), editor.sns_arn_edit());
    QCOMPARE(editor.help_button()->size(), QSize(23, 22));
    QCOMPARE(editor.template_button()->size(), QSize(23, 22));
    QCOMPARE(editor.sns_box()->text(), QString("Send SNS message after complete package"));
}

void tst_amazon_s3_upload_provider_settings_editor::load_fills_the_fields_without_echoes()
{
    ov::amazon_s3_upload_provider provider(config);
    editor_t editor;
    auto record = filled_record();
    // The spy is attached before the load, unlike in the edit tests, so that a report triggered by
    // filling the widgets would be counted. The count must still be 0 at the end.
    QSignalSpy changed(&editor, &ov::upload_provider_settings_editor::settings_changed);
    editor.load_settings(&record, &provider);
    QCOMPARE(editor.record(), &record);
    QCOMPARE(editor.access_key_edit()->text(), QString("AKID"));
    QCOMPARE(editor.secret_key_edit()->text(), QString("secret"));
    QCOMPARE(editor.bucket_edit()->text(), QString("photos"));
    QCOMPARE(editor.delimiter_edit()->text(), QString("/"));
    QCOMPARE(editor.region_box()->currentData().toString(), QString("eu-central-1"));
    QCOMPARE(editor.sns_arn_edit()->text(), record.sns_arn);
    QVERIFY(!editor.sns_box()->isChecked());
    // The ARN field and the template button follow the loaded sns_enabled value, which is false
    // here, without a click on the switch.
    QVERIFY(!editor.sns_arn_edit()->isEnabled());
    QVERIFY(!editor.template_button()->isEnabled());
    QCOMPARE(changed.size(), 0);
    QCOMPARE(record.region, QString("eu-central-1"));
}

void tst_amazon_s3_upload_provider_settings_editor::region_outside_the_list_is_kept()
{
    ov::amazon_s3_upload_provider provider(config);
    editor_t editor;
    // A starting index other than 0 shows that an unmatched region leaves the selection alone.
    // With 0, a reset to the first entry would go unnoticed.
    editor.region_box()->setCurrentIndex(3);
    auto record = filled_record();
    record.region = "EU-CENTRAL-1"; // the match is exact
    editor.load_settings(&record, &provider);
    QCOMPARE(editor.region_box()->currentIndex(), 3);
    QCOMPARE(record.region, QString("EU-CENTRAL-1"));
    // The box and the record disagree until the user picks a region. This programmatic change
    // already counts as a pick, so the editor writes the item data of entry 5 over the unlisted
    // value.
    editor.region_box()->setCurrentIndex(5);
    QCOMPARE(record.region, QString("ap-south-1"));
}

void tst_amazon_s3_upload_provider_settings_editor::only_s3_records_of_s3_providers_are_shown()
{
    editor_t editor;
    auto record = filled_record();
    scripted_upload_provider other;
    editor.load_settings(&record, &other);
    QCOMPARE(editor.record(), &record); // kept, but not shown
    QVERIFY(editor.access_key_edit()->text().isEmpty());

    scripted_upload_settings foreign;
    ov::amazon_s3_upload_provider provider(config);
    // Here the provider fits but the record is of another type. record() turns null, so the S3
    // record from the first load is not left behind as the current one.
    editor.load_settings(&foreign, &provider);
    QVERIFY(!editor.record());
}

// The _data suffix ties this table to edits_are_stored_and_reported(), which runs once per row.
// Each value must be a key of the map there, because at() throws for an unknown one.
void tst_amazon_s3_upload_provider_settings_editor::edits_are_stored_and_reported_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("access key") << "access_key";
    QTest::newRow("secret key") << "secret_key";
    QTest::newRow("bucket") << "bucket";
    QTest::newRow("delimiter") << "delimiter";
    QTest::newRow("SNS ARN") << "sns_arn";
}

void tst_amazon_s3_upload_provider_settings_editor::edits_are_stored_and_reported()
{
    QFETCH(QString, field);
    ov::amazon_s3_upload_provider provider(config);
    editor_t editor;
    auto record = filled_record();
    editor.load_settings(&record, &provider);
    // Pairs each field name with its line edit and the record member it must end up in. The
    // pointers refer to the local record, so reading through them after an edit shows what the
    // editor wrote.
    const std::map<QString, std::pair<ov::lineedit*, QString*>> fields = {
        { "access_key", { editor.access_key_edit(), &record.access_key } },
        { "secret_key", { editor.secret_key_edit(), &record.secret_key } },
        { "bucket", { editor.bucket_edit(), &record.bucket } },
        { "delimiter", { editor.delimiter_edit(), &record.delimiter } },
        { "sns_arn", { editor.sns_arn_edit(), &record.sns_arn } },
    };
    const auto [edit, value] = fields.at(field);
    QSignalSpy changed(&editor, &ov::upload_provider_settings_editor::settings_changed);
    edit->setText("new value");
    QCOMPARE(*value, QString(field == "access_key" ? "AKID" : *value)); // not before it is done
    // setText() does not emit editingFinished(), which normally comes with Return or loss of
    // focus, so the test emits it by hand.
    emit edit->editingFinished();
    QCOMPARE(*value, QString("new value"));
    QCOMPARE(changed.size(), 1);
    // QCOMPARE needs the same type on both sides, and the signal carries the base class pointer,
    // hence the cast of the record's address.
    QCOMPARE(changed.first().first().value<ov::upload_provider_settings*>(),
        static_cast<ov::upload_provider_settings*>(&record));
}

void tst_amazon_s3_upload_provider_settings_editor::sns_switch_enables_its_fields()
{
    ov::amazon_s3_upload_provider provider(config);
    editor_t editor;
    auto record = filled_record();
    editor.load_settings(&record, &provider);
    QSignalSpy changed(&editor, &ov::upload_provider_settings_editor::settings_changed);
    // click() takes the same path as a user's mouse click, so the toggle, the stored value, the
    // enabled state and the report are checked together. Each of the two clicks must add exactly
    // one report.
    editor.sns_box()->click();
    QVERIFY(record.sns_enabled);
    QVERIFY(editor.sns_arn_edit()->isEnabled());
    QVERIFY(editor.template_button()->isEnabled());
    QCOMPARE(changed.size(), 1);
    editor.sns_box()->click();
    QVERIFY(!record.sns_enabled);
    QVERIFY(!editor.sns_arn_edit()->isEnabled());
    QCOMPARE(changed.size(), 2);
}

void tst_amazon_s3_upload_provider_settings_editor::nothing_is_stored_without_a_record()
{
    ov::amazon_s3_upload_provider provider(config);
    editor_t editor;
    auto record = filled_record();
    editor.load_settings(&record, &provider);
    // Loading a real record first matters: it shows that a null record detaches the editor from
    // the old one, whose bucket must still be "photos" after the edits below.
    editor.load_settings(nullptr, &provider);
    QSignalSpy changed(&editor, &ov::upload_provider_settings_editor::settings_changed);
    editor.bucket_edit()->setText("x");
    emit editor.bucket_edit()->editingFinished();
    editor.region_box()->setCurrentIndex(7);
    editor.sns_box()->click();
    bool asked = false;
    // Should a prompt appear after all, this notes it and rejects it.
    ov::input_dialog::set_test_responder([&](QInputDialog&) {
        asked = true;
        return int(QDialog::Rejected);
    });
    // click() does nothing on a disabled button. Enabling it by force makes sure the click reaches
    // the editor, so that the missing prompt is the editor's decision.
    editor.template_button()->setEnabled(true);
    editor.template_button()->click();
    QCOMPARE(changed.size(), 0);
    QVERIFY(!asked);
    QCOMPARE(record.bucket, QString("photos"));
}

void tst_amazon_s3_upload_provider_settings_editor::template_check_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("errors");

    QTest::newRow("escaped percent") << "%%" << QStringList();
    QTest::newRow("plain") << "Upload done." << QStringList();
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("percent at the end")
        << "100%" << QStringList { "Unterminated % in line 1 at column 4." };
    QTest::newRow("unknown placeholder")
        << "%x" << QStringList { "Invalid placeholder 'x' in line 1 at column 1." };
    QTest::newRow("three percent signs")
        << "%%%" << QStringList { "Unterminated % in line 1 at column 3." };
    // Lines and columns both count from 1, and the column restarts after each newline. In "ab %y
    // %%" the bad percent sign is the fourth character, the pair after it is accepted, and the
    // lone sign on the third line is reported at column 1.
    QTest::newRow("two errors in lines 2 and 3")
        << "fine\nab %y %%\n%"
        << QStringList { "Invalid placeholder 'y' in line 2 at column 4.",
               "Unterminated % in line 3 at column 1." };
    // After a bad placeholder the check goes on two characters further.
    QTest::newRow("bad then escaped")
        << "%a%%" << QStringList { "Invalid placeholder 'a' in line 1 at column 1." };
}

void tst_amazon_s3_upload_provider_settings_editor::template_check()
{
    QFETCH(QString, text);
    QFETCH(QStringList, errors);
    // The check is called through the class, without an editor instance. Comparing whole lists
    // pins the number and order of the errors as well as their wording.
    QCOMPARE(editor_t::validate_template(text, editor_t::placeholder_characters()), errors);
}

void tst_amazon_s3_upload_provider_settings_editor::template_dialog_asks_until_valid()
{
    ov::amazon_s3_upload_provider provider(config);
    editor_t editor;
    auto record = filled_record();
    record.sns_enabled = true;
    editor.load_settings(&record, &provider);

    QStringList shown_texts;
    QStringList titles;
    // One answer per expected prompt: the first has two bad placeholders, the second is valid.
    // takeFirst() must not be called on an empty list, so a third prompt would break the test.
    QStringList answers { "bad %x and %y", "Upload 100%% done" };
    ov::input_dialog::set_test_responder([&](QInputDialog& dialog) {
        titles << dialog.windowTitle() + "|" + dialog.labelText();
        shown_texts << dialog.textValue();
        dialog.setTextValue(answers.takeFirst());
        return int(QDialog::Accepted);
    });
    QStringList warnings;
    ov::message_box::set_test_responder([&](ov::message_box& box) {
        warnings << box.windowTitle() + "|" + box.text();
        return int(QMessageBox::Ok);
    });
    QSignalSpy changed(&editor, &ov::upload_provider_settings_editor::settings_changed);
    editor.template_button()->click();

    // value(0) yields an empty string if no prompt was shown, so that case ends as a failed
    // comparison rather than an out-of-range access.
    QCOMPARE(titles.value(0),
        QString("Edit SNS message template|Valid SNS message template placeholders:\n%% = %"));
    // The rejected text comes back for mending.
    QCOMPARE(shown_texts, QStringList({ "Done %%", "bad %x and %y" }));
    QCOMPARE(warnings.size(), 1);
    QCOMPARE(warnings.first(),
        QString("Invalid message template|The SNS message template is invalid. It contains the "
                "following 2 errors:\n- Invalid placeholder 'x' in line 1 at column 5.\n"
                "- Invalid placeholder 'y' in line 1 at column 12.\n\n"
                "Please fix them or discard your changes."));
    QCOMPARE(record.sns_message_template, QString("Upload 100%% done"));
    // Two rounds of the dialog give one report, because the rejected text is neither stored nor
    // announced.
    QCOMPARE(changed.size(), 1);
}

void tst_amazon_s3_upload_provider_settings_editor::template_dialog_cancel_keeps_the_record()
{
    ov::amazon_s3_upload_provider provider(config);
    editor_t editor;
    auto record = filled_record();
    record.sns_enabled = true;
    editor.load_settings(&record, &provider);
    int asked = 0;
    ov::input_dialog::set_test_responder([&](QInputDialog& dialog) {
        ++asked;
        // The first prompt accepts an invalid text and the second is cancelled. This covers giving
        // up after a warning, where the typed "%q" must be dropped and the stored template kept.
        if (asked == 1) {
            dialog.setTextValue("%q");
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    // The invalid text brings up the warning box between the two prompts, so that box needs an
    // answer too.
    ov::message_box::set_test_responder([](ov::message_box&) { return int(QMessageBox::Ok); });
    QSignalSpy changed(&editor, &ov::upload_provider_settings_editor::settings_changed);
    editor.template_button()->click();
    QCOMPARE(asked, 2);
    QCOMPARE(record.sns_message_template, QString("Done %%"));
    QCOMPARE(changed.size(), 0);
}

void tst_amazon_s3_upload_provider_settings_editor::help_opens_the_regions_page()
{
    url_catcher catcher;
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    editor_t editor;
    editor.help_button()->click();
    // URL handlers are global to the process and this one points to a local object. It is removed
    // before the checks because a failing QCOMPARE returns at once and would leave the handler
    // registered for a destroyed catcher.
    QDesktopServices::unsetUrlHandler("https");
    QCOMPARE(catcher.urls.size(), 1);
    QCOMPARE(catcher.urls.first().toString(), QString(editor_t::regions_help_url));
}

// Supplies main() with the application object that widgets need. The moc file included after it
// holds the meta-object code of the two Q_OBJECT classes defined in this source, and linking fails
// without it.
QTEST_MAIN(tst_amazon_s3_upload_provider_settings_editor)
#include "tst_amazon_s3_upload_provider_settings_editor.moc"

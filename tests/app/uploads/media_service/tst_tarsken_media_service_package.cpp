// The media-service package against the simulated service on 127.0.0.1: the two stages, the
// service's refusals, the revision the service asks for, the transfers and the state file.
#include "app/config/config_test_support.h"
#include "media_service_fixture.h"
#include "ov/upload/upload_state_file.h"
#include "sim/media_service/media_service.h"
#include "support/caught_warnings.h"
#include "support/json_keys_twice.h"
#include "uploads/media_service/tarsken_media_service_answer.h"
#include "uploads/media_service/tarsken_media_service_package.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtTest/QtTest>

using ov::upload_package_state;
using package_ptr = std::shared_ptr<tarsken_media_service_package>;
using sim::media_service;

namespace {

// make() gives this one number to its packages, so the storage keys the tests look up begin with
// it: a 360-degree file lies under "vin/view type/revision/name", an image under
// "vin/images/instance number".
const QString vin = QStringLiteral("WVWZZZ1JZXW000001");

// An unopenable file, text that is not JSON and a top-level array all come back as an empty
// object, because a document without an object yields an empty one. A caller therefore has to
// check for the keys it expects; state_file_round_trip() does so before it reads values.
QJsonObject read_json(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// An answer with one entry per number; -1 leaves the number out, -2 gives it as text.
QByteArray entry_list(const QList<int>& numbers, const QString& address = "http://127.0.0.1:9/x")
{
    // The entries keep the order of the given numbers, and nothing is checked here, so a test can
    // build gaps, repeats and reversed lists. For { 0, -1 } the result has two entries, the first
    // numbered 0 and the second with its two addresses alone, because -1 matches neither branch
    // below.
    QJsonArray list;
    for (int number : numbers) {
        QJsonObject entry { { "presignedUrl", address }, { "resourceUrl", address } };
        if (number >= 0)
            entry.insert("number", number);
        else if (number == -2)
            entry.insert("number", "1");
        list.append(entry);
    }
    // The text begins with the object's opening brace. The "list named twice" row relies on that:
    // it cuts the brace off with mid(1) and puts its own opening with an empty list of the same
    // name in front.
    return QJsonDocument(QJsonObject { { "presignedUrlEntryList", list } }).toJson();
}

// QVERIFY returns from this helper alone when the file can't be opened: the test is marked failed
// but its caller goes on. Opening for writing empties an existing file, so a test may write the
// same path twice, and the file's destructor flushes the text before the caller loads it.
void write_json(const QString& path, const QJsonObject& object)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(object).toJson());
}

} // namespace

// Each test sets up the simulated service first (revision, order of entries, queued faults),
// builds a package with make(), drives it with run() and then compares two sides: what the package
// reports, and what the service recorded as requests and stored objects. Faults have to be queued
// before run(), since the address request goes out as soon as the package is processed and the
// uploads follow without a stop.
class tst_tarsken_media_service_package : public QObject {
    Q_OBJECT

    std::unique_ptr<media_service> service;
    // Holds both the files to send and the state files that tests save. The packages are locals of
    // the test functions, so they are gone before init() replaces this folder and removes the old
    // one from disk.
    std::unique_ptr<QTemporaryDir> dir;

    // Writes the files before add_dir(), because the package learns its files from the folder and
    // not from the list given here; the order it sends them in is that of the folder scan. The
    // service must already listen, as its base address goes into the parameters. Up to 5 further
    // requests are allowed after a refused revision, and a test that needs another limit sets it
    // afterwards. The package is returned unstarted.
    package_ptr make(const QString& view_type, int revision, const QStringList& files,
        const QString& sub = QStringLiteral("files"))
    {
        auto package = std::make_shared<tarsken_media_service_package>(vin, view_type, revision);
        package->add_dir(media_test::make_files(*dir, sub, files), true, QString());
        package->set_params(media_test::params(service->base_url()));
        package->set_revision_retry(5, 0);
        return package;
    }

    // Runs the package to its end.
    static void run(const package_ptr& package)
    {
        package->process();
        // The macro runs the event loop until the package is done or in error; a paused package
        // does not count as ended and would run into the time limit. On a timeout it returns from
        // run() alone, so tests check the state themselves afterwards. A second run() needs a
        // restart() before it, which puts the state back to waiting, so that the end awaited is
        // the new one.
        QTRY_VERIFY_WITH_TIMEOUT(media_test::ended(*package), media_test::wait_ms());
    }

    // A name that was never stored gives the body of a default-constructed object instead of an
    // error. Comparing with content_of() still catches that, because its text is never empty.
    QByteArray stored(const QString& name) const { return service->objects().value(name).body; }

private slots:
    // Qt Test calls this before every test function and again before every data row, so queued
    // faults, revisions and stored objects of one row can't reach the next.
    void init()
    {
        service = std::make_unique<media_service>();
        QVERIFY(service->listen());
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }

    // The last row fixes that the view type is compared with its case: "details" is not "DETAILS"
    // and falls to kind 1 like the other views.
    void identifier_and_kind_data()
    {
        QTest::addColumn<QString>("view_type");
        QTest::addColumn<int>("kind");
        QTest::newRow("exterior") << "EXTERIOR" << 1;
        QTest::newRow("interior") << "INTERIOR" << 1;
        QTest::newRow("details") << "DETAILS" << 2;
        QTest::newRow("details, other case") << "details" << 1;
    }

    // Needs no service, since nothing is sent. The identifier joins number, revision and view
    // type, for example "ABC123-3-EXTERIOR". With no files there is no share to work out, and the
    // progress is -0.01, outside the 0 to 1 of a package that has files.
    void identifier_and_kind()
    {
        QFETCH(QString, view_type);
        QFETCH(int, kind);
        tarsken_media_service_package package("ABC123", view_type, 3);
        QCOMPARE(package.get_id(), "ABC123-3-" + view_type);
        QCOMPARE(int(package.get_package_kind()), kind);
        QCOMPARE(package.get_progress(), -0.01f);
    }

    // The rule the rows pin down: everything after the last dot of the whole path becomes lower
    // case and everything before it stays as it is. "A/B.C.JPG" keeps its "B.C" and changes only
    // "JPG".
    void request_file_names_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("requested");
        QTest::newRow("upper extension") << "img/Front_01.JPG"
                                         << "img/Front_01.jpg";
        QTest::newRow("only the last dot") << "A/B.C.JPG"
                                           << "A/B.C.jpg";
        QTest::newRow("mixed") << "x.JsOn"
                               << "x.json";
        QTest::newRow("no extension") << "README"
                                      << "README";
        // The last dot is looked for in the path, not in the file name. Here it stands in the
        // folder, so the part after it is "0/Pic" and the file's own name becomes lower case
        // although it has no extension. A path without a dot, such as "README", is left alone.
        QTest::newRow("dot folder") << "v1.0/Pic"
                                    << "v1.0/pic";
    }

    void request_file_names()
    {
        QFETCH(QString, relative);
        QFETCH(QString, requested);
        QCOMPARE(tarsken_media_service_package::request_file_names({ relative }),
            QStringList { requested });
    }

    // What each view asks for, as the service receives it.
    void request_bodies_data()
    {
        QTest::addColumn<QString>("view_type");
        QTest::addColumn<QString>("kind");
        QTest::newRow("exterior") << "EXTERIOR"
                                  << "360";
        QTest::newRow("interior") << "INTERIOR"
                                  << "360";
        QTest::newRow("details") << "DETAILS"
                                 << "images";
    }

    // The two files have extensions in upper and mixed case and one lies in a subfolder, so the
    // request shows the changed spelling and the relative path together.
    void request_bodies()
    {
        QFETCH(QString, view_type);
        QFETCH(QString, kind);
        const package_ptr package = make(view_type, 1, { "Front.JPG", "left/B.C.Png" });
        run(package);
        QCOMPARE(package->get_state(), upload_package_state::done);

        const QList<media_service::request_record> requests = service->requests_to(kind);
        // Ends the test here if there is no request or more than one; the lines below index the
        // first entry without asking again.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].header("content-type"), QByteArray("application/json"));
        const QJsonObject body = requests[0].json();
        QCOMPARE(body.value("country").toString(), QString("de"));
        QCOMPARE(body.value("dealerId").toString(), QString("D-1042"));
        // 10800 seconds are 3 hours: the package asks for addresses that stay valid that long, as
        // all files share one request and are sent one after the other.
        QCOMPARE(body.value("urlValidForSeconds").toInt(), 10800);
        QCOMPARE(body.value("vin").toString(), vin);
        if (kind == "360") {
            // Four members are common to both kinds of request (country, dealerId,
            // urlValidForSeconds, vin) and three belong to the views: 4 + 3 = 7. Counting them
            // catches a member that is sent without being checked here.
            QCOMPARE(body.size(), 7);
            // Folders are listed first, then files by name.
            QCOMPARE(
                body.value("fileNames").toArray(), (QJsonArray { "left/B.C.png", "Front.jpg" }));
            QCOMPARE(body.value("revision").toInt(), 1);
            QCOMPARE(body.value("viewType").toString(), view_type);
            // The key has the spelling that was asked for, "B.C.png", while the content names the
            // file as it is on disk, "B.C.Png". Both together show that only the requested name
            // changes and the right local file is still opened.
            QCOMPARE(stored(QString("%1/%2/1/left/B.C.png").arg(vin, view_type)),
                media_test::content_of("left/B.C.Png"));
        } else {
            // The four common members plus mediaType and numberOfInstances. Images are asked for
            // by count and not by name, so the two files appear only as the number 2, and neither
            // names nor a revision may be in the body.
            QCOMPARE(body.size(), 6);
            QCOMPARE(body.value("mediaType").toString(), QString("images"));
            QCOMPARE(body.value("numberOfInstances").toInt(), 2);
            QVERIFY(!body.contains("fileNames"));
            QVERIFY(!body.contains("revision"));
        }
        QCOMPARE(service->objects().size(), 2);
        QCOMPARE(package->get_progress(), 1.0f);
    }

    // The files all hold the same kind of plain text, so a type such as image/jpeg can only come
    // from the extension. A sender that looked at the content would give all four the same type.
    void content_types()
    {
        const package_ptr package = make("EXTERIOR", 1, { "a.jpg", "b.png", "c.json", "d.html" });
        run(package);
        QCOMPARE(package->get_state(), upload_package_state::done);
        const QString prefix = vin + "/EXTERIOR/1/";
        QCOMPARE(service->objects().value(prefix + "a.jpg").content_type, QByteArray("image/jpeg"));
        QCOMPARE(service->objects().value(prefix + "b.png").content_type, QByteArray("image/png"));
        QCOMPARE(service->objects().value(prefix + "c.json").content_type,
            QByteArray("application/json"));
        QCOMPARE(service->objects().value(prefix + "d.html").content_type, QByteArray("text/html"));
        for (const QString name : { "a.jpg", "b.png", "c.json", "d.html" })
            QCOMPARE(stored(prefix + name), media_test::content_of(name));
        // One request, then one PUT per file, one after the other.
        QCOMPARE(service->requests_to("upload").size(), 4);
    }

    // The service answers its entries in another order: each file still goes to its own
    // address, the one its number names.
    void reordered_answers_data()
    {
        // The enum values travel through the table as int, which Qt Test can store without the
        // enum being registered as a meta type; the test casts them back.
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("view_type");
        QTest::newRow("reversed") << int(media_service::order::reversed) << "EXTERIOR";
        QTest::newRow("rotated") << int(media_service::order::rotated) << "INTERIOR";
        QTest::newRow("reversed details") << int(media_service::order::reversed) << "DETAILS";
    }

    // With three files, a sender that paired files and entries by position would put 1.jpg at the
    // third address once the list is reversed. Each file's content names it, so such a swap shows
    // in the comparison even though all three uploads succeed.
    void reordered_answers()
    {
        QFETCH(int, order);
        QFETCH(QString, view_type);
        service->set_order(media_service::order(order));
        const QStringList files { "1.jpg", "2.jpg", "3.jpg" };
        const package_ptr package = make(view_type, 1, files);
        run(package);
        QCOMPARE(package->get_state(), upload_package_state::done);
        if (view_type == "DETAILS") {
            // Instances are numbered by the service in the order it issued them.
            const QStringList names = service->objects().keys();
            QCOMPARE(names.size(), 3);
            QStringList contents;
            for (const QString& name : names)
                contents << QString::fromUtf8(stored(name));
            // An image's key has no file name, only the instance number counted from 1, so file i
            // must lie at i + 1: "1.jpg" at "images/1" and "3.jpg" at "images/3".
            for (int i = 0; i < 3; ++i)
                QCOMPARE(stored(QString("%1/images/%2").arg(vin).arg(i + 1)),
                    media_test::content_of(files[i]));
        } else {
            for (const QString& file : files)
                QCOMPARE(stored(QString("%1/%2/1/%3").arg(vin, view_type, file)),
                    media_test::content_of(file));
        }
    }

    // Answers whose addresses do not pair up with the files.
    void unmatched_addresses_data()
    {
        // An empty body stands for the service's own answer, whose number of entries is then
        // changed by the second column. Any other body replaces the answer, and the second column
        // is 0.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("entry_count_change");
        QTest::newRow("one missing") << QByteArray() << -1;
        QTest::newRow("one too many") << QByteArray() << 1;
        QTest::newRow("no list") << QByteArray("{}") << 0;
        QTest::newRow("no json") << QByteArray("<html/>") << 0;
        // The package has two files, so the numbers 0 and 1 must each appear once. This row and
        // the three after it all have two entries: comparing the count of entries with the count
        // of files would let them through, and only the numbers show that a file is left without
        // an address.
        QTest::newRow("number twice") << entry_list({ 0, 0 }) << 0;
        QTest::newRow("number out of range") << entry_list({ 0, 2 }) << 0;
        QTest::newRow("number missing") << entry_list({ 0, -1 }) << 0;
        // The text "1" would complete the pair if it were converted. The number has to be a JSON
        // number, so the entry counts as having none.
        QTest::newRow("number as text") << entry_list({ 0, -2 }) << 0;
        // A usable list after an empty one of the same name: the answer is refused whole.
        QTest::newRow("list named twice")
            << "{\"presignedUrlEntryList\": [], " + entry_list({ 0, 1 }).mid(1) << 0;
        // Keys Qt takes for one though their texts differ: refused as well, or Qt would keep
        // the first array for ever.
        QTest::newRow("byte order mark spelt twice") << json_keys_twice::with_members(
            entry_list({ 0, 1 }), json_keys_twice::byte_order_mark_spelt_twice())
                                                     << 0;
        QTest::newRow("NUL at the same place") << json_keys_twice::with_members(
            entry_list({ 0, 1 }), json_keys_twice::nul_at_the_same_place())
                                               << 0;
    }

    // Keys that only look alike are two keys: the answer is read.
    void answer_with_keys_that_only_look_alike()
    {
        // The entries are given as 1, 0 and are expected back in that order: the reader does not
        // sort. Pairing by number is left to the package, which is what reordered_answers() tests
        // from the outside.
        const QByteArray body = json_keys_twice::with_members(
            entry_list({ 1, 0 }), json_keys_twice::byte_order_mark_before_a_key());
        const QVector<tarsken_media_service_answer::entry> entries
            = tarsken_media_service_answer::read_presigned_urls(body);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).number, 1);
        QCOMPARE(entries.at(1).number, 0);
        // An error answer goes through a reader of its own, so it gets the same check. The added
        // key differs from the others in its characters and must not hide the code.
        const tarsken_media_service_answer::error refused
            = tarsken_media_service_answer::read_error(
                json_keys_twice::with_members(R"({"errorCode":"InvalidRevision","message":"m"})",
                    json_keys_twice::byte_order_mark_before_a_key()));
        QVERIFY(refused.has_code);
        QCOMPARE(refused.code, QStringLiteral("InvalidRevision"));
        // In these two cases the error code is present and readable, yet has_code must be false:
        // an answer whose keys Qt would merge is refused as a whole and not read in part.
        for (const QByteArray& members : { json_keys_twice::byte_order_mark_spelt_twice(),
                 json_keys_twice::nul_at_the_same_place() }) {
            QVERIFY(!tarsken_media_service_answer::read_error(
                json_keys_twice::with_members(R"({"errorCode":"InvalidRevision"})", members))
                         .has_code);
        }
    }

    // The fault named http_error serves here to replace the answer: with status 200 the call
    // itself succeeds and only its body is wrong. The pairing has to be checked before the first
    // PUT, so the service must not have seen any upload, and the package stays restartable because
    // a new answer may be usable.
    void unmatched_addresses()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, entry_count_change);
        if (!body.isEmpty())
            service->add_fault(media_service::fault_kind::http_error, "360", 1, 200, body);
        service->set_entry_count_change(entry_count_change);
        const package_ptr package = make("EXTERIOR", 1, { "a.jpg", "b.jpg" });
        run(package);
        QCOMPARE(package->get_state(), upload_package_state::error);
        QCOMPARE(package->get_error_string(),
            QString("Number of presigned URLs does not match number of files."));
        QVERIFY(package->can_restart());
        QVERIFY(service->requests_to("upload").isEmpty());
    }

    // An answer without a list is an error for a package that has files (the "no list" row above).
    // With no files there is nothing to pair, so the same answer must not turn the package into a
    // failure.
    void empty_package_is_done_without_addresses()
    {
        service->add_fault(media_service::fault_kind::http_error, "images", 1, 200, "{}");
        // Built by hand because make() would add a folder to the package.
        auto package = std::make_shared<tarsken_media_service_package>(vin, "DETAILS", 0);
        package->set_params(media_test::params(service->base_url()));
        run(package);
        QCOMPARE(package->get_state(), upload_package_state::done);
    }

    // The service's refusals and what the operator reads.
    void refusals_data()
    {
        // The last column follows one rule. A refusal with a code of the service is final, since
        // sending the same package again would meet it again. A failure without a code may be
        // retried. The exceptions among the coded answers are 401 and InvalidRevision, which may
        // be retried too. An empty code makes the test answer with plain text.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("restartable");
        QTest::newRow("duplicate names") << 400 << "FilenamesNotDistinct"
                                         << "twice"
                                         << "Package contains duplicate filenames." << false;
        QTest::newRow("extension") << 400 << "InvalidFileExtension"
                                   << "exe"
                                   << "Package contains file extension not supported by the "
                                      "Media Service API."
                                   << false;
        QTest::newRow("unknown code") << 403 << "DealerBlocked"
                                      << "no"
                                      << "Unknown error code: DealerBlocked." << false;
        // The service's texts reach the operator and the log with what does not print escaped.
        QTest::newRow("unknown code with an escape sequence")
            << 403 << "Dealer\x1b[2J\rBlocked"
            << "no"
            << "Unknown error code: Dealer\\u001b[2J\\u000dBlocked." << false;
        QTest::newRow("no code") << 503 << ""
                                 << ""
                                 << "Media Service API call unexpectedly failed with code 503."
                                 << true;
        // An authentication failure wins over the code that came with it, and may be retried
        // with corrected credentials.
        QTest::newRow("authentication") << 401 << "DealerBlocked"
                                        << "no"
                                        << "Media Service API username/password invalid." << true;
        // The service names the revision it refused, but not the current one.
        QTest::newRow("revision of another request")
            << 409 << "InvalidRevision"
            << "Revision '7' is not valid, expected revision '9'"
            << "Media Service API call unexpectedly failed with code 409." << true;
        // The refused revision is the package's own, but the expected one is lower. The package
        // must not go back from 1 to 0, so the refusal is reported like any other failed call.
        QTest::newRow("expected revision lower")
            << 409 << "InvalidRevision"
            << "Revision '1' is not valid, expected revision '0'"
            << "Media Service API call unexpectedly failed with code 409." << true;
        QTest::newRow("revision message without numbers")
            << 409 << "InvalidRevision"
            << "Revision is not valid"
            << "Media Service API call unexpectedly failed with code 409." << true;
        QTest::newRow("revision message with one number")
            << 409 << "InvalidRevision"
            << "Revision '1' is not valid"
            << "Media Service API call unexpectedly failed with code 409." << true;
        // The quotes are where the numbers would be but hold words. The text must not be read as
        // revision 0 or lead to another request.
        QTest::newRow("revision numbers not numbers")
            << 409 << "InvalidRevision"
            << "Revision 'one' is not valid, expected 'two'"
            << "Media Service API call unexpectedly failed with code 409." << true;
    }

    // The package has one file and revision 1, which the revision messages of the table refer to.
    // A message that names another revision, or that can't be read, has to leave the package at
    // revision 1 after one request.
    void refusals()
    {
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QString, error);
        QFETCH(bool, restartable);
        if (code.isEmpty())
            service->add_fault(media_service::fault_kind::http_error, "360", 1, status, "oops");
        else
            service->add_error("360", status, code, message);
        const package_ptr package = make("EXTERIOR", 1, { "a.jpg" });
        // Created before the run so that it holds what the refusal logs; the lines are looked
        // through after the package has ended.
        config_test::message_log log;
        run(package);
        QCOMPARE(package->get_state(), upload_package_state::error);
        QCOMPARE(package->get_error_string(), error);
        // Nothing the service sent reaches the log as control characters (the request's own
        // text is logged with its line breaks).
        for (const QString& line : log.lines) {
            // Lines with the package's own request text are left out, as that text has line
            // breaks, which isPrint() would reject. Every other line is checked character by
            // character, which is where an unescaped escape character or carriage return from the
            // service's code would show.
            if (!line.contains(QLatin1String("We sent:"))) {
                QVERIFY2(
                    std::all_of(line.cbegin(), line.cend(), [](QChar c) { return c.isPrint(); }),
                    qPrintable(line));
            }
        }
        // Together with the two checks below this separates "may be restarted by the operator"
        // from "tries again by itself": even where a restart is allowed, the revision is unchanged
        // and exactly one request went out.
        QCOMPARE(package->can_restart(), restartable);
        QCOMPARE(package->get_revision(), 1);
        QCOMPARE(service->requests_to("360").size(), 1);
    }

    // An account written into the service's address stays out of the log of a refusal.
    void refusal_log_keeps_the_account_out()
    {
        // A 503 is queued so that the call fails and the refusal is logged with its address, which
        // is the line under test.
        service->add_fault(media_service::fault_kind::http_error, "360", 1, 503, "busy");
        const package_ptr package = make("EXTERIOR", 1, { "a.jpg" });
        QUrl base(service->base_url());
        // make() has already set the plain address; on a package that was not restored from a file
        // a second set_params() replaces the first. The account's name may appear in the log, its
        // password may not.
        base.setUserInfo("studio:s3cr3t-pass");
        package->set_params(media_test::params(base.toString()));
        config_test::message_log log;
        run(package);
        QCOMPARE(package->get_state(), upload_package_state::error);
        const QStringList refused = log.starting_with("Warning: Request to ");
        QCOMPARE(refused.size(), 1);
        QVERIFY2(refused[0].startsWith(
                     QString("Warning: Request to http://studio@127.0.0.1:%1/api/storage/")
                         .arg(service->port())),
            qPrintable(refused[0]));
        // All lines are searched and not just the refusal, since the address could be written by
        // another message of the same run.
        for (const QString& line : qAsConst(log.lines))
            QVERIFY2(!line.contains("s3cr3t"), qPrintable(line));
    }

    // What the percent-encoding of the service's address holds (a direction override, a C1
    // control, a line separator) reaches the log of a refusal escaped.
    void refusal_log_shows_the_address_escaped()
    {
        const package_ptr package = make("EXTERIOR", 1, { "a.jpg" });
        package->set_params(
            media_test::params(service->base_url() + "/a%E2%80%AEb%C2%85c%E2%80%A8d"));
        config_test::message_log log;
        run(package);
        QCOMPARE(package->get_state(), upload_package_state::error);
        const QStringList refused = log.starting_with("Warning: Request to ");
        QCOMPARE(refused.size(), 1);
        QVERIFY2(refused[0].startsWith(
                     QString("Warning: Request to %1/a\\u202eb\\u0085c\\u2028d/api/storage/")
                         .arg(service->base_url())),
            qPrintable(refused[0]));
        // The line separator needs its own comparison, because QChar::isPrint() rejects control
        // and format characters but counts separators as printable.
        for (const QChar c : refused[0])
            QVERIFY2(c.isPrint() && c != QChar::LineSeparator, qPrintable(refused[0]));
    }

    // The 502 is queued once, so the second address request gets the normal answer. restart() only
    // sets the package back: it is waiting, has no error text and does not run until process() is
    // called again.
    void restart_sends_again_with_fresh_addresses()
    {
        service->add_fault(media_service::fault_kind::http_error, "360", 1, 502, "gateway");
        const package_ptr package = make("EXTERIOR", 1, { "a.jpg", "b.jpg" });
        run(package);
        QCOMPARE(package->get_state(), upload_package_state::error);
        QVERIFY(package->can_restart());
        package->restart();
        QCOMPARE(package->get_state(), upload_package_state::waiting);
        QCOMPARE(package->get_error_string(), QString());
        QVERIFY(!package->is_processing());
        run(package);
        QCOMPARE(package->get_state(), upload_package_state::done);
        QCOMPARE(service->objects().size(), 2);
    }

    // The service holds revision 4 and accepts only the next one, 4 + 1 = 5. The package starts
    // with 2, is refused with 5 as the expected number, and asks again with 5. Its identifier
    // keeps the 2 it was made with; the names of saved state files are built from that identifier,
    // so it must not change under way.
    void service_asks_for_a_later_revision()
    {
        service->set_revision(vin, "EXTERIOR", 4);
        const package_ptr package = make("EXTERIOR", 2, { "a.jpg" });
        // Has to be connected before the run, or the first changes of state would be missed. The
        // second argument of the signal is the state.
        QSignalSpy states(package.get(), &ov::upload_package::state_changed);
        run(package);
        QCOMPARE(package->get_state(), upload_package_state::done);
        QCOMPARE(package->get_revision(), 5);
        QCOMPARE(package->get_id(), vin + "-2-EXTERIOR");
        const QList<media_service::request_record> requests = service->requests_to("360");
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].json().value("revision").toInt(), 2);
        QCOMPARE(requests[1].json().value("revision").toInt(), 5);
        QVERIFY(service->objects().contains(vin + "/EXTERIOR/5/a.jpg"));
        // The refusal itself changes no state: uploading once per file, then done.
        for (const QList<QVariant>& change : qAsConst(states))
            QVERIFY(change[1].value<upload_package_state>() != upload_package_state::error);
    }

    // A service that keeps naming new revisions, or the one it refused, is asked a few times
    // and then given up on.
    void revision_retries_have_a_limit_data()
    {
        QTest::addColumn<QString>("message");
        QTest::newRow("same revision") << "Revision '1' is not valid, expected revision '1'";
        QTest::newRow("moving target") << "";
    }

    // The limit counts the requests after the first. With 3 allowed, the package sends 1 + 3 = 4
    // requests and then reports the last refusal like any failed call.
    void revision_retries_have_a_limit()
    {
        QFETCH(QString, message);
        if (message.isEmpty()) {
            // Each answer refuses exactly the revision the package has just been moved to: 1
            // expects 2, then 2 expects 3, and so on. Every message is therefore usable by itself,
            // and nothing but the limit can end the exchange. Ten are queued, more than the four
            // that may be used.
            for (int r = 1; r <= 10; ++r)
                service->add_error("360", 409, "InvalidRevision",
                    QString("Revision '%1' is not valid, expected revision '%2'")
                        .arg(r)
                        .arg(r + 1));
        } else {
            service->add_error("360", 409, "InvalidRevision", message, 10);
        }
        const package_ptr package = make("EXTERIOR", 1, { "a.jpg" });
        package->set_revision_retry(3, 0);
        run(package);
        QCOMPARE(package->get_state(), upload_package_state::error);
        QCOMPARE(package->get_error_string(),
            QString("Media Service API call unexpectedly failed with code 409."));
        QCOMPARE(service->requests_to("360").size(), 4);
        // A restart begins a new count.
        service->clear_faults();
        // The service accepts the revision after the one it holds, so one less than the package's
        // own makes the next request succeed. It is taken from the package because the two rows
        // stop at different revisions.
        service->set_revision(vin, "EXTERIOR", package->get_revision() - 1);
        package->restart();
        run(package);
        QCOMPARE(package->get_state(), upload_package_state::done);
    }

    // The refusal applies only to the address of b.jpg, the middle file, so the test shows that
    // the package goes on after a failure and decides its state at the end.
    void one_of_three_files_fails()
    {
        service->add_fault(
            media_service::fault_kind::http_error, "upload", 1, 403, QByteArray(), "/b.jpg");
        const package_ptr package = make("EXTERIOR", 1, { "a.jpg", "b.jpg", "c.jpg" });
        QSignalSpy progress(package.get(), &ov::upload_package::progress);
        run(package);
        QCOMPARE(package->get_state(), upload_package_state::error);
        QCOMPARE(package->get_error_string(), QString("1 files failed to upload."));
        QVERIFY(package->can_restart());
        QCOMPARE(package->get_done_files().size(), 2);
        QCOMPARE(package->get_failed_files(), QStringList { dir->filePath("files/b.jpg") });
        QCOMPARE(stored(vin + "/EXTERIOR/1/a.jpg"), media_test::content_of("a.jpg"));
        QCOMPARE(stored(vin + "/EXTERIOR/1/c.jpg"), media_test::content_of("c.jpg"));
        QVERIFY(!service->objects().contains(vin + "/EXTERIOR/1/b.jpg"));
        // The last report counts the three files.
        QCOMPARE(progress.last()[1].toInt(), 2);
        QCOMPARE(progress.last()[2].toInt(), 3);
        QCOMPARE(progress.last()[3].toInt(), 1);
        QCOMPARE(package->get_progress(), 2.0f / 3.0f);
    }

    // Transfers that stop moving or break off count as failed; the others still go.
    void broken_transfers_data()
    {
        // Only the dropped transfer uses the second column. Its 300 bytes lie well inside the 1017
        // bytes that content_of("a.jpg") produces (17 for the naming line and 1000 of filling).
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("drop_after");
        QTest::newRow("stalled") << int(media_service::fault_kind::stall) << qint64(0);
        QTest::newRow("closed") << int(media_service::fault_kind::close) << qint64(0);
        QTest::newRow("dropped midway") << int(media_service::fault_kind::drop) << qint64(300);
    }

    void broken_transfers()
    {
        QFETCH(int, kind);
        QFETCH(qint64, drop_after);
        // Enough that a client which tries again on its own cannot get through either.
        service->add_fault(
            media_service::fault_kind(kind), "upload", 20, 0, QByteArray(), "/a.jpg", drop_after);
        // The inactivity timeout is shortened right after this, so that the stalled row ends after
        // about two seconds; the closed and dropped rows end by the loss of the connection.
        const package_ptr package = make("EXTERIOR", 1, { "a.jpg", "b.jpg" });
        package->set_inactivity_timeout(2000);
        run(package);
        QCOMPARE(package->get_state(), upload_package_state::error);
        QCOMPARE(package->get_error_string(), QString("1 files failed to upload."));
        QCOMPARE(stored(vin + "/EXTERIOR/1/b.jpg"), media_test::content_of("b.jpg"));
    }

    // The storage ends kept connections without a word, as servers with short keep-alive times
    // do: at once after an answer, 150 ms after it, at the head of the next upload, or inside
    // its body; or 0, 5 or 50 ms after an answer with a "408 Request Timeout" of its own. Small
    // files, and a file larger than the socket buffers between two small ones: every file arrives
    // once and whole, and the package ends done.
    void storage_that_closes_kept_connections_loses_no_file_data()
    {
        QTest::addColumn<int>("closing");
        QTest::addColumn<int>("delay_ms");
        QTest::addColumn<qint64>("body_bytes");
        QTest::addColumn<bool>("large");
        // Seven moments, each run with small files and with a large one, give 14 rows. The delay
        // is used by the "later" and "time_out" kinds. The body count of 2 MiB lies inside the
        // large file of 24 MiB but beyond the end of a small one.
        const struct {
            const char* name;
            media_service::kept_close closing;
            int delay_ms;
            qint64 body_bytes;
        } moments[] = {
            { "right after an answer", media_service::kept_close::after_answer, 0, 0 },
            { "150 ms after an answer", media_service::kept_close::later, 150, 0 },
            { "at the next head", media_service::kept_close::in_next_upload, 0, 0 },
            { "inside the next body", media_service::kept_close::in_next_upload, 0,
                qint64(2) << 20 },
            { "408 at once after an answer", media_service::kept_close::time_out, 0, 0 },
            { "408 5 ms after an answer", media_service::kept_close::time_out, 5, 0 },
            { "408 50 ms after an answer", media_service::kept_close::time_out, 50, 0 },
        };
        for (const auto& m : moments) {
            const QByteArray name(m.name);
            QTest::newRow((name + ", small files").constData())
                << int(m.closing) << m.delay_ms << m.body_bytes << false;
            QTest::newRow((name + ", a large file").constData())
                << int(m.closing) << m.delay_ms << m.body_bytes << true;
        }
    }

    void storage_that_closes_kept_connections_loses_no_file()
    {
        QFETCH(int, closing);
        QFETCH(int, delay_ms);
        QFETCH(qint64, body_bytes);
        QFETCH(bool, large);
        service->set_kept_close(media_service::kept_close(closing), delay_ms, body_bytes);
        // The files go out in name order, so "big.jpg" has a small file before it, which leaves a
        // kept connection behind, and one after it.
        const QStringList names = large
            ? QStringList { "a.jpg", "big.jpg", "c.jpg" }
            : QStringList { "a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg" };
        const package_ptr package = make("EXTERIOR", 1, names);
        QMap<QString, QByteArray> sums;
        // The sums are taken from the files on disk before the run, so that they don't depend on
        // anything the package reads or sends.
        for (const QString& name : names) {
            QFile file(dir->filePath("files/" + name));
            if (name == "big.jpg") {
                // Larger than what the kernel buffers of both ends hold on loopback.
                QVERIFY(file.open(QIODevice::WriteOnly));
                // Replaces the small content that make() wrote: 24 blocks of 1 MiB, filled with
                // 'A' to 'X'. The blocks differ, so a piece that is lost, repeated or moved by a
                // second attempt changes the sum.
                QByteArray block(1 << 20, Qt::Uninitialized);
                for (int i = 0; i < 24; ++i) {
                    block.fill(char('A' + i));
                    QCOMPARE(file.write(block), qint64(block.size()));
                }
                // The same object is opened again for reading below, which needs it closed first;
                // closing also writes out what is still buffered.
                file.close();
            }
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCryptographicHash hash(QCryptographicHash::Sha256);
            QVERIFY(hash.addData(&file));
            sums.insert(name, hash.result());
        }
        // Messages are caught, critical ones included, because sending again after a kept
        // connection has closed is ordinary work and must not leave a warning. The catching is
        // stopped before the checks so that their own output is not caught.
        test_support::caught_warnings caught(test_support::caught_warnings::criticals::caught);
        run(package);
        const QStringList warnings = caught.stop();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
        QCOMPARE(package->get_error_string(), QString());
        QCOMPARE(package->get_state(), upload_package_state::done);
        QCOMPARE(package->get_done_files().size(), names.size());
        for (const QString& name : names) {
            const media_service::stored_object object
                = service->objects().value(vin + "/EXTERIOR/1/" + name);
            // A second attempt is allowed on the wire but not in the storage: the object may have
            // been written once only. Comparing sums in the next check keeps 24 MiB of content out
            // of a failure message.
            QCOMPARE(object.puts, 1);
            QCOMPARE(QCryptographicHash::hash(object.body, QCryptographicHash::Sha256),
                sums.value(name));
        }
        // The address request's connection, and more than one for the uploads.
        QVERIFY(service->connections_accepted() > 2);
    }

    // Only a kept connection is tried again: a new one that the storage drops has carried the
    // file to the storage, which said no; that file fails, the others still go.
    void storage_that_drops_a_new_connection_fails_the_file()
    {
        // The fault is queued for one upload only. If the package did try a.jpg again, the second
        // attempt would succeed, and both the error state and the count of two uploads at the end
        // would no longer hold.
        service->add_fault(
            media_service::fault_kind::close, "upload", 1, 0, QByteArray(), "/a.jpg");
        const package_ptr package = make("EXTERIOR", 1, { "a.jpg", "b.jpg" });
        run(package);
        QCOMPARE(package->get_state(), upload_package_state::error);
        QCOMPARE(package->get_error_string(), QString("1 files failed to upload."));
        QVERIFY(!service->objects().contains(vin + "/EXTERIOR/1/a.jpg"));
        QCOMPARE(stored(vin + "/EXTERIOR/1/b.jpg"), media_test::content_of("b.jpg"));
        QCOMPARE(service->requests_to("upload").size(), 2);
    }

    // A 408 to an upload the storage read whole fails that file: on the upload's own new
    // connection at once, on a kept connection after it went once more and got the 408 again.
    void a_408_to_an_upload_the_storage_read_data()
    {
        // The expected number of refused uploads depends on the connection. a.jpg is the first
        // upload and goes once; b.jpg follows on a kept connection, where a 408 may also mean that
        // the connection had run out, so it goes twice.
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("puts");
        QTest::newRow("the first file, on a new connection") << "a.jpg" << 1;
        QTest::newRow("a later file, on a kept connection") << "b.jpg" << 2;
    }

    void a_408_to_an_upload_the_storage_read()
    {
        QFETCH(QString, file);
        QFETCH(int, puts);
        // Two refusals are queued for either file. For a.jpg one stays unused, which proves that
        // it was not sent again, as a second attempt would also have been refused and counted.
        service->add_fault(
            media_service::fault_kind::http_error, "upload", 2, 408, QByteArray(), "/" + file);
        const package_ptr package = make("EXTERIOR", 1, { "a.jpg", "b.jpg", "c.jpg" });
        run(package);
        QCOMPARE(package->get_state(), upload_package_state::error);
        QCOMPARE(package->get_error_string(), QString("1 files failed to upload."));
        QCOMPARE(package->get_failed_files().size(), 1);
        QVERIFY(package->get_failed_files().first().endsWith("/" + file));
        QVERIFY(!service->objects().contains(vin + "/EXTERIOR/1/" + file));
        int refused = 0;
        const QList<media_service::request_record> uploads = service->requests_to("upload");
        for (const auto& request : uploads) {
            if (request.status == 408) {
                ++refused;
                // Read whole each time.
                QCOMPARE(request.body_size, qint64(media_test::content_of(file).size()));
            }
        }
        QCOMPARE(refused, puts);
        // The two other files take one upload each: 2 + 1 = 3 in the first row and 2 + 2 = 4 in
        // the second.
        QCOMPARE(uploads.size(), 2 + puts);
        for (const QString& other : QStringList { "a.jpg", "b.jpg", "c.jpg" }) {
            if (other != file)
                QCOMPARE(stored(vin + "/EXTERIOR/1/" + other), media_test::content_of(other));
        }
    }

    // Without any answer there is no HTTP status, and the message shows 0 in its place. Nothing
    // was refused by the service, so the package may be restarted.
    void stalled_address_request_times_out()
    {
        service->add_fault(media_service::fault_kind::stall, "360");
        const package_ptr package = make("EXTERIOR", 1, { "a.jpg" });
        package->set_inactivity_timeout(2000);
        run(package);
        QCOMPARE(package->get_state(), upload_package_state::error);
        QCOMPARE(package->get_error_string(),
            QString("Media Service API call unexpectedly failed with code 0."));
        QVERIFY(package->can_restart());
    }

    // An answer far larger than any list of addresses is not read whole; the operator reads
    // why, with the limit, and the package can be sent again.
    void answer_larger_than_it_can_be_is_refused_data()
    {
        QTest::addColumn<QString>("view_type");
        QTest::addColumn<bool>("padded");
        QTest::newRow("a body of its own") << "EXTERIOR" << false;
        QTest::newRow("the service's own answer, padded") << "EXTERIOR" << true;
        QTest::newRow("the service's own answer to an image request, padded") << "DETAILS" << true;
    }

    void answer_larger_than_it_can_be_is_refused()
    {
        QFETCH(QString, view_type);
        QFETCH(bool, padded);
        const QString target = view_type == QLatin1String("DETAILS") ? "images" : "360";
        // The limit is read from the package, but the messages expected below contain 4194304
        // bytes and 4 MB as text. Changing the constant means changing those texts as well.
        const qint64 limit = tarsken_media_service_package::max_answer_bytes;
        if (padded) {
            // One byte over the limit, the smallest answer that must be refused. The other branch
            // puts its filling of full length inside some JSON, which also brings the body above
            // the limit.
            service->add_oversized_answer(target, limit + 1);
        } else {
            service->add_fault(media_service::fault_kind::http_error, target, 1, 200,
                "{\"presignedUrlEntryList\": [\"" + QByteArray(int(limit), 'x') + "\"]}");
        }
        const package_ptr package = make(view_type, view_type == "DETAILS" ? 0 : 1, { "a.jpg" });
        // Has to stand before the run. It also requires the warning: Qt Test fails a test in which
        // an announced message does not come. The number of bytes received is left open, as it
        // depends on how the data arrives.
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(".*/api/storage/.*: the answer of at least \\d+ bytes is larger "
                               "than the 4194304 bytes its reader takes; the request is "
                               "abandoned"));
        run(package);
        QCOMPARE(package->get_state(), upload_package_state::error);
        QCOMPARE(package->get_error_string(),
            QString("The answer of the Media Service API was larger than 4 MB and was not read."));
        QVERIFY(package->can_restart());
        QVERIFY(service->requests_to("upload").isEmpty());
        // The service answers as usual again: sent once more, the package is done.
        package->restart();
        run(package);
        QCOMPARE(package->get_state(), upload_package_state::done);
        // The count covers both runs. The first stopped before any upload, so the single file was
        // sent by the second.
        QCOMPARE(service->requests_to("upload").size(), 1);
    }

    // The storage (a proxy in front of it) answers an upload with a 408 that keeps the
    // connection open, and later, on that connection, with the upload's own answer. The file
    // with the 408 fails; no other file may take that late answer for its own: each file the
    // package counts as sent is stored with its content, each file the storage refused counts
    // as failed.
    void a_408_that_keeps_the_connection_answers_no_other_file()
    {
        // Six files leave several uploads after the refused one, so that a late answer arriving on
        // a connection still in use would have a file to be mistaken for.
        const QStringList names { "a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg" };
        service->add_time_out_before_answer("upload", 300, "/a.jpg");
        // The next file is refused: taken for a.jpg's late 200 it would count as sent.
        service->add_fault(
            media_service::fault_kind::http_error, "upload", 1, 500, QByteArray(), "/b.jpg");
        const package_ptr package = make("EXTERIOR", 1, names);
        // Both failures are announced, one for each file, and both must appear. A b.jpg that was
        // wrongly counted as sent would leave its message out and fail the test here already.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Error uploading .*/a\\.jpg: .*$"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Error uploading .*/b\\.jpg: .*$"));
        run(package);
        QCOMPARE(package->get_state(), upload_package_state::error);
        QStringList failed;
        for (const QString& file : package->get_failed_files())
            failed << QFileInfo(file).fileName();
        QCOMPARE(failed, QStringList({ "a.jpg", "b.jpg" }));
        QCOMPARE(package->get_error_string(), QString("2 files failed to upload."));
        QStringList done;
        for (const QString& file : package->get_done_files())
            done << QFileInfo(file).fileName();
        // The names have to match in full and in order. With the failed list above, all six files
        // are accounted for once, so a file can't be in both lists or in neither.
        QCOMPARE(done, QStringList({ "c.jpg", "d.jpg", "e.jpg", "f.jpg" }));
        for (const QString& name : done)
            QCOMPARE(stored(vin + "/EXTERIOR/1/" + name), media_test::content_of(name));
        QVERIFY(!service->objects().contains(vin + "/EXTERIOR/1/b.jpg"));
        // Each file went once: none was sent again on the strength of another's answer.
        QCOMPARE(service->requests_to("upload").size(), names.size());
    }

    // The storage takes a file and answers with a "200 OK" whose body never ends, as a proxy in
    // front of it may: every piece holds off the inactivity timeout. The answer is read as far as
    // the sender takes and for a time once the file is sent; then that file fails, the operator
    // reads which limit it was, the log names the address, and the other files still go.
    void an_answer_without_end_fails_its_file_data()
    {
        // A value of 0 in the answer time leaves the package's own limit in place. The limit
        // column is what the operator reads, the warning column is what the log has to contain.
        QTest::addColumn<int>("body");
        QTest::addColumn<int>("piece_bytes");
        QTest::addColumn<int>("answer_ms");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("warning");
        using body = media_service::endless_body;
        const QString size = "The answer of the storage was larger than 1 MB and was not read.";
        const QString size_warning = "is larger than the 1048576 bytes its reader takes";
        // At 1 KiB every 10 ms the limit of 1 MiB is passed after 1024 pieces, about 10 seconds;
        // the row with 16 KiB pieces needs 64, under a second. The size limit thus ends these
        // answers.
        QTest::newRow("chunks of 1 KiB every 10 ms")
            << int(body::chunked) << 1024 << 0 << size << size_warning;
        QTest::newRow("a length of 10^17")
            << int(body::huge_length) << 1024 << 0 << size << size_warning;
        QTest::newRow("to the end of a connection that does not end")
            << int(body::until_close) << 16 * 1024 << 0 << size << size_warning;
        // At 1 byte every 10 ms the size limit would need 1048576 pieces, nearly three hours, and
        // every piece starts the inactivity time anew. Only the time allowed for the whole answer
        // can end this one, so it is set to 1000 ms.
        QTest::newRow("chunks of 1 byte every 10 ms")
            << int(body::chunked) << 1 << 1000
            << "The answer of the storage did not end within 1 s and was given up."
            << "did not end within 1000 ms after the request was written";
    }

    // The upload itself arrives whole in these cases; what fails the file is an answer that can't
    // be read to its end. a.jpg is affected alone, and b.jpg shows that the queue moves on once
    // the answer is given up.
    void an_answer_without_end_fails_its_file()
    {
        QFETCH(int, body);
        QFETCH(int, piece_bytes);
        QFETCH(int, answer_ms);
        QFETCH(QString, limit);
        QFETCH(QString, warning);
        service->add_endless_answer(
            "upload", media_service::endless_body(body), piece_bytes, 10, "/a.jpg");
        const package_ptr package = make("EXTERIOR", 1, { "a.jpg", "b.jpg" });
        if (answer_ms > 0)
            package->set_answer_timeout(answer_ms);
        test_support::caught_warnings caught(test_support::caught_warnings::criticals::caught);
        run(package);
        const QStringList warnings = caught.stop();
        QCOMPARE(package->get_state(), upload_package_state::error);
        // The reason is added after the usual count of failed files, so the text has two
        // sentences. After the restart it must be gone, which the last check of this test covers.
        QCOMPARE(package->get_error_string(), "1 files failed to upload. " + limit);
        QCOMPARE(package->get_failed_files(), QStringList { dir->filePath("files/a.jpg") });
        QCOMPARE(stored(vin + "/EXTERIOR/1/b.jpg"), media_test::content_of("b.jpg"));
        // The sender's warning names the address without its signature, and the limit.
        const QStringList limit_lines = warnings.filter("the request is abandoned");
        // One line from the sender names the limit, and a separate one from the package, checked
        // further down, names the file. Each may appear once.
        QCOMPARE(limit_lines.size(), 1);
        QVERIFY2(limit_lines.first().startsWith(
                     "http_sender: the answer to PUT " + service->base_url() + "/upload/"),
            qPrintable(limit_lines.first()));
        QVERIFY2(limit_lines.first().contains(warning), qPrintable(limit_lines.first()));
        // The upload addresses carry their permission in the query, so the log may contain the
        // path but not what follows it.
        QVERIFY(!limit_lines.first().contains("signature"));
        QCOMPARE(warnings.filter(QRegularExpression("^Error uploading .*/a\\.jpg: ")).size(), 1);
        // Sent again, the file goes through, and the limit is no longer told.
        QVERIFY(package->can_restart());
        package->restart();
        run(package);
        QCOMPARE(package->get_state(), upload_package_state::done);
        QCOMPARE(package->get_error_string(), QString());
    }

    // The storage takes a file and answers with the head of a "200 OK" and then nothing. The
    // inactivity limit ends it long before the answer's time; the operator reads that the answer
    // went silent after its head, not only that a file failed, the log names the address and the
    // limit, and the other files still go.
    void a_head_without_its_body_fails_its_file_data()
    {
        QTest::addColumn<int>("body");
        QTest::newRow("a length") << int(media_service::endless_body::short_length);
        QTest::newRow("chunked") << int(media_service::endless_body::chunked);
    }

    // Differs from the endless answer by the piece size of 0: the head arrives and no data
    // follows. Since nothing holds off the inactivity timeout, that limit ends it, and the 1000 ms
    // set here appear as "1 s" for the operator and "1000 ms" in the log.
    void a_head_without_its_body_fails_its_file()
    {
        QFETCH(int, body);
        service->add_endless_answer("upload", media_service::endless_body(body), 0, 10, "/a.jpg");
        const package_ptr package = make("EXTERIOR", 1, { "a.jpg", "b.jpg" });
        package->set_inactivity_timeout(1000);
        test_support::caught_warnings caught(test_support::caught_warnings::criticals::caught);
        run(package);
        const QStringList warnings = caught.stop();
        QCOMPARE(package->get_state(), upload_package_state::error);
        QCOMPARE(package->get_error_string(),
            QString("1 files failed to upload. The answer of the storage sent no data for 1 s "
                    "after its head and was given up."));
        QCOMPARE(package->get_failed_files(), QStringList { dir->filePath("files/a.jpg") });
        QCOMPARE(stored(vin + "/EXTERIOR/1/b.jpg"), media_test::content_of("b.jpg"));
        const QStringList limit_lines = warnings.filter("the request is abandoned");
        QCOMPARE(limit_lines.size(), 1);
        // The pattern is anchored at both ends, and the address part allows neither a space nor a
        // question mark, so a query in the logged address would make it fail. The base address is
        // escaped because its dots would otherwise match any character.
        QVERIFY2(QRegularExpression("^http_sender: the answer to PUT "
                     + QRegularExpression::escape(service->base_url())
                     + "/upload/[^ ?]+ sent no data for 1000 ms after its head; the "
                       "request is abandoned$")
                     .match(limit_lines.first())
                     .hasMatch(),
            qPrintable(limit_lines.first()));
        QCOMPARE(warnings.filter(QRegularExpression("^Error uploading .*/a\\.jpg: ")).size(), 1);
        QVERIFY(package->can_restart());
        package->restart();
        run(package);
        QCOMPARE(package->get_state(), upload_package_state::done);
        QCOMPARE(package->get_error_string(), QString());
    }

    // The service answers the request for addresses with a head and then nothing: the operator
    // reads that, not that the call failed with code 200, and may send the package again.
    void an_address_answer_without_its_body_is_told_data()
    {
        QTest::addColumn<QString>("view_type");
        QTest::addColumn<int>("body");
        QTest::newRow("360-degree images, a length")
            << "EXTERIOR" << int(media_service::endless_body::short_length);
        QTest::newRow("images, chunked") << "DETAILS" << int(media_service::endless_body::chunked);
    }

    // The status in the head was already 200 when the data stopped, so reporting the status would
    // tell the operator nothing. No address was read, so no upload may follow until the package is
    // restarted.
    void an_address_answer_without_its_body_is_told()
    {
        QFETCH(QString, view_type);
        QFETCH(int, body);
        const QString target = view_type == QLatin1String("DETAILS") ? "images" : "360";
        service->add_endless_answer(target, media_service::endless_body(body), 0, 10);
        const package_ptr package = make(view_type, view_type == "DETAILS" ? 0 : 1, { "a.jpg" });
        package->set_inactivity_timeout(1000);
        // Unlike the warning for an upload, this one starts without the "http_sender:" prefix. It
        // is expected exactly once, from the first run; the run after the restart gets a normal
        // answer.
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression("^The answer to " + QRegularExpression::escape(service->base_url())
                + "/api/storage/[^ ]+ sent no data for 1000 ms after its head; the request is "
                  "abandoned$"));
        run(package);
        QCOMPARE(package->get_state(), upload_package_state::error);
        QCOMPARE(package->get_error_string(),
            QString("The answer of the Media Service API sent no data for 1 s after its head "
                    "and was given up."));
        QVERIFY(package->can_restart());
        QVERIFY(service->requests_to("upload").isEmpty());
        package->restart();
        run(package);
        QCOMPARE(package->get_state(), upload_package_state::done);
        QCOMPARE(service->requests_to("upload").size(), 1);
    }

    // The counterpart of the stalled transfers: data that moves slowly is not a standstill. The
    // inactivity timeout is left as the package sets it, and both files have to arrive complete.
    void slow_transfers_arrive_whole()
    {
        service->set_upload_pace(200, 20);
        const package_ptr package = make("EXTERIOR", 1, { "a.jpg", "b.jpg" });
        run(package);
        QCOMPARE(package->get_state(), upload_package_state::done);
        QCOMPARE(stored(vin + "/EXTERIOR/1/a.jpg"), media_test::content_of("a.jpg"));
        QCOMPARE(stored(vin + "/EXTERIOR/1/b.jpg"), media_test::content_of("b.jpg"));
    }

    // A lifetime of 0 makes the addresses expire as soon as they are issued. The first refused
    // file does not end the package: both are tried and both are counted, and the storage stays
    // empty.
    void expired_addresses_fail_the_files()
    {
        service->set_url_lifetime(0);
        const package_ptr package = make("EXTERIOR", 1, { "a.jpg", "b.jpg" });
        run(package);
        QCOMPARE(package->get_state(), upload_package_state::error);
        QCOMPARE(package->get_error_string(), QString("2 files failed to upload."));
        QVERIFY(service->objects().isEmpty());
    }

    // Addresses that are no web addresses are not written to.
    void non_web_addresses_are_refused()
    {
        // A path inside the test's folder where nothing exists yet, so a file there after the run
        // can only have been written by the upload.
        const QString target = dir->filePath("overwritten");
        service->add_fault(media_service::fault_kind::http_error, "360", 1, 200,
            entry_list({ 0 }, QUrl::fromLocalFile(target).toString()));
        // One file and one entry numbered 0 pair up correctly, so the answer passes the check of
        // the addresses. The refusal comes at the upload, which is why the error counts a failed
        // file and does not speak of the number of addresses.
        const package_ptr package = make("EXTERIOR", 1, { "a.jpg" });
        run(package);
        QCOMPARE(package->get_state(), upload_package_state::error);
        QCOMPARE(package->get_error_string(), QString("1 files failed to upload."));
        QVERIFY(!QFile::exists(target));
    }

    // The file is removed after make(), when the package has already listed it. It is missed only
    // when its turn comes, and it then fails alone while b.jpg is still sent.
    void vanished_file_counts_as_failed()
    {
        const package_ptr package = make("EXTERIOR", 1, { "a.jpg", "b.jpg" });
        QVERIFY(QFile::remove(dir->filePath("files/a.jpg")));
        run(package);
        QCOMPARE(package->get_state(), upload_package_state::error);
        QCOMPARE(package->get_failed_files(), QStringList { dir->filePath("files/a.jpg") });
        QCOMPARE(stored(vin + "/EXTERIOR/1/b.jpg"), media_test::content_of("b.jpg"));
    }

    // A pause during the address request lets the first file go, then the package waits.
    void pause_and_resume()
    {
        // process() and pause() follow each other without a turn of the event loop, so the answer
        // with the addresses can't have been handled when the pause is set.
        const package_ptr package = make("EXTERIOR", 1, { "a.jpg", "b.jpg", "c.jpg" });
        package->process();
        package->pause();
        QTRY_COMPARE_WITH_TIMEOUT(
            package->get_state(), upload_package_state::paused, media_test::wait_ms());
        QCOMPARE(package->get_done_files().size(), 1);
        QCOMPARE(service->requests_to("upload").size(), 1);
        // A second resume while the next file is under way must not start another transfer.
        package->resume();
        package->resume();
        QTRY_VERIFY_WITH_TIMEOUT(media_test::ended(*package), media_test::wait_ms());
        QCOMPARE(package->get_state(), upload_package_state::done);
        // One upload before the pause and two after it. A second transfer started by the repeated
        // resume would raise this number or the count of writes for one file checked below.
        QCOMPARE(service->requests_to("upload").size(), 3);
        QCOMPARE(service->requests_to("360").size(), 1);
        for (const QString name : { "a.jpg", "b.jpg", "c.jpg" }) {
            QCOMPARE(service->objects().value(vin + "/EXTERIOR/1/" + name).puts, 1);
            QCOMPARE(stored(vin + "/EXTERIOR/1/" + name), media_test::content_of(name));
        }
        QCOMPARE(package->get_done_files().size(), 3);
    }

    // A package paused before it was started waits for its start; a resume alone does not
    // send a request that the start would send again.
    void resume_before_start_sends_nothing()
    {
        // Neither call starts anything: the package still reports that it can be resumed, and the
        // one address request counted at the end belongs to run().
        const package_ptr package = make("EXTERIOR", 1, { "a.jpg" });
        package->pause();
        package->resume();
        QVERIFY(package->can_resume());
        run(package);
        QCOMPARE(package->get_state(), upload_package_state::done);
        QCOMPARE(service->requests_to("360").size(), 1);
    }

    // The pause is asked for while the address request is under way, and that request then fails,
    // so the pause never takes effect. If restart() kept it, the second run would stop as paused
    // after a.jpg, and run() would wait in vain, since a paused package has not ended.
    void restart_forgets_a_pause()
    {
        service->add_fault(media_service::fault_kind::http_error, "360", 1, 500, "x");
        const package_ptr package = make("EXTERIOR", 1, { "a.jpg", "b.jpg" });
        package->process();
        package->pause();
        QTRY_VERIFY_WITH_TIMEOUT(media_test::ended(*package), media_test::wait_ms());
        QCOMPARE(package->get_state(), upload_package_state::error);
        package->restart();
        run(package);
        QCOMPARE(package->get_state(), upload_package_state::done);
    }

    void destroyed_while_sending()
    {
        service->add_fault(media_service::fault_kind::stall, "upload");
        package_ptr package = make("EXTERIOR", 1, { "a.jpg" });
        package->process();
        // The package may be destroyed only once the upload has reached the service; before that
        // there would be no transfer to break off. The stall keeps it open from then on.
        QTRY_VERIFY_WITH_TIMEOUT(!service->requests_to("upload").isEmpty(), media_test::wait_ms());
        // The address request may have left a connection of its own open, so the test compares
        // with this number and does not expect zero. It has to be above 0 for the later comparison
        // to mean anything.
        const int open = service->connections_open();
        QVERIFY(open > 0);
        package.reset();
        // The transfer goes with it: the service sees its connection close, and no handler
        // runs on the package that is gone.
        QTRY_VERIFY_WITH_TIMEOUT(service->connections_open() < open, media_test::wait_ms());
    }

    // On a package made in this run the last call wins, "b" over "a". On a package loaded from a
    // state file the saved parameters stay, so it goes on with the service it was started with
    // even if the settings have changed since.
    void set_params_keeps_restored_parameters()
    {
        tarsken_media_service_package fresh(vin, "EXTERIOR", 1);
        fresh.set_params({ { "api_base", "a" } });
        fresh.set_params({ { "api_base", "b" } });
        QCOMPARE(fresh.get_upload_params().value("api_base").toString(), QString("b"));

        const package_ptr package = make("EXTERIOR", 1, { "a.jpg" });
        QVERIFY(package->save(dir->path(), 1));
        const QString file = dir->filePath(ov::upload_state_file::file_name(1, package->get_id()));
        const package_ptr restored = tarsken_media_service_package::load(file);
        QVERIFY(restored);
        restored->set_params({ { "api_base", "elsewhere" } });
        QCOMPARE(restored->get_upload_params().value("api_base").toString(), service->base_url());
    }

    // The service holds revision 2 and expects 3, which the package is made with, so the address
    // request passes at once and the saved revision is 3. The refusal of b.jpg makes the package
    // end with one file in each list, so that both are saved with content.
    void state_file_round_trip()
    {
        service->add_fault(
            media_service::fault_kind::http_error, "upload", 1, 403, QByteArray(), "/b.jpg");
        service->set_revision(vin, "INTERIOR", 2);
        const package_ptr package = make("INTERIOR", 3, { "a.jpg", "b.jpg" });
        package->set_auto_clean_uuid("{0c9c}");
        package->set_userdata({ { "shot", 12 } });
        run(package);
        QCOMPARE(package->get_state(), upload_package_state::error);
        QVERIFY(package->save(dir->path(), 7));
        const QString file = dir->filePath(ov::upload_state_file::file_name(7, package->get_id()));
        QVERIFY(file.endsWith(".item"));
        // The position 7 is written with three digits at the start of the name, and the identifier
        // comes from the package.
        QVERIFY(QFileInfo(file).fileName().startsWith("007-"));

        const QJsonObject json = read_json(file);
        for (const char* key :
            { "state", "revision", "vin", "view_type", "presigned_urls", "done_files",
                "failed_files", "relative_files", "local_files", "current_file_index",
                "package_kind", "upload_params", "auto_clean_uuid", "userdata", "error_string" })
            QVERIFY2(json.contains(key), key);
        // The list above names 15 keys and all were found, so a count of 15 rules out an extra
        // key. A new member of the file has to be added in both places.
        QCOMPARE(json.size(), 15);
        // States are saved as numbers: 4 is the error state here, and 2 is the paused state in
        // load_defaults_and_repairs(). Renumbering the enum would change the meaning of files that
        // are already saved.
        QCOMPARE(json.value("state").toInt(), 4);
        QCOMPARE(json.value("view_type").toString(), QString("INTERIOR"));

        const package_ptr restored = tarsken_media_service_package::load(file);
        QVERIFY(restored);
        QCOMPARE(restored->get_id(), package->get_id());
        QCOMPARE(restored->get_state(), upload_package_state::error);
        QCOMPARE(restored->get_revision(), 3);
        QCOMPARE(restored->get_local_files(), package->get_local_files());
        QCOMPARE(restored->get_relative_files(), package->get_relative_files());
        QCOMPARE(restored->presigned_url_list(), package->presigned_url_list());
        QCOMPARE(restored->get_done_files(), package->get_done_files());
        QCOMPARE(restored->get_failed_files(), package->get_failed_files());
        // The index counts the files dealt with and not those sent: after a.jpg succeeded and
        // b.jpg failed it stands at 2, behind the last file.
        QCOMPARE(restored->get_current_file_index(), 2);
        QCOMPARE(restored->get_upload_params(), package->get_upload_params());
        QCOMPARE(restored->get_auto_clean_uuid(), QString("{0c9c}"));
        QCOMPARE(restored->get_userdata().value("shot").toInt(), 12);
        // A restored package may be sent again, and says why it failed.
        QVERIFY(restored->can_restart());
        QVERIFY(!package->get_error_string().isEmpty());
        QCOMPARE(restored->get_error_string(), package->get_error_string());
    }

    // A state file with keys Qt takes for one is damaged (Qt would keep the first list for
    // ever); keys that only look alike leave it readable.
    void state_file_with_keys_named_twice_data() { json_keys_twice::add_member_rows(); }
    // The added members are worked into the text of a file the package has just saved, so apart
    // from them it is a valid state file, and a refusal can only come from the keys.
    void state_file_with_keys_named_twice()
    {
        QFETCH(QByteArray, members);
        QFETCH(bool, read);
        const package_ptr package = make("EXTERIOR", 1, { "a.jpg" });
        QVERIFY(package->save(dir->path(), 1));
        const QString file = dir->filePath(ov::upload_state_file::file_name(1, package->get_id()));
        QFile state(file);
        QVERIFY(state.open(QIODevice::ReadOnly));
        const QByteArray text = json_keys_twice::with_members(state.readAll(), members);
        state.close();
        QVERIFY(state.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(state.write(text), qint64(text.size()));
        state.close();
        // The warning is announced only for rows that must be refused. Announced for a readable
        // file it would never come, and Qt Test would fail the row for that.
        if (!read)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Can't read saved state"));
        const package_ptr restored = tarsken_media_service_package::load(file);
        QCOMPARE(bool(restored), read);
        if (restored)
            QCOMPARE(restored->get_local_files(), package->get_local_files());
    }

    // A restored package goes on where it stopped, with the addresses it had.
    void restored_package_continues()
    {
        // Pausing during the address request gives a fixed point to save at: the addresses are
        // known, one file is sent and two are left.
        const package_ptr package = make("EXTERIOR", 1, { "a.jpg", "b.jpg", "c.jpg" });
        package->process();
        package->pause();
        QTRY_COMPARE_WITH_TIMEOUT(
            package->get_state(), upload_package_state::paused, media_test::wait_ms());
        QVERIFY(package->save(dir->path(), 1));
        const package_ptr restored = tarsken_media_service_package::load(
            dir->filePath(ov::upload_state_file::file_name(1, package->get_id())));
        QVERIFY(restored);
        QCOMPARE(restored->get_current_file_index(), 1);
        // Calling process() is enough to move a restored package on from its pause. The counts
        // below cover both packages: one address request and three uploads in all, so the restored
        // one sent just b.jpg and c.jpg, while its own list of sent files includes a.jpg from the
        // state file.
        run(restored);
        QCOMPARE(restored->get_state(), upload_package_state::done);
        QCOMPARE(service->requests_to("360").size(), 1);
        QCOMPARE(service->requests_to("upload").size(), 3);
        QCOMPARE(restored->get_done_files().size(), 3);
    }

    void load_of_odd_files_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("loads");
        QTest::newRow("no json") << QByteArray("{ not json") << false;
        QTest::newRow("array") << QByteArray("[]") << false;
        // One local path stands against no relative name. The two lists belong together by
        // position, so a file whose lists differ in length can't be used.
        QTest::newRow("lists do not pair up") << QByteArray(
            "{\"vin\":\"V\",\"view_type\":\"EXTERIOR\",\"local_files\":[\"/"
            "x\"],\"relative_files\":[]}") << false;
        QTest::newRow("url list of numbers")
            << QByteArray("{\"vin\":\"V\",\"view_type\":\"EXTERIOR\",\"presigned_urls\":[1]}")
            << false;
        // No key is required: what is missing gets a default, so an empty object loads. It is
        // wrong types and contradictions between the lists that are refused.
        QTest::newRow("bare object") << QByteArray("{}") << true;
        // Would show 150 %: refused as damaged.
        QTest::newRow("more done files than files") << QByteArray(
            "{\"vin\":\"V\",\"view_type\":\"EXTERIOR\",\"local_files\":[\"/a\",\"/"
            "b\"],\"relative_files\":[\"a\",\"b\"],\"done_files\":[\"/a\",\"/b\",\"/"
            "c\"]}") << false;
    }

    // The file is closed before load() opens it, so that the content is on disk. A refused file
    // and a missing one both give a null pointer and no package in an error state, so a caller has
    // to check the result.
    void load_of_odd_files()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, loads);
        const QString path = dir->filePath("001-1.item");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        QCOMPARE(bool(tarsken_media_service_package::load(path)), loads);
        QVERIFY(!tarsken_media_service_package::load(dir->filePath("missing.item")));
    }

    void load_defaults_and_repairs()
    {
        const QString a = media_test::make_files(*dir, "f", { "a.jpg", "b.jpg" }) + "/a.jpg";
        const QString b = dir->filePath("f/b.jpg");
        // A consistent state except for the addresses: two files, one of them sent, the next index
        // 1, paused, but a single address. The "package_kind" and "error_string" keys are left out
        // so that their defaults show.
        QJsonObject json { { "vin", vin }, { "view_type", "DETAILS" }, { "revision", 0 },
            { "local_files", QJsonArray { a, b } },
            { "relative_files", QJsonArray { "a.jpg", "b.jpg" } },
            { "presigned_urls", QJsonArray { "http://127.0.0.1:9/only-one" } },
            { "done_files", QJsonArray { a } }, { "current_file_index", 1 }, { "state", 2 } };
        const QString path = dir->filePath("002-2.item");
        write_json(path, json);
        package_ptr package = tarsken_media_service_package::load(path);
        QVERIFY(package);
        // No "package_kind": 1, whatever the view type says.
        QCOMPARE(int(package->get_package_kind()), 1);
        QCOMPARE(package->get_state(), upload_package_state::paused);
        // One address for two files cannot be used: they are asked for anew.
        QVERIFY(package->presigned_url_list().isEmpty());
        QVERIFY(package->get_done_files().isEmpty());
        // The list of sent files and the index are dropped together with the addresses: a.jpg is
        // sent again with the new ones. The state stays paused, since both files still exist.
        QCOMPARE(package->get_current_file_index(), 0);

        // A file that has gone puts the package in the error state.
        QVERIFY(QFile::remove(b));
        // Adds the key that was missing before, so the second load shows the saved kind being
        // taken over. The addresses are still one too few, and the file that has gone now decides
        // the state.
        json.insert("package_kind", 2);
        write_json(path, json);
        package = tarsken_media_service_package::load(path);
        QVERIFY(package);
        QCOMPARE(int(package->get_package_kind()), 2);
        QCOMPARE(package->get_state(), upload_package_state::error);
        // The state was set by the loading and not by a failed upload, and no text was saved, so
        // there is none to show.
        QCOMPARE(package->get_error_string(), QString());
    }
};

// Creates a QCoreApplication, whose event loop run() and the simulated service depend on, without
// needing a display. The generated moc file is included after the class because the class is
// defined in this source file.
QTEST_GUILESS_MAIN(tst_tarsken_media_service_package)
#include "tst_tarsken_media_service_package.moc"

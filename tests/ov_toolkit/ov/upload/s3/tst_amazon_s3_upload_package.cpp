// The S3 upload package against a real S3-compatible server (s3rver on 127.0.0.1): keys,
// bytes and content types as botocore lists them afterwards, signatures as they went over the
// wire, retries through a failing proxy, pause at file boundaries, the ".item" state file, the
// SNS notification against the SNS stand-in, and a 200 MB file with flat memory.
#include "ov/upload/s3/amazon_s3_upload_package.h"
#include "ov/upload/s3/aws_http_call.h"
#include "ov/upload/s3/aws_api.h"
#include "ov/upload/s3/s3_client.h"
#include "ov/upload/s3/sns_client.h"
#include "ov/upload/upload_state_file.h"
#include "peer_process.h"
#include "s3_test_support.h"
#include "support/json_keys_twice.h"
#include "support/event_wait.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using ov::amazon_s3_upload_package;
using ov::upload_package_state;
using package_ptr = std::shared_ptr<amazon_s3_upload_package>;

namespace {

// Made when s3rver starts, and the default of params(). Tests that compare a bucket's whole
// contents take a fresh one instead.
const char* const bucket = "uploads";
// Both clients sign with this pair. The signature comparison in uploads_every_file_under_its_key
// spells the same text out for botocore, so a change here has to be made there as well.
const QByteArray access_key = "S3RVER";
const QByteArray secret_key = "S3RVER";

// Each call builds a client of its own, so connections kept by one test's client are not met by
// another's. The timeout is a parameter for the one test that has to sit through it.
std::shared_ptr<ov::s3_client> s3_for(const QString& endpoint, int request_timeout_ms = 60000)
{
    ov::aws_client_configuration c;
    c.region = QStringLiteral("us-east-1");
    c.endpoint_override = endpoint;
    c.request_timeout_ms = request_timeout_ms;
    return std::make_shared<ov::s3_client>(ov::aws_credentials(access_key, secret_key), c);
}

std::shared_ptr<ov::sns_client> sns_for(const QString& endpoint)
{
    ov::aws_client_configuration c;
    c.region = QStringLiteral("eu-central-1");
    c.endpoint_override = endpoint;
    return std::make_shared<ov::sns_client>(ov::aws_credentials(access_key, secret_key), c);
}

QVariantMap params(const QString& delimiter = QStringLiteral("/"), const QString& in = bucket)
{
    // Notifications are off here, so a package finishes with its last file unless a test changes
    // these entries. The map is returned by value and can be altered before it is handed to
    // set_params.
    return { { "bucket", in }, { "delimiter", delimiter }, { "sns_enabled", false },
        { "sns_arn", QString() }, { "sns_message_template", QString() } };
}

bool ended(const package_ptr& package)
{
    // Paused is not an end: a package that pauses by surprise makes the waiting test run into its
    // time limit.
    return package->get_state() == upload_package_state::done
        || package->get_state() == upload_package_state::error;
}

// Peak resident memory of this process so far, in bytes.
qint64 peak_rss()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The kernel gives the figure in kB, so "VmHWM:  51200 kB" becomes 51200 * 1024 = 52428800.
    // The result is -1 when the file cannot be read or has no such line, and the caller checks for
    // that before it subtracts.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// Lowers the peak back to the current size, so that a later peak is this test's own.
bool reset_peak_rss()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 to this file asks Linux to set the peak back to the present size. Without it a
    // peak reached by an earlier test would hide the growth of the upload being measured.
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

class tst_amazon_s3_upload_package : public QObject {
    Q_OBJECT

private:
    // Declared before the peers and so destroyed after them: their processes have stopped by the
    // time the folder they write to is removed.
    QTemporaryDir scratch;
    peer_process s3rver;
    // Counts up over the whole run, so no two cases share a bucket. The names must stay within
    // those made in initTestCase.
    int next_bucket = 0;
    // The SNS stand-in, started once and reset for each case: its start (Python and botocore)
    // takes far longer than a case, many times longer on a loaded machine.
    peer_process sns;
    QString sns_record;

    // A fresh, empty bucket on the server for one test.
    QString fresh_bucket() { return QStringLiteral("b%1").arg(++next_bucket); }
    // Gives the path without creating anything; write_file makes the folders.
    QString files(const QString& name) const { return scratch.filePath(name); }

    // The stand-in with these failure options, counting from zero, its record empty.
    bool fresh_sns(const QStringList& options = {})
    {
        if (!sns.running()) {
            sns_record = scratch.filePath(QStringLiteral("sns_requests.jsonl"));
            return sns.start_sns_sim(sns_record, options);
        }
        QStringList line { QStringLiteral("reset") };
        // Quoted the way a shell expects, so that an option with spaces such as "Invalid
        // parameter: TopicArn" stays one word. A quote inside closes the string, is added in
        // double quotes and opens it again: it's becomes 'it'"'"'s'.
        for (const QString& option : options)
            line << QStringLiteral("'%1'").arg(
                QString(option).replace('\'', QStringLiteral("'\"'\"'")));
        // Waits for the confirmation, so the counters and the record are fresh before the case
        // sends its first request.
        return sns.command(line.join(' '), "ok: reset");
    }

    void start_and_wait(const package_ptr& package)
    {
        package->process();
        // On a timeout this macro leaves the helper but not the test that called it, so callers
        // still have to compare the state themselves.
        QTRY_VERIFY_WITH_TIMEOUT(ended(package), test_support::event_wait_ms());
    }

private slots:
    void initTestCase();
    void cleanupTestCase();

    void uploads_every_file_under_its_key();
    void object_keys_data();
    void object_keys();
    void empty_package_is_done_at_once();
    void missing_file_counts_as_failed_and_restarts();
    void retries_data();
    void retries();
    void an_error_too_large_to_read_is_retried_by_its_status_data();
    void an_error_too_large_to_read_is_retried_by_its_status();
    void a_head_without_its_body_is_tried_again_data();
    void a_head_without_its_body_is_tried_again();
    void idle_timeout_of_kept_connections_loses_no_file_data();
    void idle_timeout_of_kept_connections_loses_no_file();
    void a_408_to_a_put_the_server_read_fails_it();
    void service_refusal_is_not_retried();
    void redirect_elsewhere_fails_the_package();
    void redirect_to_the_endpoint_itself_uploads();
    void pause_waits_for_the_put_in_flight();
    void resume_before_the_outcome_puts_each_file_once();
    void package_gone_before_the_outcome();
    void without_credentials_the_package_fails();
    void state_file_round_trip();
    void failed_package_comes_back_with_its_reason_and_whole_prefix();
    void state_file_damaged_data();
    void state_file_damaged();
    void state_file_with_keys_that_only_look_alike();
    void restored_package_continues_and_keeps_its_parameters();
    void notification_data();
    void notification();
    void notification_leaves_the_event_loop_running();
    void large_file_streams_with_flat_memory();
};

void tst_amazon_s3_upload_package::initTestCase()
{
    // Every path of the tests lies in this folder, so without it nothing else is worth trying.
    QVERIFY(scratch.isValid());
    // Comes before the first client is made, and is matched by the shutdown in cleanupTestCase.
    ov::aws_api::init({});
    QStringList buckets { bucket };
    // s3rver takes its buckets at the start, so the whole supply is made now. A full run uses 39
    // of these 40: a case or data row that calls fresh_bucket() more than once beyond that needs
    // this limit raised, or it will put into a bucket that does not exist.
    for (int i = 1; i <= 40; ++i)
        buckets << QStringLiteral("b%1").arg(i);
    QVERIFY2(s3rver.start_s3rver(scratch.filePath("s3rver"), buckets), qPrintable(s3rver.error()));
}

void tst_amazon_s3_upload_package::cleanupTestCase()
{
    // Stopping a peer that was never started returns at once, so this also holds for a run of
    // selected cases that needed no notification.
    sns.stop();
    s3rver.stop();
    ov::aws_api::shutdown({});
}

// Through a recording proxy: every file arrives under prefix + delimiter + relative path, with
// its bytes, as "binary/octet-stream"; each request on the wire carries botocore's signature.
void tst_amazon_s3_upload_package::uploads_every_file_under_its_key()
{
    const QString root = files("shot1");
    // Keyed by the path relative to the root, which is also the end of the object's key. The same
    // map therefore yields the expected keys, the checksums and the local files to compare with.
    QMap<QString, QString> md5;
    // The four files cover different risks: a plain name, a name with a space, umlauts and a plus
    // sign, a percent sign in a deeper folder, and sizes from 70000 bytes down to 1 and 0.
    md5["a.jpg"] = s3_test::write_file(root + "/a.jpg", 1000, 1);
    md5[QString("left/b ü+ä.jpg")]
        = s3_test::write_file(root + QString("/left/b ü+ä.jpg"), 70000, 2);
    md5[QString("left/deeper/Ärger 100%.png")]
        = s3_test::write_file(root + QString("/left/deeper/Ärger 100%.png"), 1, 3);
    md5["empty.jpg"] = s3_test::write_file(root + "/empty.jpg", 0, 4);

    http_test_proxy proxy(s3rver.port());
    QVERIFY(proxy.listen());
    const QString in = fresh_bucket();
    // Ends in the delimiter and holds characters that must be percent-encoded in the request, so
    // both the joining of keys and their encoding are tried at once.
    const QString prefix = QString("Projekt Ö/id+1/");
    auto package
        = std::make_shared<amazon_s3_upload_package>(prefix, "Originals for Projekt Ö/id+1");
    // With true the subfolders are taken too, which brings in the two files under "left".
    QVERIFY(package->add_dir(root, true, QString()));
    package->set_params(params("/", in));
    package->set_clients(s3_for(proxy.endpoint()), nullptr);
    // The spies are set up before the start so that the first signal is caught as well.
    QSignalSpy progress(package.get(), &ov::upload_package::progress);
    QSignalSpy states(package.get(), &ov::upload_package::state_changed);
    QCOMPARE(package->get_progress(), amazon_s3_upload_package::no_progress);

    start_and_wait(package);
    QCOMPARE(package->get_state(), upload_package_state::done);
    QVERIFY2(package->get_error_string().isEmpty(), qPrintable(package->get_error_string()));
    QCOMPARE(package->get_progress(), 1.0f);
    // One signal per file: argument 1 runs from 1 to 4, argument 2 stays at the total of 4, and
    // argument 3 stays 0 because no file fails.
    QCOMPARE(progress.size(), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(progress.at(i).at(1).toInt(), i + 1);
        QCOMPARE(progress.at(i).at(2).toInt(), 4);
        QCOMPARE(progress.at(i).at(3).toInt(), 0);
    }
    QCOMPARE(states.first().at(1).value<upload_package_state>(), upload_package_state::uploading);
    QCOMPARE(states.last().at(1).value<upload_package_state>(), upload_package_state::done);

    QString error;
    // Asks the server directly and not through the proxy, so the listing does not add to the
    // proxy's requests, which are counted below.
    const auto objects = s3_test::list_bucket(s3rver.endpoint(), in, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList expected_keys;
    for (auto it = md5.cbegin(); it != md5.cend(); ++it)
        expected_keys << QString("Projekt Ö/id+1/") + it.key(); // no empty segment
    // The map of objects hands out its keys in sorted order, so the expected ones are sorted
    // before the lists are compared.
    expected_keys.sort();
    QCOMPARE(QStringList(objects.keys()), expected_keys);
    for (auto it = md5.cbegin(); it != md5.cend(); ++it) {
        // For an object stored by a single put the etag is the MD5 of its content, so equal etags
        // prove the bytes arrived unchanged.
        const s3_test::object_info info = objects.value(QString("Projekt Ö/id+1/") + it.key());
        QCOMPARE(info.etag, it.value());
        QCOMPARE(info.size, QFileInfo(root + "/" + it.key()).size());
        QCOMPARE(info.content_type, QString("binary/octet-stream"));
    }

    // What went over the wire is what botocore signs for it.
    QCOMPARE(proxy.requests().size(), 4);
    // The cases are built in the order of the recorded requests and the answers are read by the
    // same index, so case i always belongs to request i.
    QJsonArray cases;
    for (const auto& request : proxy.requests())
        cases.append(s3_test::case_from_wire(request, "s3", "us-east-1", "S3RVER", "S3RVER"));
    const QJsonArray reference = s3_test::botocore_sign(cases, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    for (int i = 0; i < proxy.requests().size(); ++i) {
        QCOMPARE(proxy.requests().at(i).method, QByteArray("PUT"));
        // A difference here means that the two sides disagree about some part of what is signed:
        // the encoded path, the headers, the date or the payload mode.
        QCOMPARE(QString::fromLatin1(proxy.requests().at(i).header("Authorization")),
            reference.at(i).toObject().value("authorization").toString());
    }
}

void tst_amazon_s3_upload_package::object_keys_data()
{
    // Key and object are separate columns because they can differ. The package joins prefix,
    // delimiter and relative path plainly, while the name in the bucket has no empty segment.
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QByteArray>("key"); // the package's key field
    QTest::addColumn<QString>("object"); // the object's name in the bucket

    // "a/b", "/" and "x/y.jpg" join to "a/b/x/y.jpg"; the slash inside the relative path is left
    // as it is.
    QTest::newRow("nested") << "a/b"
                            << "/"
                            << "x/y.jpg" << QByteArray("a/b/x/y.jpg") << "a/b/x/y.jpg";
    // Without a delimiter the parts touch: "p" and "x.jpg" give "px.jpg".
    QTest::newRow("no delimiter") << "p"
                                  << ""
                                  << "x.jpg" << QByteArray("px.jpg") << "px.jpg";
    QTest::newRow("no prefix") << ""
                               << ""
                               << "x.jpg" << QByteArray("x.jpg") << "x.jpg";
    // A per-packet-type prefix already ends with the delimiter.
    QTest::newRow("prefix ending in delimiter") << "p/"
                                                << "/"
                                                << "x.jpg" << QByteArray("p//x.jpg") << "p/x.jpg";
    // The delimiter need not be a slash. This row shows that the given one is used between prefix
    // and path.
    QTest::newRow("other delimiter") << "p"
                                     << "-"
                                     << "x.jpg" << QByteArray("p-x.jpg") << "p-x.jpg";
}

void tst_amazon_s3_upload_package::object_keys()
{
    QFETCH(QString, prefix);
    QFETCH(QString, delimiter);
    QFETCH(QString, relative);
    QFETCH(QByteArray, key);
    QFETCH(QString, object);

    // The row's name goes into the folder name, so the rows do not find each other's files.
    const QString root = files(QStringLiteral("keys_%1").arg(QTest::currentDataTag()));
    s3_test::write_file(root + "/" + relative, 10, 5);
    auto package = std::make_shared<amazon_s3_upload_package>(prefix, "keys");
    // The second argument is the folder that the relative path is counted from, so "x/y.jpg" keeps
    // its subfolder.
    QVERIFY(package->add_file(root + "/" + relative, root));
    const QString in = fresh_bucket();
    package->set_params(params(delimiter, in));
    package->set_clients(s3_for(s3rver.endpoint()), nullptr);
    // Checked before the upload, as it needs no server; the listing below then shows what the key
    // became on the wire.
    QCOMPARE(package->object_key(0), key);
    start_and_wait(package);
    QCOMPARE(package->get_state(), upload_package_state::done);
    QString error;
    // Comparing the whole list, not looking up one name, also catches an object stored under a
    // second, unexpected key.
    QCOMPARE(QStringList(s3_test::list_bucket(s3rver.endpoint(), in, &error).keys()),
        QStringList { object });
}

void tst_amazon_s3_upload_package::empty_package_is_done_at_once()
{
    auto package = std::make_shared<amazon_s3_upload_package>("p", "empty");
    package->set_params(params());
    package->set_clients(s3_for(s3rver.endpoint()), nullptr);
    // Nothing has been sent and nothing will be, so the special value stands before the run as
    // well as after it. A package without files has no share that could be called finished.
    QCOMPARE(package->get_progress(), amazon_s3_upload_package::no_progress);
    QSignalSpy changed(package.get(), &ov::upload_package::changed);
    start_and_wait(package);
    QCOMPARE(package->get_state(), upload_package_state::done);
    QCOMPARE(package->get_progress(), amazon_s3_upload_package::no_progress);
    // Listeners have to hear of the end even though no file was ever sent, or a view of the
    // package would go on showing it as waiting.
    QVERIFY(!changed.isEmpty());
}

void tst_amazon_s3_upload_package::missing_file_counts_as_failed_and_restarts()
{
    const QString root = files("missing");
    s3_test::write_file(root + "/a.jpg", 100, 6);
    s3_test::write_file(root + "/b.jpg", 100, 7);
    auto package = std::make_shared<amazon_s3_upload_package>("m", "missing");
    QVERIFY(package->add_dir(root, false, QString()));
    // Removed after add_dir has listed it, so the package still holds the path and finds out when
    // the file's turn comes.
    QVERIFY(QFile::remove(root + "/a.jpg"));
    const QString in = fresh_bucket();
    package->set_params(params("/", in));
    package->set_clients(s3_for(s3rver.endpoint()), nullptr);
    // A package that has not failed yet offers no restart; compare the same question after the
    // failure.
    QVERIFY(!package->can_restart());

    // Registered before the start, and required: Qt Test fails the case if an expected message
    // does not appear.
    QTest::ignoreMessage(QtWarningMsg,
        qPrintable("amazon_s3_upload_package::upload_one_file: Failed to open " + root
            + "/a.jpg for reading."));
    start_and_wait(package);
    QCOMPARE(package->get_state(), upload_package_state::error);
    QCOMPARE(package->get_error_string(), QString("1 files failed to upload."));
    QCOMPARE(package->get_failed_files(), QStringList { root + "/a.jpg" });
    // The missing file did not stop the package: the one after it was still sent.
    QCOMPARE(package->get_done_files(), QStringList { root + "/b.jpg" });
    // One of the two files has arrived, so the share is 0.5 even though both have been dealt with.
    QCOMPARE(package->get_progress(), 0.5f);
    QVERIFY(package->can_restart());

    package->restart();
    // A restart goes back to the beginning: the error text and both lists are emptied, so the file
    // that had arrived is sent again too.
    QCOMPARE(package->get_state(), upload_package_state::waiting);
    QVERIFY(package->get_error_string().isEmpty());
    QVERIFY(package->get_done_files().isEmpty() && package->get_failed_files().isEmpty());
    QCOMPARE(package->get_progress(), amazon_s3_upload_package::no_progress);
    // Put back under the same path, so the restarted package finds it this time.
    s3_test::write_file(root + "/a.jpg", 100, 6);
    start_and_wait(package);
    QCOMPARE(package->get_state(), upload_package_state::done);
    // Both files count in the second run. The bucket also holds two objects, since b.jpg was
    // stored again under its old key.
    QCOMPARE(package->get_done_files().size(), 2);
    QString error;
    QCOMPARE(s3_test::list_bucket(s3rver.endpoint(), in, &error).size(), 2);
}

void tst_amazon_s3_upload_package::retries_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<bool>("uploaded");

    // The rows sit on both sides of the limit. A file gets one put and five retries, six attempts
    // in all, so after 5 failures the sixth attempt succeeds and after 6 none is left. The 503
    // rows show that being told to slow down is counted in the same way.
    QTest::newRow("5 failures then success") << 5 << 500 << QByteArray("InternalError") << true;
    QTest::newRow("6 failures") << 6 << 500 << QByteArray("InternalError") << false;
    QTest::newRow("slow down 5 times") << 5 << 503 << QByteArray("SlowDown") << true;
    QTest::newRow("throttled 6 times") << 6 << 503 << QByteArray("SlowDown") << false;
}

// Each put is its own connection through the proxy; the first `failures` are answered by the
// proxy itself, the rest reach the server.
void tst_amazon_s3_upload_package::retries()
{
    QFETCH(int, failures);
    QFETCH(int, status);
    QFETCH(QByteArray, code);
    QFETCH(bool, uploaded);

    const QString root = files(QStringLiteral("retries_%1").arg(QTest::currentDataTag()));
    s3_test::write_file(root + "/one.jpg", 5000, 8);
    s3_test::write_file(root + "/two.jpg", 5000, 9);
    http_test_proxy proxy(s3rver.port());
    QVERIFY(proxy.listen());
    // Armed before the package starts, so the first put already meets a failure.
    proxy.fail_next(failures, status, code);
    auto package = std::make_shared<amazon_s3_upload_package>("r", "retries");
    QVERIFY(package->add_dir(root, false, QString()));
    const QString in = fresh_bucket();
    package->set_params(params("/", in));
    package->set_clients(s3_for(proxy.endpoint()), nullptr);

    const QString path = root + "/one.jpg";
    // All rows expect the five retry messages, as both 5 and 6 failures use up all five retries.
    for (int n = 1; n <= 5; ++n) {
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(
                QStringLiteral("^amazon_s3_upload_package::upload_one_file: Failed "
                               "to upload '%1': 'Failed on purpose.*'\\. Retrying\\.\\.\\. "
                               "\\(%2/5\\)$")
                    .arg(QRegularExpression::escape(path))
                    .arg(n)));
    }
    // The sixth failure is logged twice: once as a failed put without the word about retrying, and
    // once as the limit being exceeded.
    if (!uploaded) {
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression("^amazon_s3_upload_package::upload_one_file: Failed to upload '"
                + QRegularExpression::escape(path) + "': 'Failed on purpose.*'$"));
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression("^amazon_s3_upload_package::upload_one_file: Failed to upload '"
                + QRegularExpression::escape(path) + "': '.*'\\. Retry limit exceeded\\.$"));
    }
    start_and_wait(package);

    // One put and at most five retries of the first file, then the second file once.
    QCOMPARE(proxy.failed(), std::min(failures, 6));
    // Both kinds of row come to 7 requests: 5 failed puts, 1 that succeeds and 1 for the second
    // file, or 6 failed puts and 1 for the second file.
    QCOMPARE(proxy.requests().size(), (uploaded ? failures + 1 : 6) + 1);
    QString error;
    const auto objects = s3_test::list_bucket(s3rver.endpoint(), in, &error);
    if (uploaded) {
        QCOMPARE(package->get_state(), upload_package_state::done);
        QVERIFY(package->get_error_string().isEmpty());
        QCOMPARE(package->get_done_files().size(), 2);
        QCOMPARE(objects.size(), 2);
    } else {
        QCOMPARE(package->get_state(), upload_package_state::error);
        QCOMPARE(package->get_failed_files(), QStringList { path });
        QCOMPARE(package->get_done_files(), QStringList { root + "/two.jpg" });
        QCOMPARE(package->get_error_string(), QString("1 files failed to upload."));
        // The second file is stored although the first was given up, so a failed file costs the
        // package nothing but itself.
        QCOMPARE(QStringList(objects.keys()), QStringList { "r/two.jpg" });
    }
}

void tst_amazon_s3_upload_package::an_error_too_large_to_read_is_retried_by_its_status_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<bool>("uploaded");
    // The three rows differ in whether a new attempt may help, and that must be told from the
    // status alone since the document with the code is never read.
    QTest::newRow("500 InternalError") << 500 << QByteArray("InternalError") << true;
    QTest::newRow("503 SlowDown") << 503 << QByteArray("SlowDown") << true;
    QTest::newRow("403 AccessDenied") << 403 << QByteArray("AccessDenied") << false;
}

// An error answer whose document is larger than the 1 MB the client reads is not read, but its
// status still says whether a new attempt may help: a 500 or 503 is retried as any other and
// the file is stored; a refusal is not retried.
void tst_amazon_s3_upload_package::an_error_too_large_to_read_is_retried_by_its_status()
{
    QFETCH(int, status);
    QFETCH(QByteArray, code);
    QFETCH(bool, uploaded);
    const QString root = files(QStringLiteral("too_large_%1").arg(status));
    const QString path = root + "/one.jpg";
    const QString md5 = s3_test::write_file(path, 5000, 12);
    http_test_proxy proxy(s3rver.port());
    QVERIFY(proxy.listen());
    // Twice the limit of the reader, so the answer is too large however it is cut into pieces on
    // the way. Only the first request is answered like this; a retry reaches the server.
    proxy.fail_next(1, status, code, 2 * ov::aws_http_call::max_body);
    auto package = std::make_shared<amazon_s3_upload_package>("big", "too large");
    QVERIFY(package->add_dir(root, false, QString()));
    const QString in = fresh_bucket();
    package->set_params(params("/", in));
    package->set_clients(s3_for(proxy.endpoint()), nullptr);
    const QString too_large
        = QStringLiteral("The answer of 127.0.0.1 was larger than 1048576 bytes and was not read.");
    // The number is left open because it depends on how much had been announced or received when
    // the reader gave up.
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(".*: the answer of at least \\d+ bytes is larger than the 1048576 "
                           "bytes its reader takes; the request is abandoned"));
    // The text is the same for both outcomes. What differs is the ending: "Retrying... (1/5)" for
    // the statuses that are tried again, and nothing more for the refusal.
    if (uploaded) {
        QTest::ignoreMessage(QtWarningMsg,
            QStringLiteral("amazon_s3_upload_package::upload_one_file: Failed to upload '%1': "
                           "'%2'. Retrying... (1/5)")
                .arg(path, too_large)
                .toUtf8()
                .constData());
    } else {
        QTest::ignoreMessage(QtWarningMsg,
            QStringLiteral("amazon_s3_upload_package::upload_one_file: Failed to upload '%1': '%2'")
                .arg(path, too_large)
                .toUtf8()
                .constData());
    }
    start_and_wait(package);
    // One failure was armed, and it must have been used, or the case would have tested an ordinary
    // upload.
    QCOMPARE(proxy.failed(), 1);
    QString error;
    const auto objects = s3_test::list_bucket(s3rver.endpoint(), in, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    if (uploaded) {
        // The failed put and its successful retry.
        QCOMPARE(proxy.requests().size(), 2);
        QCOMPARE(package->get_state(), upload_package_state::done);
        QCOMPARE(objects.value("big/one.jpg").etag, md5);
    } else {
        // A single request shows that the refusal was taken as final.
        QCOMPARE(proxy.requests().size(), 1);
        QCOMPARE(package->get_state(), upload_package_state::error);
        QCOMPARE(package->get_failed_files(), QStringList { path });
        QVERIFY(objects.isEmpty());
    }
}

void tst_amazon_s3_upload_package::a_head_without_its_body_is_tried_again_data()
{
    QTest::addColumn<QByteArray>("head");
    // The two ways to announce a body: by its length, or in chunks with no size known beforehand.
    // In both the client has a good status in hand and waits for the rest.
    QTest::newRow("a length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
    QTest::newRow("chunked") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
}

// The endpoint answers the first put with a head and then nothing: the put is given up by the
// inactivity limit as one whose answer broke off, the log says why, and the file is put again
// and stored.
void tst_amazon_s3_upload_package::a_head_without_its_body_is_tried_again()
{
    QFETCH(QByteArray, head);
    const QString root = files(QStringLiteral("head_only_%1").arg(QTest::currentDataTag()));
    const QString path = root + "/one.jpg";
    const QString md5 = s3_test::write_file(path, 5000, 13);
    http_test_proxy proxy(s3rver.port());
    QVERIFY(proxy.listen());
    // The proxy writes the head and leaves the connection open, so it is the client's own limit
    // that has to end the wait.
    proxy.answer_head_only_next(1, head);
    auto package = std::make_shared<amazon_s3_upload_package>("h", "head only");
    QVERIFY(package->add_dir(root, false, QString()));
    const QString in = fresh_bucket();
    package->set_params(params("/", in));
    // Long enough that the second put, to s3rver on a machine however busy, is not given up.
    package->set_clients(s3_for(proxy.endpoint(), 5000), nullptr);
    // This first warning comes from the HTTP layer and counts in milliseconds; the second comes
    // from the package and gives the same 5000 ms as 5 s.
    QTest::ignoreMessage(QtWarningMsg,
        QStringLiteral("aws: the answer to PUT %1/%2/h/one.jpg sent no data for 5000 ms after its "
                       "head; the request is abandoned")
            .arg(proxy.endpoint(), in)
            .toUtf8()
            .constData());
    QTest::ignoreMessage(QtWarningMsg,
        QStringLiteral("amazon_s3_upload_package::upload_one_file: Failed to upload '%1': 'The "
                       "answer of 127.0.0.1 sent no data for 5 s after its head and was given "
                       "up.'. Retrying... (1/5)")
            .arg(path)
            .toUtf8()
            .constData());
    start_and_wait(package);
    QCOMPARE(proxy.failed(), 1);
    // The put that got the bare head and the one that followed it. The status 200 of the first was
    // not taken for success.
    QCOMPARE(proxy.requests().size(), 2);
    QCOMPARE(package->get_state(), upload_package_state::done);
    QString error;
    const auto objects = s3_test::list_bucket(s3rver.endpoint(), in, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(objects.value("h/one.jpg").etag, md5);
}

void tst_amazon_s3_upload_package::idle_timeout_of_kept_connections_loses_no_file_data()
{
    QTest::addColumn<int>("delay_ms");
    // The delays shift the moment at which the 408 meets the next put: 0 ms ends the connection as
    // soon as possible, 5 and 50 ms leave the client time to begin sending.
    QTest::newRow("408 at once after an answer") << 0;
    QTest::newRow("408 5 ms after an answer") << 5;
    QTest::newRow("408 50 ms after an answer") << 50;
}

// The proxy in front of the server ends each kept connection 0, 5 or 50 ms after an answer the
// way many servers and load balancers do, with a "408 Request Timeout" and "Connection:
// close" of its own, and passes on nothing of what comes meanwhile. A put that went on such a
// connection goes once more over a new one, as one whose connection was closed: every file
// arrives once and whole, and the package ends done without a retry of its own.
void tst_amazon_s3_upload_package::idle_timeout_of_kept_connections_loses_no_file()
{
    QFETCH(int, delay_ms);
    const QString root = files(QStringLiteral("idle_%1").arg(delay_ms));
    QMap<QString, QString> md5;
    // The sizes are 20000 to 20004 bytes, except for the third file with 6 << 20 = 6291456. The
    // seeds differ too, so the checksums tell the files apart.
    for (int i = 0; i < 5; ++i) {
        const QString name = QStringLiteral("%1.jpg").arg(i);
        // One file larger than the socket buffers of loopback, so that a 408 can land while
        // its body is still being written.
        md5[name] = s3_test::write_file(root + "/" + name, i == 2 ? 6 << 20 : 20000 + i, 20 + i);
    }
    http_test_proxy proxy(s3rver.port());
    QVERIFY(proxy.listen());
    // Applies to each answer the peer gives through this proxy, so connections go on being ended
    // during the whole upload.
    proxy.time_out_after_answers(delay_ms);
    const QString in = fresh_bucket();
    auto package = std::make_shared<amazon_s3_upload_package>("idle", "idle timeout");
    QVERIFY(package->add_dir(root, false, QString()));
    package->set_params(params("/", in));
    package->set_clients(s3_for(proxy.endpoint()), nullptr);

    // Static because a message handler is a plain function pointer: the lambda cannot capture, so
    // what it uses has to outlive the call and be reachable without a capture.
    static QStringList warnings;
    static QtMessageHandler previous = nullptr;
    warnings.clear();
    previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (type == QtWarningMsg || type == QtCriticalMsg)
                warnings << message;
            // Handing the message on keeps the test log complete while the warnings are being
            // collected.
            previous(type, context, message);
        });
    // Covers an early way out of the function. The plain call below ends the collecting in time
    // for the checks, and restoring the handler twice does no harm.
    const auto restore = qScopeGuard([] { qInstallMessageHandler(previous); });
    start_and_wait(package);
    qInstallMessageHandler(previous);

    // A put that went again because of the closed connection is not a retry of the package, which
    // would have logged a warning.
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    QCOMPARE(package->get_state(), upload_package_state::done);
    QVERIFY2(package->get_error_string().isEmpty(), qPrintable(package->get_error_string()));
    QCOMPARE(package->get_done_files().size(), 5);
    QString error;
    const auto objects = s3_test::list_bucket(s3rver.endpoint(), in, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(objects.size(), 5);
    for (auto it = md5.cbegin(); it != md5.cend(); ++it)
        QCOMPARE(objects.value("idle/" + it.key()).etag, it.value());
    // Each file reached the server once.
    QMap<QByteArray, int> puts;
    // Counted by path: a put swallowed while a 408 was due was never recorded, and one that the
    // peer dropped is left out by requests(), so each path must show up exactly once.
    for (const auto& request : proxy.requests())
        ++puts[request.path];
    QCOMPARE(puts.size(), 5);
    for (auto it = puts.cbegin(); it != puts.cend(); ++it)
        QVERIFY2(it.value() == 1, it.key().constData());
    // The proxy did end kept connections under the puts.
    QVERIFY(proxy.timed_out() > 0);
}

// A 408 to a put that the server read whole is its answer: on the put's own new connection it
// fails the file at once; after a put on a kept connection was ended by a 408 and went once
// more over a new connection, a 408 to that fails it too. The other files still go.
void tst_amazon_s3_upload_package::a_408_to_a_put_the_server_read_fails_it()
{
    const QString root = files("read_408");
    s3_test::write_file(root + "/one.jpg", 3000, 30);
    s3_test::write_file(root + "/two.jpg", 3000, 31);
    s3_test::write_file(root + "/three.jpg", 3000, 32);
    // Does not name the file, as the second part below cannot say beforehand which one it will be.
    const QRegularExpression failed_put("^amazon_s3_upload_package::upload_one_file: Failed to "
                                        "upload '.*': 'Failed on purpose.*'$");

    // The first put, on a new connection.
    {
        http_test_proxy proxy(s3rver.port());
        QVERIFY(proxy.listen());
        // The proxy reads the whole put before it answers, so this 408 is about the request itself
        // and not about an idle connection.
        proxy.fail_next(1, 408, "");
        const QString in = fresh_bucket();
        auto package = std::make_shared<amazon_s3_upload_package>("n", "new connection");
        QVERIFY(package->add_dir(root, false, QString()));
        package->set_params(params("/", in));
        package->set_clients(s3_for(proxy.endpoint()), nullptr);
        QTest::ignoreMessage(QtWarningMsg, failed_put);
        start_and_wait(package);
        QCOMPARE(package->get_state(), upload_package_state::error);
        QCOMPARE(package->get_error_string(), QString("1 files failed to upload."));
        QCOMPARE(package->get_failed_files().size(), 1);
        QCOMPARE(proxy.failed(), 1);
        // One request for each of the three files: the failed one was not sent again.
        QCOMPARE(proxy.requests().size(), 3);
        QString error;
        QCOMPARE(s3_test::list_bucket(s3rver.endpoint(), in, &error).size(), 2);
    }

    // A later put on a kept connection that the proxy ends with a 408 after 2 s; the put that
    // goes once more gets a 408 to what the proxy read of it.
    {
        http_test_proxy proxy(s3rver.port());
        QVERIFY(proxy.listen());
        // Two seconds leave the test time to arm the failure below between the first answer and
        // the 408 that ends the connection.
        proxy.time_out_after_answers(2000);
        const QString in = fresh_bucket();
        auto package = std::make_shared<amazon_s3_upload_package>("k", "kept connection");
        QVERIFY(package->add_dir(root, false, QString()));
        package->set_params(params("/", in));
        package->set_clients(s3_for(proxy.endpoint()), nullptr);
        QSignalSpy progress(package.get(), &ov::upload_package::progress);
        QTest::ignoreMessage(QtWarningMsg, failed_put);
        package->process();
        // The first file must be through before the failure is armed. Otherwise its put, on a
        // connection not yet decided, would be the one to receive it.
        QTRY_VERIFY_WITH_TIMEOUT(progress.size() >= 1, test_support::event_wait_ms());
        // The kept connection is already forwarding and does not use this up. The failure waits
        // for the next new connection, which is the one the client opens to repeat the put that
        // the idle 408 cut off.
        proxy.fail_next(1, 408, "");
        QTRY_VERIFY_WITH_TIMEOUT(ended(package), test_support::event_wait_ms());
        QCOMPARE(package->get_state(), upload_package_state::error);
        QCOMPARE(package->get_failed_files().size(), 1);
        // The first file and the one after the failed put arrive; the file between them is lost to
        // the second 408.
        QCOMPARE(package->get_done_files().size(), 2);
        QCOMPARE(proxy.failed(), 1);
        QString error;
        const auto objects = s3_test::list_bucket(s3rver.endpoint(), in, &error);
        QCOMPARE(objects.size(), 2);
        // The name is taken from the package's own list, so the check holds whichever file it was.
        QVERIFY(
            !objects.contains("k/" + QFileInfo(package->get_failed_files().first()).fileName()));
    }
}

void tst_amazon_s3_upload_package::service_refusal_is_not_retried()
{
    const QString root = files("refused");
    s3_test::write_file(root + "/one.jpg", 100, 10);
    s3_test::write_file(root + "/two.jpg", 100, 11);
    http_test_proxy proxy(s3rver.port());
    QVERIFY(proxy.listen());
    auto package = std::make_shared<amazon_s3_upload_package>("", "refused");
    QVERIFY(package->add_dir(root, false, QString()));
    // The server's own answer: the bucket does not exist.
    package->set_params(params("/", "no-such-bucket"));
    package->set_clients(s3_for(proxy.endpoint()), nullptr);

    QSignalSpy changed(package.get(), &ov::upload_package::changed);
    QStringList error_texts;
    // The text of a single file has to be picked up at its progress signal, because at the end the
    // package replaces it with the count of failed files.
    connect(package.get(), &ov::upload_package::progress, this,
        [&] { error_texts << package->get_error_string(); });
    // The patterns end with the server's message, so a line that announced a retry would not match
    // them.
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression("Failed to upload '.*one.jpg': 'The specified bucket does not exist'$"));
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression("Failed to upload '.*two.jpg': 'The specified bucket does not exist'$"));
    start_and_wait(package);
    QCOMPARE(proxy.requests().size(), 2); // one put per file, no retry
    // Two entries, one per file: the refusal of the first did not keep the second from being
    // tried.
    QCOMPARE(error_texts,
        QStringList(
            { "The specified bucket does not exist", "The specified bucket does not exist" }));
    QCOMPARE(package->get_state(), upload_package_state::error);
    QCOMPARE(package->get_error_string(), QString("2 files failed to upload."));
    QCOMPARE(package->get_failed_files().size(), 2);
}

// The endpoint sends the first put on to another server (one that would take it): the package
// fails without retrying, nothing reaches the bucket or the other server, and the error text
// names the endpoint, its region and what S3 means by a redirect.
void tst_amazon_s3_upload_package::redirect_elsewhere_fails_the_package()
{
    const QString root = files("redirected");
    s3_test::write_file(root + "/one.jpg", 5000, 12);
    // Leads to the same s3rver, so a redirect that was followed would succeed. The file would then
    // turn up in the bucket and in this proxy's requests, and the test would notice.
    http_test_proxy elsewhere(s3rver.port());
    QVERIFY(elsewhere.listen());
    http_test_proxy proxy(s3rver.port());
    QVERIFY(proxy.listen());
    const QString in = fresh_bucket();
    // An absolute address with another port, which makes it another server although the host is
    // the same.
    proxy.redirect_next(1, 307, elsewhere.endpoint().toLatin1() + "/" + in.toLatin1() + "/one.jpg");
    auto package = std::make_shared<amazon_s3_upload_package>("", "redirected");
    QVERIFY(package->add_dir(root, false, QString()));
    package->set_params(params("/", in));
    package->set_clients(s3_for(proxy.endpoint()), nullptr);
    // Filled at the progress signal, before the summary of the whole package takes the place of
    // the detailed text.
    QString put_error;
    connect(package.get(), &ov::upload_package::progress, this,
        [&] { put_error = package->get_error_string(); });

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Failed to upload '.*one.jpg': '.*"));
    start_and_wait(package);
    QCOMPARE(package->get_state(), upload_package_state::error);
    QCOMPARE(package->get_failed_files().size(), 1);
    // One request at the endpoint and none at the other address: the redirect was neither retried
    // nor followed.
    QCOMPARE(proxy.requests().size(), 1);
    QCOMPARE(elsewhere.requests().size(), 0);
    QString error;
    // An empty map also results from a failed listing, so the error string is checked right after
    // it.
    QVERIFY(s3_test::list_bucket(s3rver.endpoint(), in, &error).isEmpty());
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The text has to name both addresses and the region, as these are what a user would compare
    // with the settings.
    QVERIFY2(put_error.startsWith("The endpoint " + proxy.endpoint()
                 + " (region us-east-1) "
                   "redirected the request to "
                 + elsewhere.endpoint()),
        qPrintable(put_error));
    QVERIFY2(put_error.contains("bucket is in another region"), qPrintable(put_error));
    QCOMPARE(package->get_error_string(), QString("1 files failed to upload."));
}

// A redirect to the endpoint itself is followed and signed afresh: s3rver checks the signature
// and keeps the file.
void tst_amazon_s3_upload_package::redirect_to_the_endpoint_itself_uploads()
{
    const QString root = files("redirected_home");
    const QString md5 = s3_test::write_file(root + "/one.jpg", 5000, 13);
    http_test_proxy proxy(s3rver.port());
    QVERIFY(proxy.listen());
    const QString in = fresh_bucket();
    // A path without a host is resolved against the address asked, so it leads back to the same
    // proxy, whose single redirect is used up by then.
    proxy.redirect_next(1, 307, "/" + in.toLatin1() + "/one.jpg");
    auto package = std::make_shared<amazon_s3_upload_package>("", "redirected home");
    QVERIFY(package->add_dir(root, false, QString()));
    package->set_params(params("/", in));
    package->set_clients(s3_for(proxy.endpoint()), nullptr);

    start_and_wait(package);
    QVERIFY2(package->get_state() == upload_package_state::done,
        qPrintable(package->get_error_string()));
    // Two requests came in but one was forwarded: the proxy answered the first itself with the
    // redirect.
    QCOMPARE(proxy.requests().size(), 2);
    QCOMPARE(proxy.forwarded(), 1);
    QString error;
    const auto objects = s3_test::list_bucket(s3rver.endpoint(), in, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // s3rver accepted the second request, so it carried a signature of its own that is valid for
    // it, and its body was sent again from the beginning.
    QCOMPARE(objects.value("one.jpg").etag, md5);
}

// The put in flight completes and is counted; only then does the package report paused.
void tst_amazon_s3_upload_package::pause_waits_for_the_put_in_flight()
{
    const QString root = files("pause");
    for (int i = 0; i < 3; ++i)
        s3_test::write_file(root + QStringLiteral("/%1.jpg").arg(i), 20000, 20 + i);
    http_test_proxy proxy(s3rver.port());
    QVERIFY(proxy.listen());
    // Switched on before the start, so the answer to the first put is caught and the put stays in
    // flight for as long as the test needs.
    proxy.hold(true);
    auto package = std::make_shared<amazon_s3_upload_package>("pause", "pause");
    QVERIFY(package->add_dir(root, false, QString()));
    const QString in = fresh_bucket();
    package->set_params(params("/", in));
    package->set_clients(s3_for(proxy.endpoint()), nullptr);

    package->process();
    // The proxy has seen the head, so the put is under way; its outcome cannot come before the
    // hold ends.
    QTRY_COMPARE_WITH_TIMEOUT(proxy.requests().size(), 1, test_support::event_wait_ms());
    QVERIFY(package->is_request_in_flight());
    package->pause();
    // A pause does not break off the put. Until the outcome is known the package still counts as
    // uploading.
    QCOMPARE(package->get_state(), upload_package_state::uploading);
    proxy.hold(false);
    QTRY_COMPARE_WITH_TIMEOUT(
        package->get_state(), upload_package_state::paused, test_support::event_wait_ms());
    // The file in flight was finished and counted, so a later resume begins with the second one.
    QCOMPARE(package->get_done_files(), QStringList { root + "/0.jpg" });
    QVERIFY(!package->is_request_in_flight());
    // No further put was started between the outcome and the pause.
    QCOMPARE(proxy.requests().size(), 1);
    QString error;
    QCOMPARE(s3_test::list_bucket(s3rver.endpoint(), in, &error).size(), 1);

    // A paused package stays where it is until it is resumed.
    QVERIFY(package->can_resume());
    // Created after the pause has taken effect, so its first entry belongs to the resume.
    QSignalSpy states(package.get(), &ov::upload_package::state_changed);
    package->resume();
    // Shown as uploading again at once, so the queue does not let it be removed meanwhile.
    QCOMPARE(package->get_state(), upload_package_state::uploading);
    QTRY_VERIFY_WITH_TIMEOUT(ended(package), test_support::event_wait_ms());
    QCOMPARE(package->get_state(), upload_package_state::done);
    // One put before the pause and two after it; the first file was not sent again.
    QCOMPARE(proxy.requests().size(), 3);
    QCOMPARE(s3_test::list_bucket(s3rver.endpoint(), in, &error).size(), 3);
    QCOMPARE(states.first().at(1).value<upload_package_state>(), upload_package_state::uploading);
}

void tst_amazon_s3_upload_package::resume_before_the_outcome_puts_each_file_once()
{
    const QString root = files("resume");
    for (int i = 0; i < 3; ++i)
        s3_test::write_file(root + QStringLiteral("/%1.jpg").arg(i), 1000, 30 + i);
    http_test_proxy proxy(s3rver.port());
    QVERIFY(proxy.listen());
    // Keeps the first put open while the package is paused and resumed below.
    proxy.hold(true);
    auto package = std::make_shared<amazon_s3_upload_package>("resume", "resume");
    QVERIFY(package->add_dir(root, false, QString()));
    package->set_params(params("/", fresh_bucket()));
    package->set_clients(s3_for(proxy.endpoint()), nullptr);

    package->process();
    QTRY_COMPARE_WITH_TIMEOUT(proxy.requests().size(), 1, test_support::event_wait_ms());
    package->pause();
    package->resume();
    package->pause();
    package->resume();
    // Gives anything that the resumes may have queued a chance to run. A second put started next
    // to the open one would be seen in the count that follows.
    QCoreApplication::processEvents();
    QCOMPARE(proxy.requests().size(), 1);
    proxy.hold(false);
    QTRY_VERIFY_WITH_TIMEOUT(ended(package), test_support::event_wait_ms());
    QCOMPARE(package->get_state(), upload_package_state::done);
    QStringList paths;
    for (const auto& request : proxy.requests())
        paths << QString::fromLatin1(request.path);
    QCOMPARE(paths.size(), 3);
    // The call returns how many entries it removed, so 0 means that the three paths are all
    // different.
    QCOMPARE(paths.removeDuplicates(), 0);
}

// The outcome of a put may arrive after the queue has dropped the package: it goes nowhere.
void tst_amazon_s3_upload_package::package_gone_before_the_outcome()
{
    const QString root = files("gone");
    s3_test::write_file(root + "/a.jpg", 1000, 40);
    s3_test::write_file(root + "/b.jpg", 1000, 41);
    http_test_proxy proxy(s3rver.port());
    QVERIFY(proxy.listen());
    proxy.hold(true);
    // Lives outside the block below and so outlasts the package; it is what receives the answer
    // later.
    const auto client = s3_for(proxy.endpoint());
    {
        // The block ends while the put is still waiting for its answer, and the last pointer of
        // the test goes with it.
        auto package = std::make_shared<amazon_s3_upload_package>("gone", "gone");
        QVERIFY(package->add_file(root + "/a.jpg", root));
        package->set_params(params("/", fresh_bucket()));
        package->set_clients(client, nullptr);
        package->process();
        QTRY_COMPARE_WITH_TIMEOUT(proxy.requests().size(), 1, test_support::event_wait_ms());
    }
    // Lets the answer go now that its package is gone.
    proxy.hold(false);
    // A later package on the same client gets its own outcome, and only its own.
    auto next = std::make_shared<amazon_s3_upload_package>("next", "next");
    QVERIFY(next->add_file(root + "/b.jpg", root));
    next->set_params(params("/", fresh_bucket()));
    next->set_clients(client, nullptr);
    QSignalSpy progress(next.get(), &ov::upload_package::progress);
    start_and_wait(next);
    QCOMPARE(next->get_state(), upload_package_state::done);
    // The package has one file and so gets one signal. A second one would mean that the outcome of
    // the earlier put had been delivered here.
    QCOMPARE(progress.size(), 1);
}

void tst_amazon_s3_upload_package::without_credentials_the_package_fails()
{
    const QString root = files("nokeys");
    s3_test::write_file(root + "/a.jpg", 10, 50);

    // No client at all: the provider had no keys and no region.
    auto package = std::make_shared<amazon_s3_upload_package>("p", "no client");
    QVERIFY(package->add_file(root + "/a.jpg", root));
    package->set_params(params());
    package->set_clients(nullptr, nullptr, "No access key, secret key and region are set.");
    // Two messages are expected here: a critical one about the missing client and a warning with
    // the reason the user sees.
    QTest::ignoreMessage(QtCriticalMsg,
        "void ov::amazon_s3_upload_package::upload_one_file() called without a S3Client instance.");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot upload to Amazon S3"));
    start_and_wait(package);
    QCOMPARE(package->get_state(), upload_package_state::error);
    // The reason handed to set_clients becomes part of the text, so the user learns what is
    // missing in the settings.
    QCOMPARE(package->get_error_string(),
        QString("Cannot upload to Amazon S3: No access key, secret key and region are set."));
    QVERIFY(package->can_restart());

    // A client whose secret key is empty.
    ov::aws_client_configuration c;
    // Region and endpoint are both given, so the empty secret key is the one thing wrong.
    c.region = "us-east-1";
    c.endpoint_override = s3rver.endpoint();
    auto keyless = std::make_shared<amazon_s3_upload_package>("p", "keyless");
    QVERIFY(keyless->add_file(root + "/a.jpg", root));
    keyless->set_params(params());
    keyless->set_clients(
        std::make_shared<ov::s3_client>(ov::aws_credentials("S3RVER", QByteArray()), c), nullptr);
    // No critical message this time, as there is a client; it is the client's keys that are
    // refused.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot upload to Amazon S3"));
    start_and_wait(keyless);
    QCOMPARE(keyless->get_state(), upload_package_state::error);
    QCOMPARE(keyless->get_error_string(),
        QString("Cannot upload to Amazon S3: The access key or the secret key is missing."));
}

void tst_amazon_s3_upload_package::state_file_round_trip()
{
    const QString root = files("state");
    s3_test::write_file(root + "/a.jpg", 10, 60);
    s3_test::write_file(root + "/left/b.jpg", 10, 61);
    auto package = std::make_shared<amazon_s3_upload_package>(QString("präfix/"), "Originals ä");
    QVERIFY(package->add_dir(root, true, QString()));
    package->set_auto_clean_uuid("uuid-1");
    package->send_sns_notification(true);
    package->set_placeholder_values({ { 'p', "Projekt" } });
    // The parameters are set to values that differ from the defaults, so a field lost in the file
    // would show up as a difference.
    QVariantMap p = params("/", "saved-bucket");
    p["sns_enabled"] = true;
    p["sns_arn"] = "arn:aws:sns:eu-central-1:1:t";
    package->set_params(p);

    QTemporaryDir folder;
    // The number is the package's place in the queue; padded to three digits it begins the file
    // name, 7 giving "007-".
    QVERIFY(package->save(folder.path(), 7));
    const QString name = ov::upload_state_file::file_name(7, "Originals ä");
    QVERIFY(name.startsWith("007-"));
    QFile file(folder.filePath(name));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file is read as plain JSON first. Its member names and the number used for the state are
    // what later starts rely on, so a renamed member must fail here even if save and load still
    // agree with each other.
    const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(json.value("prefix").toString(), QString("präfix/"));
    QCOMPARE(json.value("id").toString(), QString("Originals ä"));
    QCOMPARE(json.value("state").toInt(), 0);
    QCOMPARE(json.value("relative_files").toArray().size(), 2);
    // Files from the subfolder come before those of the root, so "left/b.jpg" precedes "a.jpg".
    QCOMPARE(json.value("relative_files").toArray().at(0).toString(), QString("left/b.jpg"));
    QCOMPARE(json.value("current_file_index").toInt(), 0);
    QCOMPARE(
        json.value("upload_params").toObject().value("bucket").toString(), QString("saved-bucket"));
    QCOMPARE(json.value("auto_clean_uuid").toString(), QString("uuid-1"));
    QCOMPARE(json.value("sns_enabled").toBool(), true);
    // The placeholder was set under a single character, which becomes a string as the member name
    // in JSON.
    QCOMPARE(
        json.value("userdata").toObject().value("placeholders").toObject().value("p").toString(),
        QString("Projekt"));
    QVERIFY(json.contains("done_files") && json.contains("failed_files"));

    const auto loaded = amazon_s3_upload_package::load(folder.filePath(name));
    // load gives an empty pointer on failure, so this has to be checked before the pointer is
    // used.
    QVERIFY(loaded);
    QVERIFY(loaded->is_restored());
    QCOMPARE(loaded->get_id(), package->get_id());
    QCOMPARE(loaded->get_prefix(), package->get_prefix());
    QCOMPARE(loaded->get_local_files(), package->get_local_files());
    QCOMPARE(loaded->get_relative_files(), package->get_relative_files());
    QCOMPARE(loaded->get_upload_params(), package->get_upload_params());
    QCOMPARE(loaded->get_auto_clean_uuid(), QString("uuid-1"));
    QCOMPARE(loaded->get_userdata(), package->get_userdata());
    QVERIFY(loaded->get_notification_flag());
    // A package saved before it began comes back waiting, and for the same reason offers no
    // restart.
    QCOMPARE(loaded->get_state(), upload_package_state::waiting);
    QVERIFY(!loaded->can_restart());

    // A local file gone since (a later finalisation of the product replaced its folder): the
    // package comes back failed, restartable, and says which file is gone.
    QVERIFY(QFile::remove(root + "/a.jpg"));
    QTest::ignoreMessage(QtWarningMsg,
        qPrintable(QString("Saved upload Originals ä cannot be sent: %1/a.jpg is no longer there")
                       .arg(root)));
    // The same state file is read a second time; what has changed is the disk, so the check of the
    // local files belongs to the loading.
    const auto broken = amazon_s3_upload_package::load(folder.filePath(name));
    QVERIFY(broken);
    QCOMPARE(broken->get_state(), upload_package_state::error);
    // The path is shown to the user in the platform's own notation, which is why the expected text
    // converts it.
    QCOMPARE(broken->get_error_string(),
        QString("The file %1 is no longer there.").arg(QDir::toNativeSeparators(root + "/a.jpg")));
    QVERIFY(broken->can_restart());

    // A path without a file gives an empty pointer, not an empty package.
    QVERIFY(!amazon_s3_upload_package::load(folder.filePath("missing.item")));
}

// A package that failed before a restart comes back with the reason it failed, and a prefix
// holding a NUL comes back with all of its bytes.
void tst_amazon_s3_upload_package::failed_package_comes_back_with_its_reason_and_whole_prefix()
{
    const QString root = files("reason");
    s3_test::write_file(root + "/a.jpg", 10, 70);
    // Built piece by piece because a NUL in a literal would end it: 3 + 1 + 4 characters, 8 in
    // all.
    const QString prefix = QString("pre") + QChar(0) + QString("fix/");
    auto package = std::make_shared<amazon_s3_upload_package>(prefix, "failed one");
    QVERIFY(package->add_file(root + "/a.jpg", root));
    // Makes sure that the NUL survived the constructor before the file is blamed for losing it.
    QCOMPARE(package->get_prefix().size(), 8);
    package->set_params(params());
    package->set_clients(nullptr, nullptr, "No access key, secret key and region are set.");
    QTest::ignoreMessage(QtCriticalMsg,
        "void ov::amazon_s3_upload_package::upload_one_file() called without a S3Client instance.");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot upload to Amazon S3"));
    // Failing for want of a client is the quickest way to a package in the error state, with no
    // server involved.
    start_and_wait(package);
    QCOMPARE(package->get_state(), upload_package_state::error);

    QTemporaryDir folder;
    QVERIFY(package->save(folder.path(), 3));
    const auto loaded = amazon_s3_upload_package::load(
        folder.filePath(ov::upload_state_file::file_name(3, "failed one")));
    QVERIFY(loaded);
    QCOMPARE(loaded->get_state(), upload_package_state::error);
    // The text is the one from before the save and not a general message, so it must have been
    // written to the file.
    QCOMPARE(loaded->get_error_string(),
        QString("Cannot upload to Amazon S3: No access key, secret key and region are set."));
    // The length is given explicitly, since without it the comparison value would stop at the NUL
    // after 3 bytes.
    QCOMPARE(loaded->get_prefix(), QByteArray("pre\0fix/", 8));
}

void tst_amazon_s3_upload_package::state_file_damaged_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("warning");

    // Each row pairs one kind of damage with a part of the warning it must cause. A row with valid
    // JSON breaks a single rule, so it shows that this rule is checked by itself.
    QTest::newRow("not json") << QByteArray("{ nope") << "Can't read saved state";
    // One file and index 2: the index points beyond even the place after the last file.
    QTest::newRow("index past the end")
        << QByteArray(R"({"local_files":["/a"],"relative_files":["a"],"current_file_index":2})")
        << "outside the package";
    QTest::newRow("negative index")
        << QByteArray(R"({"local_files":[],"relative_files":[],"current_file_index":-1})")
        << "outside the package";
    // The two lists belong together entry by entry; with two local files and one relative path the
    // second file would have no key.
    QTest::newRow("lists do not pair")
        << QByteArray(R"({"local_files":["/a","/b"],"relative_files":["a"]})") << "wrong type";
    QTest::newRow("done files not strings") << QByteArray(R"({"done_files":[1]})") << "wrong type";
    QTest::newRow("params not an object") << QByteArray(R"({"upload_params":"x"})") << "wrong type";
    // 9 is no state of a package.
    QTest::newRow("state unknown") << QByteArray(R"({"state":9})") << "wrong type";
    // Two files done out of one: each list is well formed by itself, and the contradiction shows
    // when their sizes are compared.
    QTest::newRow("more files done than the package has")
        << QByteArray(R"({"local_files":["/a"],"relative_files":["a"],"done_files":["a","b"]})")
        << "more files are done than the package has";
    // Keys Qt takes for one though their texts differ: Qt would keep the first list for ever.
    const QByteArray usable = R"({"local_files":[],"relative_files":[]})";
    // These rows end in the same warning as text that is no JSON at all, so such a file is turned
    // away before its members are looked at.
    QTest::newRow("byte order mark spelt twice")
        << json_keys_twice::with_members(usable, json_keys_twice::byte_order_mark_spelt_twice())
        << "Can't read saved state";
    QTest::newRow("NUL at the same place")
        << json_keys_twice::with_members(usable, json_keys_twice::nul_at_the_same_place())
        << "Can't read saved state";
}

// Keys that only look alike are two keys: the state file is read.
void tst_amazon_s3_upload_package::state_file_with_keys_that_only_look_alike()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("001-1.item");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The counterpart of the two last rows of the damaged files: the refusal must not reach so far
    // that a file with merely similar keys is lost.
    file.write(
        json_keys_twice::with_members(R"({"local_files":[],"relative_files":[],"prefix":"p/"})",
            json_keys_twice::byte_order_mark_before_a_key()));
    file.close();
    const auto loaded = amazon_s3_upload_package::load(path);
    QVERIFY(loaded);
    // The prefix shows that the members were really read and that the package is not an empty one.
    QCOMPARE(loaded->get_prefix(), QByteArray("p/"));
}

void tst_amazon_s3_upload_package::state_file_damaged()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, warning);
    QTemporaryDir folder;
    const QString path = folder.filePath("001-1.item");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Closing writes out what is still buffered, so load finds the whole content.
    file.close();
    // Escaped, so the text is looked for literally, and without anchors, so it may stand anywhere
    // in the warning.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    QVERIFY(!amazon_s3_upload_package::load(path));
}

// Saved after its first file, read back at the next start: it goes on with the second file,
// into the bucket it was queued for, whatever the provider's settings say now.
void tst_amazon_s3_upload_package::restored_package_continues_and_keeps_its_parameters()
{
    const QString root = files("restore");
    for (int i = 0; i < 3; ++i)
        s3_test::write_file(root + QStringLiteral("/%1.jpg").arg(i), 100, 70 + i);
    http_test_proxy proxy(s3rver.port());
    QVERIFY(proxy.listen());
    const QString saved_bucket = fresh_bucket();
    auto package = std::make_shared<amazon_s3_upload_package>("restore", "restore");
    QVERIFY(package->add_dir(root, false, QString()));
    package->set_params(params("/", saved_bucket));
    package->set_clients(s3_for(proxy.endpoint()), nullptr);
    package->pause(); // stops after the first file
    package->process();
    // The pause was asked for before the start and still let one file through, since a package
    // pauses between files.
    QTRY_COMPARE_WITH_TIMEOUT(
        package->get_state(), upload_package_state::paused, test_support::event_wait_ms());
    // The index names the next file to send: 0.jpg is done, and position 1 is 1.jpg.
    QCOMPARE(package->get_current_file_index(), 1);

    QTemporaryDir folder;
    QVERIFY(package->save(folder.path(), 1));
    package.reset();
    const auto restored = amazon_s3_upload_package::load(
        folder.filePath(ov::upload_state_file::file_name(1, "restore")));
    QVERIFY(restored);
    // The pause is part of what is saved; a package stopped by the user does not start by itself
    // after a restart.
    QCOMPARE(restored->get_state(), upload_package_state::paused);
    restored->set_params(params("-", "another-bucket")); // ignored: it has its own
    QCOMPARE(restored->get_upload_params().value("bucket").toString(), saved_bucket);
    // Clients are not part of the state file, so a restored package needs them set again before it
    // can send.
    restored->set_clients(s3_for(proxy.endpoint()), nullptr);
    start_and_wait(restored);
    QCOMPARE(restored->get_state(), upload_package_state::done);
    QCOMPARE(restored->get_done_files().size(), 3);
    // One request before the save and two after it, all through the same proxy.
    QCOMPARE(proxy.requests().size(), 3); // the first file is not put again
    QString error;
    // All three lie in the saved bucket with "/" between prefix and name, so neither the other
    // bucket nor the "-" was taken over.
    QCOMPARE(QStringList(s3_test::list_bucket(s3rver.endpoint(), saved_bucket, &error).keys()),
        QStringList({ "restore/0.jpg", "restore/1.jpg", "restore/2.jpg" }));

    // A state file without parameters takes those of the provider that queues it again.
    auto bare = std::make_shared<amazon_s3_upload_package>("bare", "bare");
    // Saved without set_params ever being called, so the file has no parameters to come back with.
    QVERIFY(bare->save(folder.path(), 2));
    const auto reread = amazon_s3_upload_package::load(
        folder.filePath(ov::upload_state_file::file_name(2, "bare")));
    QVERIFY(reread && reread->get_upload_params().isEmpty());
    reread->set_params(params("/", "taken"));
    QCOMPARE(reread->get_upload_params().value("bucket").toString(), QString("taken"));
}

void tst_amazon_s3_upload_package::notification_data()
{
    // A notification needs the package's flag, the setting, a template, a topic and a client. The
    // rows take these away one at a time and then let the service fail.
    QTest::addColumn<bool>("flag");
    QTest::addColumn<bool>("sns_enabled");
    QTest::addColumn<QString>("arn");
    QTest::addColumn<QString>("message_template");
    QTest::addColumn<bool>("with_client");
    QTest::addColumn<QStringList>("sim_options");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("published");
    QTest::addColumn<QString>("error_text");
    QTest::addColumn<bool>("done");

    const QString arn = "arn:aws:sns:eu-central-1:123456789012:uploads";
    // Has both kinds of percent sign: "%%" stands for one sign, and "%x", which names no
    // placeholder, has to stay as it is. The umlauts and the plus sign test the encoding of the
    // form.
    const QString message = "Upload 100%% done %x für Müller + Söhne";
    QTest::newRow("published") << true << true << arn << message << true << QStringList() << 1
                               << "Upload 100% done %x für Müller + Söhne" << QString() << true;
    // Not wanting a notification is no error: nothing is sent and the package ends done.
    QTest::newRow("flag off") << false << true << arn << message << true << QStringList() << 0
                              << QString() << QString() << true;
    QTest::newRow("switched off in settings")
        << true << false << arn << message << true << QStringList() << 0 << QString() << QString()
        << true;
    // An empty template also means that nothing is to be said, so this ends done, unlike the empty
    // topic in the next row, where a message exists but has nowhere to go.
    QTest::newRow("empty template") << true << true << arn << QString() << true << QStringList()
                                    << 0 << QString() << QString() << true;
    QTest::newRow("empty topic") << true << true << QString() << message << true << QStringList()
                                 << 0 << QString()
                                 << "Failed to send SNS notification: SNS ARN is empty." << false;
    QTest::newRow("no client") << true << true << arn << message << false << QStringList() << 0
                               << QString()
                               << "Failed to send SNS notification: SNSClient instance missing."
                               << false;
    // The last failure's text stays, as it does for a put that succeeded on a retry.
    QTest::newRow("5 failures then published")
        << true << true << arn << "x" << true << QStringList { "--fail", "5" } << 6 << "x"
        << "The request failed on purpose." << true;
    // The first attempt and five retries use up all six failures, so six requests are recorded and
    // none is published.
    QTest::newRow("6 failures")
        << true << true << arn << "x" << true << QStringList { "--fail", "6" } << 6 << QString()
        << "Failed to send SNS notification: 'The request failed on purpose.'" << false;
    // A 400 will not get better by asking again, so a single request is expected, and the
    // service's own message ends up in the error text.
    QTest::newRow("refused") << true << true << arn << "x" << true
                             << QStringList { "--fail", "1", "--fail-status", "400", "--fail-code",
                                    "InvalidParameter", "--fail-message",
                                    "Invalid parameter: TopicArn" }
                             << 1 << QString()
                             << "Failed to send SNS notification: 'Invalid parameter: TopicArn'"
                             << false;
}

void tst_amazon_s3_upload_package::notification()
{
    QFETCH(bool, flag);
    QFETCH(bool, sns_enabled);
    QFETCH(QString, arn);
    QFETCH(QString, message_template);
    QFETCH(bool, with_client);
    QFETCH(QStringList, sim_options);
    QFETCH(int, requests);
    QFETCH(QString, published);
    QFETCH(QString, error_text);
    QFETCH(bool, done);

    // Comes first, since it also settles where the record lies and which port the client has to
    // use.
    QVERIFY2(fresh_sns(sim_options), qPrintable(sns.error()));
    const QString record = sns_record;

    const QString root = files(QStringLiteral("sns_%1").arg(QTest::currentDataTag()));
    s3_test::write_file(root + "/a.jpg", 10, 80);
    auto package = std::make_shared<amazon_s3_upload_package>("sns", "sns package");
    QVERIFY(package->add_file(root + "/a.jpg", root));
    package->send_sns_notification(flag);
    QVariantMap p = params("/", fresh_bucket());
    p["sns_enabled"] = sns_enabled;
    p["sns_arn"] = arn;
    p["sns_message_template"] = message_template;
    package->set_params(p);
    package->set_clients(
        s3_for(s3rver.endpoint()), with_client ? sns_for(sns.endpoint()) : nullptr);
    // The message with "%x" is used as a mark of the row that publishes at the first attempt, so
    // the log line is demanded there. The row that succeeds after failures uses another template
    // and is not held to it.
    if (flag && sns_enabled && message_template.contains("%x") && with_client && !arn.isEmpty())
        QTest::ignoreMessage(QtInfoMsg, "Sent SNS notification for package 'sns package'.");
    start_and_wait(package);

    QList<QJsonObject> seen;
    QFile file(record);
    // A record that does not exist is no failure here: the list stays empty and fits the rows that
    // expect 0 requests.
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.isEmpty())
                seen << QJsonDocument::fromJson(line).object();
        }
    }
    // Failed attempts are recorded as well, so this counts attempts and not messages that were
    // delivered.
    QCOMPARE(seen.size(), requests);
    for (const QJsonObject& request : seen) {
        QCOMPARE(request.value("action").toString(), QString("Publish"));
        QCOMPARE(request.value("topic_arn").toString(), arn);
        QCOMPARE(request.value("version").toString(), QString("2010-03-31"));
        QVERIFY2(request.value("signature_ok").toBool(), "the stand-in's botocore disagrees");
    }
    // The last request is the one that got through; those before it, if there are any, were
    // refused on purpose.
    if (!published.isEmpty())
        QCOMPARE(seen.last().value("message").toString(), published);
    QCOMPARE(package->get_error_string(), error_text);
    // The file itself is uploaded in all rows, so an error state here comes from the notification
    // alone.
    QCOMPARE(package->get_state(), done ? upload_package_state::done : upload_package_state::error);
}

// The publish goes out while this thread goes on with its events: the proxy in front of the
// stand-in runs on this very thread and holds the answer back, so a publish that waited for its
// answer here would never see one.
void tst_amazon_s3_upload_package::notification_leaves_the_event_loop_running()
{
    QVERIFY2(fresh_sns(), qPrintable(sns.error()));
    const QString record = sns_record;
    http_test_proxy proxy(sns.port());
    QVERIFY(proxy.listen());
    proxy.hold(true);

    const QString root = files("sns_event_loop");
    s3_test::write_file(root + "/a.jpg", 10, 81);
    auto package = std::make_shared<amazon_s3_upload_package>("sns", "held sns package");
    QVERIFY(package->add_file(root + "/a.jpg", root));
    package->send_sns_notification(true);
    QVariantMap p = params("/", fresh_bucket());
    p["sns_enabled"] = true;
    p["sns_arn"] = "arn:aws:sns:eu-central-1:000000000000:shots";
    p["sns_message_template"] = "done 100%%";
    package->set_params(p);
    package->set_clients(s3_for(s3rver.endpoint()), sns_for(proxy.endpoint()));

    package->process();
    // The one request seen here is the publish, which the package sends after its last file.
    QTRY_COMPARE_WITH_TIMEOUT(proxy.requests().size(), 1, test_support::event_wait_ms());
    QCOMPARE(proxy.requests().first().method, QByteArray("POST"));
    // The put is done and the publish is on its way; timers of this thread still fire.
    QCOMPARE(package->get_done_files().size(), 1);
    QCOMPARE(package->get_state(), upload_package_state::uploading);
    // A timer of 0 ms fires as soon as the event loop turns, so it tells a running loop from a
    // blocked one within the wait below.
    bool timer_fired = false;
    QTimer::singleShot(0, [&timer_fired] { timer_fired = true; });
    QTRY_VERIFY_WITH_TIMEOUT(timer_fired, test_support::event_wait_ms());
    // The timer ran while the answer was still held, so the package cannot have finished in the
    // meantime.
    QCOMPARE(package->get_state(), upload_package_state::uploading);

    proxy.hold(false);
    QTRY_VERIFY_WITH_TIMEOUT(ended(package), test_support::event_wait_ms());
    QCOMPARE(package->get_state(), upload_package_state::done);
    QCOMPARE(proxy.requests().size(), 1);
    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The record was emptied by the reset, so its first line is this publish.
    const QJsonObject seen = QJsonDocument::fromJson(file.readAll().split('\n').first()).object();
    // The template "done 100%%" has become "done 100%".
    QCOMPARE(seen.value("message").toString(), QString("done 100%"));
    QVERIFY2(seen.value("signature_ok").toBool(), "the stand-in's botocore disagrees");
}

// The file is streamed from disk: the process grows by far less than the file's size.
void tst_amazon_s3_upload_package::large_file_streams_with_flat_memory()
{
    const qint64 size = 200ll * 1024 * 1024;
    const QString path = files("large/big.bin");
    // Written before the measurement begins, so the memory this takes does not count as growth of
    // the upload.
    const QString md5 = s3_test::write_file(path, size, 90);
    auto package = std::make_shared<amazon_s3_upload_package>("large", "large");
    QVERIFY(package->add_file(path, files("large")));
    const QString in = fresh_bucket();
    package->set_params(params("/", in));
    package->set_clients(s3_for(s3rver.endpoint()), nullptr);

    // The order matters: first the peak is lowered, then it is read as the starting value, and the
    // upload comes after both.
    QVERIFY(reset_peak_rss());
    const qint64 before = peak_rss();
    QVERIFY(before > 0);
    start_and_wait(package);
    // A difference of two peaks, so it shows the highest point reached during the upload and not
    // just what is left at its end.
    const qint64 grown = peak_rss() - before;
    QCOMPARE(package->get_state(), upload_package_state::done);
    qInfo("A 200 MB upload grew the peak memory by %lld MB", grown / (1024 * 1024));
    // A quarter of the file is about 50 MB. That leaves room for buffers, while reading the whole
    // file into memory would exceed it four times over.
    QVERIFY2(grown < size / 4,
        qPrintable(QStringLiteral("the peak grew by %1 MB").arg(grown / (1024 * 1024))));
    QString error;
    const auto objects = s3_test::list_bucket(s3rver.endpoint(), in, &error);
    QCOMPARE(objects.value("large/big.bin").size, size);
    // The size alone would not notice blocks swapped or repeated; the checksum does, as each
    // megabyte of the file carries its own number.
    QCOMPARE(objects.value("large/big.bin").etag, md5);
}

// Creates a QCoreApplication without a GUI, which supplies the event loop the proxies and waits
// depend on, and whose end also ends the listing helper.
QTEST_GUILESS_MAIN(tst_amazon_s3_upload_package)
#include "tst_amazon_s3_upload_package.moc"

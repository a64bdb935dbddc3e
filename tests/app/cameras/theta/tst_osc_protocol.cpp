// What the connector sends for the operator's choices, which camera options it updates, and how
// it reads every reply, wrong ones included.
#include "cameras/theta/osc_protocol.h"
#include "cameras/theta/ricoh_theta_options.h"
#include "support/json_keys_twice.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QtTest>

using ricoh_theta::option_choice;

// Lets a test table have a column of option_choice. The macro has to stand outside any namespace
// and before the first use of the type in a variant.
Q_DECLARE_METATYPE(option_choice)

namespace {

// shutter and ev are positions in the connector's tables, not values, and kelvin counts hundreds:
// 45 stands for 4500 K.
option_choice choice(
    bool manual_exposure, int shutter, int ev, bool manual_wb, int kelvin, const QString& model)
{
    option_choice c;
    c.use_manual_exposure = manual_exposure;
    c.shutter_speed = shutter;
    c.ev = ev;
    c.use_manual_white_balance = manual_wb;
    c.color_temperature = kelvin;
    c.model = model;
    return c;
}

// Adds the three options that go out with every choice, so the table rows list just what differs.
// more is a copy, and a QJsonObject sorts its keys, so the order of insertion does not affect a
// comparison.
QJsonObject always(QJsonObject more)
{
    more.insert("iso", 64);
    more.insert("offDelay", 0);
    more.insert("sleepDelay", 65535);
    return more;
}

// JSON written with single quotes, to keep the tables readable.
QByteArray j(const char* text)
{
    // Every single quote is replaced, so the text cannot contain an apostrophe inside a value.
    return QByteArray(text).replace('\'', '"');
}

// Gives equal objects equal bytes, since keys come out sorted and without spacing.
QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// Follows one exchange in both directions: the operator's choice becomes wanted options, these are
// compared with what the camera reports, and the readers turn reply bodies into values or an error
// text. Everything works on bytes and JSON objects, so no camera or network is involved.
class tst_osc_protocol : public QObject {
    Q_OBJECT

private slots:
    void wanted_options_data()
    {
        QTest::addColumn<option_choice>("chosen");
        QTest::addColumn<QJsonObject>("expected");
        // With automatic exposure the compensation is sent and program 9 chosen. Manual exposure,
        // in the rows below, sends program 1 and a shutter speed in its place.
        QTest::newRow("defaults") << option_choice()
                                  << always({ { "exposureCompensation", 0 },
                                         { "exposureProgram", 9 }, { "whiteBalance", "auto" } });
        QTest::newRow("manual exposure, V: no aperture")
            << choice(true, 44, 0, false, 45, "V")
            << always({ { "exposureProgram", 1 }, { "shutterSpeed", 1.0 },
                   { "whiteBalance", "auto" } });
        // The model decides whether an aperture is sent: Z1 gets 3.5, V gets none. Shutter index 0
        // is held as a float, so the expected number is 0.00004f widened to double, not the
        // decimal 0.00004.
        QTest::newRow("manual exposure, Z1: aperture 3.5")
            << choice(true, 0, 0, false, 45, "Z1")
            << always({ { "aperture", 3.5 }, { "exposureProgram", 1 },
                   { "shutterSpeed", double(0.00004f) }, { "whiteBalance", "auto" } });
        QTest::newRow("shutter index 61 is one second")
            << choice(true, 61, 0, false, 45, "V")
            << always({ { "exposureProgram", 1 }, { "shutterSpeed", 1.0 },
                   { "whiteBalance", "auto" } });
        // No table has a position -1, so the index must be checked before the lookup. The
        // substitute is 1.0, the same value that index 44 gives.
        QTest::newRow("shutter index -1 is one second")
            << choice(true, -1, 0, false, 45, "V")
            << always({ { "exposureProgram", 1 }, { "shutterSpeed", 1.0 },
                   { "whiteBalance", "auto" } });
        // Widening -1.7f gives -1.7000000476837158, which is not the double -1.7, so the expected
        // value has to take the same route through float.
        QTest::newRow("-5 is the single-precision -1.7")
            << choice(false, 44, -5, false, 45, "Z1")
            << always({ { "exposureCompensation", double(-1.7f) }, { "exposureProgram", 9 },
                   { "whiteBalance", "auto" } });
        QTest::newRow("ev outside the table is 0")
            << choice(false, 44, 7, false, 45, "Z1")
            << always({ { "exposureCompensation", 0 }, { "exposureProgram", 9 },
                   { "whiteBalance", "auto" } });
        // whiteBalance holds the name of the option that carries the temperature, and that option
        // gets 45 * 100 = 4500. Without manual white balance the temperature is not sent at all.
        QTest::newRow("manual white balance 4500 K")
            << choice(false, 44, 0, true, 45, "Z1")
            << always({ { "_colorTemperature", 4500 }, { "exposureCompensation", 0 },
                   { "exposureProgram", 9 }, { "whiteBalance", "_colorTemperature" } });
        // z1 does not match Z1, so the aperture is left out.
        QTest::newRow("model names compare exactly")
            << choice(true, 44, 0, false, 45, "z1")
            << always({ { "exposureProgram", 1 }, { "shutterSpeed", 1.0 },
                   { "whiteBalance", "auto" } });
    }
    void wanted_options()
    {
        QFETCH(option_choice, chosen);
        QFETCH(QJsonObject, expected);
        // Whole objects are compared, so an option too many fails the test just as a missing one
        // does.
        QCOMPARE(ricoh_theta::wanted_options(chosen), expected);
    }

    void single_precision_values_go_out_widened()
    {
        option_choice c;
        c.ev = 1;
        const QByteArray body = osc::set_options_body(ricoh_theta::wanted_options(c));
        // Looks at the text that is sent. ev 1 is 0.3f, which needs all these digits to survive as
        // a double; a shortened 0.3 would be a different number to a receiver that compares
        // exactly.
        QVERIFY2(body.contains("\"exposureCompensation\": 0.30000001192092896"), body.constData());
    }

    void options_needing_update_data()
    {
        QTest::addColumn<QJsonObject>("current");
        QTest::addColumn<QJsonObject>("wanted");
        QTest::addColumn<QJsonObject>("update");
        // The update holds the options that are in both objects with different values, taken from
        // wanted.
        const QJsonObject wanted { { "iso", 64 }, { "whiteBalance", "auto" },
            { "exposureCompensation", double(0.3f) } };
        QTest::newRow("all equal") << wanted << wanted << QJsonObject();
        // JSON has a single number type, so 64 and 64.0 are the same value and cause no update.
        QTest::newRow("a whole number written with a fraction is equal")
            << QJsonObject { { "iso", 64.0 } } << wanted << QJsonObject();
        // The comparison is exact, with no tolerance: 0.3 and 0.30000001192092896 differ, so the
        // option is sent again.
        QTest::newRow("the decimal 0.3 is not the float 0.3")
            << QJsonObject { { "exposureCompensation", 0.3 } } << wanted
            << QJsonObject { { "exposureCompensation", double(0.3f) } };
        QTest::newRow("a number as text differs")
            << QJsonObject { { "iso", "64" } } << wanted << QJsonObject { { "iso", 64 } };
        QTest::newRow("allowed-value lists are skipped") << QJsonObject {
            { "isoSupport", QJsonArray { 64, 100 } }, { "iso", 100 }, { "whiteBalanceSupport", "x" }
        } << wanted << QJsonObject { { "iso", 64 } };
        // Here the name is in wanted too and the values differ, so it would be skipped if the
        // check on the ending ignored case.
        QTest::newRow("only a name ending in Support, case-sensitive")
            << QJsonObject { { "isosupport", 1 } } << QJsonObject { { "isosupport", 2 } }
            << QJsonObject { { "isosupport", 2 } };
        QTest::newRow("an option nobody asked for is left alone")
            << QJsonObject { { "captureMode", "image" }, { "iso", 0 } } << wanted
            << QJsonObject { { "iso", 64 } };
        // whiteBalance and exposureCompensation are wanted but absent from the reply, and stay out
        // of the update.
        QTest::newRow("an option the camera does not report is not sent")
            << QJsonObject { { "iso", 64 } } << wanted << QJsonObject();
        // A null value still counts as reported, so the option is updated, unlike one that is
        // missing.
        QTest::newRow("null on the camera")
            << QJsonObject { { "iso", QJsonValue() } } << wanted << QJsonObject { { "iso", 64 } };
    }
    void options_needing_update()
    {
        QFETCH(QJsonObject, current);
        QFETCH(QJsonObject, wanted);
        QFETCH(QJsonObject, update);
        QCOMPARE(osc::options_needing_update(current, wanted), update);
    }

    // Qt keeps a byte order mark that begins a member's name in the name, but gives the name
    // back without it: such a member is not the option of the name without the mark.
    void options_named_with_a_byte_order_mark_data()
    {
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<QJsonObject>("update");
        // The three escapes are the UTF-8 form of the byte order mark. The last one ends before
        // the i because i is no hex digit; a name beginning with a to f would be swallowed by the
        // escape.
        QTest::newRow("only the marked name")
            << QByteArray("\"\xEF\xBB\xBFiso\":100") << QJsonObject();
        QTest::newRow("the option differs, the marked name matches")
            << QByteArray("\"\xEF\xBB\xBFiso\":64,\"iso\":100") << QJsonObject { { "iso", 64 } };
        // A lookup that mixed up the two names would compare 100 with 64 and send an update nobody
        // needs.
        QTest::newRow("the option matches, the marked name differs")
            << QByteArray("\"\xEF\xBB\xBFiso\":100,\"iso\":64") << QJsonObject();
    }
    void options_named_with_a_byte_order_mark()
    {
        QFETCH(QByteArray, options);
        QFETCH(QJsonObject, update);
        QJsonObject current;
        QString error;
        QVERIFY2(osc::read_options("{\"results\":{\"options\":{" + options + "}}}", current, error),
            qPrintable(error));
        const QJsonObject wanted { { "iso", 64 } };
        QCOMPARE(osc::options_needing_update(current, wanted), update);
        // What is then set reads back as up to date.
        for (auto it = update.begin(); it != update.end(); ++it)
            current.insert(it.key(), it.value());
        // Applying the update must leave nothing to update, or the same option would be sent again
        // on every round.
        QCOMPARE(osc::options_needing_update(current, wanted), QJsonObject());
    }

    void read_state_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<float>("level");
        QTest::addColumn<QString>("state");
        // The camera reports a fraction and the reply holds percent: 0.67 becomes 67.
        QTest::newRow("camera") << QByteArray(j(
            "{'fingerprint':'FIG_0003','state':{'batteryLevel':0.67,'_batteryState':'charging'}}"))
                                << true << 67.0f << "charging";
        QTest::newRow("another make: no battery state")
            << j("{'state':{'batteryLevel':1}}") << true << 100.0f << "";
        // Missing fields are tolerated and give level 0 and an empty state. Fields that are
        // present with the wrong type are refused, as the last rows show.
        QTest::newRow("no state at all") << QByteArray("{}") << true << 0.0f << "";
        QTest::newRow("not JSON") << QByteArray("<html></html>") << false << 0.0f << "";
        QTest::newRow("empty") << QByteArray() << false << 0.0f << "";
        QTest::newRow("an array") << QByteArray("[1]") << false << 0.0f << "";
        // Qt would keep the first "state" object for ever.
        QTest::newRow("a key named twice")
            << j("{'state':{'batteryLevel':0.5},'state':{'batteryLevel':0.6}}") << false << 0.0f
            << "";
        // Keys Qt takes for one though their texts differ are refused all the same; keys that
        // only look alike are read.
        const QByteArray camera = j("{'state':{'batteryLevel':0.67}}");
        QTest::newRow("byte order mark spelt twice")
            << json_keys_twice::with_members(camera, json_keys_twice::byte_order_mark_spelt_twice())
            << false << 0.0f << "";
        QTest::newRow("NUL at the same place")
            << json_keys_twice::with_members(camera, json_keys_twice::nul_at_the_same_place())
            << false << 0.0f << "";
        QTest::newRow("byte order mark before a key") << json_keys_twice::with_members(
            camera, json_keys_twice::byte_order_mark_before_a_key())
                                                      << true << 67.0f << "";
        QTest::newRow("state as text") << j("{'state':'idle'}") << false << 0.0f << "";
        QTest::newRow("level as text")
            << j("{'state':{'batteryLevel':'0.5'}}") << false << 0.0f << "";
        QTest::newRow("battery state as number")
            << j("{'state':{'_batteryState':3}}") << false << 0.0f << "";
    }
    void read_state()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(float, level);
        QFETCH(QString, state);
        osc::state_reply reply;
        QString error;
        QCOMPARE(osc::read_state(body, reply, error), ok);
        // The error text is set exactly when reading fails, so a caller may go by either one.
        QCOMPARE(error.isEmpty(), ok);
        // After a failure the contents of reply are left unchecked; nothing should rely on them.
        if (ok) {
            QCOMPARE(reply.battery_level, level);
            QCOMPARE(reply.battery_state, state);
        }
    }

    void read_other_replies()
    {
        QString error;
        osc::info_reply info;
        QVERIFY(osc::read_info(
            j("{'model':'RICOH THETA V','serialNumber':'1','firmwareVersion':'3'}"), info, error));
        QCOMPARE(info.model, QStringLiteral("RICOH THETA V"));
        // info still holds the model from the call before, so this also shows that reading an
        // empty object clears the old value.
        QVERIFY(osc::read_info("{}", info, error));
        QCOMPARE(info.model, QString());
        QVERIFY(!osc::read_info(j("{'model':5}"), info, error));
        // The message names the field, the type found and the type expected. error is shared by
        // all calls here, so its text is checked straight after the call that failed.
        QCOMPARE(error, QStringLiteral("\"model\" is a number, not a text"));

        QJsonObject options;
        QVERIFY(osc::read_options(j("{'results':{'options':{'iso':64}}}"), options, error));
        QCOMPARE(options, (QJsonObject { { "iso", 64 } }));
        QVERIFY(!osc::read_options(j("{'results':{}}"), options, error));
        QCOMPARE(error, QStringLiteral("\"options\" is missing, not an object"));
        QVERIFY(!osc::read_options(j("{'results':[]}"), options, error));

        QString id;
        QVERIFY(osc::read_command_id(j("{'id':'42','state':'inProgress'}"), id, error));
        QCOMPARE(id, QStringLiteral("42"));
        // The id has to be a text that is not empty: the number 42 is not converted, and an empty
        // or missing id is refused, because a later status request needs it.
        QVERIFY(!osc::read_command_id(j("{'id':42}"), id, error));
        QVERIFY(!osc::read_command_id(j("{'id':''}"), id, error));
        QVERIFY(!osc::read_command_id(j("{'state':'inProgress'}"), id, error));
    }

    void read_command_status_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("file_url");
        QTest::addColumn<QString>("camera_error");
        QTest::newRow("in progress")
            << j("{'state':'inProgress','progress':{'completion':0.5}}") << true << "inProgress"
            << ""
            << "";
        QTest::newRow("done") << j(
            "{'state':'done','results':{'fileUrl':'http://h/files/a/R1.JPG'}}")
                              << true << "done"
                              << "http://h/files/a/R1.JPG"
                              << "";
        // camera_error joins the code and the message with a space. ok is still true, since the
        // reply itself was understood.
        QTest::newRow("error") << j(
            "{'state':'error','error':{'code':'unexpected','message':'busy'}}")
                               << true << "error"
                               << ""
                               << "unexpected busy";
        QTest::newRow("error without details") << j("{'state':'error'}") << true << "error"
                                               << ""
                                               << "";
        // States outside the known ones are passed on as they are and not refused, so a caller has
        // to treat them as unfinished.
        QTest::newRow("an unknown state is still running")
            << j("{'state':'pending'}") << true << "pending"
            << ""
            << "";
        // done promises a result, so without a file URL, or with an empty one, the reply counts as
        // unreadable.
        QTest::newRow("done without results") << j("{'state':'done'}") << false << ""
                                              << ""
                                              << "";
        QTest::newRow("done with an empty file URL")
            << j("{'state':'done','results':{'fileUrl':''}}") << false << ""
            << ""
            << "";
        QTest::newRow("no state") << j("{'id':'1'}") << false << ""
                                  << ""
                                  << "";
        QTest::newRow("truncated") << j("{'state':'do") << false << ""
                                   << ""
                                   << "";
    }
    void read_command_status()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QString, state);
        QFETCH(QString, file_url);
        QFETCH(QString, camera_error);
        osc::command_status status;
        QString error;
        // True means that the reply could be read, not that the command succeeded; a failed
        // command shows in state and camera_error.
        QCOMPARE(osc::read_command_status(body, status, error), ok);
        if (!ok) {
            QVERIFY(!error.isEmpty());
            // The remaining columns are placeholders when reading fails, so they must not be
            // compared.
            return;
        }
        QCOMPARE(status.state, state);
        QCOMPARE(status.file_url, file_url);
        QCOMPARE(status.camera_error, camera_error);
    }

    void request_bodies()
    {
        // Compared byte for byte, including the indentation by four spaces and the final line
        // break.
        QCOMPARE(osc::status_body(QStringLiteral("7")), QByteArray("{\n    \"id\": \"7\"\n}\n"));
        // Parsed and written again, so spacing and key order do not matter here. Arrays keep their
        // order, so the names must stay b, a as given and not be sorted.
        QCOMPARE(json(QJsonDocument::fromJson(osc::get_options_body({ "b", "a" })).object()),
            (j("{'name':'camera.getOptions','parameters':{'optionNames':['b','a']}}")));
    }
};

QTEST_MAIN(tst_osc_protocol)
#include "tst_osc_protocol.moc"

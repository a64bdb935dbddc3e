// The web spin of a masked 360 shot is made of the shot's results only: through the window's
// buttons, with the simulated turntable, its camera double and the companion-tool simulators on
// 127.0.0.1. A file of the export folder that is no result and cannot be moved out of it (the
// clean-up folder cannot be made) stops the web spin before anything reaches the web-spin
// program, whether its button or the automatic start starts it; once the folder can be cleared,
// the button makes the web spin of the four results.
#include "masked_shot_fixture.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QtTest>

using namespace shooting_test;

namespace {

QByteArray bytes_of(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The requests of `command` the web-spin program received.
QList<QVariantMap> received(const sim::record_file& record, const QString& command)
{
    QList<QVariantMap> found;
    for (const QVariantMap& line : record.requests_in()) {
        if (line.value(QStringLiteral("command")).toString() == command)
            found << line.value(QStringLiteral("args")).toMap();
    }
    return found;
}

// The files of the folder whose metadata names the shot, as the real exiftool reads them.
QStringList carrying_metadata(const QString& folder)
{
    QStringList carrying;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        if (!exif_tag(folder + QLatin1Char('/') + name, QStringLiteral("UserComment")).isEmpty())
            carrying << name;
    }
    return carrying;
}

} // namespace

class tst_web_spin_strays : public QObject, masked_shot_fixture {
    Q_OBJECT

private slots:
    void initTestCase() { init_test_case("tst_web_spin_strays"); }
    void init() { init_test(); }
    void cleanup() { cleanup_test(); }

    // A copy of a result, under a name that is no picture's, lies in the export folder, and a
    // file stands where the clean-up folder would be. The start of the web spin, by its button or
    // by itself once the shot's results are in, is refused with a box that names the copy: the
    // web-spin program is sent nothing, no metadata is written, no export is counted under way
    // and the Finalize button waits for nothing. With the clean-up folder free again, the button
    // moves the copy there and makes the web spin of the four results, one frame each, and the
    // shot is filed whole.
    void a_stray_that_stays_holds_the_web_spin_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::newRow("started by its button") << false;
        QTest::newRow("started automatically") << true;
    }

    void a_stray_that_stays_holds_the_web_spin()
    {
        QFETCH(bool, automatic);
        studio s;
        MainWindow& w
            = open_with_masking_tool(s, true, QString(), { { "enable_detail_shot", false } });
        s.set(settings_keys::run_kv_automatically, automatic);
        const sim::record_file korvelle = s.tools.record("korvelle");
        const QString extracted = s.path(path_type::temp_extracted);
        const QString cleanup = s.workspace + "/Cleanup";
        QSignalSpy exported(&w.copier(), &file_copier::korvelle_done);
        // A file where the clean-up folder should be: nothing can be moved there.
        QVERIFY(!QFileInfo::exists(cleanup) || QDir(cleanup).removeRecursively());
        {
            QFile blocker(cleanup);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        box_log boxes;

        const int shots = turntable.box.turntable().camera_shots();
        QVERIFY(start_a_slow_360(w, s.path(path_type::temp_camera)));
        QVERIFY(wait_for([&] { return image_count(extracted) > 0; }));
        const QString first = pictures_in_order(extracted).first();
        const QString copy = QFileInfo(first).completeBaseName() + "-copy.png";
        QVERIFY(QFile::copy(first, extracted + "/" + copy));
        QVERIFY(finish_the_360(w, shots));
        if (automatic) {
            // The automatic start comes once the shot's results are in: refused, it shows its box;
            // let through, it hands the export over.
            QVERIFY2(wait_for([&] {
                return !boxes.shown.isEmpty() || w.copier().korvelle_exports_under_way() > 0
                    || exported.count() > 0;
            }),
                qPrintable(part_360_state(w)));
        } else {
            QVERIFY2(wait_for([&] { return image_count(extracted) == 5 && part_360_counted(w); }),
                qPrintable(part_360_state(w)));
            QVERIFY(wait_for([&] { return !w.copier().background_removal_tool_busy(); }));
            QVERIFY(access::button_start_360korvelle(w)->isEnabled());
            access::button_start_360korvelle(w)->click();
        }
        QCOMPARE(boxes.shown,
            QStringList { QStringLiteral(
                "Can't start 360 Korvelle processing|1 files in the folder \"TempExtracted\" are "
                "no results of this shot and could not be moved into the folder \"Cleanup\": "
                "%1.\nThe web spin is made of every file in that folder, so it is not made now. "
                "Please move them out of the folder, then start the web-spin processing again.")
                              .arg(copy) });
        QCOMPARE(access::button_finalize(w)->text(), QStringLiteral("Finalize"));
        QCOMPARE(w.copier().korvelle_exports_under_way(), 0);
        QCOMPARE(w.copier().korvelle_exports_of_shot(), 0);
        QCOMPARE(received(korvelle, "LoadFiles").size(), 0);
        QVERIFY(!korvelle.commands_in().contains("DoAction:Export"));
        QCOMPARE(carrying_metadata(extracted), QStringList());
        QCOMPARE(image_count(extracted), 5);
        QVERIFY(QFileInfo::exists(extracted + "/" + copy));

        QVERIFY(QFile::remove(cleanup));
        boxes.shown.clear();
        QVERIFY(access::button_start_360korvelle(w)->isEnabled());
        access::button_start_360korvelle(w)->click();
        QVERIFY2(wait_for([&] { return exported.count() == 1; }),
            qPrintable(tool_test::record_summary(korvelle)));
        QCOMPARE(boxes.shown, QStringList());
        QCOMPARE(QDir(cleanup).entryList(QDir::Files), QStringList { copy });
        const QStringList results = pictures_in_order(extracted);
        QCOMPARE(results.size(), 4);
        QCOMPARE(carrying_metadata(extracted).size(), 4);
        const QList<QVariantMap> loaded = received(korvelle, "LoadFiles");
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded.first().value("Files").toStringList(), QStringList { extracted });
        QCOMPARE(korvelle.commands_in().count("DoAction:Export"), 1);
        // What the program read from the folder: a frame for each result, in their order.
        const QString spin = s.path(path_type::temp_html_360) + "/korvelle";
        QFile config(spin + "/config.json");
        QVERIFY(config.open(QIODevice::ReadOnly));
        const QJsonArray frames = QJsonDocument::fromJson(config.readAll())
                                      .object()
                                      .value(QStringLiteral("frames"))
                                      .toArray();
        QCOMPARE(frames.size(), 4);
        for (int i = 0; i < frames.size(); ++i)
            QVERIFY2(bytes_of(spin + "/" + frames.at(i).toString()) == bytes_of(results.at(i)),
                qPrintable(frames.at(i).toString() + " is not " + results.at(i)));

        finalize_the_masked_360(w, s, boxes, 0);
        QVERIFY2(boxes.shown.contains(
                     QStringLiteral("Finalize?|1 files in the folder \"TempExtracted\" are no "
                                    "results of this shot's pictures and were moved to the folder "
                                    "\"Cleanup\" before its web spin was made: %1.\nThey are not "
                                    "filed with the shot.")
                         .arg(copy)),
            qPrintable(boxes.shown.join('\n')));
        QCOMPARE(files_below(s.path(path_type::html_360)).filter("images/").size(), 4);
    }
};

QTEST_MAIN(tst_web_spin_strays)
#include "tst_web_spin_strays.moc"

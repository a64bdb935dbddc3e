// What is left of a camera's file name before it goes into a local path.

#include "cameras/gphoto/camera_file_name.h"

#include <QtTest/QtTest>

using gphoto::camera_file_name;

// Qt Test runs reduced_names once for each row that reduced_names_data adds, pairing the two by
// the _data suffix. A row holds the name as the camera sends it, then the name and suffix that
// must be left of it.
class tst_gphoto_camera_file_name : public QObject {
    Q_OBJECT

private slots:
    void reduced_names_data()
    {
        // QFETCH looks columns up by these names, so a column and its fetch have to change
        // together.
        QTest::addColumn<QString>("device_name");
        QTest::addColumn<QString>("name"); // empty: a counter name is needed
        QTest::addColumn<QString>("suffix");
        QTest::newRow("plain") << "IMG_0001.JPG"
                               << "IMG_0001.JPG"
                               << "JPG";
        QTest::newRow("parent folders") << "../../x"
                                        << "x"
                                        << "";
        QTest::newRow("absolute") << "/etc/cron.d/job.JPG"
                                  << "job.JPG"
                                  << "JPG";
        // Folders have to be cut before the suffix is sought. Splitting at the first dot instead
        // would give the suffix "JPG/../../evil.sh" and carry the folders along.
        QTest::newRow("folder hidden in the suffix") << "x.JPG/../../evil.sh"
                                                     << "evil.sh"
                                                     << "sh";
        // A backslash counts as a separator on every platform, also where the local file system
        // takes it as an ordinary character.
        QTest::newRow("backslashes") << "a\\..\\..\\b.JPG"
                                     << "b.JPG"
                                     << "JPG";
        QTest::newRow("trailing separator") << "DCIM/"
                                            << ""
                                            << "";
        QTest::newRow("dot dot") << ".."
                                 << ""
                                 << "";
        QTest::newRow("dot") << "."
                             << ""
                             << "";
        QTest::newRow("three dots") << "..."
                                    << ""
                                    << "";
        QTest::newRow("hidden") << ".hidden.JPG"
                                << "hidden.JPG"
                                << "JPG";
        // The suffix outlives an empty name, so a counter name can still get the right file type.
        QTest::newRow("suffix only") << ".JPG"
                                     << ""
                                     << "JPG";
        QTest::newRow("dots before the suffix") << "..JPG"
                                                << ""
                                                << "JPG";
        // Only the control characters go: the escape sequence loses its \x1b but keeps the
        // printable "[2J". The suffix is cleaned as well, from "JP\x01G" to "JPG".
        QTest::newRow("control characters")
            << QStringLiteral("a\tb\nc\x1b[2J\x7f.JP\x01G") << "abc[2J.JPG"
            << "JPG";
        QTest::newRow("C1 control") << QStringLiteral("a\u0085b.JPG") << "ab.JPG"
                                    << "JPG";
        QTest::newRow("only control characters") << QStringLiteral("\x01\x02") << ""
                                                 << "";
        QTest::newRow("control stem") << QStringLiteral("\x01\x02.MP4") << ""
                                      << "MP4";
        QTest::newRow("no suffix") << "README"
                                   << "README"
                                   << "";
        QTest::newRow("empty suffix") << "clip."
                                      << "clip."
                                      << "";
        // Only leading dots are dropped; those inside the name stay.
        QTest::newRow("dots inside") << "a..b.JPG"
                                     << "a..b.JPG"
                                     << "JPG";
        QTest::newRow("not latin") << QStringLiteral("Bild_\u00e4\u65e5.JPG")
                                   << QStringLiteral("Bild_\u00e4\u65e5.JPG") << "JPG";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void reduced_names()
    {
        QFETCH(QString, device_name);
        QFETCH(QString, name);
        QFETCH(QString, suffix);
        const camera_file_name reduced(device_name);
        QCOMPARE(reduced.name(), name);
        QCOMPARE(reduced.suffix(), suffix);
        // A bare suffix must not pass as a name: for ".JPG" the stem and the name are both empty.
        QCOMPARE(reduced.stem().isEmpty(), name.isEmpty());
        // These two checks ignore the table, so a new row with a wrong expectation cannot let a
        // path through.
        QVERIFY(!reduced.name().contains(QLatin1Char('/')));
        QVERIFY(reduced.name() != QLatin1String(".."));
    }
};

QTEST_APPLESS_MAIN(tst_gphoto_camera_file_name)
#include "tst_gphoto_camera_file_name.moc"

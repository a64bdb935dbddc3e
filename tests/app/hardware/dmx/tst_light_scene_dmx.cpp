// The DMX scene record: its channel entries and their "channel%03d" keys.
#include "hardware/dmx/light_scene_dmx.h"

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

// Adds just an identifier, so the tests run the reading, writing and key making that
// light_scene_dmx itself provides.
class test_scene : public light_scene_dmx {
public:
    QString get_identifier() const override { return QStringLiteral("test_dmx"); }
};

using entries = QVector<quint32>;

quint32 entry(quint16 channel, quint8 level)
{
    return light_scene_dmx::make_entry(channel, level);
}

} // namespace

// An entry is one 32-bit word with the level in the top byte and the channel below it. The tests
// fix that layout first, then reading from a map, writing to a map and the per-channel levels, and
// finally send a scene through a settings file. No test depends on another.
class tst_light_scene_dmx : public QObject {
    Q_OBJECT

private slots:
    void entry_layout()
    {
        // The expected word is worked out by hand, so a mistake in make_entry() cannot hide: 200 *
        // 16777216 + 5 = 3355443205.
        QCOMPARE(entry(5, 200), quint32(200u * (1u << 24) + 5u));
        // Channel 512 is 0x200 and needs more than one byte, so this also shows that the channel
        // is not cut to its low 8 bits.
        QCOMPARE(entry(512, 255), 0xFF000200u);
        QCOMPARE(light_scene_dmx::channel_of(0xFF000200u), quint16(512));
        QCOMPARE(light_scene_dmx::level_of(0xFF000200u), quint8(255));
        test_scene scene;
        QCOMPARE(scene.get_key(5), QString("channel005"));
        QCOMPARE(scene.get_key(42), QString("channel042"));
        QCOMPARE(scene.get_key(512), QString("channel512"));
    }

    void reading_data()
    {
        QTest::addColumn<component_map>("map");
        QTest::addColumn<entries>("expected");

        // The words are again built by arithmetic here, which checks reading without relying on
        // make_entry() for both sides.
        QTest::newRow("two channels") << component_map { { "channel003", 127u * (1u << 24) + 3u },
            { "channel010", 255u * (1u << 24) + 10u } }
                                      << entries { entry(3, 127), entry(10, 255) };
        QTest::newRow("ascending channel order, whatever the map")
            << component_map { { "channel200", entry(200, 1) }, { "channel001", entry(1, 2) },
                   { "channel512", entry(512, 3) } }
            << entries { entry(1, 2), entry(200, 1), entry(512, 3) };
        // Channels run from 1 to 512, so 000 and 513 fall just outside. "channel3" and
        // "channel0003" do not match the three-digit key "channel003" that get_key() makes for
        // channel 3.
        QTest::newRow("keys outside the channels and unpadded keys")
            << component_map { { "channel000", entry(0, 9) }, { "channel513", entry(513, 9) },
                   { "channel3", entry(3, 9) }, { "channel0003", entry(3, 9) }, { "laser", true },
                   { "__type__", "test_dmx" } }
            << entries {};
        // The word is taken as it is stored, also where its channel bits disagree with the key.
        QTest::newRow("value kept unchanged")
            << component_map { { "channel007", entry(9, 50) } } << entries { entry(9, 50) };
        // The settings store gives numbers back as text.
        QTest::newRow("stored as text") << component_map { { "channel002", QString("4278190082") } }
                                        << entries { entry(2, 255) };
    }

    void reading()
    {
        QFETCH(component_map, map);
        QFETCH(entries, expected);
        test_scene scene;
        // Reading succeeds even where the map holds no usable channel; the list then simply stays
        // empty.
        QVERIFY(scene.read_from_map(map));
        QCOMPARE(scene.channels, expected);
    }

    void reading_appends()
    {
        test_scene scene;
        // Reading does not clear the scene. Channel 4 stays in front of the added channel 1, so
        // ascending order holds for what one call adds and not for the whole list. Callers who
        // want just the map's content start with an empty scene.
        scene.channels = { entry(4, 4) };
        QVERIFY(scene.read_from_map({ { "channel001", entry(1, 1) } }));
        QCOMPARE(scene.channels, (entries { entry(4, 4), entry(1, 1) }));
    }

    void writing_data()
    {
        QTest::addColumn<entries>("channels");
        QTest::addColumn<component_map>("expected");
        QTest::newRow("none") << entries {} << component_map {};
        QTest::newRow("two") << entries { entry(10, 255), entry(3, 127) }
                             << component_map { { "channel003", entry(3, 127) },
                                    { "channel010", entry(10, 255) } };
        QTest::newRow("a channel listed twice: the later entry counts")
            << entries { entry(3, 10), entry(4, 1), entry(3, 20) }
            << component_map { { "channel003", entry(3, 20) }, { "channel004", entry(4, 1) } };
    }

    void writing()
    {
        QFETCH(entries, channels);
        QFETCH(component_map, expected);
        test_scene scene;
        scene.channels = channels;
        // The preset flag makes no difference for these scenes, so both values must give the same
        // map.
        for (const bool for_preset : { false, true }) {
            // The foreign key shows that writing adds to the map and does not clear it first.
            component_map map { { "other", 1 } };
            scene.write_to_map(map, for_preset);
            expected.insert("other", 1);
            QCOMPARE(map, expected);
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                // Comparing the maps can succeed for equal numbers of different types, so the
                // stored type is checked separately. Levels from 128 up set the top bit, which
                // calls for an unsigned value.
                if (it.key().startsWith("channel"))
                    QCOMPARE(int(it.value().userType()), int(QMetaType::UInt));
            }
        }
    }

    void levels_let_the_later_entry_count()
    {
        test_scene scene;
        // The same duplicate as in the writing test: channel 3 has 10 and later 20, and both ways
        // of looking at the scene must settle on 20.
        scene.channels = { entry(3, 10), entry(4, 1), entry(3, 20) };
        const QMap<quint16, quint8> expected { { 3, 20 }, { 4, 1 } };
        QCOMPARE(scene.levels(), expected);
    }

    // A scene survives the settings store: written, read back as text, read into a new scene.
    void round_trip_through_the_settings_store()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("scenes.ini");
        test_scene original;
        // The channels are listed in ascending order because reading returns them that way; an
        // unsorted list would not compare equal. Channel 42 has level 0 to show that a dark
        // channel is kept as an entry.
        original.channels = { entry(1, 255), entry(42, 0), entry(512, 17) };
        {
            // The block ends the life of this object, and its destructor writes pending changes to
            // the file before the second one opens it.
            QSettings settings(file, QSettings::IniFormat);
            component_map map;
            original.write_to_map(map, false);
            settings.beginGroup("light_scene_0");
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                settings.setValue(it.key(), it.value());
            settings.endGroup();
        }
        QSettings settings(file, QSettings::IniFormat);
        settings.beginGroup("light_scene_0");
        component_map map;
        for (const QString& key : settings.childKeys())
            map.insert(key, settings.value(key));
        test_scene copy;
        QVERIFY(copy.read_from_map(map));
        QCOMPARE(copy.channels, original.channels);
    }
};

// The records need no widgets, so this runs on a core application without a display.
QTEST_GUILESS_MAIN(tst_light_scene_dmx)
#include "tst_light_scene_dmx.moc"

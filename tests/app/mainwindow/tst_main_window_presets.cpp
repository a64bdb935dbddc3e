// The main window writes a preset (a settings packet's, a front preset's) into the store through
// a settings dialog that it builds and destroys without showing it.
#include "mainwindow/main_window.h"

#include "app/hardware/vorbelin/vorbelin_test_network.h"

#include "config/settings_keys.h"
#include "config/settings_preset.h"
#include "hardware/hardware_interface.h"
#include "settings/dialog_settings.h"
#include "tessaline_resources.h"

#include <QtCore/QSet>
#include <QtCore/QSettings>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

namespace {

// Notes every settings dialog that receives an event, and which of them were shown.
class dialog_watch : public QObject {
public:
    // A dialog receives many events, and the set counts it once. The pointers outlive the dialogs
    // they name, so use them for counting and never dereference them.
    QSet<QObject*> dialogs;
    int shows = 0;

    // Installed on the application object, the filter sees events before the objects they are
    // meant for.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (qobject_cast<dialog_settings*>(watched)) {
            dialogs.insert(watched);
            if (e->type() == QEvent::Show)
                ++shows;
        }
        // False lets the event go on to its receiver, so watching does not change how the dialog
        // behaves.
        return false;
    }
};

} // namespace

class tst_main_window_presets : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A default-constructed QSettings finds its store by these two names, so they are set
        // before any test opens one.
        QCoreApplication::setOrganizationName("Orvantis");
        QCoreApplication::setApplicationName("Tessaline");
        vorbelin_test::keep_discovery_on_loopback();
        tessaline_init_resources();
    }

    void preset_goes_through_a_hidden_settings_dialog()
    {
        {
            // With the three keys removed, the values found at the end can only come from the
            // preset. The scope ends before the window is built, so the removals are handed over
            // by then.
            QSettings settings;
            settings.remove(settings_keys::turntable_settings.key);
            settings.remove(settings_keys::positions_per_360_deg.key);
            settings.remove(settings_keys::exif_copyright.key);
        }
        MainWindow window;
        QVERIFY(window.constructed());
        QVERIFY(window.hardware());
        turntable_interface* turntable = window.hardware()->turntable.get();
        QVERIFY(turntable);

        settings_preset preset;
        preset.settings.insert(settings_keys::exif_copyright.key, "From the packet");
        // The record names the identifier of the turntable this window really has, taken at run
        // time, so the test does not depend on which driver is configured.
        preset.turntable_map
            = { { turntable_interface::type_key, turntable->get_settings_identifier() },
                  { settings_keys::positions_per_360_deg.key, 24 } };

        // The filter is installed just around apply_preset(), which keeps dialogs from other
        // moments out of the count.
        dialog_watch watch;
        qApp->installEventFilter(&watch);
        window.apply_preset(preset);
        qApp->removeEventFilter(&watch);

        QCOMPARE(watch.dialogs.size(), 1);
        QCOMPARE(watch.shows, 0);
        // The dialog must be gone when apply_preset() returns, not merely hidden.
        QVERIFY(window.findChildren<dialog_settings*>().isEmpty());

        QSettings settings;
        QCOMPARE(settings_keys::exif_copyright.value(settings).toString(),
            QStringLiteral("From the packet"));
        // First the nested record, stored as a map under the turntable's key, is checked.
        QCOMPARE(settings_keys::turntable_settings.value(settings)
                     .toMap()
                     .value(settings_keys::positions_per_360_deg.key)
                     .toInt(),
            24);
        // The dialog flattens the record into the keys the shots read.
        QCOMPARE(settings_keys::positions_per_360_deg.value(settings).toInt(), 24);

        // An invalid preset builds no dialog.
        settings_preset invalid;
        // The same watch goes on counting, so a size that stays at 1 means that no dialog was
        // added.
        invalid.valid = false;
        qApp->installEventFilter(&watch);
        window.apply_preset(invalid);
        qApp->removeEventFilter(&watch);
        QCOMPARE(watch.dialogs.size(), 1);
    }
};

QTEST_MAIN(tst_main_window_presets)
#include "tst_main_window_presets.moc"

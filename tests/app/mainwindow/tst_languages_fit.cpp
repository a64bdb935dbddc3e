// The main window, the settings dialog and the boxes in German and French on a 1280x800 screen
// (a private Xvfb server of that size): every text fits its widget, the windows fit the screen,
// no two entries of a window or menu share an accelerator. English runs the same checks as the
// reference the translations are held to.

#include "app/hardware/vorbelin/vorbelin_test_network.h"
#include "app/settings/fake_cameras.h"
#include "support/main_window_test_access.h"
#include "support/window_fixture.h"
#include "support/text_fit.h"

#include "config/application_config.h"
#include "config/settings_keys.h"
#include "config/settings_packet.h"
#include "hardware/hardware_interface.h"
#include "mainwindow/main_window.h"
#include "ov/application/language.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/message_box.h"
#include "settings/dialog_settings.h"
#include "settings/file_chooser.h"
#include "tessaline_resources.h"
#include "uploads/s3/amazon_s3_upload_provider_ts.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTranslator>
#include <QtCore/QXmlStreamReader>
#include <QtGui/QFontDatabase>
#include <QtGui/QScreen>
#include <QtTest/QtTest>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using access = main_window_test_access;
using settings_test::fake_cameras;

namespace {

// What a window may take of the 1280x800 screen: its whole width, and its height less the 40
// pixels of a title bar.
constexpr int screen_width = 1280;
constexpr int window_height = 760;

// The program's translators for one language, removed again when the scope ends.
class language_scope {
public:
    explicit language_scope(const QString& suffix) { ov::install_translators(&owner, suffix); }

private:
    QObject owner;
};

// Every message of a catalogue: its context, its source and whether it has plural forms.
struct message {
    QString context;
    QString source;
    bool plural = false;
};

QList<message> catalogue(const QString& name)
{
    QFile file(qEnvironmentVariable("TESSALINE_SOURCE_DIR") + "/resources/translations/" + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("%s missing", qPrintable(name));
    QList<message> messages;
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        if (!xml.readNextStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            message m;
            m.context = context;
            m.plural = xml.attributes().value("numerus") == QLatin1String("yes");
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("source"))
                    m.source = xml.readElementText();
                else
                    xml.skipCurrentElement();
            }
            messages << m;
        }
    }
    return messages;
}

// A translated text as a box shows it: place markers filled with names and paths of a studio.
QString filled(const message& m)
{
    QString text = QCoreApplication::translate(
        m.context.toUtf8().constData(), m.source.toUtf8().constData(), nullptr, m.plural ? 24 : -1);
    static const QStringList fillers = { "/home/studio/Tessaline/workspace/Showroom/SNEAKER-42",
        "Ricoh Theta Z1", "24", "Showroom", "8", "2" };
    for (int i = 1; i <= 9; ++i)
        text.replace(QStringLiteral("%%1").arg(i), fillers.value(i - 1, QStringLiteral("7")));
    return text;
}

QString joined(const QStringList& lines)
{
    return QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
}

// Whether a shown box fits the screen and shows all its texts.
QStringList box_faults(ov::message_box& box)
{
    box.QWidget::show();
    QCoreApplication::processEvents();
    QStringList faults = text_fit::clipped_texts(&box);
    if (box.width() > screen_width || box.height() > window_height)
        faults << QStringLiteral("box \"%1\" is %2x%3")
                      .arg(box.windowTitle())
                      .arg(box.width())
                      .arg(box.height());
    faults += text_fit::clashing_accelerators(&box);
    box.hide();
    return faults;
}

} // namespace

class tst_languages_fit : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home;
    QString workspace;
    fake_cameras cameras;
    QMap<QString, int> english_heights;
    QString video_profile;

    void fresh_settings()
    {
        QSettings().clear();
        settings_packet::init();
        vorbelin_test::keep_discovery_on_loopback();
        *application_config::instance() = application_config();
        QSettings settings;
        settings_keys::workspace_dir.set_value(settings, workspace);
        // Both background-removal methods in use (their preset rows show) and two stored front
        // presets.
        settings_keys::postprocessing_method.set_value(settings, 2);
        settings_keys::postprocessing_method_detail.set_value(settings, 2);
        const QStringList presets { "Sneakers", "Estate Cars" };
        for (int i = 0; i < presets.size(); ++i) {
            const QString file = home->path() + "/" + presets.at(i) + ".preset";
            QFile(file).open(QIODevice::WriteOnly);
            settings_keys::front_gui_preset.with_sub_index(i).set_value(settings, file);
        }
        settings.setValue("exif_copyright", "Orvantis demonstration studio, all rights reserved");
    }

    // Every feature at once, as the settings dialog's own tests set it.
    static void everything_profile()
    {
        application_config& config = *application_config::instance();
        config = application_config();
        config.preset_type_id = 'Y';
        config.branding_id = QStringLiteral("ov_photobox");
        config.product_specialization = settings_keys::profile::specialization_car;
        config.enable_single_shot = config.enable_360deg_shot = true;
        config.enable_manual_shot = config.enable_detail_shot = config.enable_detail_cam2 = true;
        config.enable_interior_mode = config.enable_ricoh_theta_support = true;
        config.enable_gphoto_support = config.enable_video_support = true;
        config.enable_dm_fk_auto_mode = config.enable_front_gui_presets = true;
        config.number_of_front_gui_presets = 2;
        config.number_of_regular_postprocessing_presets = 3;
        config.number_of_detail_postprocessing_presets = 2;
        config.appdata_location = settings_keys::profile::appdata_user;
    }

    static void languages()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("de") << "de";
        QTest::newRow("fr") << "fr";
    }

    // The profile's main window as the operator finds it, shown: its size, and in `faults` the
    // texts it cuts off and the accelerators it repeats, also with the texts its fixed-size
    // buttons take in other states put on them.
    QSize shown_window(const QString& profile, QStringList& faults)
    {
        fresh_settings();
        MainWindow window(nullptr, profile);
        if (!window.constructed()) {
            faults << QStringLiteral("the window of profile %1 was not built").arg(profile);
            return {};
        }
        access::combo_project(window)->setCurrentText("Showroom");
        access::edit_product_id(window)->setText("1M8GDM9AXKP042788");
        window.enable_action_panel(true);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) {
            faults << QStringLiteral("the window was not shown");
            return {};
        }
        window.maybe_resize_window();
        if (!QTest::qWaitFor(
                [&] { return window.maximumHeight() == window.sizeHint().height(); }, 10000))
            faults << QStringLiteral("the window's height did not settle");
        QCoreApplication::processEvents();
        faults += text_fit::clipped_texts(&window);
        faults += text_fit::clashing_accelerators(&window);

        const auto tr = [](const char* source, int n = -1) {
            return QCoreApplication::translate("MainWindow", source, nullptr, n);
        };
        QList<QPair<ov::button_dark*, QString>> states {
            { access::button_record_endless(window), tr("Stop Endless\nRecording") },
            { access::button_record_timed(window), tr("Stop Timed\nRecording") },
            { access::button_record_timed(window), tr("Record Video:\n%n second(s)", 120) },
            { access::button_record_turns(window), tr("Record Video:\n%n turn(s)", 12) },
            { access::button_details(window), tr("Stop") },
            { access::button_automatic_mode(window), tr("Stop DM/FK Automatic Mode") },
            { access::button_finalize(window), tr("Waiting for %1...").arg("360 Korvelle") },
        };
        // What only an interior panorama makes a finalisation wait for.
        if (application_config::instance()->enable_interior_mode) {
            states << qMakePair(
                access::button_finalize(window), tr("Waiting for %1...").arg("Ricoh Theta"));
            states << qMakePair(access::button_finalize(window),
                tr("Waiting for %1...").arg(tr("360° Interior image processing")));
        }
        for (const auto& [button, text] : states) {
            if (!button || !button->isVisibleTo(&window))
                continue;
            const QString before = button->text();
            button->setText(text);
            // The window makes room for the automatic mode's other text, as the program does
            // when it switches the mode.
            if (button == access::button_automatic_mode(window)) {
                window.maybe_resize_window();
                if (!QTest::qWaitFor(
                        [&] { return window.width() == std::max(window.sizeHint().width(), 750); },
                        10000))
                    faults << QStringLiteral("the window's width did not settle");
            }
            QCoreApplication::processEvents();
            faults += text_fit::clipped_texts(&window);
            if (window.width() > screen_width)
                faults << QStringLiteral("\"%1\" widens the window to %2")
                              .arg(text)
                              .arg(window.width());
            button->setText(before);
        }
        faults.removeDuplicates();
        return window.size();
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName("Orvantis");
        QCoreApplication::setApplicationName("Tessaline");
        tessaline_init_resources();
        qputenv("TARSKEN_API_URL", "http://127.0.0.1:9");
        // The program's fonts, as the main window sets them.
        QFontDatabase::addApplicationFont(QStringLiteral(":/images/FreeSans.ttf"));
        QFontDatabase::addApplicationFont(QStringLiteral(":/images/FreeSansBold.ttf"));
        QFont::insertSubstitution(QStringLiteral("FreeSansBold"), QStringLiteral("FreeSans"));
        QApplication::setFont(QFont(QStringLiteral("FreeSans"), 12));
        QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("FreeSans"));
        QCOMPARE(QGuiApplication::primaryScreen()->size(), QSize(screen_width, 800));
        ov::message_box::set_test_responder([](ov::message_box&) { return int(QMessageBox::Ok); });
        file_chooser::set_test_responder([](file_chooser::kind, const QString&, const QString&,
                                             const QString&) { return QString(); });
        home = std::make_unique<QTemporaryDir>();
        QVERIFY(home->isValid());
        workspace = home->path() + "/workspace";
        QDir().mkpath(workspace);
        const QString system = home->path() + "/system";
        set_appdata_candidates_source([system] { return QStringList { system }; });
        video_profile = window_test::write_profile(home->path() + "/video.json",
            { { "enable_video_support", true }, { "enable_gphoto_support", true },
                { "enable_detail_shot", true }, { "enable_manual_shot", true } });
        QVERIFY(!video_profile.isEmpty());
    }

    void cleanupTestCase() { ov::message_box::set_test_responder({}); }

    // Every profile's main window, with the texts its buttons take in other states put on them
    // as well.
    void main_window_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("profile");
        for (const char* language : { "en", "de", "fr" }) {
            for (int number = 1; number <= 12; ++number) {
                const QString profile = MainWindow::product_profile_resource(number);
                QTest::newRow(qPrintable(
                    QStringLiteral("%1 %2").arg(language, QFileInfo(profile).completeBaseName())))
                    << QString::fromLatin1(language) << profile;
            }
            // No profile of the program records video; its panel is held to the screen all the
            // same.
            QTest::newRow(qPrintable(QStringLiteral("%1 video").arg(language)))
                << QString::fromLatin1(language) << video_profile;
        }
    }

    void main_window()
    {
        QFETCH(QString, language);
        QFETCH(QString, profile);
        if (!english_heights.contains(profile) && language != QLatin1String("en")) {
            QStringList english_faults;
            english_heights.insert(profile, shown_window(profile, english_faults).height());
        }
        language_scope scope(language);
        QStringList faults;
        const QSize size = shown_window(profile, faults);
        if (language == QLatin1String("en"))
            english_heights.insert(profile, size.height());
        // The window's height comes from its panels, not from its texts: where the English
        // window is already taller than the screen (six post-processing presets per method),
        // the translations must not make it taller still.
        QVERIFY2(size.width() <= screen_width
                && size.height() <= std::max(window_height, english_heights.value(profile)),
            qPrintable(QStringLiteral("%1x%2, English %3 high")
                           .arg(size.width())
                           .arg(size.height())
                           .arg(english_heights.value(profile))));
        QVERIFY2(faults.isEmpty(), qPrintable(joined(faults)));
    }

    // The settings dialog with every feature and the S3 uploads, as tall as a 1280x800 screen
    // lets it be: nothing reaches past the page's right edge, no text is cut.
    void settings_dialog_data() { languages(); }

    void settings_dialog()
    {
        QFETCH(QString, language);
        language_scope scope(language);
        fresh_settings();
        everything_profile();
        hardware_interface hardware { QStringLiteral("vorbelin"), QStringLiteral("vorbelin") };
        amazon_s3_upload_provider_ts provider(
            amazon_s3_upload_provider_ts::configuration_from_settings_keys());
        cameras.open = { settings_test::fake_cameras::camera("GP", "VC", "0.1") };

        dialog_settings dialog(&hardware, &provider, &cameras, nullptr);
        dialog.resize(dialog.width(), window_height);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCoreApplication::processEvents();
        QVERIFY2(dialog.width() <= screen_width, qPrintable(QString::number(dialog.width())));

        auto* scroll = dialog.findChild<QScrollArea*>();
        QVERIFY(scroll);
        QWidget* view = scroll->viewport();
        QStringList faults;
        QWidget* page = scroll->widget();
        QVERIFY(page);
        for (QWidget* widget : page->findChildren<QWidget*>()) {
            if (!widget->isVisibleTo(&dialog) || qobject_cast<QScrollBar*>(widget))
                continue;
            const QRect shown(widget->mapTo(view, QPoint(0, 0)), widget->size());
            if (shown.right() >= view->width())
                faults << QStringLiteral("%1 %2 reaches %3 > %4")
                              .arg(QString::fromLatin1(widget->metaObject()->className()),
                                  widget->objectName())
                              .arg(shown.right())
                              .arg(view->width());
        }
        faults += text_fit::clipped_texts(&dialog);
        faults += text_fit::clashing_accelerators(&dialog);
        QVERIFY2(faults.isEmpty(), qPrintable(joined(faults)));
    }

    // Every text of the program shown as a box, with the standard buttons in Qt's own words:
    // the box fits the screen and shows all of it.
    void boxes_data() { languages(); }

    void boxes()
    {
        QFETCH(QString, language);
        language_scope scope(language);
        QStringList faults;
        int shown = 0;
        for (const QString& name : { QStringLiteral("de.ts"), QStringLiteral("toolkit_de.ts") }) {
            for (const message& m : catalogue(name)) {
                const QString text = filled(m);
                ov::message_box box(QMessageBox::Question, text.section('\n', 0, 0), text,
                    QMessageBox::NoButton, nullptr);
                box.setup_buttons(QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry);
                faults += box_faults(box);
                ++shown;
            }
        }
        QVERIFY(shown > 600);
        faults.removeDuplicates();
        QVERIFY2(faults.isEmpty(), qPrintable(joined(faults)));
    }

    // The boxes whose buttons carry the program's own words, as the program builds them.
    void boxes_with_captions_data() { languages(); }

    void boxes_with_captions()
    {
        QFETCH(QString, language);
        language_scope scope(language);
        struct captioned {
            const char* context;
            const char* title;
            const char* text;
            QList<const char*> captions;
        };
        // The text of each box by the start of its source: the whole text is the catalogue's.
        const QList<captioned> boxes {
            { "MainWindow", "Cleanup needed", "There is some data left over",
                { "Clean up and continue", "Continue without cleaning up", "Cancel" } },
            { "MainWindow", "Waiting for command", "Executing a \"%1\" command",
                { "Wait", "Retry", "Cancel" } },
            { "MainWindow", "Clean up old uploads?", "Clean up old uploads?\n",
                { "Delete permanently", "Keep" } },
            { "MainWindow", "Finalize?", "The current shot can't be finalized.",
                { "Finalize anyway", "Ok" } },
            { "file_copier", "Possible filename overflow detected", "A filename containing",
                { "Continue", "Abort" } },
            { "dialog_settings", "Overwrite preset?", "A preset named %1",
                { "Overwrite", "Cancel" } },
            { "QObject", "Application language changed", "The application language has",
                { "Continue working", "Quit now" } },
        };
        QList<message> messages = catalogue("de.ts") + catalogue("toolkit_de.ts");
        QStringList faults;
        ov::message_box::set_test_responder([&faults](ov::message_box& box) {
            faults += box_faults(box);
            return int(QMessageBox::Cancel);
        });
        for (const captioned& b : boxes) {
            const QString context = QString::fromLatin1(b.context);
            const auto found
                = std::find_if(messages.cbegin(), messages.cend(), [&](const message& m) {
                      return m.context == context && m.source.startsWith(QString::fromUtf8(b.text));
                  });
            QVERIFY2(found != messages.cend(), b.text);
            const auto tr = [&](const QString& source) {
                const QString text = filled({ context, source });
                // Proves the box shows the catalogue's words, not the English fallback.
                if (language != QLatin1String("en") && text == filled({ "", source }))
                    faults << QStringLiteral("\"%1\" is not translated").arg(source);
                return text;
            };
            QStringList captions;
            for (const char* caption : b.captions)
                captions << tr(QString::fromUtf8(caption));
            if (captions.size() == 2)
                ov::message_box::question(nullptr, tr(b.title), tr(found->source), captions.at(0),
                    captions.at(1), QMessageBox::NoButton);
            else
                ov::message_box::question(nullptr, tr(b.title), tr(found->source), captions.at(0),
                    captions.at(1), captions.at(2), QMessageBox::NoButton);
        }
        ov::message_box::set_test_responder([](ov::message_box&) { return int(QMessageBox::Ok); });
        QVERIFY2(faults.isEmpty(), qPrintable(joined(faults)));
    }

    // The pictures of docs/: the main window of the build's profile and of the profile with the
    // most features, and the settings dialog, in German.
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("TESSALINE_SCREENSHOT_DIR");
        if (folder.isEmpty())
            QSKIP("TESSALINE_SCREENSHOT_DIR not set");
        language_scope scope(QStringLiteral("de"));
        for (const auto& [profile, name] :
            QList<QPair<int, QString>> { { 6, "vorbelin_standard" }, { 12, "ov_vorbelin_car" } }) {
            fresh_settings();
            MainWindow window(nullptr, MainWindow::product_profile_resource(profile));
            access::combo_project(window)->setCurrentText("Showroom");
            access::edit_product_id(window)->setText(
                profile == 6 ? "SNEAKER-42" : "1M8GDM9AXKP042788");
            if (turntable_interface* table = window.hardware()->turntable.get()) {
                emit table->ready();
                emit table->connected();
            }
            if (light_controller_interface* lights = window.hardware()->light_controller.get())
                emit lights->ready();
            window.enable_action_panel(true);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.maybe_resize_window();
            QTRY_COMPARE(window.maximumHeight(), window.sizeHint().height());
            QCoreApplication::processEvents();
            QVERIFY(window.grab().save(folder + "/main_window_" + name + "_de.png"));
        }
        fresh_settings();
        everything_profile();
        hardware_interface hardware { QStringLiteral("vorbelin"), QStringLiteral("vorbelin") };
        amazon_s3_upload_provider_ts provider(
            amazon_s3_upload_provider_ts::configuration_from_settings_keys());
        cameras.open = { settings_test::fake_cameras::camera("Canon Inc.", "EOS R5", "C7") };
        dialog_settings dialog(&hardware, &provider, &cameras, nullptr);
        dialog.resize(dialog.width(), window_height);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCoreApplication::processEvents();
        QVERIFY(dialog.grab().save(folder + "/settings_dialog_de.png"));
        auto* scroll = dialog.findChild<QScrollArea*>();
        QVERIFY(scroll && scroll->widget());
        QVERIFY(scroll->widget()->grab().save(folder + "/settings_dialog_de_page.png"));
    }
};

QTEST_MAIN(tst_languages_fit)
#include "tst_languages_fit.moc"

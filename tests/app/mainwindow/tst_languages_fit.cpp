// The main window, the settings dialog and the boxes in German and French on a 1280x800 screen
// (a private Xvfb server of that size): every text and field value fits its widget (no glyph cut
// at a label's edge, every completion mark shown), the windows fit the screen, no two entries of
// a window or menu share an accelerator. English runs the same checks as the reference the
// translations are held to.

#include "app/config/config_test_support.h"
#include "app/hardware/vorbelin/vorbelin_test_network.h"
#include "app/settings/fake_cameras.h"
#include "support/main_window_test_access.h"
#include "support/ready_window.h"
#include "support/window_fixture.h"
#include "support/text_fit.h"

#include "cameras/liveview/liveview_display_overlay_item.h"
#include "cameras/liveview/liveview_overlay_configurator.h"
#include "config/application_config.h"
#include "config/preset_content_selector.h"
#include "config/settings_keys.h"
#include "config/settings_packet.h"
#include "hardware/hardware_interface.h"
#include "mainwindow/main_window.h"
#include "ov/application/language.h"
#include "ov/upload/ui/upload_provider_ui.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/dialog_about.h"
#include "ov/widgets/message_box.h"
#include "settings/dialog_settings.h"
#include "settings/file_chooser.h"
#include "tessaline_resources.h"
#include "uploads/s3/amazon_s3_upload_provider_ts.h"
#include "support/event_wait.h"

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
    explicit language_scope(const QString& suffix)
    {
        ov::install_translators(&owner, suffix);
        current() = suffix;
    }
    ~language_scope() { current().clear(); }

    // The language in use, which a fresh settings store names as the operator's choice.
    static QString& current()
    {
        static QString suffix;
        return suffix;
    }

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

// Whether a shown box fits the screen and shows all its texts. The box is shown without being
// put on the X screen: its size and layout are the same as on the screen, box for box, and
// mapping some two thousand windows on the X server and painting them there took half the
// test's time.
QStringList box_faults(ov::message_box& box)
{
    box.setAttribute(Qt::WA_DontShowOnScreen);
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
        window_test::store_full_window_settings(home->path());
        settings.setValue("exif_copyright", "Orvantis demonstration studio, all rights reserved");
        if (!language_scope::current().isEmpty())
            settings.setValue("lang", language_scope::current());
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
    // With `picture`, the window is saved there as shown.
    QSize shown_window(
        const QString& profile, QStringList& faults, const QString& picture = QString())
    {
        fresh_settings();
        MainWindow window(nullptr, profile);
        if (!window.constructed()) {
            faults << QStringLiteral("the window of profile %1 was not built").arg(profile);
            return {};
        }
        const bool car = application_config::instance()->product_specialization
            == settings_keys::profile::specialization_car;
        if (!window_test::show_ready(window, "Showroom", car ? "1M8GDM9AXKP042788" : "SNEAKER-42"))
            faults << QStringLiteral("the window was not shown or did not settle its height");
        QCoreApplication::processEvents();
        if (!picture.isEmpty() && !window.grab().save(picture))
            faults << QStringLiteral("%1 not saved").arg(picture);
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
                        test_support::event_wait_ms()))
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
        // Every completion mark shown, as at the end of each part of a shot: the headings beside
        // them keep their words, and the window keeps its width.
        const QList<QLabel*> marks { access::mark_360_complete(window),
            access::mark_detail_complete(window), access::mark_interior_complete(window) };
        for (QLabel* mark : marks) {
            if (mark && mark->window() == &window)
                mark->show();
        }
        QCoreApplication::processEvents();
        faults += text_fit::clipped_texts(&window);
        faults += text_fit::cut_glyphs(&window);
        if (window.width() > screen_width)
            faults << QStringLiteral("the completion marks widen the window to %1")
                          .arg(window.width());
        for (QLabel* mark : marks) {
            if (mark && mark->window() == &window)
                mark->hide();
        }
        faults.removeDuplicates();
        return window.size();
    }

    // The settings dialog with every feature, the S3 uploads and a camera, as tall as the screen
    // lets it be, shown: in `faults` what reaches past the page's right edge, the texts it cuts
    // off and the accelerators it repeats. With `pictures`, the dialog and its whole page are
    // saved as "<pictures>.png" and "<pictures>_page.png".
    void shown_settings_dialog(QStringList& faults, const QString& pictures = QString())
    {
        fresh_settings();
        // The dialog only shows the folder: a studio's path, not the test's own.
        QSettings settings;
        settings_keys::workspace_dir.set_value(settings, "/home/studio/Tessaline/workspace");
        // The 360-degree camera as it comes from the factory: its user name is its model and
        // serial number, shown whole.
        settings_keys::ricoh_theta_ip.set_value(settings, "192.168.1.1");
        settings_keys::ricoh_theta_username.set_value(settings, "THETAYL00000000");
        config_test::everything_config();
        hardware_interface hardware { QStringLiteral("vorbelin"), QStringLiteral("vorbelin") };
        amazon_s3_upload_provider_ts provider(
            amazon_s3_upload_provider_ts::configuration_from_settings_keys());
        cameras.open = { settings_test::fake_cameras::camera("Canon Inc.", "EOS R5", "C7") };
        dialog_settings dialog(&hardware, &provider, &cameras, nullptr);
        dialog.resize(dialog.width(), window_height);
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog, test_support::event_wait_ms())) {
            faults << QStringLiteral("the dialog was not shown");
            return;
        }
        QCoreApplication::processEvents();
        if (dialog.width() > screen_width)
            faults << QStringLiteral("the dialog is %1 wide").arg(dialog.width());
        auto* scroll = dialog.findChild<QScrollArea*>();
        if (!scroll || !scroll->widget()) {
            faults << QStringLiteral("the dialog has no page");
            return;
        }
        if (!pictures.isEmpty()
            && !(dialog.grab().save(pictures + ".png")
                && scroll->widget()->grab().save(pictures + "_page.png")))
            faults << QStringLiteral("%1 not saved").arg(pictures);
        QWidget* view = scroll->viewport();
        for (QWidget* widget : scroll->widget()->findChildren<QWidget*>()) {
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
        faults += text_fit::cut_glyphs(&dialog);
        faults += text_fit::clashing_accelerators(&dialog);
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
        QStringList faults;
        shown_settings_dialog(faults);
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

    // The program's other windows and dialogs: the live-view overlay editor with a row of each
    // kind, the preset content choice, the About dialog and the upload window.
    void other_windows_data() { languages(); }

    void other_windows()
    {
        QFETCH(QString, language);
        language_scope scope(language);
        fresh_settings();
        config_test::everything_config();
        gphoto::liveview_display_overlay_item::register_meta_type();
        gphoto::liveview_overlay_configurator overlays;
        overlays.populate(QVariantList {
            QVariant::fromValue(
                gphoto::liveview_display_overlay_item::make_crosshair(10, 20, Qt::red)),
            QVariant::fromValue(
                gphoto::liveview_display_overlay_item::make_horizontal_line(30, Qt::blue)),
            QVariant::fromValue(gphoto::liveview_display_overlay_item::make_image_overlay(
                QStringLiteral(":/images/application_icon.png"), 0.5f)) });
        preset_content_selector contents;
        ov::dialog_about about;
        amazon_s3_upload_provider_ts provider(
            amazon_s3_upload_provider_ts::configuration_from_settings_keys());
        ov::upload_provider_ui uploads(&provider);
        QStringList faults;
        for (QWidget* window : QList<QWidget*> { &overlays, &contents, &about, &uploads }) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window, test_support::event_wait_ms()));
            QCoreApplication::processEvents();
            if (window->width() > screen_width || window->height() > window_height)
                faults << QStringLiteral("%1 is %2x%3")
                              .arg(QString::fromLatin1(window->metaObject()->className()))
                              .arg(window->width())
                              .arg(window->height());
            faults += text_fit::clipped_texts(window);
            faults += text_fit::clashing_accelerators(window);
            window->hide();
        }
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
        QStringList faults;
        for (const char* name : { "vorbelin_standard", "ov_vorbelin_car" }) {
            shown_window(QStringLiteral(":/config/%1.json").arg(QLatin1String(name)), faults,
                folder + QStringLiteral("/main_window_%1_de.png").arg(QLatin1String(name)));
        }
        shown_settings_dialog(faults, folder + "/settings_dialog_de");
        QVERIFY2(faults.isEmpty(), qPrintable(joined(faults)));
    }
};

QTEST_MAIN(tst_languages_fit)
#include "tst_languages_fit.moc"

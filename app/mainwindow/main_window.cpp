#include "mainwindow/main_window.h"

#include "cameras/liveview/liveview_display.h"
#include "cameras/liveview/liveview_display_overlay_item.h"
#include "config/application_config.h"
#include "config/application_information_box.h"
#include "config/git_version.h"
#include "config/profile_loader.h"
#include "config/settings_file.h"
#include "config/settings_keys.h"
#include "config/settings_packet.h"
#include "config/settings_preset.h"
#include "hardware/hardware_interface.h"
#include "hardware/light_scene.h"
#include "hardware/turntable_settings.h"
#include "mainwindow/tool_wait_notice.h"
#include "ov/widgets/button_dark.h"
#include "settings/dialog_settings.h"
#include "ov/widgets/dialog_about.h"
#include "ov/upload/ui/upload_provider_ui.h"
#include "ov/upload/upload_provider.h"
#include "ov/widgets/message_box.h"
#include "ov/widgets/widget_overlay.h"
#include "pipeline/ui/guided_tour.h"
#include "uploads/media_service/tarsken_media_service_provider.h"
#ifdef TESSALINE_WITH_S3_UPLOADS
#include "uploads/s3/amazon_s3_upload_provider_ts.h"
#endif

#include <cstdlib>
#include <iostream>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QTime>
#include <QtGui/QCloseEvent>
#include <QtGui/QFontDatabase>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QShortcut>
#include <QtWidgets/QWidget>

namespace {

// A shortcut that acts only while this window is the active one.
template <typename Handler>
void add_window_shortcut(QWidget* window, const char* keys, Handler handler)
{
    auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(keys)), window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, handler);
}

// The guided tour is a child of the window from the start, and hidden until a detail shot
// shows it.
guided_tour* hidden_tour(QWidget* window)
{
    auto* tour = new guided_tour(window);
    tour->hide();
    return tour;
}

QMap<QString, name_panel_labels>& name_panel_labels_by_specialization()
{
    static QMap<QString, name_panel_labels> labels;
    return labels;
}

} // namespace

const QVector<shot_type>& MainWindow::shot_types_wihout_kv = ::shot_types_wihout_kv;

QString MainWindow::product_profile_resource(int number)
{
    static const QMap<int, QString> product_profile_table {
        { 0, QString() },
        { 1, QStringLiteral(":/config/brandmoor.json") },
        { 2, QStringLiteral(":/config/commercial.json") },
        { 3, QStringLiteral(":/config/halvik.json") },
        { 4, QStringLiteral(":/config/ryx.json") },
        { 5, QStringLiteral(":/config/tarsken.json") },
        { 6, QStringLiteral(":/config/vorbelin_standard.json") },
        { 7, QStringLiteral(":/config/vorbelin_car.json") },
        { 8, QStringLiteral(":/config/cvt.json") },
        { 9, QStringLiteral(":/config/cvt_manual.json") },
        { 10, QStringLiteral(":/config/ov_vorbelin_standard.json") },
        { 11, QStringLiteral(":/config/ov_photobox_enttec.json") },
        { 12, QStringLiteral(":/config/ov_vorbelin_car.json") },
    };
    return product_profile_table.value(number);
}

QString MainWindow::build_profile_resource()
{
    return application_profile_resource();
}

name_panel_labels MainWindow::labels_for_specialization(const QString& specialization)
{
    return name_panel_labels_by_specialization().value(specialization);
}

MainWindow::MainWindow(QWidget* parent, const QString& profile_resource)
    : QMainWindow(parent)
    , log_(this)
    , copier_(log_)
    , tour_(hidden_tour(this))
    , shot_(*this, copier_, database_, settings_, light_scenes_)
{
    log_.install();

    // Once per application object: a second registration adds the same faces again, which
    // costs the time of reading them and makes every later font lookup choose among copies.
    static QPointer<QCoreApplication> fonts_registered_for;
    if (fonts_registered_for != QCoreApplication::instance()) {
        fonts_registered_for = QCoreApplication::instance();
        QFontDatabase::addApplicationFont(QStringLiteral(":/images/FreeSans.ttf"));
        QFontDatabase::addApplicationFont(QStringLiteral(":/images/FreeSansBold.ttf"));
    }
    QApplication::setFont(QFont(QStringLiteral("FreeSans"), 12));
    // Where fonts are found by family only (fontconfig), the bold face is a style of the family
    // "FreeSans"; the heading font finds it through the substitute.
    QFont::insertSubstitution(QStringLiteral("FreeSansBold"), QStringLiteral("FreeSans"));
    heading_font_ = QFont(QStringLiteral("FreeSansBold"), 14, 75);
    setWindowTitle(QCoreApplication::applicationName());

    name_panel_labels_by_specialization() = {
        { QStringLiteral("general"),
            { tr("Project"), tr("Product ID"), tr("Product ID"),
                QStringLiteral(":/images/icon_single_shoe.png"),
                QStringLiteral(":/images/icon_360_shoe.png") } },
        { QStringLiteral("car"),
            { tr("Dealer ID"), tr("VIN + EU check digit"), tr("VIN"),
                QStringLiteral(":/images/icon_single_car.png"),
                QStringLiteral(":/images/icon_360_car.png") } },
    };

    setCentralWidget(new QWidget(this));
    // Before anything asks a tool: no wait for an answer holds the window without a sign.
    tool_wait_notice_ = new tool_wait_notice(this);
    connect(
        &copier_, &file_copier::tool_wait_begun, tool_wait_notice_, &tool_wait_notice::wait_begun);
    connect(
        &copier_, &file_copier::tool_wait_ended, tool_wait_notice_, &tool_wait_notice::wait_ended);
    // The toolkit's About dialog names the revision this program was built from.
    ov::dialog_about::set_source_revision(QString::fromStdString(git_version::version()));
    if (!load_application_profile(this, profile_resource))
        return;
    const std::shared_ptr<application_config> config = application_config::instance();

    hardware_ = std::make_unique<hardware_interface>(
        config->turntable_driver, config->light_controller_driver);
    shot_.set_hardware(hardware_.get());
    create_upload_provider(config->upload_provider);
    for (device_interface* device : { static_cast<device_interface*>(hardware_->turntable.get()),
             static_cast<device_interface*>(hardware_->light_controller.get()) }) {
        if (device && device->can_auto_connect())
            device->set_auto_connect(true);
    }
    if (config->enable_ricoh_theta_support)
        ricoh_theta_.set_parameters(settings_);
    connect(&gphoto_, &gphoto::gphoto::camera_added, &gphoto_,
        [this](gphoto::cam_id id, QString serial) { on_camera_added(id, serial); });
    connect(&gphoto_, &gphoto::gphoto::camera_removed, &gphoto_,
        [this](gphoto::cam_id id, QString serial) { on_camera_removed(id, serial); });

    settings_preset::register_metatype();
    if (config->enable_gphoto_support)
        gphoto::liveview_display_overlay_item::register_meta_type();

    if (!database_.setup_sqlite_database(this)) {
        // Without its database the program would lose the operator's projects and shots: it
        // ends at the first turn of the event loop, with a failure status.
        QTimer::singleShot(0, this, [] { QCoreApplication::exit(EXIT_FAILURE); });
        return;
    }
    setup_database_failure_reports();
    // The store holds secrets: its file is the operator's alone before the first is written.
    restrict_settings_file(settings_);

    auto* central = centralWidget();
    central->setStyleSheet(
        QStringLiteral("background-color: rgb(47,47,47); color: rgb(198,213,210);"));
    main_layout_ = new QGridLayout(central);
    main_layout_->setContentsMargins(0, 0, 0, 0);
    main_layout_->setHorizontalSpacing(0);
    main_layout_->setVerticalSpacing(0);
    // The panels take their rows here, top to bottom: header, status, front presets, name,
    // action, video (with video support) and post-processing. The row after the last keeps them
    // at the top.
    setup_layout_header();
    setup_layout_status();
    setup_layout_front_presets();
    setup_layout_name();
    setup_layout_action();
    if (config->enable_video_support)
        setup_layout_video();
    setup_layout_postprocess();
    main_layout_->setRowStretch(main_layout_->rowCount(), 1);

    // Set only now: the panel builders must not depend on the branding.
    tarsken_branding_ = config->branding_id == QLatin1String("tarsken");

    setup_component_connections();
    connect_shot_display();
    setup_shortcuts();
    setup_advanced_functions_menu();
    setup_debug_functions_menu();
    load_from_db();
    if (config->details_only)
        rename_details_only_folders();
    if (config->enable_gphoto_support)
        create_liveview_windows();

    load_settings();
    disable_postprocess_panel();
    disable_action_panel();
    enable_action_panel(false);
    disable_turntable_buttons();
    set_postprocess_panel_mode(config->disable_background_removal_support
            ? postprocess_panel_mode::none
            : config->details_only ? postprocess_panel_mode::detail
                                   : postprocess_panel_mode::regular);
    // Without a turntable the manual shot needs no device; details never need the turntable.
    if (!hardware_->turntable)
        button_manual_shot_->setEnabled(true);
    button_details_->setEnabled(true);

    setup_device_shortcuts();

    tour_->hide();
    if (tarsken_branding_) {
        connect(tour_, &guided_tour::done, this, &MainWindow::guided_tour_done);
        connect(tour_, &guided_tour::aborted, this, &MainWindow::abort_guided_tour);
    }

    setup_service_shortcuts();

    const QSize hint = sizeHint();
    // A window whose panels give it no height yet is not squeezed to nothing.
    if (hint.height() > 0)
        setMaximumHeight(hint.height());
    setFixedWidth(std::max(hint.width(), 750));

    build_next_layer_prompt();

    if (upload_provider_) {
        // From here on the queue writes its state whenever it changes, so a crash loses nothing.
        connect_upload_failure_reports();
        upload_provider_->restore_state(upload_dir_);
        connect_restored_packages();
        drop_packages_marked_superseded();
        supersede_restored_packages();
        restored_queue_hold_ = upload_provider_->hold_starts();
        upload_provider_->enable();
    }
    // An end of a shot cut short by a crash or a kill is completed as soon as the window runs:
    // its pictures, uploads and record are never skipped. The pictures left over are counted
    // after it, and told with it.
    QTimer::singleShot(0, this, [this] {
        resume_end_of_shot(true);
        restored_queue_hold_.reset();
    });
    check_new_database_against_workspace();

    app_nap_.start_user(tr("Monitoring filesystem and controlling hardware"));
    load_settings_packets();

    cam_sequence_timer_.setInterval(1000);
    connect(&cam_sequence_timer_, &QTimer::timeout, this, &MainWindow::cam_sequence_timer_timeout,
        Qt::UniqueConnection);
    cam_sequence_timer_.start();
    if (config->enable_video_support) {
        video_stop_timer_.setSingleShot(true);
        connect(
            &video_stop_timer_, &QTimer::timeout, button_record_timed_, &QAbstractButton::click);
    }

    if (settings_.contains(settings_keys::window_geometry.key))
        restoreGeometry(settings_keys::window_geometry.value(settings_).toByteArray());

    constructed_ = true;
    qInfo("MainWindow: constructed");
}

MainWindow::~MainWindow()
{
    // Standard output and standard error must be their own again before anything else goes.
    log_.uninstall();
    disconnect_status_panel();
    if (upload_window_) {
        upload_window_->hide();
        upload_window_->close();
        // Deleted now rather than later: the event loop has ended, and the provider it shows
        // goes with the members below.
        delete upload_window_;
        upload_window_ = nullptr;
    }
    app_nap_.stop_user();
    // The live-view windows have no parent that would take them along; the cameras that feed
    // them are still there and disconnect as the windows go.
    for (gphoto::liveview_display** window :
        { &liveview_360_, &liveview_details_, &liveview_details2_, &liveview_video_ }) {
        delete *window;
        *window = nullptr;
    }
}

bool MainWindow::event(QEvent* e)
{
    return QMainWindow::event(e);
}

void MainWindow::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    if (next_layer_prompt_)
        next_layer_prompt_->setFixedSize(size());
    if (tarsken_branding_ && tour_->isVisible())
        tour_->parent_resized();
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    // The operator is asked nothing, also while a shot or an upload runs: the upload queue is
    // on disk, and the next start picks it up.
    for (gphoto::liveview_display* window :
        { liveview_360_, liveview_details_, liveview_details2_ }) {
        if (window)
            window->close();
    }
    copier_.shutdown();
    settings_keys::window_geometry.set_value(settings_, saveGeometry());
    QMainWindow::closeEvent(e);
}

void MainWindow::create_upload_provider(const QString& name)
{
    if (name.isEmpty()) {
        qInfo("Disabling upload function due to empty provider name");
        return;
    }
    if (name == QLatin1String("tarsken_media_service")) {
        upload_provider_ = std::make_unique<tarsken_media_service_provider>();
#ifdef TESSALINE_WITH_S3_UPLOADS
    } else if (name == QLatin1String("amazon_s3")) {
        upload_provider_ = std::make_unique<amazon_s3_upload_provider_ts>(
            amazon_s3_upload_provider_ts::configuration_from_settings_keys());
#endif
    } else {
        qCritical("Unsupported upload provider '%s'", qUtf8Printable(name));
        return;
    }
    ov::upload_provider* provider = upload_provider_.get();
    qInfo("Using upload provider: \"%s\"", qUtf8Printable(provider->get_name()));
    provider->set_parameters(settings_);
    upload_dir_ = get_appdata_location(false) + QLatin1Char('/')
        + provider->get_name().replace(QLatin1Char(' '), QLatin1Char('-')).toLower();
    // The provider is the context: a quit after the window and its provider are gone must not
    // reach them.
    const QString folder = upload_dir_;
    connect(qApp, &QCoreApplication::aboutToQuit, provider,
        [provider, folder] { provider->save_state(folder); });
    QDir().mkpath(upload_dir_);
    upload_window_ = new ov::upload_provider_ui(provider, nullptr);
    upload_window_->setAttribute(Qt::WA_QuitOnClose, false);
    connect(provider, &ov::upload_provider::package_errors_changed, upload_window_,
        &ov::upload_provider_ui::set_error_text);
}

void MainWindow::rename_details_only_folders()
{
    const std::pair<path_type, const char*> renames[] = {
        { path_type::details, "Photos" },
        { path_type::extracted_details, "Extracted from Background" },
        { path_type::temp_details, "TempPhotos" },
        { path_type::temp_extracted_details, "TempExtractedPhotos" },
    };
    for (const auto& [type, name] : renames)
        copier_.set_path_name(type, std::nullopt, QString::fromLatin1(name));
}

void MainWindow::build_next_layer_prompt()
{
    next_layer_prompt_ = new widget_overlay(this);
    next_layer_prompt_->resize(size());
    next_layer_prompt_->set_heading_text(tr("Prepare for next layer"));
    QString message = tr("Please prepare the object for the next layer of photos");
    if (application_config::instance()->product_specialization == QLatin1String("car"))
        message += tr(" (e.g. open/close the doors)");
    next_layer_prompt_->set_message_text(message);
    next_layer_prompt_->set_buttons_enabled(true);
    next_layer_prompt_->set_button1_text(tr("Continue"));
    next_layer_prompt_->set_button2_text(tr("Abort"));
    connect(next_layer_prompt_, &widget_overlay::button1_clicked, this,
        &MainWindow::on_next_layer_continue);
    connect(next_layer_prompt_, &widget_overlay::button2_clicked, this,
        &MainWindow::on_next_layer_abort);
    next_layer_prompt_->hide();
}

void MainWindow::setup_shortcuts()
{
    auto* leave_full_screen = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    leave_full_screen->setContext(Qt::ApplicationShortcut);
    connect(leave_full_screen, &QShortcut::activated, this,
        [this] { setWindowState(windowState() & ~Qt::WindowFullScreen); });
    ov::application_information_box::install(this);
}

void MainWindow::print_line(const char* text)
{
    std::cout << QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")).toStdString() << ' '
              << text << std::endl;
}

void MainWindow::setup_device_shortcuts()
{
    const auto add
        = [this](const char* keys, auto handler) { add_window_shortcut(this, keys, handler); };
    add("Ctrl+Shift+D", [this] {
        // For service: the buttons work whatever the devices say.
        enable_light_buttons();
        enable_turntable_buttons();
        enable_action_panel(true);
    });
    add("Ctrl+Shift+1", [this] {
        print_line("Reconnecting turntable");
        if (hardware_ && hardware_->turntable)
            hardware_->turntable->reconnect_to_device();
    });
    add("Ctrl+Shift+2", [this] {
        print_line("Reconnecting light controller");
        if (hardware_ && hardware_->light_controller)
            hardware_->light_controller->reconnect_to_device();
    });
    add("Ctrl+Shift+S", [this] {
        print_line("Stopping turntable");
        if (hardware_ && hardware_->turntable)
            hardware_->turntable->stop_motor(false);
    });
    // Acts in every window of the program, the live-view windows included.
    auto* short_exposure = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+B")), this);
    short_exposure->setContext(Qt::ApplicationShortcut);
    connect(short_exposure, &QShortcut::activated, this, [this] {
        if (camera_details2_)
            camera_details2_->set_shutter_speed(0.2f);
    });
    add("Ctrl+Shift+P", [this] {
        if (camera_360_)
            camera_360_->take_photo(QString(), QString());
    });
}

void MainWindow::setup_service_shortcuts()
{
    const auto add
        = [this](const char* keys, auto handler) { add_window_shortcut(this, keys, handler); };
    add("Ctrl+Shift+U", [this] {
        ov::upload_provider* provider = upload_provider_.get();
        if (!provider)
            return;
        const QByteArray name = provider->get_name().toUtf8();
        if (provider->is_enabled()) {
            qInfo("Disabling %s", name.constData());
            provider->disable();
        } else {
            qInfo("Enabling %s", name.constData());
            provider->enable();
        }
    });
    // Both begin an interior panorama of the shot as it is now.
    add("Ctrl+Shift+N", [this] {
        shot_.interior_begun();
        const bool started = copier_.generate_pannellum_multires();
        qInfo("generate_pannellum_multires: %d", started ? 1 : 0);
    });
    if (application_config::instance()->enable_ricoh_theta_support)
        add("Ctrl+Shift+T", [this] {
            shot_.interior_begun();
            ricoh_theta_.take_picture();
        });
}

void MainWindow::load_settings_packets()
{
    settings_packet::init();
    if (application_config::instance()->branding_id != settings_keys::profile::branding_tarsken)
        return;
    QSettings store;
    // A damaged packet or preset is refused with its warning inside; the start goes on.
    settings_packet::load_packets(get_appdata_location(false), store,
        [this](const settings_preset& preset) { apply_preset(preset); });
    store.sync();
    tour_->populate(settings_packet::instance.get());
}

void MainWindow::create_liveview_windows()
{
    const std::shared_ptr<application_config> config = application_config::instance();
    const auto window = [](const settings_keys::camera_keys& keys) {
        return new gphoto::liveview_display(
            keys.liveview_window_geometry, keys.liveview_window_rotation, nullptr);
    };
    if (!config->details_only)
        liveview_360_ = window(settings_keys::camera_360);
    if (config->enable_detail_shot) {
        liveview_details_ = window(settings_keys::camera_details);
        if (config->enable_detail_cam2)
            liveview_details2_ = window(settings_keys::camera_details2);
    }
}

void MainWindow::guided_tour_done()
{
    const std::shared_ptr<application_config> config = application_config::instance();
    const QSettings settings;
    if (!config->disable_background_removal_support
        && settings_keys::removes_background(
            settings_keys::postprocessing_method_detail.value(settings).toInt())
        && !background_removal_tool_lets(tr("Can't complete guided tour"),
            tr("Can't complete guided tour: %1 is busy processing images.\nPlease wait for %1 "
               "to finish and try again.")
                .arg(copier_.get_background_removal_tool_name())))
        return;
    stop_detail_shot();
    enable_action_panel(false);
}

void MainWindow::apply_preset(const settings_preset& preset)
{
    if (!preset.valid || !hardware_)
        return;
    {
        // The settings dialog is what writes presets into the store; this one is never shown.
        dialog_settings dialog(hardware_.get(), upload_provider_.get(), &gphoto_, this);
        dialog.set_settings_from_preset(preset);
    }
    load_settings();
}

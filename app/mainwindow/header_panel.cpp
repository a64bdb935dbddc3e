// The header of the main window: settings, upload status, logos, About and help.

#include "mainwindow/main_window.h"

#include "config/application_config.h"
#include "mainwindow/desktop_opener.h"
#include "mainwindow/upload_status_painter.h"
#include "ov/upload/ui/upload_provider_ui.h"
#include "ov/upload/upload_provider.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/dialog_3rd_part_lib_info.h"
#include "ov/widgets/dialog_about.h"
#include "ov/widgets/message_box.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtGui/QPixmap>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace {

constexpr ov::pixel_argb icon_colour { 0xFFF0F0F0u };
constexpr ov::pixel_argb icon_highlight { 0xFF818885u };

// The button is made without a parent and belongs to nobody until setup_layout_header adds it to
// the panel's layout, which makes it a child of the panel. A button made here but not laid out
// would have to be deleted by its caller.
ov::button_dark* make_header_button(const QString& icon, int y)
{
    auto* button = new ov::button_dark();
    button->setFixedSize(27, 27);
    button->set_icon(icon, -1, y, icon_colour, icon_highlight);
    button->set_type(QStringLiteral("header"));
    return button;
}

QLabel* make_logo(const QString& resource)
{
    auto* label = new QLabel();
    // The central widget's style sheet sets a background colour without a selector, so it reaches
    // its descendants too. Clearing it here lets the header picture show behind the logo.
    label->setStyleSheet(QStringLiteral("background: none;"));
    label->setPixmap(QPixmap(resource));
    return label;
}

} // namespace

// Needs main_layout_ and the loaded profile, and must run after create_upload_provider, because
// upload_provider_ decides here whether the upload button can be used.
void MainWindow::setup_layout_header()
{
    const std::shared_ptr<application_config> config = application_config::instance();
    auto* panel = new QWidget();
    // The style rule selects this object name, so the border image stays on the panel; without the
    // selector the buttons and logos inside would take it as well.
    panel->setObjectName(QStringLiteral("panel_header"));
    panel->setStyleSheet(QStringLiteral("#panel_header {border-style:solid; border-width:3px; "
                                        "border-image:url(:/images/head_black.png) 3 stretch;}"));
    // layout_row_ starts at -1 and this is the first panel built, so the increment puts the header
    // in row 0, one row high and two columns wide.
    main_layout_->addWidget(panel, ++layout_row_, 0, 1, 2);
    auto* box = new QHBoxLayout(panel);
    box->setContentsMargins(10, 10, 10, 10);
    box->setSpacing(10);

    button_settings_ = make_header_button(QStringLiteral(":/images/icon_settings.png"), -1);
    connect(button_settings_, &QAbstractButton::clicked, this, &MainWindow::open_settings_dialog);

    button_upload_ = make_header_button(QStringLiteral(":/images/icon_upload.png"), 4);
    // The button is made even without a provider, so button_upload_ is valid after this method; it
    // then simply stays disabled and hidden.
    button_upload_->setEnabled(false);
    button_upload_->hide();
    button_upload_->custom_paint = [this](QPainter& painter) { paint_upload_status(painter); };
    connect(button_upload_, &QAbstractButton::clicked, this, &MainWindow::toggle_upload_window);
    if (upload_provider_) {
        button_upload_->setEnabled(true);
        button_upload_->show();
        // Connected before the constructor restores the saved queue, so a change signalled during
        // the restore already reaches the tooltip.
        connect(upload_provider_.get(), &ov::upload_provider::changed, this,
            &MainWindow::update_upload_tooltip);
    }

    QLabel* maker_logo = make_logo(QStringLiteral(":/images/logo_ov.png"));
    QString branding
        = QStringLiteral(":/images/branding/logo_") + config->branding_id + QStringLiteral(".png");
    // An id "tarsken" gives ":/images/branding/logo_tarsken.png". An empty id, or one without such
    // a resource, falls back to the default logo instead of leaving an empty label.
    if (config->branding_id.isEmpty() || !QFile::exists(branding))
        branding = QStringLiteral(":/images/branding/logo_ov.png");
    QLabel* branding_logo = make_logo(branding);
    branding_logo->setObjectName(QStringLiteral("branding_logo"));
    // A label keeps only the pixmap, not where it came from; the property records which resource
    // was chosen.
    branding_logo->setProperty("resource", branding);

    button_about_ = make_header_button(QStringLiteral(":/images/icon_about.png"), -1);
    connect(button_about_, &QAbstractButton::clicked, this, &MainWindow::show_about_dialog);
    button_help_ = make_header_button(QStringLiteral(":/images/icon_help.png"), -1);
    connect(button_help_, &QAbstractButton::clicked, this, &MainWindow::open_help_page);

    // The order of these calls is the order on screen, left to right. A hidden upload button takes
    // no width.
    box->addWidget(button_settings_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    box->addWidget(button_upload_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    box->addSpacing(14);
    // Both logos have stretch 1 and the buttons 0, so the logos share the spare width and push the
    // About and help buttons to the right edge.
    box->addWidget(maker_logo, 1, Qt::AlignLeft | Qt::AlignVCenter);
    box->addWidget(branding_logo, 1, Qt::AlignRight | Qt::AlignVCenter);
    box->addSpacing(10);
    box->addWidget(button_about_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    box->addWidget(button_help_, 0, Qt::AlignLeft | Qt::AlignVCenter);
}

void MainWindow::toggle_upload_window()
{
    // The window exists only with a provider, and the destructor sets the pointer to null after
    // deleting it.
    if (!upload_window_)
        return;
    upload_window_->setVisible(!upload_window_->isVisible());
}

void MainWindow::update_upload_tooltip()
{
    if (!upload_provider_)
        return;
    QString tip = ov::upload_provider::state_to_name(upload_provider_->get_state());
    const QString hint = upload_provider_->get_state_hint();
    // The two-argument arg() fills both places in one pass, so a "%1" inside the hint is left as
    // it is. Without a hint the tooltip is the state name alone.
    if (!hint.isEmpty())
        tip = tr("%1: %2", "the upload state, then what it waits for or why it failed")
                  .arg(tip, hint);
    button_upload_->setToolTip(tip);
    // The status is drawn by the button's custom_paint, so a change of state or progress needs a
    // repaint even when the tooltip text stays the same.
    button_upload_->update();
}

// Reads state and progress afresh at each paint and stores nothing, so update_upload_tooltip only
// has to request the repaint.
void MainWindow::paint_upload_status(QPainter& painter)
{
    if (!upload_window_ || !upload_provider_)
        return;
    upload_status_painter::paint(painter, button_upload_->size(), upload_provider_->get_state(),
        upload_provider_->get_progress());
}

void MainWindow::show_about_dialog()
{
    using libraries = ov::dialog_3rd_part_lib_info;
    // Lives on the stack and is gone when this method returns. The source revision is not passed
    // here, as the constructor has already set it for the dialog class.
    ov::dialog_about about(this);
    // What the program links, runs or ships, so that each licence is named.
    about.default_3rdparty_libs(true, true);
    about.add_3rdparty_libs({ libraries::libgphoto2_library(), libraries::libmodbus_library(),
        libraries::sqlite_library(), libraries::openssl_library(), libraries::nona_library(),
        libraries::freefont_library() });
    about.exec_centered_on(this);
}

void MainWindow::open_help_page()
{
    QString domain = QCoreApplication::organizationDomain();
    if (domain.isEmpty())
        domain = QStringLiteral("orvantis.com");
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral("www.") + domain);
    // With a host set, the path must begin with a slash, or QUrl treats the whole address as
    // invalid.
    url.setPath(QStringLiteral("/products/tutorials.php"));
    url.setQuery(QStringLiteral("id=13"));
    // Where no browser can show the page, the operator still learns where the help is.
    desktop_opener::open_url(url, this, [this, url] {
        // The callback holds its own copy of the address, so it does not depend on this method's
        // local variable.
        ov::message_box::information(this, tr("Help"),
            tr("No web browser could be opened to show the help.\nThe help is on the web at:\n%1")
                .arg(url.toString()),
            QMessageBox::Ok, QMessageBox::NoButton);
    });
}

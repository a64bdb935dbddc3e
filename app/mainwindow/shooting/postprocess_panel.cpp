// The post-processing panel: brush presets of the background-removal tool, the web-spin section
// and the row with Cancel and Finalize; which presets are usable; the tool's automatic mode.
#include "mainwindow/main_window.h"

#include "config/application_config.h"
#include "config/settings_keys.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/clickable_label.h"
#include "ov/widgets/message_box.h"
#include "ov/widgets/panel.h"
#include "ov/widgets/scroll_area_vertical.h"

#include <algorithm>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace {

// Source pictures a preset needs before the tool can show anything: the pictures one position
// of its method delivers (masking a picture and its mask, chroma keying one picture); none
// without background removal.
int pictures_needed(int method)
{
    // A result of 0 lets the count check in apply_brush_preset pass for an empty folder too, since
    // no count is below 0.
    return settings_keys::runs_a_tool(method) ? settings_keys::pictures_per_position(method) : 0;
}

} // namespace

// Builds one heading with a scrollable two-column grid of preset buttons below it. The new buttons
// are appended to the caller's list in preset order, and the caller connects them later by that
// index. The returned layout has no parent yet, so the caller has to place it.
QGridLayout* MainWindow::setup_layout_postprocess_section(
    const QString& title, int count, QList<ov::button_dark*>& buttons)
{
    auto* outer = new QGridLayout;
    outer->setContentsMargins(20, 15, 0, 0);
    outer->setSpacing(20);
    auto* heading = new QLabel(title);
    heading->setFont(heading_font_);
    outer->addWidget(heading, 0, 0);
    outer->setRowMinimumHeight(0, 20);

    auto* inner = new QGridLayout;
    inner->setSpacing(20);
    inner->setContentsMargins(0, 0, 20, 0);
    for (int i = 0; i < count; ++i) {
        auto* button = new ov::button_dark(tr("Apply\nPreset %1").arg(i + 1));
        // The fixed width fits the scroll area below: two buttons of 153, the gap of 20 and the
        // right margin of 20 make 346 of its 356 pixels.
        button->setFixedSize(153, 46);
        buttons.append(button);
        // Fills row by row, two to a row: preset 5 has i = 4 and lands in row 2, column 0.
        inner->addWidget(button, i / 2, i % 2, Qt::AlignLeft | Qt::AlignTop);
    }
    // The empty widget spans both columns in the first free row. With five buttons rowCount() is
    // 3, so it goes into row 3, below the last button.
    inner->addWidget(new QWidget, inner->rowCount(), 0, 1, 2);
    inner->setColumnStretch(1, 1);

    // The buttons were created without a parent; setting the layout on this widget makes it their
    // parent, and adding it to the scroll area passes the whole group on.
    auto* content = new QWidget;
    content->setLayout(inner);
    auto* scroll = new ov::scroll_area_vertical;
    scroll->content_layout->addWidget(content);
    scroll->setFixedWidth(356);
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    outer->addWidget(scroll, 1, 0, Qt::AlignLeft);
    return outer;
}

// Builds the panel from the configuration and connects its buttons. It needs main_layout_ and
// heading_font_ to be set up already and is meant to run once per window: a second run would
// append to the same button lists and connect the earlier buttons again.
void MainWindow::setup_layout_postprocess()
{
    const std::shared_ptr<application_config> config = application_config::instance();
    const bool details_only = config->details_only;

    auto* container = new QWidget;
    auto* container_layout = new QVBoxLayout(container);
    container_layout->setContentsMargins(0, 0, 0, 0);
    container_layout->setSpacing(0);
    // Advanced before use, so layout_row_ afterwards names the row this panel occupies.
    ++layout_row_;
    main_layout_->addWidget(container, layout_row_, 0, 1, 2);

    QGridLayout* regular_section = nullptr;
    QGridLayout* detail_section = nullptr;
    // With details_only the regular section stays null and its button list empty. No regular panel
    // is created either, which is why set_automaitc_mode tests the panel pointers before using
    // them.
    if (details_only) {
        detail_section = setup_layout_postprocess_section(tr("Background Removal"),
            config->number_of_detail_postprocessing_presets, detail_preset_buttons_);
    } else {
        regular_section = setup_layout_postprocess_section(tr("360 Background Removal"),
            config->number_of_regular_postprocessing_presets, regular_preset_buttons_);
        detail_section = setup_layout_postprocess_section(tr("Detail Background Removal"),
            config->number_of_detail_postprocessing_presets, detail_preset_buttons_);
    }

    auto* korvelle = new QGridLayout;
    korvelle->setContentsMargins(20, 15, 20, 15);
    korvelle->setSpacing(20);
    auto* korvelle_heading = new QLabel(QStringLiteral("360 Korvelle"));
    korvelle_heading->setFont(heading_font_);
    korvelle->addWidget(korvelle_heading, 0, 0);
    korvelle->setRowMinimumHeight(0, 20);
    if (!details_only) {
        button_start_360korvelle_ = new ov::button_dark(tr("Generate\n360° HTML"));
        button_start_360korvelle_->setFixedSize(153, 46);
        label_open_html_folder_ = new ov::clickable_label(tr("<u>Open Folder</u>"), true);
        label_open_html_folder_->setStyleSheet(QStringLiteral("margin-left: 2px;"));
        auto* box = new QVBoxLayout;
        box->setSpacing(2);
        box->addWidget(button_start_360korvelle_);
        box->addSpacing(4);
        box->addWidget(label_open_html_folder_);
        box->addStretch();
        korvelle->addLayout(box, 1, 0);
    }

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(20, 15, 20, 15);
    if (config->enable_dm_fk_auto_mode) {
        button_automatic_mode_ = new ov::button_dark(tr("Start DM/FK Automatic Mode"));
        button_automatic_mode_->setFixedHeight(30);
        button_automatic_mode_->setMinimumWidth(250);
        const bool regular = settings_keys::removes_background(
            settings_keys::postprocessing_method.value(settings_).toInt());
        const bool detail = settings_keys::removes_background(
            settings_keys::postprocessing_method_detail.value(settings_).toInt());
        // With details_only the regular method does not count, even if its setting removes the
        // background. Otherwise either of the two methods is enough.
        const bool configured = details_only ? detail : (regular || detail);
        button_automatic_mode_->setVisible(configured);
        button_automatic_mode_->setEnabled(configured);
        bottom->addWidget(button_automatic_mode_);
        // The wanted state is asked for at the moment of the click, so the same button starts and
        // stops the mode. Its text is changed in set_automaitc_mode.
        connect(button_automatic_mode_, &QPushButton::clicked, this,
            [this] { set_automaitc_mode(!copier_.auto_mode_wanted()); });
    }
    bottom->addStretch(1);
    button_cancel_ = new ov::button_dark(tr("Cancel"));
    button_cancel_->setEnabled(false);
    button_cancel_->setFixedHeight(30);
    button_cancel_->set_extra_padding(10);
    bottom->addWidget(button_cancel_);
    connect(button_cancel_, &QPushButton::clicked, this, [this] { cancel_shot(true); });
    button_finalize_ = new ov::button_dark(tr("Finalize"));
    button_finalize_->setFixedHeight(30);
    // While a finalisation waits, the button names what it waits for, and the window does not
    // grow for that: the button is as wide as the longest of those texts from the start, so that
    // no language cuts one off.
    QStringList waiting_for { QStringLiteral("360 Korvelle") };
    if (config->enable_interior_mode)
        waiting_for << QStringLiteral("Ricoh Theta") << tr("360° Interior image processing");
    int finalize_width = 250;
    // Applies the widget's style before measuring; without it sizeHint() could be based on a font
    // or padding the button does not have when shown.
    button_finalize_->ensurePolished();
    for (const QString& what : waiting_for) {
        button_finalize_->setText(tr("Waiting for %1...").arg(what));
        // Keeps the widest hint but never goes below 250: hints of 230 and 290 give 290, a single
        // hint of 230 gives 250.
        finalize_width = std::max(finalize_width, button_finalize_->sizeHint().width());
    }
    // The loop leaves the last waiting text on the button, so the normal one has to be put back.
    button_finalize_->setText(tr("Finalize"));
    button_finalize_->setMinimumWidth(finalize_width);
    bottom->addWidget(button_finalize_);

    auto* panels = new QHBoxLayout;
    panels->setContentsMargins(0, 0, 0, 0);
    panels->setSpacing(0);
    if (regular_section) {
        panel_regular_presets_ = new ov::panel(regular_section, false);
        panels->addWidget(panel_regular_presets_);
    }
    panel_detail_presets_ = new ov::panel(detail_section, false);
    panels->addWidget(panel_detail_presets_);
    panel_korvelle_ = new ov::panel(korvelle, false);
    panels->addWidget(panel_korvelle_);
    container_layout->addLayout(panels);
    container_layout->addWidget(new ov::panel(bottom, false), 1);

    // The index is captured by value because i is gone by the time of a click. Regular presets get
    // ids from 100 and detail presets from 200, so the third button of each section sends 102 and
    // 202, and apply_brush_preset can tell them apart. This holds for up to 100 regular presets.
    for (int i = 0; i < regular_preset_buttons_.size(); ++i) {
        connect(regular_preset_buttons_[i], &QPushButton::clicked, this, [this, i] {
            apply_brush_preset(
                settings_keys::dolmarin_preset.with_index(i), folder_set::regular, 100 + i);
        });
    }
    for (int i = 0; i < detail_preset_buttons_.size(); ++i) {
        connect(detail_preset_buttons_[i], &QPushButton::clicked, this, [this, i] {
            apply_brush_preset(
                settings_keys::brush_files_detail.with_index(i), folder_set::details, 200 + i);
        });
    }
    // These two widgets exist only outside details_only, so connecting them needs the same
    // condition as creating them.
    if (!details_only) {
        connect(button_start_360korvelle_, &QPushButton::clicked, this,
            &MainWindow::on_button_start_360korvelle_clicked);
        connect(label_open_html_folder_, &ov::clickable_label::clicked, this,
            &MainWindow::open_html_folder);
    }
    connect(button_finalize_, &QPushButton::clicked, this, &MainWindow::on_button_finalize_clicked);
}

// Hands the brush file stored under key to the tool, after checking the section's source pictures
// and then the file. Each failed check shows a warning and returns with last_brush_preset_id_
// unchanged, so a later click on the same preset is tried in full.
void MainWindow::apply_brush_preset(const ov::settings_key::entry& key, folder_set section, int id)
{
    const bool detail = section == folder_set::details;
    const int method = (detail ? settings_keys::postprocessing_method_detail
                               : settings_keys::postprocessing_method)
                           .value(settings_)
                           .toInt();
    const int needed = pictures_needed(method);
    const path_type source = detail ? path_type::temp_details : path_type::temp_camera;
    const int count = copier_.count_files_in_dir(source, false);
    // With a method that needs two pictures, a folder holding one stops here and the message says
    // at least 2; a folder holding two goes on.
    if (count < needed) {
        // The folder's count takes its plural form; a method needs one picture or more.
        const QString folder = copier_.get_path_name(source);
        const QString text = needed == 1
            ? tr("Post processing is not possible as there are not enough images in the source "
                 "folder (%1) for the configured method.\nThe folder contains %n images but the "
                 "configured method needs at least one image.",
                nullptr, count)
                  .arg(folder)
            : tr("Post processing is not possible as there are not enough images in the source "
                 "folder (%1) for the configured method.\nThe folder contains %n images but the "
                 "configured method needs at least %2 images.",
                nullptr, count)
                  .arg(folder, QString::number(needed));
        ov::message_box::warning(
            this, tr("Post-processing not possible"), text, QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    const QString brush = key.value(settings_).toString();
    // An empty setting also ends here, as an empty path is not a file.
    if (!QFileInfo(brush).isFile()) {
        ov::message_box::warning(this, tr("Missing File"),
            tr("The brush file %1 could not be found.\nPlease check it exists on the disk and is "
               "readable")
                .arg(brush),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    // The preset applied last is not sent again. This comes after the checks, so a repeated click
    // still warns when pictures or the brush file have gone.
    if (id == last_brush_preset_id_)
        return;
    copier_.background_removal_tool_set_brush(brush);
    // Recorded only once the brush has been passed on, so the id stands for the last preset sent
    // from here.
    last_brush_preset_id_ = id;
}

// Enables a section's buttons only if the mode names that section and its method removes the
// background. The two sections are therefore never enabled together, and a mode that names neither
// disables both.
void MainWindow::set_postprocess_panel_mode(postprocess_panel_mode mode)
{
    const bool regular = settings_keys::removes_background(
                             settings_keys::postprocessing_method.value(settings_).toInt())
        && mode == postprocess_panel_mode::regular;
    const bool detail = settings_keys::removes_background(
                            settings_keys::postprocessing_method_detail.value(settings_).toInt())
        && mode == postprocess_panel_mode::detail;
    // qAsConst keeps the range loop from detaching the shared Qt list, which would copy it.
    for (ov::button_dark* button : qAsConst(regular_preset_buttons_))
        button->setEnabled(regular);
    for (ov::button_dark* button : qAsConst(detail_preset_buttons_))
        button->setEnabled(detail);
}

// Switches the tool's automatic mode and brings panels and button text in line. Returns false only
// if the copier fails to start the mode; a request that does not apply to the configured methods
// changes nothing and returns true.
bool MainWindow::set_automaitc_mode(bool on)
{
    const bool details_only = application_config::instance()->details_only;
    const bool regular = settings_keys::removes_background(
        settings_keys::postprocessing_method.value(settings_).toInt());
    const bool detail = settings_keys::removes_background(
        settings_keys::postprocessing_method_detail.value(settings_).toInt());
    if (on) {
        // Comes out true in the same cases in which setup shows the button. With details_only
        // unset, regular off and detail on, the first part holds through !regular; with
        // details_only set, only the detail method decides.
        const bool applies = (detail && (details_only || detail_mode_active_ || !regular))
            || (!details_only && regular);
        if (!applies)
            return true;
        // Started before any widget is touched, so after a failure the preset panels and the
        // button text are still as they were.
        if (!copier_.auto_mode_start())
            return false;
        if (panel_regular_presets_)
            panel_regular_presets_->hide();
        if (panel_detail_presets_)
            panel_detail_presets_->hide();
        // Called after the panels have been hidden, so that it works with their new visibility.
        maybe_resize_window();
        if (button_automatic_mode_)
            button_automatic_mode_->setText(tr("Stop DM/FK Automatic Mode"));
        return true;
    }
    copier_.auto_mode_stop();
    // A panel comes back only if its method removes the background: with regular on and detail
    // off, only the regular panel is shown again.
    if (panel_regular_presets_)
        panel_regular_presets_->setVisible(regular);
    if (panel_detail_presets_)
        panel_detail_presets_->setVisible(detail);
    maybe_resize_window();
    if (button_automatic_mode_)
        button_automatic_mode_->setText(tr("Start DM/FK Automatic Mode"));
    return true;
}

// Opens the temporary HTML folder while a shot is current and the final one otherwise. If the
// folder does not exist, the click has no effect and no message appears.
void MainWindow::open_html_folder()
{
    const QString folder
        = copier_.get_path(shot_.current_shot_type() != shot_type::none ? path_type::temp_html_360
                                                                        : path_type::html_360);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    // fromLocalFile builds a proper file URL; a plain path such as C:/out parsed as a URL would
    // have its drive letter taken for the scheme.
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

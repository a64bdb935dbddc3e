// The "Quick Load Presets" panel: one button per preset slot of the product profile.
#include "mainwindow/main_window.h"

#include "config/application_config.h"
#include "config/settings_keys.h"
#include "config/settings_preset.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/message_box.h"
#include "ov/widgets/panel.h"
#include "settings/dialog_settings.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int buttons_per_row = 5;

// Switching the feature off in the profile yields 0 whatever number of slots it names, so callers
// need to test only the count.
int front_preset_count()
{
    const std::shared_ptr<application_config> config = application_config::instance();
    return config->enable_front_gui_presets ? config->number_of_front_gui_presets : 0;
}

} // namespace

// With no slots it returns before building anything: front_preset_panel_ is not set here and the
// button list gains nothing, which is why the refresh tests the panel pointer.
void MainWindow::setup_layout_front_presets()
{
    const int count = front_preset_count();
    if (count <= 0)
        return;

    auto* box = new QVBoxLayout;
    box->setContentsMargins(25, 15, 25, 15);
    box->setSpacing(6);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(6);
    grid->setHorizontalSpacing(20);

    auto* heading = new QLabel(tr("Quick Load Presets"));
    heading->setFont(heading_font_);
    box->addWidget(heading);

    for (int i = 0; i < count; ++i) {
        auto* button = new ov::button_dark;
        button->setFixedSize(153, 46);
        button->setCheckable(true);
        button->set_style(false, true, false, true);
        // Fills row by row: slot 7 lands in row 1, column 2.
        grid->addWidget(button, i / buttons_per_row, i % buttons_per_row);
        // The slot index and button are captured by value, since i changes with each pass and is
        // gone when a click arrives.
        connect(button, &QAbstractButton::clicked, this,
            [this, i, button] { on_front_preset_clicked(i, button); });
        front_preset_buttons_.append(button);
    }
    // This column lies to the right of every button and takes the spare width, so the fixed-size
    // buttons stay packed to the left.
    grid->setColumnStretch(count, 1);
    box->addLayout(grid, 1);

    front_preset_panel_ = new ov::panel(box, false);
    main_layout_->addWidget(front_preset_panel_, ++layout_row_, 0);
}

// Buttons sit in the list in slot order, so position i is also the sub-index of the settings key.
// The panel shows as long as one slot has an existing file, and hides when none has.
void MainWindow::refresh_front_preset_buttons()
{
    QSettings settings;
    bool any_shown = false;
    for (int i = 0; i < front_preset_buttons_.size(); ++i) {
        const settings_keys::entry key = settings_keys::front_gui_preset.with_sub_index(i);
        const QString path = key.value(settings).toString();
        const bool exists = !path.isEmpty() && QFileInfo::exists(path);
        // A preset deleted outside the program frees its slot for good.
        if (!path.isEmpty() && !exists)
            key.set_value(settings, QString());
        ov::button_dark* button = front_preset_buttons_.at(i);
        button->setVisible(exists);
        button->setEnabled(exists);
        // baseName() stops at the first dot, so a file "studio.soft.dat" is labelled "studio".
        button->setText(tr("Load Preset\n%1").arg(QFileInfo(path).baseName()));
        any_shown |= exists;
    }
    if (front_preset_panel_)
        front_preset_panel_->setVisible(any_shown);
}

// The button is checkable, so Qt has already toggled it when this runs. Each early return
// therefore unchecks it, leaving it checked only after a completed load.
void MainWindow::on_front_preset_clicked(int index, ov::button_dark* button)
{
    // Looked up again because the file may have vanished since the buttons were last refreshed.
    const QString path
        = settings_keys::front_gui_preset.with_sub_index(index).value(settings_).toString();
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        button->setChecked(false);
        return;
    }
    const QString name = QFileInfo(path).baseName();
    const QString cant_load = tr("Can't load preset");

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.isReadable()) {
        ov::message_box::warning(this, cant_load,
            tr("The preset '%1' can't be loaded: Preset file isn't readable.").arg(name),
            QMessageBox::Ok, QMessageBox::NoButton);
        qWarning("Can't open/read preset '%s'", qUtf8Printable(path));
        button->setChecked(false);
        return;
    }
    const settings_preset preset = settings_preset::from_bytes(file.readAll());
    file.close();
    if (!preset.valid) {
        ov::message_box::warning(this, tr("Invalid preset"),
            tr("The preset '%1' can't be loaded: This preset can't be used with this version of "
               "Tessaline.")
                .arg(name),
            QMessageBox::Ok, QMessageBox::NoButton);
        // Only the log uses this number; a character code above 255 is printed as 0.
        const ushort file_id = preset.type_id.unicode();
        qWarning("Preset type_id: %d, our type_id: %d", file_id > 255 ? 0 : int(file_id),
            int(application_config::instance()->preset_type_id));
        button->setChecked(false);
        return;
    }

    // Loading goes through a settings dialog, so it is refused whenever that dialog could not be
    // opened. A null button_settings_ doesn't block; can_open_settings_dialog() then decides
    // alone.
    if ((button_settings_ && !button_settings_->isEnabled()) || !can_open_settings_dialog(false)) {
        ov::message_box::warning(this, cant_load,
            tr("The preset '%1' can't be loaded: The application is busy.\nPlease try again.")
                .arg(name),
            QMessageBox::Ok, QMessageBox::NoButton);
        button->setChecked(false);
        return;
    }

    if (ov::message_box::question(this, tr("Load Preset?"),
            tr("Do you really want to load the preset '%1'?").arg(name),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
        != QMessageBox::Yes) {
        button->setChecked(false);
        return;
    }

    // All refusals lie above this point, so the pre-open call is matched by
    // settings_dialog_post_close() below. A new early return in between would break that pairing.
    settings_dialog_pre_open();
    // The settings dialog is what writes presets into the store; this one is never shown.
    dialog_settings dialog(hardware_.get(), upload_provider_.get(), &gphoto_, this);
    dialog.set_settings_from_preset(preset);
    // Also labels the slot buttons anew.
    load_settings();
    settings_dialog_post_close();
    // Set explicitly because clicking an already checked button has just switched it off.
    button->setChecked(true);
}

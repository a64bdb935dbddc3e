/*
 * Shows one camera role as a small form and ties it to that role's keys in the settings store. The
 * constructor lays out the rows that the options ask for, then refresh() fills the widgets from
 * the store; the slots write a changed value back at once. Choosing or clearing a camera ends in
 * another refresh(), so the label and the radio buttons follow what was just stored. The store
 * holds the state: format_camera_details() and is_selected() read the keys anew on every call.
 * Both the store and the camera access are plain pointers; the access may be null, the store may
 * not.
 */
#include "settings/camera_selector.h"

#include "settings/camera_access.h"

#include "ov/widgets/button_dark.h"
#include "ov/widgets/checkbox.h"
#include "ov/widgets/input_dialog.h"
#include "ov/widgets/message_box.h"
#include "ov/widgets/radio.h"

#include <QtCore/QSettings>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include <QtCore/QHash>

#include <algorithm>

#include <utility>

namespace {

constexpr ov::pixel_argb icon_highlight { 0xFFF0F0F0u };
constexpr ov::pixel_argb icon_normal { 0xFF818885u };

ov::button_dark* icon_button(QWidget* parent, const QString& icon, const QString& tool_tip)
{
    auto* button = new ov::button_dark(parent);
    button->setFixedSize(23, 22);
    // Without a focus policy, a click on the icon leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->set_multicolor_icon(icon, -1, -1, icon_highlight, icon_normal);
    button->setToolTip(tool_tip);
    return button;
}

// The box has no parent here. It belongs to nobody until the caller passes it to the grid's
// addLayout(), which takes it over.
QHBoxLayout* row_box()
{
    auto* box = new QHBoxLayout;
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(6);
    return box;
}

} // namespace

camera_selector::camera_selector(const QString& title_, const settings_keys::camera_keys& keys_,
    camera_selector_options options_, QSettings* settings_, camera_access* cameras_,
    QWidget* parent)
    : QWidget(parent)
    , title(title_)
    , keys(keys_)
    , options(options_)
    , settings(settings_)
    , cameras(cameras_)
{
    auto* grid = new QGridLayout(this);
    int row = 0;

    auto* label_title = new QLabel(title, this);
    label_title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    grid->addWidget(label_title, row++, 0, 1, 3);

    button_select
        = icon_button(this, QStringLiteral(":/images/icon_edit.png"), tr("Select camera."));
    connect(button_select, &QPushButton::clicked, this,
        &camera_selector::on_button_select_camera_clicked);
    button_clear = icon_button(
        this, QStringLiteral(":/images/icon_trash.png"), tr("Clear selected camera."));
    connect(button_clear, &QPushButton::clicked, this,
        &camera_selector::on_button_clear_camera_clicked);
    label_camera_details = new QLabel(this);
    label_camera_details->setStyleSheet(QStringLiteral("color: rgb(99,99,99);"));
    grid->addWidget(button_select, row, 0);
    grid->addWidget(button_clear, row, 1);
    grid->addWidget(label_camera_details, row++, 2);

    QHBoxLayout* mode_row = row_box();
    if (options.show_transfer_mode) {
        group_transfer_mode = new QButtonGroup(this);
        mode_row->addWidget(new QLabel(tr("Camera mode:"), this));
        auto* tethered = new ov::radio(tr("Tethered"), this);
        auto* download = new ov::radio(tr("Download"), this);
        // The ids given here are the values kept in the store: 1 for tethered, 2 for download.
        // idClicked passes the id on to be written and refresh() looks the button up by it, so
        // renumbering would change the meaning of stored settings.
        group_transfer_mode->addButton(tethered, 1);
        group_transfer_mode->addButton(download, 2);
        mode_row->addWidget(tethered);
        mode_row->addWidget(download);
        mode_row->addStretch();
        connect(group_transfer_mode, &QButtonGroup::idClicked, this,
            &camera_selector::on_camera_transfer_mode_changed);
    }
    // Added even if the row stayed empty, since the grid has to take over the layout in either
    // case. The same holds for the live-view and overlay rows below.
    grid->addLayout(mode_row, row++, 0, 1, 3);

    if (options.show_liveview) {
        check_liveview_standby
            = new ov::checkbox(tr("Enable Live-View in Standby light scene"), this);
        connect(check_liveview_standby, &QCheckBox::clicked, this,
            &camera_selector::on_camera_liveview_enabled_changed);
        grid->addWidget(check_liveview_standby, row++, 0, 1, 3);
    }

    QHBoxLayout* liveview_row = row_box();
    if (options.show_liveview) {
        group_liveview_mode = new QButtonGroup(this);
        liveview_row->addWidget(new QLabel(tr("Live-view mode:"), this));
        auto* software = new ov::radio(tr("Software"), this);
        radio_hdmi = new ov::radio(tr("HDMI"), this);
        // HDMI stays disabled until refresh() has looked at the maker of the stored camera.
        radio_hdmi->setEnabled(false);
        group_liveview_mode->addButton(software, 1);
        group_liveview_mode->addButton(radio_hdmi, 2);
        liveview_row->addWidget(software);
        liveview_row->addWidget(radio_hdmi);
        liveview_row->addStretch();
        connect(group_liveview_mode, &QButtonGroup::idClicked, this,
            &camera_selector::on_camera_liveview_mode_changed);
    }
    grid->addLayout(liveview_row, row++, 0, 1, 3);

    QHBoxLayout* overlay_row = row_box();
    if (options.show_liveview) {
        button_overlays
            = icon_button(this, QStringLiteral(":/images/icon_settings.png"), QString());
        connect(button_overlays, &QPushButton::clicked, this,
            &camera_selector::on_button_configure_overlays_clicked);
        overlay_row->addWidget(button_overlays);
        overlay_row->addWidget(new QLabel(tr("Live-view overlays"), this));
        overlay_row->addStretch();
    }
    grid->addLayout(overlay_row, row++, 0, 1, 3);

    // Has to come last: refresh() uses the label and, with live-view on, the check box, the HDMI
    // button and the mode group without testing them for null.
    refresh();
}

camera_selector::~camera_selector() = default;

QString camera_selector::format_camera_details() const
{
    // An empty manufacturer is the sign for "no camera", whatever model and serial hold. With
    // "Canon", "EOS R5" and "123" stored the text is "Canon EOS R5 (123)"; without a serial the
    // brackets are left out.
    const QString manufacturer = keys.manufacturer.value(*settings).toString();
    if (manufacturer.isEmpty())
        return tr("No Camera selected");
    QString text = manufacturer + QLatin1Char(' ') + keys.model.value(*settings).toString();
    const QString serial = keys.serial.value(*settings).toString();
    if (!serial.isEmpty())
        text += QStringLiteral(" (%1)").arg(serial);
    return text;
}

// Copies the store into the widgets and writes nothing back: idClicked and clicked come from the
// user's clicks, not from setChecked(). It can therefore be called whenever the keys were changed
// from outside.
void camera_selector::refresh()
{
    label_camera_details->setText(format_camera_details());
    // The group exists only with the transfer-mode row. button() gives null for a stored number
    // that is no id, such as 0, and the radio buttons then stay as they are.
    if (group_transfer_mode) {
        if (QAbstractButton* button
            = group_transfer_mode->button(keys.mode.value(*settings).toInt()))
            button->setChecked(true);
    }
    if (options.show_liveview) {
        check_liveview_standby->setChecked(
            keys.enable_live_view_in_standby_scene.value(*settings).toBool());
        // Only these makers' cameras give a usable picture on their HDMI port while tethered.
        const QString maker = keys.manufacturer.value(*settings).toString().toLower();
        radio_hdmi->setEnabled(
            maker.contains(QLatin1String("sony")) || maker.contains(QLatin1String("canon")));
        if (QAbstractButton* button
            = group_liveview_mode->button(keys.liveview_mode.value(*settings).toInt()))
            button->setChecked(true);
    }
}

// All three parts have to match exactly, so two bodies of the same model count as different
// cameras as long as their serials differ.
bool camera_selector::is_selected(
    const QString& manufacturer, const QString& model, const QString& serial)
{
    return keys.manufacturer.value(*settings).toString() == manufacturer
        && keys.model.value(*settings).toString() == model
        && keys.serial.value(*settings).toString() == serial;
}

void camera_selector::install_selection_filter(filter selection_filter_)
{
    selection_filter = std::move(selection_filter_);
}

void camera_selector::on_button_select_camera_clicked()
{
    QStringList items;
    QHash<QString, camera_identity> by_text;
    if (cameras) {
        // A scan is asked for only while autodetection is not running, and before cameras() is
        // read, so that the list below is built from its result.
        if (!cameras->autodetect_active())
            cameras->scan_silently();
        for (const camera_identity& camera : cameras->cameras()) {
            if (selection_filter
                && !selection_filter(this, camera.manufacturer, camera.model, camera.serial))
                continue;
            items << camera.description;
            by_text.insert(camera.description, camera);
        }
    }
    if (items.isEmpty()) {
        ov::message_box::warning(this, tr("No camreas found"),
            tr("No cameras were found on your system. Please make sure they are connected, "
               "turned on and drivers installed."),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }

    // indexOf() gives -1 if the text of the stored camera is not among the descriptions on offer;
    // max() turns that into 0 and the first entry is preselected.
    const int current = std::max(0, items.indexOf(format_camera_details()));
    const QString prompt = tr("Select %1").arg(title);
    bool ok = false;
    const QString chosen
        = ov::input_dialog::get_item(this, prompt, prompt, items, current, false, &ok);
    // Cancelling leaves the keys alone. The contains() test also matters for the line below,
    // because operator[] on a non-const hash would insert an empty identity for an unknown text,
    // and that would then be stored.
    if (!ok || chosen.isEmpty() || !by_text.contains(chosen))
        return;
    const camera_identity& camera = by_text[chosen];
    keys.manufacturer.set_value(*settings, camera.manufacturer);
    keys.model.set_value(*settings, camera.model);
    keys.serial.set_value(*settings, camera.serial);
    refresh();
}

void camera_selector::on_button_clear_camera_clicked()
{
    // Clearing the manufacturer is what makes the label say that no camera is selected. The mode
    // goes back to 1, the id of the tethered button; the live-view keys and the overlays keep
    // their values.
    keys.manufacturer.set_value(*settings, QString());
    keys.model.set_value(*settings, QString());
    keys.serial.set_value(*settings, QString());
    keys.mode.set_value(*settings, QVariant(1u));
    refresh();
}

void camera_selector::on_camera_transfer_mode_changed(int mode)
{
    if (options.show_transfer_mode)
        keys.mode.set_value(*settings, mode);
}

void camera_selector::on_camera_liveview_enabled_changed(bool on)
{
    if (options.show_liveview)
        keys.enable_live_view_in_standby_scene.set_value(*settings, on);
}

void camera_selector::on_camera_liveview_mode_changed(int mode)
{
    if (options.show_liveview)
        keys.liveview_mode.set_value(*settings, mode);
}

void camera_selector::on_button_configure_overlays_clicked()
{
    // The unique_ptr deletes the editor when this function ends, before its parent could. Without
    // a camera access there is no editor to ask for, and the click ends in the log message below.
    std::unique_ptr<overlay_list_editor> editor
        = cameras ? cameras->create_overlay_editor(this) : nullptr;
    if (!editor) {
        qWarning("camera_selector: no live-view overlay editor available");
        return;
    }
    editor->populate(keys.liveview_window_overlays.value(*settings));
    // Cancel (or closing the window) leaves the stored overlays as they were.
    if (editor->exec() == QDialog::Accepted)
        keys.liveview_window_overlays.set_value(*settings, editor->save());
}

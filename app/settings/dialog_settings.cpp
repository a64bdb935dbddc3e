/*
 * Builds the settings page and binds its fields directly to the store: a finished edit or a click
 * is written at once, and the Ok button adds only the language. The constructor runs the build
 * steps in page order, each appending rows to one shared grid, then fills the preset lists and
 * applies the branding rule last. Light scenes, turntable and upload settings are edited through
 * records that the dialog owns and their editors work with by raw pointer. Camera roles are
 * separate widgets which ask the dialog whether another role already holds a camera. The hardware
 * pointer must be valid; upload provider and cameras may be null.
 */
#include "settings/dialog_settings.h"

#include "settings/camera_selector.h"
#include "settings/gphoto_camera_access.h"
#include "settings/combobox_lineedit.h"
#include "settings/decimal_validator.h"
#include "settings/file_chooser.h"
#include "settings/postprocess_selector.h"
#include "settings/program_location.h"

#include "cameras/theta/ui/ricoh_theta_color_temperature_selector.h"
#include "cameras/theta/ui/ricoh_theta_ev_selector.h"
#include "cameras/theta/ui/ricoh_theta_shutter_speed_selector.h"
#include "config/application_config.h"
#include "config/settings_packet.h"
#include "hardware/hardware_interface.h"
#include "hardware/light_scene_editor.h"
#include "hardware/turntable_settings_editor.h"
#include "ov/application/language.h"
#include "ov/upload/ui/upload_provider_settings_editor.h"
#include "ov/upload/upload_provider.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/checkbox.h"
#include "ov/widgets/combobox.h"
#include "ov/widgets/lineedit.h"
#include "ov/widgets/message_box.h"
#include "ov/widgets/scroll_area_vertical.h"

#include <QtCore/QCollator>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtGui/QIntValidator>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace keys = settings_keys;

namespace {

constexpr ov::pixel_argb icon_highlight { 0xFFF0F0F0u };
constexpr ov::pixel_argb icon_normal { 0xFF818885u };

// The language is the dialog's own key: "Ok" alone writes it.
const keys::entry language_key { QStringLiteral("lang"), QString() };

const char* const dialog_style
    = "*{ color: rgb(198,213,210); } QDialog{ background-color: rgb(47,47,47);}";
const char* const page_style = "color: rgb(198,213,210); background-color: rgb(47,47,47);";

// Dereferences the configuration without a test, so the application's instance has to exist before
// a settings dialog is built.
application_config& profile()
{
    return *application_config::instance();
}

QString documents_folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// The box has no parent yet; the caller gives it to a row widget or to the grid, which then owns
// it.
QHBoxLayout* tight_box(int spacing)
{
    auto* box = new QHBoxLayout;
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(spacing);
    return box;
}

} // namespace

dialog_settings::dialog_settings(hardware_interface* hardware_, ov::upload_provider* provider,
    camera_access* cameras_, QWidget* parent)
    : dialog_settings(hardware_, provider, cameras_, nullptr, parent)
{
}

// Wraps the manager in an access object that the dialog itself owns. A null manager gives no
// wrapper, and the camera rows are then built with a null access: stored cameras are still shown,
// but there is none to choose from.
dialog_settings::dialog_settings(hardware_interface* hardware_, ov::upload_provider* provider,
    gphoto::gphoto* camera_manager, QWidget* parent)
    : dialog_settings(hardware_, provider, nullptr,
        camera_manager ? std::make_unique<gphoto_camera_access>(camera_manager) : nullptr, parent)
{
}

// A plain nullptr would fit both the camera_access pointer and the gphoto pointer and make the
// call ambiguous. This overload takes it and passes it on as "no cameras".
dialog_settings::dialog_settings(
    hardware_interface* hardware_, ov::upload_provider* provider, std::nullptr_t, QWidget* parent)
    : dialog_settings(hardware_, provider, static_cast<camera_access*>(nullptr), parent)
{
}

// The constructor the others end in. The cameras pointer is taken from the owned object if there
// is one, otherwise from the caller, who then keeps ownership. Its initializer reads the member
// owned_cameras, not the parameter that was moved from, so owned_cameras has to be declared before
// cameras in the class.
dialog_settings::dialog_settings(hardware_interface* hardware_, ov::upload_provider* provider,
    camera_access* cameras_, std::unique_ptr<camera_access> owned_cameras_, QWidget* parent)
    : QDialog(parent)
    , hardware(hardware_)
    , upload_provider(provider)
    , owned_cameras(std::move(owned_cameras_))
    , cameras(owned_cameras ? owned_cameras.get() : cameras_)
{
    // Set before the rows are built, because build_bottom_bar() uses the text as the first preset
    // entry and measures it for the width of the combo box.
    preset_placeholder_text = tr("Select preset or enter name...");

    // A folder that cannot be created is logged and the dialog opens all the same;
    // fill_preset_lists() then simply finds no files.
    preset_dir = get_appdata_location(true) + QStringLiteral("/presets");
    if (!QFileInfo(preset_dir).isDir() && !QDir().mkpath(preset_dir))
        qCritical("Failed to create preset dir: '%s'", qUtf8Printable(preset_dir));

    heading_font = QFont(QStringLiteral("FreeSansBold"), 14, 75);

    const application_config& config = profile();
    light_scene_count = config.light_scene_count();
    // Sized once here, because build_lighting() assigns its scenes by index and does not grow the
    // vector.
    light_scenes.resize(std::size_t(light_scene_count));

    setStyleSheet(QString::fromLatin1(dialog_style));
    setWindowTitle(tr("Settings"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // The page has no parent while the sections are being built; build_language() puts it into the
    // scroll area, which takes it over.
    page = new QWidget;
    page->setStyleSheet(QString::fromLatin1(page_style));
    grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 10, 0);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(9);

    // The order of these calls is the order on the page, since rows are only ever appended. A
    // section that the hardware or the profile lacks is left out entirely, so its member widgets
    // are not created either and must not be used unchecked.
    if (hardware->light_controller)
        build_lighting();
    build_general();
    if (config.enable_front_gui_presets)
        build_front_gui_presets();
    if (hardware->turntable)
        build_turntable();
    build_workspace();
    build_settings_files();
    build_software_integration();
    build_vasquill();
    if (upload_provider)
        build_upload_provider();
    if (config.enable_interior_mode && config.enable_ricoh_theta_support)
        build_ricoh_theta();
    if (config.enable_gphoto_support) {
        build_camera_roles();
        if (config.enable_video_support)
            build_video();
    }
    build_language();
    build_bottom_bar();
    // Needs the preset combo box of the bottom bar and the front GUI combo boxes, so it follows
    // the steps that create them.
    fill_preset_lists();
    // Runs last on purpose: it hides what has been registered so far, and several build steps call
    // setVisible() or setHidden() themselves, which would bring a hidden widget back if they ran
    // later.
    apply_branding_rule();
}

dialog_settings::~dialog_settings()
{
    // A field that still has the focus finishes its edit now, while the store is open; after
    // this no child reaches the dialog's handlers, whose members are about to go.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    // Cuts the connections from the children to this dialog only; those among the children
    // themselves stay. It comes after clearFocus(), whose editingFinished still has to reach the
    // handler that stores the text.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
    // The records go here, after the handlers have been cut off, so that no handler can run on a
    // record that is already gone. The scenes are taken from the back, highest index first.
    upload_settings_record.reset();
    while (!light_scenes.empty())
        light_scenes.pop_back();
    turntable_settings_record.reset();
}

// Stored times are minutes, shown times are days: 2160 / 24 / 60 gives 1.5.
float dialog_settings::minutes_to_days(float minutes)
{
    return minutes / 24.0f / 60.0f;
}

// The inverse of minutes_to_days(), cut to whole minutes: 0.001 days, the smallest step the field
// accepts, is 1.44 minutes and becomes 1.
float dialog_settings::days_to_minutes(float days)
{
    return std::trunc(days * 24.0f * 60.0f);
}

// Starts from the application's default locale and switches thousands separators off in both
// directions. 1500 is shown as "1500", and on a German system "1.500" is refused when read as a
// whole number instead of being taken for 1500.
QLocale dialog_settings::field_locale()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

// Format 'g' with six digits drops trailing zeros, so 1440 minutes read "1" and 2160 read "1.5",
// or "1,5" in a German locale.
QString dialog_settings::days_text(float minutes)
{
    return field_locale().toString(double(minutes_to_days(minutes)), 'g', 6);
}

// Spreads the record over separate keys of the store, one for each component, in addition to the
// single map that the change handler saves. Components whose name begins with an underscore stay
// out of the flat keys. Without a record, nothing is written.
void dialog_settings::apply_turntable_settings()
{
    if (!turntable_settings_record)
        return;
    component_map map;
    turntable_settings_record->write_to_map(map, false);
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!it.key().startsWith(QLatin1Char('_')))
            settings.setValue(it.key(), it.value());
    }
}

// Does nothing until a record has been loaded. It is run once when the section is built and again
// on every change the editor reports.
void dialog_settings::apply_upload_settings()
{
    if (upload_settings_record)
        upload_settings_record->apply_to_settings(settings);
}

// ---------------------------------------------------------------------------------------------
// Page rules

int dialog_settings::next_row()
{
    // Counts before returning, so grid_row holds the row used last. build_ricoh_theta() relies on
    // that to find the cell it has just filled.
    return ++grid_row;
}

QLabel* dialog_settings::add_heading(const QString& text, bool hide_with_branding)
{
    auto* label = new QLabel(text, page);
    label->setFont(heading_font);
    label->setObjectName(QStringLiteral("section_heading"));
    // An accent on a capital (the French "Éclairage") rises above the font's ascent; the label
    // keeps room for it, since at the top of the page nothing above gives it any.
    const QFontMetrics metrics(heading_font);
    // Measured from the baseline, so top is negative above it. With an ascent of 14 and ink
    // reaching up to -17, the upper margin becomes 17 - 14 = 3 pixels; text that stays within the
    // font's ascent gives a negative number, which max() turns into 0.
    const QRect ink = metrics.tightBoundingRect(text);
    label->setContentsMargins(0, std::max(0, -ink.top() - metrics.ascent()), 0,
        std::max(0, ink.bottom() - metrics.descent()));
    if (hide_with_branding)
        hideable(label);
    // Spans both columns, so a long heading does not widen the caption column.
    grid->addWidget(label, next_row(), 0, 1, 2);
    return label;
}

QWidget* dialog_settings::add_spacer(int height, bool hide_with_branding)
{
    auto* spacer = new QWidget(page);
    spacer->setFixedHeight(height);
    if (hide_with_branding)
        hideable(spacer);
    grid->addWidget(spacer, next_row(), 0, 1, 2);
    return spacer;
}

void dialog_settings::add_wide_row(QWidget* widget)
{
    grid->addWidget(widget, next_row(), 0, 1, 2);
}

void dialog_settings::add_field_row(
    QWidget* caption, QWidget* field, Qt::Alignment caption_alignment)
{
    // Taken once and used twice, because a second next_row() would put the field one row below its
    // caption.
    const int row = next_row();
    grid->addWidget(caption, row, 0, caption_alignment);
    grid->addWidget(field, row, 1);
}

void dialog_settings::add_field_row(
    QWidget* caption, QLayout* field, Qt::Alignment caption_alignment)
{
    const int row = next_row();
    grid->addWidget(caption, row, 0, caption_alignment);
    // The grid takes over the layout and moves the widgets inside it to the page.
    grid->addLayout(field, row, 1);
}

// ---------------------------------------------------------------------------------------------
// Field bindings

void dialog_settings::bind_int_edit(QLineEdit* edit, const keys::entry& key)
{
    // The validator accepts what the field reads: both in the same locale.
    if (auto* validator = const_cast<QValidator*>(edit->validator()))
        validator->setLocale(field_locale());
    // Filling the field by setText() does not emit editingFinished, so showing a value does not
    // write it back.
    edit->setText(field_locale().toString(key.value(settings).toInt()));
    // editingFinished comes with Return or with the loss of focus, and with a validator set only
    // if that accepts the text. The key is captured as a copy, because callers also pass
    // temporaries such as the result of with_index(), which are gone long before the first edit.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, key] {
        bool ok = false;
        const int value = field_locale().toInt(edit->text(), &ok);
        // A text that is not a number leaves the stored value alone rather than replacing it with
        // 0.
        if (ok)
            key.set_value(settings, value);
    });
}

void dialog_settings::bind_text_edit(QLineEdit* edit, const keys::entry& key)
{
    // There is no check on the text here: an emptied field is stored as an empty string.
    edit->setText(key.value(settings).toString());
    connect(edit, &QLineEdit::editingFinished, this,
        [this, edit, key] { key.set_value(settings, edit->text()); });
}

void dialog_settings::bind_check_box(ov::checkbox* box, const keys::entry& key)
{
    box->setChecked(key.value(settings).toBool());
    // Uses clicked, which setChecked() does not emit, so only the operator's own clicks are
    // written.
    connect(box, &QCheckBox::clicked, this,
        [this, key](bool checked) { key.set_value(settings, checked); });
}

void dialog_settings::bind_days_edit(QLineEdit* edit, const keys::entry& key)
{
    // Shown in the field's locale and read as its validator takes it: a German "1,5" (or
    // "1.5") is stored as 2160 minutes.
    auto* validator = new decimal_validator(0, 3, field_locale(), edit);
    // The edit is the validator's parent, so the pointer captured by the handler below stays valid
    // for as long as the field can send its signal. Callers need not set a validator of their own,
    // unlike with bind_int_edit().
    edit->setValidator(validator);
    edit->setText(days_text(float(key.value(settings).toUInt())));
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, validator, key] {
        bool ok = false;
        const double days = validator->value(edit->text(), &ok);
        // Goes through whole minutes before it is stored: "0.5" is read as 0.5 days and written as
        // 720.
        if (ok)
            key.set_value(settings, double(days_to_minutes(float(days))));
    });
}

ov::button_dark* dialog_settings::make_icon_button(const QString& icon)
{
    auto* button = new ov::button_dark(page);
    button->setFixedSize(23, 22);
    // The button does not take the focus, so clicking it does not by itself finish an edit in the
    // field that has it.
    button->setFocusPolicy(Qt::NoFocus);
    button->set_icon(icon, -1, -1, icon_highlight, icon_normal);
    return button;
}

ov::button_dark* dialog_settings::make_open_button()
{
    return make_icon_button(QStringLiteral(":/images/icon_open.png"));
}

ov::button_dark* dialog_settings::make_trash_button()
{
    return make_icon_button(QStringLiteral(":/images/icon_trash.png"));
}

// ---------------------------------------------------------------------------------------------
// Lighting, General, Front GUI Presets, Turntable, Workspace

void dialog_settings::build_lighting()
{
    // Captured by the change handler below as a raw pointer that the hardware object owns, so the
    // controller has to live until the dialog's destructor has cut the connections.
    light_controller_interface* lights = hardware->light_controller.get();
    add_heading(tr("Lighting"), true);

    scene_editor = lights->create_scene_editor(light_scene_count);
    scene_editor->setObjectName(QStringLiteral("scene_editor"));
    // Putting the editor into the grid makes it a child of the page, which deletes it later.
    // hideable() registers it for the branding rule and passes the same widget on.
    add_wide_row(hideable(scene_editor));
    connect(scene_editor, &light_scene_editor::scene_changed, this,
        [this, lights](unsigned int index, light_scene* scene) {
            keys::light_scene.with_index(int(index))
                .set_value(settings, lights->save_light_scene(scene));
        });

    // Loads the scenes before any is shown. A stored scene that cannot be read is replaced for
    // display by the one an empty map gives; the store keeps its old entry until that scene is
    // changed.
    for (int i = 0; i < light_scene_count; ++i) {
        const component_map map = keys::light_scene.with_index(i).value(settings).toMap();
        std::unique_ptr<light_scene> scene(lights->load_light_scene(map));
        if (!scene) {
            qWarning(
                "dialog_settings: light scene %d cannot be read, showing the default scene", i);
            scene.reset(lights->load_light_scene(component_map()));
        }
        light_scenes[std::size_t(i)] = std::move(scene);
    }
    // The editor gets plain pointers while light_scenes stays the owner, so an entry must not be
    // replaced after this without loading it into the editor again.
    for (int i = 0; i < light_scene_count; ++i)
        scene_editor->load_scene(unsigned(i), light_scenes[std::size_t(i)].get());

    // With a details-only profile the first two scenes, indexes 0 and 1, are taken out of view.
    // They are still loaded above and keep their stored values.
    if (profile().details_only) {
        scene_editor->hide_scene(0);
        scene_editor->hide_scene(1);
        if (light_scene_count >= 4) {
            scene_editor->force_scene_name(3, tr("Lighting"));
            scene_editor->force_scene_name(4, tr("Backlit"));
        }
        if (light_scene_count >= 6) {
            scene_editor->force_scene_name(5, tr("Secondary\nLighting"));
            scene_editor->force_scene_name(6, tr("Secondary\nBacklit"));
        }
    }
}

void dialog_settings::build_general()
{
    const application_config& config = profile();
    add_heading(tr("General"), true);

    edit_photos_in_manual_mode = hideable(new ov::lineedit(page));
    edit_photos_in_manual_mode->setObjectName(QStringLiteral("edit_photos_in_manual_mode"));
    edit_photos_in_manual_mode->setFixedSize(40, 20);
    // The validator has to be in place before bind_int_edit(), which hands it the locale the field
    // is read in. The same order is kept for the other whole-number fields.
    edit_photos_in_manual_mode->setValidator(new QIntValidator(0, 360, edit_photos_in_manual_mode));
    if (config.enable_manual_shot) {
        auto* caption = new QLabel(hardware->turntable ? tr("Number of photos in Manual Mode")
                                                       : tr("Number of photos per batch"),
            page);
        // The field stands left and its caption right, the reverse of add_field_row(), hence the
        // direct use of the grid.
        const int row = next_row();
        grid->addWidget(edit_photos_in_manual_mode, row, 0);
        grid->addWidget(caption, row, 1);
        bind_int_edit(edit_photos_in_manual_mode, keys::photos_in_manual_mode);
    } else {
        // The field exists as a child of the page but sits in no row; left visible, it would
        // appear in the page's top left corner.
        edit_photos_in_manual_mode->hide();
    }

    edit_exif_copyright = hideable(new ov::lineedit(page));
    edit_exif_copyright->setObjectName(QStringLiteral("edit_exif_copyright"));
    edit_exif_copyright->setFixedHeight(20);
    add_field_row(hideable(new QLabel(tr("Copyright (EXIF)"), page)), edit_exif_copyright);
    bind_text_edit(edit_exif_copyright, keys::exif_copyright);

    check_exif_write_user_comment = hideable(
        new ov::checkbox(tr("Write Project, Product Id, View into EXIF UserComment field"), page));
    check_exif_write_user_comment->setObjectName(QStringLiteral("check_exif_write_user_comment"));
    add_wide_row(check_exif_write_user_comment);
    bind_check_box(check_exif_write_user_comment, keys::exif_write_user_comment);

    check_do_unsafe_cleanup = hideable(new ov::checkbox(
        tr("Cleanup: Delete files instead of moving to \"Cleanup\" folder"), page));
    check_do_unsafe_cleanup->setObjectName(QStringLiteral("check_do_unsafe_cleanup"));
    add_wide_row(check_do_unsafe_cleanup);
    bind_check_box(check_do_unsafe_cleanup, keys::do_unsafe_cleanup);

    // The VIN check box is created for the car specialization only, so other profiles have no such
    // widget.
    if (config.product_specialization == keys::profile::specialization_car) {
        check_vin_check = hideable(new ov::checkbox(tr("Validate VIN checksum"), page));
        check_vin_check->setObjectName(QStringLiteral("check_vin_check"));
        add_wide_row(check_vin_check);
        bind_check_box(check_vin_check, keys::vin_check);
    }

    // What follows concerns the removal of finished uploads and is built only if there is a
    // provider to upload with.
    if (!upload_provider)
        return;

    auto* old_row = new QWidget(page);
    QHBoxLayout* old_box = tight_box(6);
    old_row->setLayout(old_box);
    check_remove_old_uploads = hideable(new ov::checkbox(tr("Remove old uploads after"), old_row));
    check_remove_old_uploads->setObjectName(QStringLiteral("check_remove_old_uploads"));
    check_remove_old_uploads->setChecked(keys::upload_remove_old.value(settings).toBool());
    edit_remove_old_after_days = hideable(new ov::lineedit(old_row));
    edit_remove_old_after_days->setObjectName(QStringLiteral("edit_remove_old_after_days"));
    edit_remove_old_after_days->setFixedWidth(50);
    // The field starts out enabled or disabled by the stored check mark, since setChecked() above
    // does not run the click handler connected further down.
    edit_remove_old_after_days->setEnabled(check_remove_old_uploads->isChecked());
    bind_days_edit(edit_remove_old_after_days, keys::upload_remove_old_after);
    old_box->addWidget(check_remove_old_uploads);
    old_box->addWidget(edit_remove_old_after_days);
    old_box->addWidget(hideable(new QLabel(tr("days"), old_row)));
    old_box->addStretch();
    add_wide_row(old_row);

    auto* disk_row = new QWidget(page);
    QHBoxLayout* disk_box = tight_box(6);
    disk_row->setLayout(disk_box);
    check_remove_with_low_disk_space
        = hideable(new ov::checkbox(tr("Remove only when disk space is below"), disk_row));
    check_remove_with_low_disk_space->setObjectName(
        QStringLiteral("check_remove_with_low_disk_space"));
    check_remove_with_low_disk_space->setChecked(
        keys::upload_remove_with_low_disk_space.value(settings).toBool());
    edit_low_disk_space_limit = hideable(new ov::lineedit(disk_row));
    edit_low_disk_space_limit->setObjectName(QStringLiteral("edit_low_disk_space_limit"));
    edit_low_disk_space_limit->setFixedWidth(50);
    auto* limit_validator = new QIntValidator(edit_low_disk_space_limit);
    // Only the lower end is narrowed; the upper end stays at the validator's default, the largest
    // int.
    limit_validator->setBottom(0);
    edit_low_disk_space_limit->setValidator(limit_validator);
    edit_low_disk_space_limit->setEnabled(check_remove_with_low_disk_space->isChecked());
    bind_int_edit(edit_low_disk_space_limit, keys::upload_remove_with_low_disk_space_limit);
    disk_box->addWidget(check_remove_with_low_disk_space);
    disk_box->addWidget(edit_low_disk_space_limit);
    disk_box->addWidget(hideable(new QLabel(tr("GB"), disk_row)));
    disk_box->addStretch();
    add_wide_row(disk_row);

    connect(check_remove_old_uploads, &QCheckBox::clicked, this, [this](bool checked) {
        keys::upload_remove_old.set_value(settings, checked);
        edit_remove_old_after_days->setEnabled(checked);
        check_remove_with_low_disk_space->setEnabled(checked);
        edit_low_disk_space_limit->setEnabled(checked);
    });
    connect(check_remove_with_low_disk_space, &QCheckBox::clicked, this, [this](bool checked) {
        keys::upload_remove_with_low_disk_space.set_value(settings, checked);
        edit_low_disk_space_limit->setEnabled(checked);
    });
}

void dialog_settings::build_front_gui_presets()
{
    add_heading(tr("Front GUI Presets"), false);
    for (int i = 0; i < profile().number_of_front_gui_presets; ++i) {
        auto* combo = new ov::combobox(true, page);
        combo->setObjectName(QStringLiteral("combo_front_gui_preset_%1").arg(i));
        combo->setEditable(false);
        // Added before the connection below. The first entry of an empty combo box becomes current
        // and emits currentIndexChanged, and a connected handler would then overwrite the stored
        // preset with an empty string before fill_preset_lists() has read it. The empty data also
        // makes "None" the entry found for a button without a preset.
        combo->addItem(tr("None"), QString());
        combos_front_gui_presets.append(combo);
        add_field_row(new QLabel(tr("Button %1").arg(i + 1), page), combo);
        // The buttons are numbered from 0 in the store and from 1 on the page: the row "Button 1"
        // writes sub-index 0.
        const keys::entry key = keys::front_gui_preset.with_sub_index(i);
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this, combo, key](
                int index) { key.set_value(settings, combo->itemData(index).toString()); });
    }
}

void dialog_settings::build_turntable()
{
    turntable_interface* turntable = hardware->turntable.get();
    turntable_settings_record.reset(turntable->load_turntable_settings(stored_turntable_map()));
    if (!turntable_settings_record) {
        qWarning("dialog_settings: stored turntable settings cannot be read, showing defaults");
        // The second attempt gives nothing but the driver's identifier, so that the values come
        // from the driver. The store is not touched by it.
        component_map fallback;
        fallback.insert(turntable_interface::type_key, turntable->get_settings_identifier());
        turntable_settings_record.reset(turntable->load_turntable_settings(fallback));
    }

    turntable_editor = turntable->create_settings_editor(this);
    // A driver may have no editor. The section is then left out, heading included, though the
    // record has been loaded.
    if (!turntable_editor)
        return;
    turntable_editor->setObjectName(QStringLiteral("turntable_editor"));
    turntable_editor->hide_branding(profile().branding_id, default_settings_packet_loaded());
    add_heading(tr("Turntable"), false);
    add_wide_row(turntable_editor);
    // The flat keys are written from the dialog's own record and the saved map from the record
    // that the signal carries. The two agree because the editor is given the dialog's record in
    // load_settings() below; handing it a copy would make the flat keys lag behind.
    connect(turntable_editor, &turntable_settings_editor::settings_changed, this,
        [this, turntable](turntable_settings* record) {
            apply_turntable_settings();
            keys::turntable_settings.set_value(settings, turntable->save_settings(record, false));
        });
    turntable_editor->load_settings(turntable_settings_record.get(), turntable);
}

QVariantMap dialog_settings::stored_turntable_map() const
{
    turntable_interface* turntable = hardware->turntable.get();
    const QString identifier = turntable->get_settings_identifier();
    // Starts from the stored map and adds what it lacks, so a value already in the record wins
    // over the flat key. After a change of driver only the new identifier is left, and all the
    // driver's settings come from the flat keys or their defaults. The merged map is returned, not
    // saved.
    component_map map = keys::turntable_settings.value(settings).toMap();
    // A record of another driver (the profile changed) says nothing about this one.
    if (map.value(turntable_interface::type_key).toString() != identifier) {
        map.clear();
        map.insert(turntable_interface::type_key, identifier);
    }
    // The record reads a missing key as 0, while the main window and the drivers read the flat
    // key with its default: a fresh store would show 0 positions and, saved by the next edit,
    // make every spin empty.
    for (const ov::settings_key::entry& key : turntable->get_settings_keys()) {
        if (!map.contains(key.key))
            map.insert(key.key, key.value(settings));
    }
    return map;
}

void dialog_settings::build_workspace()
{
    add_spacer(8, false);
    add_heading(tr("Workspace"), false);
    button_select_workspace = make_open_button();
    button_select_workspace->setObjectName(QStringLiteral("button_select_workspace"));
    edit_workspace_dir = new ov::lineedit(page);
    edit_workspace_dir->setObjectName(QStringLiteral("edit_workspace_dir"));
    // The path can be changed through the folder chooser only, so the field needs no binding.
    edit_workspace_dir->setReadOnly(true);
    edit_workspace_dir->setText(keys::workspace_dir.value(settings).toString());
    const int row = next_row();
    grid->addWidget(button_select_workspace, row, 0);
    grid->addWidget(edit_workspace_dir, row, 1);

    connect(button_select_workspace, &QPushButton::clicked, this, [this] {
        const QString stored = keys::workspace_dir.value(settings).toString();
        // Opens at the stored workspace, or at the documents folder as long as none has been set.
        const QString chosen = file_chooser::existing_folder(
            this, tr("Select Workspace"), stored.isEmpty() ? documents_folder() : stored);
        // An empty result means the chooser was cancelled; choosing the same folder again needs no
        // write.
        if (chosen.isEmpty() || chosen == stored)
            return;
        keys::workspace_dir.set_value(settings, chosen);
        edit_workspace_dir->setText(chosen);
    });
}

// ---------------------------------------------------------------------------------------------
// Settings files, software integration and post-processing methods

QLineEdit* dialog_settings::add_settings_file_row(int index, const keys::entry& key, bool hidden)
{
    // Builds one row for a preset file and returns its path field, which the caller keeps in a
    // list ordered by preset number. The caption counts from 1, the key from 0.
    auto* caption = hideable(new QLabel(tr("Preset %1").arg(index + 1), page));
    auto* box = tight_box(2);
    ov::button_dark* open = make_open_button();
    auto* path = hideable(new ov::lineedit(page));
    path->setObjectName(key.key);
    path->setReadOnly(true);
    path->setFixedHeight(20);
    path->setText(key.value(settings).toString());
    ov::button_dark* trash = hideable(make_trash_button());
    box->addWidget(open);
    box->addWidget(path, 1);
    box->addWidget(trash);
    add_field_row(caption, box);
    // A hidden row is built and bound like a visible one, so the position in the caller's list
    // still equals the preset's index.
    if (hidden) {
        for (QWidget* widget : { static_cast<QWidget*>(caption), static_cast<QWidget*>(open),
                 static_cast<QWidget*>(path), static_cast<QWidget*>(trash) })
            widget->hide();
    }

    connect(open, &QPushButton::clicked, this, [this, index, key, path] {
        const QString current = key.value(settings).toString();
        QString start = current;
        // The chooser starts at the current file, failing that in the folder used last, and
        // failing that in the documents folder. contains() asks whether a last folder was really
        // stored, so a default value of that key plays no part.
        if (start.isEmpty()) {
            start = settings.contains(keys::last_brush_file_dir.key)
                ? keys::last_brush_file_dir.value(settings).toString()
                : documents_folder();
        }
        const QString chosen = file_chooser::open_file(this, tr("Select Preset %1").arg(index + 1),
            start, tr("Dolmarin/Fendrake Settings File (*.brush);;"));
        // A file name that does not exist is dropped without a message and the old setting stays.
        if (chosen.isEmpty() || chosen == current || !QFileInfo::exists(chosen))
            return;
        key.set_value(settings, chosen);
        path->setText(chosen);
        // One key serves both the regular and the detail rows, so after a choice in one of them an
        // empty row elsewhere starts in the same folder.
        keys::last_brush_file_dir.set_value(settings, QFileInfo(chosen).absolutePath());
    });
    connect(trash, &QPushButton::clicked, this, [this, key, path] {
        path->clear();
        // Written explicitly, because clearing the field does not emit editingFinished and the
        // path fields have no binding anyway.
        key.set_value(settings, QString());
    });
    return path;
}

void dialog_settings::build_settings_files()
{
    const application_config& config = profile();
    const bool no_removal = config.disable_background_removal_support;

    // The regular group disappears for a details-only profile and when background removal is off;
    // the detail group further down depends on background removal alone. With details_only set and
    // removal available, just the second group is seen, under the plain heading.
    const bool hide_regular = config.details_only || no_removal;
    QWidget* spacer = add_spacer(8, true);
    QLabel* heading = add_heading(tr("Dolmarin/Fendrake settings files"), true);
    spacer->setHidden(hide_regular);
    heading->setHidden(hide_regular);
    for (int i = 0; i < config.number_of_regular_postprocessing_presets; ++i) {
        edits_dolmarin_presets.push_back(
            add_settings_file_row(i, keys::dolmarin_preset.with_index(i), hide_regular));
    }

    spacer = add_spacer(8, true);
    heading
        = add_heading(config.details_only ? tr("Dolmarin/Fendrake settings files")
                                          : tr("Dolmarin/Fendrake settings files (Detail Mode)"),
            true);
    spacer->setHidden(no_removal);
    heading->setHidden(no_removal);
    for (int i = 0; i < config.number_of_detail_postprocessing_presets; ++i) {
        edits_detail_brush_files.push_back(
            add_settings_file_row(i, keys::brush_files_detail.with_index(i), no_removal));
    }
}

// Builds the row for one external program. The three widget pointers are references to the
// dialog's members and are filled in here, so the members can be used as soon as the call returns.
// The path field is read-only: a new path comes in through the chooser and its check, and the
// trash button stores an empty one.
void dialog_settings::add_program_row(const QString& caption, const keys::entry& key,
    const QString& chooser_title, ov::button_dark*& open, ov::lineedit*& path,
    ov::button_dark*& trash)
{
    auto* label = hideable(new QLabel(caption, page));
    open = hideable(make_open_button());
    path = hideable(new ov::lineedit(page));
    path->setObjectName(key.key);
    path->setReadOnly(true);
    path->setFixedHeight(20);
    path->setText(key.value(settings).toString());
    trash = hideable(make_trash_button());
    QHBoxLayout* box = tight_box(2);
    box->addWidget(open);
    box->addWidget(path, 1);
    box->addWidget(trash);
    add_field_row(label, box);

    // The handlers get the field pointer under its own local name, which does not depend on the
    // member reference later.
    ov::lineedit* field = path;
    connect(open, &QPushButton::clicked, this, [this, key, chooser_title, field] {
        const QString stored = key.value(settings).toString();
        const QString chosen
            = file_chooser::open_file(this, chooser_title, stored, program_location::file_filter());
        // Choosing the stored path again ends here, before the check, so no warning appears for a
        // setting that does not change.
        if (chosen.isEmpty() || chosen == stored)
            return;
        // The pipeline starts this program later, in the middle of a shot; a path that cannot
        // start is refused now, while the operator can still pick another.
        if (!program_location::is_runnable(chosen)) {
            ov::message_box::warning(this, tr("Program not usable"),
                tr("'%1' does not exist or is not a program that can be started.\n"
                   "The setting has not been changed.")
                    .arg(QDir::toNativeSeparators(chosen)),
                QMessageBox::Ok, QMessageBox::Ok);
            return;
        }
        key.set_value(settings, chosen);
        field->setText(chosen);
    });
    connect(trash, &QPushButton::clicked, this, [this, key, field] {
        key.set_value(settings, QString());
        field->clear();
    });
}

void dialog_settings::build_software_integration()
{
    const application_config& config = profile();
    const bool no_removal = config.disable_background_removal_support;

    add_spacer(8, true);
    add_heading(tr("OV Software Integration"), true);
    auto* intro = hideable(new QLabel(
        tr("Tessaline can work together with other Orvantis software products to enhance your "
           "workflow.\nPlease specify where you have installed the programs and which ones you "
           "want to use."),
        page));
    add_wide_row(intro);

    if (!no_removal) {
        add_program_row(QStringLiteral("Dolmarin"), keys::path_dolmarin,
            tr("Select Dolmarin executable"), button_select_dolmarin, edit_path_dolmarin,
            button_clear_dolmarin);
        add_program_row(QStringLiteral("Fendrake"), keys::path_fendrake,
            tr("Select Fendrake executable"), button_select_fendrake, edit_path_fendrake,
            button_clear_fendrake);
    }

    if (config.enable_dm_fk_auto_mode && !no_removal) {
        check_start_in_automatic_mode
            = new ov::checkbox(tr("Start Dolmarin/Fendrake in automatic mode"), page);
        check_start_in_automatic_mode->setObjectName(
            QStringLiteral("check_start_in_automatic_mode"));
        add_wide_row(check_start_in_automatic_mode);
        bind_check_box(check_start_in_automatic_mode, keys::start_in_automatic_mode);
    }

    if (!config.details_only && !no_removal) {
        // Exists only for profiles with regular shots and background removal; on_method_changed()
        // may use it unchecked because nothing else than its own signal calls that slot here.
        selector_method = hideable(new postprocess_selector(bool(hardware->turntable)));
        selector_method->setObjectName(QStringLiteral("selector_method"));
        auto* caption = hideable(new QLabel(tr("Process 360°\nShots With"), page));
        add_field_row(caption, selector_method, Qt::AlignLeft | Qt::AlignTop);
        // The stored method is shown before the signal is connected, so showing it cannot raise
        // the incompatibility warning. The detail selector follows the same order, and the stored
        // pair is then checked once below.
        selector_method->select_method(keys::postprocessing_method.value(settings).toInt());
        connect(selector_method, &postprocess_selector::method_changed, this,
            &dialog_settings::on_method_changed);
    }

    if (!no_removal) {
        selector_method_detail = hideable(new postprocess_selector(false));
        selector_method_detail->setObjectName(QStringLiteral("selector_method_detail"));
        auto* caption = hideable(new QLabel(
            config.details_only ? tr("Process\nShots With") : tr("Process Detail\nShots With"),
            page));
        add_field_row(caption, selector_method_detail, Qt::AlignLeft | Qt::AlignTop);
        // The detail row is built even if the profile has no detail shots, and merely hidden. Its
        // stored method therefore still takes part in the check below.
        caption->setVisible(config.enable_detail_shot);
        selector_method_detail->setVisible(config.enable_detail_shot);
        selector_method_detail->select_method(
            keys::postprocessing_method_detail.value(settings).toInt());
        connect(selector_method_detail, &postprocess_selector::method_changed, this,
            &dialog_settings::on_method_detail_changed);

        // A store that holds two methods no session can run together (an old preset, a packet)
        // is mended quietly in favour of the regular shots.
        const int method = keys::postprocessing_method.value(settings).toInt();
        const int method_detail = keys::postprocessing_method_detail.value(settings).toInt();
        // Unlike the two change handlers, which fall back to "none", this takes over the regular
        // method: DM for regular and FK for detail shots end up as DM for both. Selector and store
        // are both set, so that the page shows what is saved.
        if (!postprocess_selector::methods_compatible(method, method_detail)) {
            selector_method_detail->select_method(method);
            keys::postprocessing_method_detail.set_value(settings, method);
        }
    }

    // Independent of background removal: this program is offered whenever the profile has regular
    // shots.
    if (!config.details_only) {
        add_spacer(4, true);
        add_program_row(QStringLiteral("360 Korvelle"), keys::path_360korvelle,
            tr("Select 360 Korvelle executable"), button_select_korvelle, edit_path_korvelle,
            button_clear_korvelle);
        check_run_kv_automatically = hideable(
            new ov::checkbox(tr("Automatically start 360 Korvelle before finalizing"), page));
        check_run_kv_automatically->setObjectName(QStringLiteral("check_run_kv_automatically"));
        add_wide_row(check_run_kv_automatically);
        bind_check_box(check_run_kv_automatically, keys::run_kv_automatically);
    }
}

// Compares the new choice with the stored detail method. On a conflict the choice just made gives
// way and the detail method stays as it is; on_method_detail_changed() does the same the other way
// round.
void dialog_settings::on_method_changed(int method)
{
    const int detail = keys::postprocessing_method_detail.value(settings).toInt();
    if (!postprocess_selector::methods_compatible(method, detail)) {
        ov::message_box::warning(this, tr("Post-processing method combination not allowed"),
            tr("You can't use DM and FK post-processing at the same time.\n360° shot "
               "post-processing has been disabled."),
            QMessageBox::Ok, QMessageBox::Ok);
        selector_method->select_method(postprocess_selector::none);
        // The local value is reset along with the selector, since it is what the last line stores.
        method = postprocess_selector::none;
    }
    keys::postprocessing_method.set_value(settings, method);
}

void dialog_settings::on_method_detail_changed(int method)
{
    // Reads the regular method from the store, not from its selector, which does not exist for
    // every profile.
    const int regular = keys::postprocessing_method.value(settings).toInt();
    if (!postprocess_selector::methods_compatible(regular, method)) {
        ov::message_box::warning(this, tr("Post-processing method combination not allowed"),
            tr("You can't use DM and FK post-processing at the same time.\ndetail shot "
               "post-processing has been disabled."),
            QMessageBox::Ok, QMessageBox::Ok);
        selector_method_detail->select_method(postprocess_selector::none);
        method = postprocess_selector::none;
    }
    keys::postprocessing_method_detail.set_value(settings, method);
}

// ---------------------------------------------------------------------------------------------
// Vasquill, upload provider

void dialog_settings::build_vasquill()
{
    const application_config& config = profile();
    const bool details_only = config.details_only;
    const bool no_removal = config.disable_background_removal_support;

    add_spacer(4, true);

    auto* inner = new QGridLayout;
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(18);
    // Creates a check box straight into the member passed by reference and binds it to its key. It
    // is not placed yet; a box that the profile rules out keeps its null pointer, which place()
    // below skips.
    auto make = [&](ov::checkbox*& box, const QString& name, const QString& text,
                    const keys::entry& key) {
        box = hideable(new ov::checkbox(text, page));
        box->setObjectName(name);
        bind_check_box(box, key);
    };
    if (!details_only) {
        make(check_send_originals_to_vql, QStringLiteral("check_send_originals_to_vql"),
            tr("Originals"), keys::send_originals_to_vql);
    }
    if (!details_only && !no_removal) {
        make(check_send_extracted_originals_to_vql,
            QStringLiteral("check_send_extracted_originals_to_vql"), tr("Extracted Originals"),
            keys::send_extracted_originals_to_vql);
    }
    if (config.enable_detail_shot) {
        make(check_send_details_to_vql, QStringLiteral("check_send_details_to_vql"),
            details_only ? tr("Photos") : tr("Details"), keys::send_details_to_vql);
    }
    if (config.enable_detail_shot && !no_removal) {
        make(check_send_extracted_details_to_vql,
            QStringLiteral("check_send_extracted_details_to_vql"),
            details_only ? tr("Extracted Photos") : tr("Extracted Details"),
            keys::send_extracted_details_to_vql);
    }
    if (config.enable_interior_mode) {
        make(check_send_interior_equirectangular_to_vql,
            QStringLiteral("check_send_interior_equirectangular_to_vql"), tr("360 Interior"),
            keys::send_interior_equirectangular_to_vql);
    }
    if (config.enable_gphoto_support && config.enable_video_support) {
        make(check_send_videos_to_vql, QStringLiteral("check_send_videos_to_vql"), tr("Videos"),
            keys::send_videos_to_vql);
    }

    auto place
        = [&](QWidget* box, int row, int column, int span = 1, Qt::Alignment alignment = {}) {
              if (box)
                  inner->addWidget(box, row, column, 1, span, alignment);
          };
    // Three arrangements for the boxes that can exist. Without regular shots, or without
    // background removal, two boxes share the first row and the rest follow below it. The full set
    // fills two rows of two, with originals above details and the extracted ones to the right.
    if (details_only) {
        place(check_send_details_to_vql, 0, 0);
        place(check_send_extracted_details_to_vql, 0, 1);
        place(check_send_interior_equirectangular_to_vql, 1, 0, 2);
        place(check_send_videos_to_vql, 2, 0, 2);
    } else if (no_removal) {
        place(check_send_originals_to_vql, 0, 0);
        place(check_send_details_to_vql, 0, 1);
        place(check_send_interior_equirectangular_to_vql, 1, 0, 2);
        place(check_send_videos_to_vql, 2, 0, 2);
    } else {
        place(check_send_originals_to_vql, 0, 0);
        place(check_send_extracted_originals_to_vql, 0, 1);
        place(check_send_details_to_vql, 1, 0);
        place(check_send_extracted_details_to_vql, 1, 1);
        // The videos box sits in a third column of the first row, so the interior box spans 3
        // columns when it exists and 2 when it does not.
        place(check_send_interior_equirectangular_to_vql, 2, 0, check_send_videos_to_vql ? 3 : 2);
        place(check_send_videos_to_vql, 0, 2, 1, Qt::AlignLeft);
    }
    // The third column takes the spare width, which keeps the first two close together at the
    // left.
    inner->setColumnStretch(2, 1);
    add_field_row(hideable(new QLabel(tr("Process with Vasquill:"), page)), inner, Qt::AlignTop);
}

void dialog_settings::build_upload_provider()
{
    upload_settings_editor = upload_provider->create_settings_editor(this);
    // Without an editor the section is left out, and no upload record is loaded or applied either.
    if (!upload_settings_editor)
        return;
    upload_settings_editor->setObjectName(QStringLiteral("upload_settings_editor"));
    upload_settings_editor->hide_branding(profile().branding_id, default_settings_packet_loaded());
    connect(upload_settings_editor, &ov::upload_provider_settings_editor::settings_changed, this,
        [this](ov::upload_provider_settings* record) {
            apply_upload_settings();
            keys::upload_settings.set_value(
                settings, upload_provider->save_settings(record, false));
        });
    // The record is loaded after the handler is connected and before the editor gets it, as a raw
    // pointer; the dialog stays its owner.
    upload_settings_record.reset(
        upload_provider->load_settings(keys::upload_settings.value(settings).toMap()));
    upload_settings_editor->load_settings(upload_settings_record.get(), upload_provider);
    // Brings the provider's separate settings in line with the stored record as soon as the dialog
    // opens, not just after the first change.
    apply_upload_settings();

    add_spacer(8, false);
    // The rows are added only now. Their place on the page depends on when they are added, not on
    // when the editor was created.
    add_heading(upload_provider->get_name(), false);
    add_wide_row(upload_settings_editor);
}

// ---------------------------------------------------------------------------------------------
// 360-degree camera, camera roles, video

void dialog_settings::build_ricoh_theta()
{
    // Creates and binds a field without placing it; the rows of this section are added together at
    // the end of the function.
    auto text_field = [this](ov::lineedit*& edit, const QString& name, const keys::entry& key) {
        edit = new ov::lineedit(page);
        edit->setObjectName(name);
        edit->setFixedSize(150, 20);
        bind_text_edit(edit, key);
    };
    text_field(edit_ricoh_ip, QStringLiteral("edit_ricoh_ip"), keys::ricoh_theta_ip);
    text_field(
        edit_ricoh_username, QStringLiteral("edit_ricoh_username"), keys::ricoh_theta_username);
    // The camera's factory user name ("THETA", two letters of the model, the eight digits of its
    // serial number, as in THETAYL00000000) shown whole, whatever its letters and digits.
    {
        // Applies the style sheet's font first, because the widths measured below would otherwise
        // be those of a different font.
        edit_ricoh_username->ensurePolished();
        const QFontMetrics metrics = edit_ricoh_username->fontMetrics();
        int letter = 0;
        for (char c = 'A'; c <= 'Z'; ++c)
            letter = std::max(letter, metrics.horizontalAdvance(QLatin1Char(c)));
        int digit = 0;
        for (char c = '0'; c <= '9'; ++c)
            digit = std::max(digit, metrics.horizontalAdvance(QLatin1Char(c)));
        // Letters and digits are counted at their widest. With 40 pixels for "THETA", 10 for the
        // widest letter and 7 for the widest digit this is 40 + 20 + 56 = 116. The field then gets
        // the width for that text, but not less than the 150 it already has.
        const int factory_name
            = metrics.horizontalAdvance(QStringLiteral("THETA")) + 2 * letter + 8 * digit;
        edit_ricoh_username->setFixedWidth(std::max(
            edit_ricoh_username->width(), ov::width_for_text(edit_ricoh_username, factory_name)));
    }
    text_field(
        edit_ricoh_password, QStringLiteral("edit_ricoh_password"), keys::ricoh_theta_password);
    // A camera password is a secret: never shown to whoever stands behind the operator.
    edit_ricoh_password->setEchoMode(QLineEdit::Password);

    check_ricoh_manual_exposure = new ov::checkbox(tr("Use manual exposure"), page);
    check_ricoh_manual_exposure->setObjectName(QStringLiteral("check_ricoh_manual_exposure"));
    check_ricoh_manual_exposure->setChecked(
        keys::ricoh_theta_use_manual_exposure.value(settings).toBool());
    label_ricoh_ev = new QLabel(tr("Exposure Compensation:"), page);
    selector_ricoh_ev = new ricoh_theta_ev_selector;
    selector_ricoh_ev->setObjectName(QStringLiteral("selector_ricoh_ev"));
    selector_ricoh_ev->select_ev(keys::ricoh_theta_ev.value(settings).toInt());
    label_ricoh_shutter_speed = new QLabel(tr("Shutter Speed:"), page);
    selector_ricoh_shutter_speed = new ricoh_theta_shutter_speed_selector;
    selector_ricoh_shutter_speed->setObjectName(QStringLiteral("selector_ricoh_shutter_speed"));
    selector_ricoh_shutter_speed->select_shutter_speed_index(
        keys::ricoh_theta_shutter_speed.value(settings).toInt());
    // Shows either the exposure compensation or the shutter speed, with its label. It captures
    // nothing but the dialog, so the click handler below can keep a copy of it.
    auto show_exposure = [this](bool manual) {
        label_ricoh_ev->setHidden(manual);
        selector_ricoh_ev->setHidden(manual);
        label_ricoh_shutter_speed->setVisible(manual);
        selector_ricoh_shutter_speed->setVisible(manual);
    };
    show_exposure(check_ricoh_manual_exposure->isChecked());
    // Only the switch itself is written. Both the compensation and the shutter speed keep their
    // stored values, so switching back brings the earlier one up again.
    connect(
        check_ricoh_manual_exposure, &QCheckBox::clicked, this, [this, show_exposure](bool manual) {
            show_exposure(manual);
            keys::ricoh_theta_use_manual_exposure.set_value(settings, manual);
        });
    connect(selector_ricoh_ev, &ricoh_theta_ev_selector::ev_changed, this,
        [this](int ev) { keys::ricoh_theta_ev.set_value(settings, ev); });
    connect(selector_ricoh_shutter_speed,
        &ricoh_theta_shutter_speed_selector::shutter_speed_index_changed, this,
        [this](int index) { keys::ricoh_theta_shutter_speed.set_value(settings, index); });

    check_ricoh_manual_white_balance = new ov::checkbox(tr("Use manual white balance"), page);
    check_ricoh_manual_white_balance->setObjectName(
        QStringLiteral("check_ricoh_manual_white_balance"));
    check_ricoh_manual_white_balance->setChecked(
        keys::ricoh_theta_use_manual_white_balance.value(settings).toBool());
    selector_ricoh_color_temperature = new ricoh_theta_color_temperature_selector;
    selector_ricoh_color_temperature->setObjectName(
        QStringLiteral("selector_ricoh_color_temperature"));
    selector_ricoh_color_temperature->select_color_temperature(
        keys::ricoh_theta_color_temperature.value(settings).toInt());
    // The color temperature is greyed out rather than hidden when the white balance is automatic,
    // so its row does not move.
    selector_ricoh_color_temperature->setEnabled(check_ricoh_manual_white_balance->isChecked());
    connect(check_ricoh_manual_white_balance, &QCheckBox::clicked, this, [this](bool manual) {
        selector_ricoh_color_temperature->setEnabled(manual);
        keys::ricoh_theta_use_manual_white_balance.set_value(settings, manual);
    });
    connect(selector_ricoh_color_temperature,
        &ricoh_theta_color_temperature_selector::color_temperature_changed, this,
        [this](int k) { keys::ricoh_theta_color_temperature.set_value(settings, k); });

    check_process_manual_panoramas
        = hideable(new ov::checkbox(tr("Process manually taken interior panoramas"), page));
    check_process_manual_panoramas->setObjectName(QStringLiteral("check_process_manual_panoramas"));
    bind_check_box(check_process_manual_panoramas,
        keys::ricoh_theta_process_manually_taken_interior_panoramas);

    check_rotate_interior_panorama = new ov::checkbox(tr("Rotate panorama by "), page);
    check_rotate_interior_panorama->setObjectName(QStringLiteral("check_rotate_interior_panorama"));
    check_rotate_interior_panorama->setChecked(
        keys::rotate_interior_panorama.value(settings).toBool());
    edit_rotate_interior_panorama_by = new ov::lineedit(page);
    edit_rotate_interior_panorama_by->setObjectName(
        QStringLiteral("edit_rotate_interior_panorama_by"));
    edit_rotate_interior_panorama_by->setFixedWidth(45);
    // Accepts half a turn in either direction, -180 to 180 degrees; text outside that range does
    // not finish the edit and is not stored.
    edit_rotate_interior_panorama_by->setValidator(
        new QIntValidator(-180, 180, edit_rotate_interior_panorama_by));
    edit_rotate_interior_panorama_by->setEnabled(check_rotate_interior_panorama->isChecked());
    bind_int_edit(edit_rotate_interior_panorama_by, keys::rotate_interior_panorama_by);
    connect(check_rotate_interior_panorama, &QCheckBox::clicked, this, [this](bool rotate) {
        keys::rotate_interior_panorama.set_value(settings, rotate);
        edit_rotate_interior_panorama_by->setEnabled(rotate);
    });

    add_spacer(8, false);
    add_heading(tr("Ricoh Theta"), false);
    add_field_row(new QLabel(tr("IP Address:"), page), edit_ricoh_ip);
    // Addresses the row just added through grid_row, so it has to follow its add_field_row()
    // directly. Without an alignment the fixed-width field would be centred in the wide second
    // column.
    grid->itemAtPosition(grid_row, 1)->setAlignment(Qt::AlignLeft);
    add_field_row(new QLabel(tr("Username:"), page), edit_ricoh_username);
    grid->itemAtPosition(grid_row, 1)->setAlignment(Qt::AlignLeft);
    add_field_row(new QLabel(tr("Password:"), page), edit_ricoh_password);
    grid->itemAtPosition(grid_row, 1)->setAlignment(Qt::AlignLeft);
    add_wide_row(check_ricoh_manual_exposure);
    add_field_row(label_ricoh_ev, selector_ricoh_ev);
    add_field_row(label_ricoh_shutter_speed, selector_ricoh_shutter_speed);
    add_field_row(check_ricoh_manual_white_balance, selector_ricoh_color_temperature);
    add_wide_row(check_process_manual_panoramas);
    add_field_row(check_rotate_interior_panorama, edit_rotate_interior_panorama_by);
}

void dialog_settings::build_camera_roles()
{
    const application_config& config = profile();
    const bool lights = bool(hardware->light_controller);
    auto add = [this](camera_selector*& selector, const QString& name, const QString& title,
                   const keys::camera_keys& group, std::uint16_t options) {
        // The selector works on the dialog's own store by pointer and writes its keys itself, so
        // no handler is needed here. It becomes a child of the page once it is in the grid.
        selector = new camera_selector(title, group, options, &settings, cameras, this);
        selector->setObjectName(name);
        add_wide_row(selector);
        camera_selectors.append(selector);
        // The filter looks through camera_selectors when the operator opens the camera list, so
        // roles added after this one are taken into account too.
        selector->install_selection_filter(
            [this](camera_selector* asking, const QString& manufacturer, const QString& model,
                const QString& serial) {
                return camera_selection_filter(asking, manufacturer, model, serial);
            });
    };
    if (!config.details_only) {
        // The number packs the optional rows: 256 shows the live-view rows, 1 the transfer mode,
        // 257 both and 0 neither. Live-view is offered only if there is a light controller, and
        // the 360 role has no transfer mode in either case.
        add(camera_selector_360, QStringLiteral("camera_selector_360"), tr("Camera 360"),
            keys::camera_360, lights ? 256 : 0);
    }
    if (config.enable_detail_shot) {
        add(camera_selector_details, QStringLiteral("camera_selector_details"),
            config.details_only ? tr("Camera") : tr("Camera Details"), keys::camera_details,
            lights ? 257 : 1);
        // The second detail camera depends on detail shots as well; its switch alone does not
        // bring up a row.
        if (config.enable_detail_cam2) {
            add(camera_selector_details2, QStringLiteral("camera_selector_details2"),
                config.details_only ? tr("Camera 2") : tr("Camera Details 2"),
                keys::camera_details2, lights ? 257 : 1);
        }
    }
}

// Keeps one camera from being given to two of the registered roles. The asking role is left out of
// the comparison, so its own current camera stays on its list. If "Camera 360" holds a body,
// "Camera Details" is not offered that body, but still gets another one with a different serial.
bool dialog_settings::camera_selection_filter(camera_selector* asking, const QString& manufacturer,
    const QString& model, const QString& serial)
{
    for (camera_selector* other : qAsConst(camera_selectors)) {
        if (other != asking && other->is_selected(manufacturer, model, serial))
            return false;
    }
    return true;
}

void dialog_settings::build_video()
{
    add_spacer(8, false);
    add_heading(tr("Video"), false);
    check_video_show_controls = new ov::checkbox(tr("Show video controls in front UI"), page);
    check_video_show_controls->setObjectName(QStringLiteral("check_video_show_controls"));
    add_wide_row(check_video_show_controls);
    bind_check_box(check_video_show_controls, keys::video_show_controls);

    // This selector is not added to camera_selectors and gets no filter, so the video role may use
    // the same camera as one of the other roles. The 0 leaves out all optional rows.
    camera_selector_video
        = new camera_selector(tr("Camera"), keys::camera_video, 0, &settings, cameras, this);
    camera_selector_video->setObjectName(QStringLiteral("camera_selector_video"));
    add_wide_row(camera_selector_video);

    auto number_field
        = [this](ov::lineedit*& edit, const QString& name, int top, const keys::entry& key) {
              edit = new ov::lineedit(page);
              edit->setObjectName(name);
              edit->setFixedSize(40, 20);
              // Both fields start at 1, so a duration or turn count of 0 cannot be entered; the
              // upper end is 999 seconds or 100 turns.
              edit->setValidator(new QIntValidator(1, top, edit));
              bind_int_edit(edit, key);
          };
    number_field(
        edit_video_duration, QStringLiteral("edit_video_duration"), 999, keys::video_duration);
    add_field_row(new QLabel(tr("Duration (s)"), page), edit_video_duration);
    number_field(edit_video_turn_count, QStringLiteral("edit_video_turn_count"), 100,
        keys::video_turn_count);
    add_field_row(new QLabel(tr("Turn count"), page), edit_video_turn_count);
}

// ---------------------------------------------------------------------------------------------
// End of the page, bottom bar, preset lists, branding

void dialog_settings::build_language()
{
    // An empty row that takes the spare height, so the sections above stay together at the top and
    // the language row sits at the bottom of the page.
    const int stretch_row = next_row();
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(stretch_row, 1);
    grid->setRowMinimumHeight(stretch_row, 20);

    // Becomes the dialog's own layout. build_bottom_bar() adds its buttons to it and casts it back
    // to QVBoxLayout, so this step has to run before that one.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 11, 0, 11);
    auto* scroll = new ov::scroll_area_vertical(this);
    scroll->setObjectName(QStringLiteral("page_scroll_area"));
    scroll->content_layout->addWidget(page);
    layout->addWidget(scroll);

    combo_language = new ov::combobox(false, page);
    combo_language->setObjectName(QStringLiteral("combo_language"));
    combo_language->addItem(QStringLiteral("Deutsch"), QStringLiteral("de"));
    combo_language->addItem(QStringLiteral("English"), QStringLiteral("en"));
    combo_language->addItem(QStringLiteral("Français"), QStringLiteral("fr"));
    combo_language->setMaxVisibleItems(5);
    combo_language->setMinimumWidth(100);
    const int row = next_row();
    grid->addWidget(new QLabel(tr("Language:"), page), row, 0);
    grid->addWidget(combo_language, row, 1, 1, 2, Qt::AlignLeft);

    // Each entry carries its language suffix as data. If the current suffix is none of the three,
    // findData() gives -1 and English is selected instead.
    int current = combo_language->findData(ov::get_language_suffix(language_key.key));
    if (current < 0)
        current = combo_language->findData(QStringLiteral("en"));
    combo_language->setCurrentIndex(current);
}

void dialog_settings::build_bottom_bar()
{
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(6, -1, 17, -1);
    bar->setSpacing(8);

    button_ok = new ov::button_dark(tr("Ok"), this);
    button_ok->setObjectName(QStringLiteral("button_ok"));
    button_ok->setFixedSize(150, 30);
    // The other fields have already been stored at this point, so closing the dialog without Ok
    // discards nothing but a changed language.
    connect(button_ok, &QPushButton::clicked, this, [this] {
        language_key.set_value(settings, combo_language->currentData().toString());
        accept();
    });
    bar->addWidget(button_ok);

    auto* caption = hideable(new QLabel(tr("Preset:"), this));
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar->addWidget(caption, 1);

    combo_presets = hideable(new ov::combobox(true, this));
    combo_presets->setObjectName(QStringLiteral("combo_presets"));
    // Wide enough for its whole placeholder beside the arrow, whatever the font and language.
    combo_presets->setMinimumWidth(std::max(
        200, combo_presets->fontMetrics().horizontalAdvance(preset_placeholder_text) + 48));
    combo_presets->setFixedHeight(22);
    combo_presets->setEditable(true);
    combo_presets->setInsertPolicy(QComboBox::InsertAlphabetically);
    // The combo box takes ownership of the new line edit. It is set before the first entry is
    // added, so the placeholder shows up in it.
    combo_presets->setLineEdit(new ov::combobox_lineedit);
    // The data is "-" where the preset entries added later carry a file path, which tells the
    // placeholder apart even if a preset has the same name.
    combo_presets->addItem(preset_placeholder_text, QStringLiteral("-"));
    bar->addWidget(combo_presets);

    // Collects what the three preset buttons have in common. They belong to the dialog, not to the
    // page, and are registered with hideable() like the caption and the combo box.
    auto preset_button
        = [this, bar](const QString& icon, const QString& tool_tip, const QString& name) {
              auto* button = new ov::button_dark(this);
              button->setObjectName(name);
              button->setFixedSize(23, 22);
              button->setFocusPolicy(Qt::NoFocus);
              button->set_icon(icon, -1, -1, icon_highlight, icon_normal);
              button->setToolTip(tool_tip);
              bar->addWidget(hideable(button));
              return button;
          };
    button_load_preset = preset_button(
        QStringLiteral(":/images/icon_check.png"), tr("Load Preset"), "button_load_preset");
    button_save_preset = preset_button(
        QStringLiteral(":/images/icon_disk.png"), tr("Save Preset"), "button_save_preset");
    button_delete_preset = preset_button(
        QStringLiteral(":/images/icon_trash.png"), tr("Delete Preset"), "button_delete_preset");
    connect(button_load_preset, &QPushButton::clicked, this,
        &dialog_settings::on_button_load_preset_clicked);
    connect(button_save_preset, &QPushButton::clicked, this,
        &dialog_settings::on_button_save_preset_clicked);
    connect(button_delete_preset, &QPushButton::clicked, this,
        &dialog_settings::on_button_delete_preset_clicked);

    static_cast<QVBoxLayout*>(layout())->addLayout(bar);
    // 700 wide, unless the page needs more in the window's font (FreeSans 12 pt makes the seven
    // light-scene names wider than that): the dialog then grows, so that the scroll bar never
    // covers the right-hand fields.
    QScrollBar* scroll_bar = findChild<QScrollArea*>()->verticalScrollBar();
    // The size hint is asked for below, and the style has to be applied to the bar before that to
    // give its real width.
    scroll_bar->ensurePolished();
    const QMargins margins = layout()->contentsMargins();
    // With a page minimum of 690, a scroll bar of 12 and margins of 11 and 0, the sum is 713 and
    // wins over 700. It reads the page's minimum size, so the sections have to be in the grid
    // already. The width is fixed; the height can still grow.
    setFixedWidth(std::max(700,
        page->minimumSizeHint().width() + scroll_bar->sizeHint().width() + margins.left()
            + margins.right()));
    setMinimumHeight(700);
}

void dialog_settings::fill_preset_lists()
{
    QFileInfoList files
        = QDir(preset_dir)
              .entryInfoList({ QStringLiteral("*.dat") }, QDir::Files | QDir::NoDotAndDotDot);
    // Sorts the way the user's language orders names instead of by character code, so accented
    // names do not all land at the end.
    QCollator collator;
    std::sort(files.begin(), files.end(), [&collator](const QFileInfo& a, const QFileInfo& b) {
        return collator.compare(a.fileName(), b.fileName()) < 0;
    });
    const bool front_presets = profile().enable_front_gui_presets;
    for (const QFileInfo& file : qAsConst(files)) {
        // Shows the name without its ending and keeps the full path as data. The path is what a
        // front GUI button stores.
        combo_presets->addItem(file.baseName(), file.absoluteFilePath());
        if (front_presets) {
            // Appending here does not disturb the stored presets: "None" is already the current
            // entry, so the current index does not change and the connected handlers stay quiet.
            for (QComboBox* combo : qAsConst(combos_front_gui_presets))
                combo->addItem(file.baseName(), file.absoluteFilePath());
        }
    }
    if (!front_presets)
        return;
    for (int i = 0; i < combos_front_gui_presets.size(); ++i) {
        const keys::entry key = keys::front_gui_preset.with_sub_index(i);
        QComboBox* combo = combos_front_gui_presets[i];
        const QString stored = key.value(settings).toString();
        // Looks for the stored path. An empty one finds "None" at index 0, so a button without a
        // preset takes the normal branch.
        const int index = combo->findData(stored);
        if (index >= 0) {
            combo->setCurrentIndex(index);
        } else {
            // The preset file is gone: the button would load nothing.
            key.set_value(settings, QString());
            // "None" is already current at this point, so this emits no change signal. That is why
            // the key is emptied by hand above.
            combo->setCurrentIndex(0);
        }
    }
}

bool dialog_settings::default_settings_packet_loaded() const
{
    // Without a settings packet the answer is false, and the branding rule then hides nothing.
    return settings_packet::instance && settings_packet::instance->default_loaded;
}

void dialog_settings::apply_branding_rule()
{
    // Both conditions are needed: the branding and a loaded default packet. The widgets are
    // hidden, not removed, so their stored values stay in force and the dialog's other code can go
    // on using them.
    if (profile().branding_id != keys::profile::branding_tarsken
        || !default_settings_packet_loaded())
        return;
    for (QWidget* widget : qAsConst(hideable_widgets))
        widget->hide();
}

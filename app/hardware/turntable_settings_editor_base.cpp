/*
 * Builds the grid of common controls and binds each one to a field of the loaded record.
 * load_settings fills the controls from the record and keeps its pointer; from then on an edit
 * goes straight into that record and settings_changed announces it. Until a record is loaded, the
 * handlers drop edits. hide_branding takes controls away from view, and load_settings respects
 * that when it decides whether the direction box is visible.
 */
#include "hardware/turntable_settings_editor_base.h"

#include "hardware/turntable_interface.h"
#include "hardware/turntable_settings_base.h"
#include "ov/widgets/checkbox.h"
#include "ov/widgets/lineedit.h"

#include <QtGui/QIntValidator>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

// The validator belongs to the edit and is deleted with it. QLineEdit holds back editingFinished
// while the text is not acceptable, so with a range of 0 to 359 a typed 400 never reaches the
// handlers. setText is not held to the range, so an outlying stored value is still shown.
ov::lineedit* number_edit(QWidget* parent, int width, int low, int high)
{
    auto* edit = new ov::lineedit(parent);
    edit->setFixedSize(width, 20);
    edit->setValidator(new QIntValidator(low, high, edit));
    return edit;
}

} // namespace

turntable_settings_editor_base::turntable_settings_editor_base(QWidget* parent)
    : turntable_settings_editor(parent)
    , heading_font_(QStringLiteral("FreeSansBold"), 14, 75)
{
    main_layout_ = new QVBoxLayout(this);
    main_layout_->setContentsMargins(0, 0, 0, 0);
    main_layout_->setSpacing(6);
    // Created without a parent, as addLayout below hands it to the main layout.
    grid_ = new QGridLayout();
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(6);
    grid_->setVerticalSpacing(6);
    // Column 3 takes the spare width, which keeps the fields and their labels together on the
    // left.
    grid_->setColumnStretch(3, 1);
    main_layout_->addLayout(grid_, 0);

    return_box_ = new ov::checkbox(tr("Return turntable to position after last photo:"), this);
    grid_->addWidget(return_box_, 0, 0, 1, 2);
    return_position_edit_ = number_edit(this, 35, 0, 359);
    grid_->addWidget(return_position_edit_, 0, 2);
    grid_->addWidget(new QLabel(tr("deg"), this), 0, 3, Qt::AlignLeft);

    continuous_box_ = new ov::checkbox(tr("Don't stop turntable when taking photos"), this);
    grid_->addWidget(continuous_box_, 1, 0, 1, 3);

    shots_edit_ = number_edit(this, 40, 0, 360);
    grid_->addWidget(shots_edit_, 2, 0);
    shots_label_ = new QLabel(tr("Shots per 360° rotation"), this);
    grid_->addWidget(shots_label_, 2, 1, 1, 3);

    // The order must match the connect_edit calls below and the timings array in load_settings, or
    // a label would describe another field's value.
    const QString timing_texts[4] = { tr("ms pause before shot"), tr("ms focus duration"),
        tr("ms trigger duration"), tr("ms pause after shot") };
    // The timings fill rows 3 to 6 (3 + 0 up to 3 + 3), so the direction box follows in row 7.
    // Another timing would shift all the rows after it.
    for (int i = 0; i < 4; ++i) {
        timing_edits_[i] = number_edit(this, 40, 0, 10000);
        grid_->addWidget(timing_edits_[i], 3 + i, 0);
        timing_labels_[i] = new QLabel(timing_texts[i], this);
        grid_->addWidget(timing_labels_[i], 3 + i, 1, 1, 3);
    }

    invert_box_ = new ov::checkbox(tr("Invert turntable direction"), this);
    grid_->addWidget(invert_box_, 7, 0, 1, 4);
    grid_->addWidget(make_layout_spacer(8), 8, 0, 1, 2);
    grid_->addWidget(make_section_heading(tr("Manual Turntable Movement")), 9, 0, 1, 4);
    grid_->addWidget(new QLabel(tr("Buttons 1-4"), this), 10, 0);
    // The four fields share a layout of their own inside one grid cell, so their widths do not
    // dictate the grid's columns.
    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(2);
    for (int i = 0; i < 4; ++i) {
        // Steps may be negative, unlike the other number fields.
        button_edits_[i] = number_edit(this, 40, -359, 359);
        buttons->addWidget(button_edits_[i]);
    }
    buttons->addStretch();
    grid_->addLayout(buttons, 10, 1, 1, 3);

    connect_check(return_box_, &turntable_settings_base::return_to_position_when_done);
    connect_edit(return_position_edit_, &turntable_settings_base::return_position);
    connect_check(continuous_box_, &turntable_settings_base::use_continuous_mode);
    connect_edit(shots_edit_, &turntable_settings_base::positions_per_360_deg);
    connect_edit(timing_edits_[0], &turntable_settings_base::pause_before_trigger);
    connect_edit(timing_edits_[1], &turntable_settings_base::focus_duration);
    connect_edit(timing_edits_[2], &turntable_settings_base::trigger_duration);
    connect_edit(timing_edits_[3], &turntable_settings_base::pause_after_trigger);
    connect_check(invert_box_, &turntable_settings_base::invert_turntable_direction);
    for (int i = 0; i < 4; ++i) {
        // An array element cannot be named by a pointer to an int member, so connect_edit does not
        // fit here and its checks are repeated. The index is captured by value because the loop
        // variable is gone when the signal comes.
        connect(button_edits_[i], &QLineEdit::editingFinished, this, [this, i] {
            bool ok = false;
            const int value = button_edits_[i]->text().toInt(&ok, 10);
            if (!record_ || !ok || record_->move_button_steps[i] == value)
                return;
            record_->move_button_steps[i] = value;
            emit settings_changed(record_);
        });
    }
}

turntable_settings_editor_base::~turntable_settings_editor_base() = default;

void turntable_settings_editor_base::connect_check(
    ov::checkbox* box, bool turntable_settings_base::*field)
{
    // Having the editor as context object ends the connection with it. The field pointer is only
    // applied at click time, so the same connection serves whichever record is loaded then.
    connect(box, &QCheckBox::clicked, this, [this, box, field] {
        if (!record_)
            return;
        record_->*field = box->isChecked();
        emit settings_changed(record_);
    });
}

void turntable_settings_editor_base::connect_edit(
    ov::lineedit* edit, int turntable_settings_base::*field)
{
    // The comparison is between numbers, not texts: with 36 in the record, "036" parses to 36 and
    // nothing is emitted.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, field] {
        bool ok = false;
        const int value = edit->text().toInt(&ok, 10);
        // A field also finishes when the focus merely leaves it: only a changed value is an edit,
        // so that moving through the dialog writes nothing the operator did not change.
        if (!record_ || !ok || record_->*field == value)
            return;
        // Stored before the signal, so that receivers find the new value in the record.
        record_->*field = value;
        emit settings_changed(record_);
    });
}

void turntable_settings_editor_base::load_settings(
    turntable_settings* settings, turntable_interface* turntable)
{
    // A null pointer or a record of another kind leaves record_ null. The controls then keep what
    // they showed, and edits are ignored.
    record_ = dynamic_cast<turntable_settings_base*>(settings);
    if (!record_)
        return;
    // Showing values must not look like edits: setChecked and setText emit no clicked or
    // editingFinished.
    return_box_->setChecked(record_->return_to_position_when_done);
    return_position_edit_->setText(QString::number(record_->return_position));
    continuous_box_->setChecked(record_->use_continuous_mode);
    // Without a turntable the box still shows the stored value but cannot be changed.
    continuous_box_->setEnabled(turntable && turntable->can_shoot_continuous());
    shots_edit_->setText(QString::number(record_->positions_per_360_deg));
    const int timings[4] = { record_->pause_before_trigger, record_->focus_duration,
        record_->trigger_duration, record_->pause_after_trigger };
    for (int i = 0; i < 4; ++i)
        timing_edits_[i]->setText(QString::number(timings[i]));
    invert_box_->setChecked(record_->invert_turntable_direction);
    // Three outcomes: no value hides the direction box, false shows it greyed out, and true lets
    // the operator change it. Having no turntable counts as no value.
    const std::optional<bool> changeable = turntable
        ? turntable->can_change_axis_direction(turntable->get_default_axis())
        : std::optional<bool>();
    // What the branding hid stays hidden: the settings dialog hides before it loads.
    invert_box_->setVisible(changeable.has_value() && !branding_hidden_);
    invert_box_->setEnabled(changeable.value_or(false));
    for (int i = 0; i < 4; ++i)
        button_edits_[i]->setText(QString::number(record_->move_button_steps[i]));
}

// Works one way only: a call with hide false, or with another id, returns early and brings nothing
// back.
void turntable_settings_editor_base::hide_branding(const QString& branding_id, bool hide)
{
    if (branding_id != QLatin1String("tarsken") || !hide)
        return;
    // Remembered because load_settings sets the visibility of the direction box anew each time.
    // The other controls hidden here need no such flag, as loading changes only their content or
    // enabled state.
    branding_hidden_ = true;
    continuous_box_->hide();
    shots_edit_->hide();
    shots_label_->hide();
    for (int i = 0; i < 4; ++i) {
        timing_edits_[i]->hide();
        timing_labels_[i]->hide();
    }
    invert_box_->hide();
}

// The label is a child of this editor, but placing it in a layout is left to the caller.
QLabel* turntable_settings_editor_base::make_section_heading(const QString& text)
{
    auto* label = new QLabel(text, this);
    label->setFont(heading_font_);
    return label;
}

// An empty widget of fixed height, likewise owned by the editor and placed by the caller.
QWidget* turntable_settings_editor_base::make_layout_spacer(int height)
{
    auto* spacer = new QWidget(this);
    spacer->setFixedHeight(height);
    return spacer;
}

/*
 * Builds the input fields for the carousel's address and speeds below the common settings and
 * writes finished edits straight into the loaded settings object. load_settings() keeps a pointer
 * to that object and fills the fields; until then the edit handlers do nothing. Each handler
 * stores a value only if it differs, then emits settings_changed with the object.
 */
#include "hardware/brandmoor/turntable_settings_editor_carousel.h"

#include "hardware/brandmoor/turntable_settings_carousel.h"
#include "ov/widgets/lineedit.h"

#include <QtGui/QIntValidator>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

ov::lineedit* speed_edit(QWidget* parent)
{
    auto* edit = new ov::lineedit(parent);
    edit->setFixedSize(40, 20);
    // QLineEdit holds back editingFinished while its validator does not accept the text, so an
    // empty field or a typed 0 never reaches the record. The edit owns the validator.
    edit->setValidator(new QIntValidator(1, 100, edit));
    return edit;
}

} // namespace

turntable_settings_editor_carousel::turntable_settings_editor_carousel(QWidget* parent)
    : turntable_settings_editor_base(parent)
{
    carousel_grid_ = new QGridLayout();
    carousel_grid_->setContentsMargins(0, 0, 0, 0);
    carousel_grid_->setHorizontalSpacing(6);
    carousel_grid_->setVerticalSpacing(6);
    carousel_grid_->setColumnStretch(1, 1);
    main_layout()->addLayout(carousel_grid_, 1);

    carousel_grid_->addWidget(make_layout_spacer(8), 0, 0, 1, 2);
    carousel_grid_->addWidget(make_section_heading(QStringLiteral("Brandmoor")), 1, 0, 1, 2);
    carousel_grid_->addWidget(new QLabel(tr("IP Address"), this), 2, 0);
    address_edit_ = new ov::lineedit(this);
    carousel_grid_->addWidget(address_edit_, 2, 1);
    automatic_speed_edit_ = speed_edit(this);
    carousel_grid_->addWidget(automatic_speed_edit_, 3, 0);
    carousel_grid_->addWidget(new QLabel(tr("% Automatic movement speed"), this), 3, 1);
    manual_speed_edit_ = speed_edit(this);
    carousel_grid_->addWidget(manual_speed_edit_, 4, 0);
    carousel_grid_->addWidget(new QLabel(tr("% Manual movement speed"), this), 4, 1);

    connect(address_edit_, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also arrives when the focus merely leaves the field, so an unchanged
        // address is filtered out here and not announced as a change.
        if (!carousel_record_ || carousel_record_->ip_address == address_edit_->text())
            return;
        carousel_record_->ip_address = address_edit_->text();
        emit settings_changed(carousel_record_);
    });
    connect_speed_edit(automatic_speed_edit_, &turntable_settings_carousel::speed_move_automatic);
    connect_speed_edit(manual_speed_edit_, &turntable_settings_carousel::speed_move_manual);
}

turntable_settings_editor_carousel::~turntable_settings_editor_carousel() = default;

void turntable_settings_editor_carousel::connect_speed_edit(
    ov::lineedit* edit, int turntable_settings_carousel::*field)
{
    // The member pointer selects which speed this edit writes, so one handler serves both fields.
    // The record is looked up when the edit finishes, not when the connection is made, and so
    // follows later calls of load_settings().
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, field] {
        if (!carousel_record_ || carousel_record_->*field == edit->text().toInt())
            return;
        carousel_record_->*field = edit->text().toInt();
        emit settings_changed(carousel_record_);
    });
}

void turntable_settings_editor_carousel::load_settings(
    turntable_settings* settings, turntable_interface* turntable)
{
    turntable_settings_editor_base::load_settings(settings, turntable);
    // Settings of another type give null here, which turns the edit handlers off; the fields then
    // keep their old text.
    carousel_record_ = dynamic_cast<turntable_settings_carousel*>(settings);
    if (!carousel_record_)
        return;
    // setText() does not emit editingFinished, so filling the fields announces no change.
    address_edit_->setText(carousel_record_->ip_address);
    automatic_speed_edit_->setText(QString::number(carousel_record_->speed_move_automatic));
    manual_speed_edit_->setText(QString::number(carousel_record_->speed_move_manual));
}

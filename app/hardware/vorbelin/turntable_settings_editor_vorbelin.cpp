/*
 * Builds the widgets for speed, connection method and address, and moves their values to and from
 * the settings record that the base class holds. load_settings() fills the widgets; after that
 * each finished edit or button click writes one field straight into the record and emits
 * settings_changed with it. The handlers ask vorbelin_record() for the record each time and do
 * nothing when it gives null.
 */
#include "hardware/vorbelin/turntable_settings_editor_vorbelin.h"

#include "hardware/vorbelin/turntable_settings_vorbelin.h"
#include "ov/widgets/lineedit.h"
#include "ov/widgets/radio.h"

#include <QtGui/QIntValidator>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

turntable_settings_editor_vorbelin::turntable_settings_editor_vorbelin(QWidget* parent)
    : turntable_settings_editor_base(parent)
    , method_group_(new QButtonGroup(this))
{
    auto* grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(1, 1);
    main_layout()->addLayout(grid, 1);

    grid->addWidget(make_section_heading(QStringLiteral("Vorbelin")), 0, 0, 1, 2);
    grid->addWidget(new QLabel(tr("Turntable movement speed"), this), 1, 0);
    speed_edit_ = new ov::lineedit(this);
    speed_edit_->setFixedSize(35, 20);
    speed_edit_->setValidator(new QIntValidator(1, 100, speed_edit_));
    grid->addWidget(speed_edit_, 1, 1);

    const QString texts[4] = { tr("Connect automatically"), tr("Connect to specific address"),
        tr("Connect via USB"), tr("Connect via USB (long distance mode)") };
    // The button ids i + 1 are the values of connection_method_t, so the texts must keep the order
    // of that enum: the third text (i = 2) gets id 3, connect_via_usb, and sits in row 4.
    for (int i = 0; i < 4; ++i) {
        auto* button = new ov::radio(texts[i], this);
        method_group_->addButton(button, i + 1);
        const int row = 2 + i;
        grid->setRowMinimumHeight(row, 20);
        // The second button leaves column 1 of its row free for the address field, which goes to
        // row 3 (2 + 1) below.
        if (i == 1)
            grid->addWidget(button, row, 0);
        else
            grid->addWidget(button, row, 0, 1, 2);
    }
    address_edit_ = new ov::lineedit(this);
    address_edit_->setFixedSize(100, 20);
    grid->addWidget(address_edit_, 3, 1);

    // Text that is no number, an empty one included, leaves the record as it was. The comparison
    // keeps Return on an unchanged speed from reporting a change.
    connect(speed_edit_, &QLineEdit::editingFinished, this, [this] {
        turntable_settings_vorbelin* settings = vorbelin_record();
        bool ok = false;
        const unsigned int speed = speed_edit_->text().toUInt(&ok, 10);
        if (!settings || !ok || settings->turntable_speed == speed)
            return;
        settings->turntable_speed = speed;
        emit settings_changed(settings);
    });
    connect(address_edit_, &QLineEdit::editingFinished, this, [this] {
        turntable_settings_vorbelin* settings = vorbelin_record();
        if (!settings || settings->turntable_address == address_edit_->text())
            return;
        settings->turntable_address = address_edit_->text();
        emit settings_changed(settings);
    });
    // idClicked follows clicks and not setChecked(), so load_settings() can select a button
    // without writing to the record.
    connect(method_group_, &QButtonGroup::idClicked, this, [this](int id) {
        turntable_settings_vorbelin* settings = vorbelin_record();
        if (!settings)
            return;
        settings->connection_method = unsigned(id);
        emit settings_changed(settings);
    });
}

turntable_settings_editor_vorbelin::~turntable_settings_editor_vorbelin() = default;

// Null when there is no record or when it belongs to another kind of turntable.
turntable_settings_vorbelin* turntable_settings_editor_vorbelin::vorbelin_record() const
{
    return dynamic_cast<turntable_settings_vorbelin*>(record());
}

void turntable_settings_editor_vorbelin::load_settings(
    turntable_settings* settings, turntable_interface* turntable)
{
    turntable_settings_editor_base::load_settings(settings, turntable);
    const turntable_settings_vorbelin* shown = vorbelin_record();
    if (!shown)
        return;
    speed_edit_->setText(QString::number(shown->turntable_speed));
    // A method that no button stands for shows the first one; the record keeps its value until
    // a button is clicked.
    QAbstractButton* button = method_group_->button(int(shown->connection_method));
    // Method 0, which a record read from a map without the key holds, ends up here.
    if (!button)
        button = method_group_->button(turntable_settings_vorbelin::connect_automatically);
    button->setChecked(true);
    address_edit_->setText(shown->turntable_address);
}

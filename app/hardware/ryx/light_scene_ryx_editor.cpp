/*
 * Builds one row of level fields and switches per scene and writes the user's edits straight into
 * the light_scene_ryx loaded for that row. load_scene binds a scene to a row and fills the
 * widgets; later edits look the row up by index, change the scene and emit scene_changed. A row
 * without a scene ignores edits.
 */
#include "hardware/ryx/light_scene_ryx_editor.h"

#include "hardware/ryx/light_scene_ryx.h"
#include "ov/widgets/checkbox.h"
#include "ov/widgets/lineedit.h"

#include <QtGui/QIntValidator>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

light_scene_ryx_editor::light_scene_ryx_editor(unsigned int scene_count)
    : light_scene_editor(scene_count)
    , row_text(tr("Picture %1"))
    , last_row_text(tr("Modelling Light"))
    , layout(new QFormLayout())
{
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->setLabelAlignment(Qt::AlignLeft);
    layout->setHorizontalSpacing(10);
    setLayout(layout);
    for (unsigned int index = 0; index < scene_count; ++index)
        add_scene_row(index);
}

light_scene_ryx_editor::~light_scene_ryx_editor() = default;

void light_scene_ryx_editor::add_scene_row(unsigned int index)
{
    scene_row row;
    auto* box = new QHBoxLayout();
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(5);
    for (int c = 0; c < 4; ++c) {
        auto* edit = new ov::lineedit(this);
        edit->setFixedSize(40, 20);
        edit->setValidator(new QIntValidator(0, 255, edit));
        // The index is captured rather than a pointer to the row, because the row is copied into a
        // list that may move its entries as it grows.
        connect(edit, &QLineEdit::editingFinished, this,
            [this, index, c] { on_channel_edited(index, c); });
        box->addWidget(edit);
        row.channels[c] = edit;
    }
    row.laser = new ov::checkbox(tr("Laser"), this);
    row.laser->setFixedHeight(20);
    // clicked, unlike toggled, stays silent on setChecked, so load_scene causes no scene_changed.
    connect(row.laser, &QCheckBox::clicked, this, [this, index] { on_switch_clicked(index, 0); });
    box->addWidget(row.laser);
    row.spot = new ov::checkbox(tr("Spot"), this);
    row.spot->setFixedHeight(20);
    connect(row.spot, &QCheckBox::clicked, this, [this, index] { on_switch_clicked(index, 1); });
    box->addWidget(row.spot);
    box->addStretch(1);

    // With a count of 3 the labels are Picture 1, Picture 2 and Modelling Light.
    const bool last = index + 1 == get_scene_count();
    row.label = new QLabel(last ? last_row_text : row_text.arg(index + 1), this);
    layout->addRow(row.label, box);
    scene_rows.append(row);
}

void light_scene_ryx_editor::on_channel_edited(unsigned int index, int channel)
{
    if (index >= unsigned(scene_rows.size()))
        return;
    scene_row& row = scene_rows[int(index)];
    if (!row.scene)
        return;
    bool ok = false;
    const int value = row.channels[channel]->text().toInt(&ok, 10);
    if (!ok)
        return;
    row.scene->pwm[channel] = quint8(value & 0xFF);
    emit scene_changed(index, row.scene);
}

void light_scene_ryx_editor::on_switch_clicked(unsigned int index, int which)
{
    if (index >= unsigned(scene_rows.size()))
        return;
    scene_row& row = scene_rows[int(index)];
    if (!row.scene)
        return;
    row.scene->onoff[which] = (which == 0 ? row.laser : row.spot)->isChecked();
    emit scene_changed(index, row.scene);
}

void light_scene_ryx_editor::load_scene(unsigned int index, light_scene* scene)
{
    if (index >= unsigned(scene_rows.size()))
        return;
    // A null scene or one of another type leaves the row bound to its previous scene.
    auto* ryx = dynamic_cast<light_scene_ryx*>(scene);
    if (!ryx)
        return;
    scene_row& row = scene_rows[int(index)];
    // The pointer is kept, not a copy: the scene must live as long as this row can be edited, or
    // until another one is loaded.
    row.scene = ryx;
    // setText does not emit editingFinished, so filling the fields triggers no scene_changed.
    for (int c = 0; c < 4; ++c)
        row.channels[c]->setText(QString::number(ryx->pwm[c]));
    row.laser->setChecked(ryx->onoff[0]);
    row.spot->setChecked(ryx->onoff[1]);
}

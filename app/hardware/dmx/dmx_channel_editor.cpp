/*
 * Runs one row of channel widgets: it checks what is typed and reports it through signals, without
 * touching any scene itself. The row remembers its current channel number and sends it along with
 * each level or delete click, so the receiver knows which channel is meant. The widgets are
 * created without a parent, placed in a grid by the owner and deleted by the row if they still
 * exist.
 */
#include "hardware/dmx/dmx_channel_editor.h"

#include "hardware/dmx/light_scene_dmx.h"

#include "ov/widgets/button_dark.h"
#include "ov/widgets/lineedit.h"

#include <QtGui/QIntValidator>
#include <QtWidgets/QLabel>

dmx_channel_editor::dmx_channel_editor(int scene_count, int channel_number, QObject* parent)
    : QObject(parent)
    , scene_count_(qMax(0, scene_count))
    , channel_number_(std::uint16_t(channel_number))
{
    // The widgets get their parent when the scene editor places them in its grid.
    label_ = new QLabel(tr("DMX Channel"));

    channel_edit_ = new ov::lineedit();
    channel_edit_->setFixedSize(35, 20);
    channel_edit_->setValidator(new QIntValidator(1, light_scene_dmx::max_channel, channel_edit_));
    // A row made with channel 0 starts with an empty number field.
    set_channel_number(channel_number_);
    connect(
        channel_edit_, &QLineEdit::editingFinished, this, &dmx_channel_editor::on_channel_edited);

    for (int i = 0; i < scene_count_; ++i) {
        auto* edit = new ov::lineedit(QStringLiteral("0"));
        edit->setFixedSize(50, 20);
        edit->setValidator(new QIntValidator(0, 255, edit));
        edit->setObjectName(QStringLiteral("channel %1").arg(i));
        connect(edit, &QLineEdit::editingFinished, this, [this, i] { on_value_edited(i); });
        value_edits_.append(edit);
    }

    delete_button_ = new ov::button_dark();
    delete_button_->setFixedSize(21, 20);
    delete_button_->set_icon(
        QStringLiteral(":/images/icon_trash.png"), -1, -1, 0xFFF0F0F0u, 0xFF818885u);
    // The number is read at the click, so a row renumbered from 7 to 9 asks for the deletion of 9.
    connect(delete_button_, &QAbstractButton::clicked, this,
        [this] { emit delete_clicked(channel_number_); });

    // The QPointers turn null when a widget is deleted elsewhere, which keeps the destructor from
    // deleting it twice.
    for (QWidget* widget : widgets())
        placed_widgets_.append(widget);
}

dmx_channel_editor::~dmx_channel_editor()
{
    // The widgets sit in the scene editor's grid; the editor may have deleted them already.
    for (const QPointer<QWidget>& widget : placed_widgets_)
        delete widget.data();
}

void dmx_channel_editor::set_value(int scene_index, std::uint8_t value)
{
    if (scene_index < 0 || scene_index >= scene_count_)
        return;
    value_edits_[scene_index]->setText(QString::number(value));
}

void dmx_channel_editor::set_channel_number(std::uint16_t channel_number)
{
    channel_number_ = channel_number;
    // setText() does not emit editingFinished, so the owner can put back a refused number without
    // starting another change.
    channel_edit_->setText(channel_number ? QString::number(channel_number) : QString());
}

QVector<QWidget*> dmx_channel_editor::widgets() const
{
    QVector<QWidget*> result { label_, channel_edit_ };
    for (ov::lineedit* edit : value_edits_)
        result.append(edit);
    result.append(delete_button_);
    return result;
}

void dmx_channel_editor::on_channel_edited()
{
    bool ok = false;
    const int number = channel_edit_->text().toInt(&ok, 10);
    // Empty or out-of-range text leaves the stored number as it was and is not announced.
    if (!ok || number < 1 || number > light_scene_dmx::max_channel)
        return;
    const std::uint16_t from = channel_number_;
    // Stored before the signal goes out, because a receiver that refuses the number calls
    // set_channel_number(from) during the emit; a later assignment would undo that.
    channel_number_ = std::uint16_t(number);
    emit channel_changed(from, channel_number_);
}

void dmx_channel_editor::on_value_edited(int scene_index)
{
    bool ok = false;
    const int value = value_edits_[scene_index]->text().toInt(&ok, 10);
    if (!ok || value < 0 || value > 255)
        return;
    // This also fires when the focus leaves an unchanged field, so the same level can be announced
    // again.
    emit value_changed(scene_index, channel_number_, std::uint8_t(value));
}

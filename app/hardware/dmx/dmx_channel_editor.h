#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVector>
#include <QtWidgets/QWidget>

#include <cstdint>

class QLabel;

namespace ov {
class button_dark;
class lineedit;
} // namespace ov

// One row of the DMX scene editor: the channel number and one level per scene. It is no widget
// itself; the scene editor places its widgets in its own grid.
class dmx_channel_editor : public QObject {
    Q_OBJECT

public:
    dmx_channel_editor(int scene_count, int channel_number, QObject* parent);
    ~dmx_channel_editor() override;

    // Shows the level in the column of the scene; an index outside the scenes is ignored.
    void set_value(int scene_index, std::uint8_t value);
    int get_channel_number() const { return channel_number_; }
    // Shows another channel number without announcing it (0 shows nothing).
    void set_channel_number(std::uint16_t channel_number);

    // Every widget of the row, for placing and removing it.
    QVector<QWidget*> widgets() const;

    QLabel* label() const { return label_; }
    ov::lineedit* channel_edit() const { return channel_edit_; }
    ov::lineedit* value_edit(int scene_index) const { return value_edits_.value(scene_index); }
    int scene_count() const { return scene_count_; }
    ov::button_dark* delete_button() const { return delete_button_; }

signals:
    void channel_changed(std::uint16_t from, std::uint16_t to);
    void value_changed(int scene_index, std::uint16_t channel_number, std::uint8_t value);
    void delete_clicked(std::uint16_t channel_number);

private:
    void on_channel_edited();
    void on_value_edited(int scene_index);

    QLabel* label_;
    ov::lineedit* channel_edit_;
    QVector<ov::lineedit*> value_edits_;
    ov::button_dark* delete_button_;
    int scene_count_;
    std::uint16_t channel_number_;
    QVector<QPointer<QWidget>> placed_widgets_;
};

/*
 * Shows light scenes as a grid with one row per DMX channel and one column per scene, and writes
 * edits straight into the loaded scene objects. The rows are kept in a map by channel number,
 * where 0 stands for a row with no number typed yet. Loading a scene creates, fills or drops rows
 * to match its channels. Signals from a row then renumber, set or delete the channel in the loaded
 * scenes, and scene_changed reports the scenes affected. The scene pointers are borrowed, so the
 * scenes must outlive their editing.
 */
#include "hardware/dmx/light_scene_editor_dmx.h"

#include "hardware/dmx/dmx_channel_editor.h"
#include "hardware/dmx/light_scene_dmx.h"

#include "ov/widgets/button_dark.h"
#include "ov/widgets/lineedit.h"
#include "ov/widgets/message_box.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

#include <algorithm>

namespace {

constexpr int header_row = 2;
// Columns 0 and 1 hold the label and the channel number, column 2 is a gap, and the levels start
// here.
constexpr int first_value_column = 3;

// Gives the position and not the level, because callers overwrite the packed word in place; -1
// means the scene lacks the channel.
int find_entry(const light_scene_dmx* scene, quint16 channel)
{
    const auto& entries = scene->channels;
    for (int i = 0; i < entries.size(); ++i) {
        if (light_scene_dmx::channel_of(entries[i]) == channel)
            return i;
    }
    return -1;
}

} // namespace

light_scene_editor_dmx::light_scene_editor_dmx(int scene_count)
    : light_scene_editor(unsigned(qMax(0, scene_count)))
    , layout_(new QGridLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setHorizontalSpacing(6);
    layout_->setVerticalSpacing(6);

    add_button_ = new ov::button_dark(this);
    add_button_->setFixedSize(21, 20);
    add_button_->set_icon(
        QStringLiteral(":/images/icon_plus.png"), -1, -1, 0xFFF0F0F0u, 0xFF818885u);
    layout_->addWidget(add_button_, header_row, 0, 1, 2, Qt::AlignLeft);
    // The new row is filed under 0 until a number is typed, so a second click before that finds
    // the same row and adds none.
    connect(add_button_, &QAbstractButton::clicked, this, [this] { get_or_create_editor(0); });
    layout_->setColumnMinimumWidth(2, 20);

    // One header per scene, so that every scene can be hidden or renamed.
    const QString names[] = { tr("Lighting"), tr("Backlit"), tr("Standby"), tr("Lighting Detail"),
        tr("Backlit Detail"), tr("Secondary\nLighting Detail"), tr("Secondary\nBacklit Detail") };
    const int named = int(sizeof(names) / sizeof(names[0]));
    for (int i = 0; i < int(get_scene_count()); ++i) {
        // Scenes beyond the named ones are numbered from 1, so index 7 reads "Picture 8".
        auto* label = new QLabel(i < named ? names[i] : tr("Picture %1").arg(i + 1), this);
        layout_->addWidget(label, header_row, first_value_column + i, Qt::AlignBottom);
        scene_labels_.append(label);
    }
    // The column after the last scene, which also holds the delete buttons, takes the spare width,
    // so the level columns stay together.
    layout_->setColumnStretch(first_value_column + scene_labels_.size(), 1);
}

light_scene_editor_dmx::~light_scene_editor_dmx()
{
    // Closing takes the focus from an edit, which then reports its text once more; the scenes
    // may be gone by then, and nothing is being edited any more.
    for (dmx_channel_editor* row :
        findChildren<dmx_channel_editor*>(QString(), Qt::FindDirectChildrenOnly))
        row->disconnect(this);
}

void light_scene_editor_dmx::load_scene(unsigned int index, light_scene* scene)
{
    auto* dmx = dynamic_cast<light_scene_dmx*>(scene);
    if (index >= get_scene_count() || !dmx)
        return;

    // A copy of the keys from before any row is added; the loop at the end can therefore drop rows
    // from the map while going through it.
    const QList<quint16> shown = channel_editors_.keys();
    if (dmx->channels.isEmpty()) {
        // A scene that has never been edited takes the channels the other scenes show. A row
        // whose channel has not been typed yet is no channel.
        for (const quint16 channel : shown) {
            if (channel != 0)
                dmx->channels.append(light_scene_dmx::make_entry(channel, 0));
        }
    }

    // With rows 5 and 9 shown and a scene holding 5 and 12, row 5 is updated, row 12 is created
    // and row 9 is dropped.
    QSet<quint16> found;
    for (const quint32 entry : qAsConst(dmx->channels)) {
        const quint16 channel = light_scene_dmx::channel_of(entry);
        found.insert(channel);
        get_or_create_editor(channel)->set_value(int(index), light_scene_dmx::level_of(entry));
    }
    for (const quint16 channel : shown) {
        if (!found.contains(channel))
            drop_row(channel);
    }

    if (int(index) < scenes_.size())
        scenes_[int(index)] = dmx;
    else if (int(index) == scenes_.size())
        scenes_.append(dmx);
    else {
        // Scenes are loaded in index order; one that comes early still gets its column.
        scenes_.resize(int(index) + 1);
        // The skipped places are null: loading index 2 first leaves 0 and 1 empty. That is why
        // loops over scenes_ test each pointer.
        scenes_[int(index)] = dmx;
    }
}

void light_scene_editor_dmx::hide_scene(unsigned int index)
{
    if (index >= get_scene_count())
        return;
    // Remembered as well as applied, since rows created later must hide the same column. The scene
    // itself stays loaded and still takes part in channel changes.
    hidden_scenes_.insert(int(index));
    if (QLabel* label = scene_labels_.value(int(index)))
        label->hide();
    for (dmx_channel_editor* row : qAsConst(channel_editors_)) {
        if (ov::lineedit* edit = row->value_edit(int(index)))
            edit->hide();
    }
}

void light_scene_editor_dmx::force_scene_name(unsigned int index, const QString& name)
{
    if (QLabel* label = scene_labels_.value(int(index)))
        label->setText(name);
}

// Rows should be made through here and not by create_editor() alone, which neither hides the
// columns of hidden scenes nor files the row in the map.
dmx_channel_editor* light_scene_editor_dmx::get_or_create_editor(quint16 channel)
{
    dmx_channel_editor* row = channel_editors_.value(channel);
    if (!row) {
        row = create_editor(channel);
        for (const int hidden : qAsConst(hidden_scenes_)) {
            if (ov::lineedit* edit = row->value_edit(hidden))
                edit->hide();
        }
        channel_editors_.insert(channel, row);
    }
    return row;
}

dmx_channel_editor* light_scene_editor_dmx::create_editor(int channel)
{
    const int count = int(get_scene_count());
    auto* row = new dmx_channel_editor(count, channel, this);
    // The row is captured because the handler must file this very object under its new number, and
    // the signal carries only the numbers.
    connect(row, &dmx_channel_editor::channel_changed, this,
        [this, row](std::uint16_t from, std::uint16_t to) { on_channel_changed(row, from, to); });
    connect(
        row, &dmx_channel_editor::value_changed, this, &light_scene_editor_dmx::on_value_changed);
    connect(
        row, &dmx_channel_editor::delete_clicked, this, &light_scene_editor_dmx::on_delete_clicked);

    // The header is in row 2, so the first channel goes to row 3. QGridLayout does not lower its
    // row count when widgets are removed, so a new row always lands below the earlier ones.
    const int grid_row = layout_->rowCount();
    layout_->addWidget(row->label(), grid_row, 0);
    layout_->addWidget(row->channel_edit(), grid_row, 1);
    for (int i = 0; i < count; ++i)
        layout_->addWidget(row->value_edit(i), grid_row, first_value_column + i);
    layout_->addWidget(row->delete_button(), grid_row, first_value_column + count,
        Qt::AlignLeft | Qt::AlignHCenter);
    return row;
}

// Only takes the widgets out of sight; the row's destructor deletes them.
void light_scene_editor_dmx::remove_editor_widgets(dmx_channel_editor* row)
{
    for (QWidget* widget : row->widgets()) {
        layout_->removeWidget(widget);
        // Out of the grid, the widget would still be drawn where it last stood.
        widget->hide();
    }
}

void light_scene_editor_dmx::drop_row(quint16 channel)
{
    // Taken out of the map at once, although the row lives on until the event loop runs, so a new
    // row for the channel can be made right away.
    dmx_channel_editor* row = channel_editors_.take(channel);
    if (!row)
        return;
    remove_editor_widgets(row);
    // The row may be the one whose button is being handled right now.
    row->deleteLater();
}

void light_scene_editor_dmx::on_channel_changed(dmx_channel_editor* row, quint16 from, quint16 to)
{
    // An edit that loses the focus unchanged reports from equal to to, and the row must not count
    // as its own duplicate.
    if (from != to && channel_editors_.contains(to)) {
        // Two rows of one channel would leave one of them without effect on the lights.
        row->set_channel_number(from);
        ov::message_box::warning(this, tr("DMX Channel"),
            tr("Channel %1 is already in the list.").arg(to), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }

    // The old key is removed only if it still leads to this row, so another row filed there is
    // left alone.
    if (channel_editors_.value(from) == row)
        channel_editors_.remove(from);
    channel_editors_.insert(to, row);

    for (light_scene_dmx* scene : qAsConst(scenes_)) {
        if (!scene)
            continue;
        // Renumbering 7 to 9 turns 0x80000007 into 0x80000009, keeping level 128 and the place in
        // the list. A scene without 7 gets channel 9 at level 0.
        const int at = find_entry(scene, from);
        if (at >= 0)
            scene->channels[at]
                = light_scene_dmx::make_entry(to, light_scene_dmx::level_of(scene->channels[at]));
        else
            scene->channels.append(light_scene_dmx::make_entry(to, 0));
    }
    // A separate loop, so that receivers of the signal find every scene already renumbered.
    for (int i = 0; i < scenes_.size(); ++i) {
        if (scenes_[i])
            emit scene_changed(unsigned(i), scenes_[i]);
    }
}

void light_scene_editor_dmx::on_value_changed(int scene_index, quint16 channel, quint8 value)
{
    // Null when no scene has been loaded for this column; the typed level is then ignored.
    light_scene_dmx* edited = scenes_.value(scene_index);
    if (!edited)
        return;

    const int at = find_entry(edited, channel);
    // The usual case: the scene already has the channel, so only its level changes and only this
    // scene is announced.
    if (at >= 0) {
        edited->channels[at] = light_scene_dmx::make_entry(channel, value);
        emit scene_changed(unsigned(scene_index), edited);
        return;
    }

    // A channel new to the scenes joins every scene, dark where it was not set. Every scene that
    // changed is announced, so that none is stored without the channel.
    QVector<int> changed;
    for (int i = 0; i < scenes_.size(); ++i) {
        light_scene_dmx* scene = scenes_[i];
        // The edited scene is known to lack the channel; another scene that has it keeps its own
        // level and is not announced.
        if (!scene || (scene != edited && find_entry(scene, channel) >= 0))
            continue;
        // If 200 is typed for channel 12 in scene 1 and none of three scenes has it, scene 1 gets
        // 200 while scenes 0 and 2 get 0.
        scene->channels.append(light_scene_dmx::make_entry(channel, scene == edited ? value : 0));
        changed.append(i);
    }
    for (const int i : qAsConst(changed))
        emit scene_changed(unsigned(i), scenes_[i]);
}

void light_scene_editor_dmx::on_delete_clicked(quint16 channel)
{
    // This runs inside the clicked row's own signal, which is why drop_row() only schedules the
    // deletion.
    drop_row(channel);
    for (light_scene_dmx* scene : qAsConst(scenes_)) {
        if (!scene)
            continue;
        auto& entries = scene->channels;
        // remove_if moves the entries to keep to the front in their order, and erase cuts off the
        // rest, so repeated entries of the channel go too.
        entries.erase(
            std::remove_if(entries.begin(), entries.end(),
                [channel](quint32 entry) { return light_scene_dmx::channel_of(entry) == channel; }),
            entries.end());
    }
    // Every loaded scene is announced, including one that did not contain the channel.
    for (int i = 0; i < scenes_.size(); ++i) {
        if (scenes_[i])
            emit scene_changed(unsigned(i), scenes_[i]);
    }
}

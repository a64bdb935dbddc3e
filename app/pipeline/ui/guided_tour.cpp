/*
 * Shows one tile per hotspot and keeps the files of the scan folder matched to the tiles. populate
 * sets up the tiles, images_updated then lays the folder's files on them, and the Done handler
 * writes the paths into the hotspots' JSON, which get_hotspot_data hands out. The list of tiles
 * fixes their order in the grid, and a hash records which path belongs to which tile; the tile
 * itself holds just the thumbnail, so the two have to change together. Dragging swaps two tiles'
 * pictures and turns the automatic order off until the reset button is pressed.
 */
#include "pipeline/ui/guided_tour.h"

#include "pipeline/ui/tour_item.h"
#include "pipeline/workspace/file_copier.h"

#include "config/settings_packet.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/panel.h"
#include "ov/widgets/scroll_area_vertical.h"

#include <QtCore/QDir>
#include <QtCore/QSet>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

guided_tour::guided_tour(QWidget* parent)
    : QWidget(parent)
{
    scroll = new ov::scroll_area_vertical;
    scroll->setStyleSheet(QStringLiteral("background-color: rgb(47,47,47);"));
    grid = new QGridLayout;
    grid->setContentsMargins(20, 20, 10, 20);
    grid->setSpacing(20);
    // Columns 1 to 4 hold the tiles, kept in the middle; the row below the last tiles takes the
    // height that is left, so that the tiles stay at the top.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(5, 1);
    scroll->content_layout->addLayout(grid);

    const auto make_button = [](const QString& text) {
        auto* button = new ov::button_dark(text);
        button->setFixedHeight(30);
        button->set_extra_padding(10);
        return button;
    };
    button_abort = make_button(tr("Abort"));
    button_done = make_button(tr("Done"));
    button_reset = make_button(tr("Reset assignments"));
    // check_assignments enables Done once the required hotspots have pictures, and a finished drag
    // enables the reset.
    button_done->setEnabled(false);
    button_reset->setEnabled(false);
    connect(button_abort, &QPushButton::clicked, this, &guided_tour::on_button_abort_clicked);
    connect(button_done, &QPushButton::clicked, this, &guided_tour::on_button_done_clicked);
    connect(button_reset, &QPushButton::clicked, this, &guided_tour::on_button_reset_clicked);

    auto* content = new QGridLayout;
    content->setContentsMargins(20, 10, 20, 15);
    content->setSpacing(10);
    content->setColumnStretch(0, 1);
    content->addWidget(scroll, 0, 0, 1, 4);
    content->addWidget(button_abort, 1, 1);
    content->addWidget(button_reset, 1, 2);
    content->addWidget(button_done, 1, 3);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new ov::panel(content, false));
}

guided_tour::~guided_tour() = default;

// Tiles --------------------------------------------------------------------------------------

void guided_tour::populate(settings_packet* packet)
{
    for (int row = 0; row < grid->rowCount(); ++row)
        grid->setRowStretch(row, 0);

    int n = 0;
    // Refills the tile at position n, or appends one when the tiles run out. With 6 tiles and 4
    // hotspots, tiles 0 to 3 are reused and the loop at the end removes the other 2.
    const auto place = [this, &n](const spb_hotspot& hotspot, hotspot_type type) {
        const QString title = hotspot.name + (hotspot.required ? QStringLiteral("*") : QString());
        tour_item* tile = nullptr;
        if (n < items.size()) {
            tile = items[n];
            tile->set_title(title);
            tile->set_default_image();
            // The tile now stands for another hotspot, so its old picture no longer counts; the
            // next images_updated lays the files out again.
            assignments.remove(tile);
        } else {
            tile = create_tour_item(title, QString());
        }
        tile->set_hotspot(hotspot.required, hotspot.data, type);
        ++n;
    };
    // A null packet leaves n at 0, so every tile is removed below.
    if (packet) {
        for (const spb_hotspot& hotspot : packet->exterior_hotspots)
            place(hotspot, hotspot_type::exterior);
        for (const spb_hotspot& hotspot : packet->interior_hotspots)
            place(hotspot, hotspot_type::interior);
    }
    while (items.size() > n)
        remove_tile(items.last());
    update_row_stretch();

    // The scroll area's minimum goes first, because the panel's own size hint is worked out from
    // it.
    scroll->setMinimumSize(grid->sizeHint());
    setMinimumSize(sizeHint());
}

// Appends the tile and gives it the next cell: position 5 goes to row 1, column 2, as column 0 is
// the left margin. An empty path makes a tile without a picture. insert_item relies on the new
// tile being the last in the list.
tour_item* guided_tour::create_tour_item(const QString& title, const QString& path)
{
    const int position = items.size();
    auto* tile = new tour_item(title, scroll->content_layout->parentWidget());
    if (!path.isEmpty()) {
        tile->set_image(path);
        assignments.insert(tile, path);
    }
    items.append(tile);
    grid->addWidget(tile, position / columns, position % columns + 1);
    // The tile's menu empties that tile alone and moves no other picture. The file is still in the
    // folder, so the next images_updated places it again.
    connect(tile, &tour_item::cleared, this, [this](tour_item* cleared) {
        reset_item(cleared);
        check_assignments();
    });
    update_row_stretch();
    return tile;
}

// dragged, hovering and assignments hold bare pointers, so they let go of the tile before it is
// deleted. deleteLater waits for the event loop, hence the tile is hidden at once.
void guided_tour::remove_tile(tour_item* tile)
{
    if (tile == dragged)
        end_drag();
    if (tile == hovering)
        hovering = nullptr;
    items.removeOne(tile);
    assignments.remove(tile);
    grid->removeWidget(tile);
    tile->hide();
    tile->deleteLater();
}

// Five tiles give (5 - 1) / 4 + 1 = 2: rows 0 and 1 hold tiles and row 2 takes the spare height.
// Without tiles it is row 0. A grid's row count does not shrink when tiles go, so the loop runs
// over all its rows and clears the stretch an earlier layout left further down.
void guided_tour::update_row_stretch()
{
    const int stretch_row = items.isEmpty() ? 0 : (items.size() - 1) / columns + 1;
    const int rows = std::max(grid->rowCount(), stretch_row + 1);
    for (int row = 0; row < rows; ++row)
        grid->setRowStretch(row, row == stretch_row ? 1 : 0);
}

int guided_tour::index_of(const tour_item* tile) const
{
    return items.indexOf(const_cast<tour_item*>(tile));
}

// The recorded path decides, not the thumbnail: a file that could not be loaded still counts as a
// picture, though its tile shows the placeholder.
bool guided_tour::has_picture(const tour_item* tile) const
{
    return !assignments.value(tile).isEmpty();
}

// An index out of range gives a null tile, for which the hash has no path, so the result is empty.
QString guided_tour::assignment(int index) const
{
    return assignments.value(items.value(index));
}

// The source keeps its picture; callers that shift pictures overwrite it in their next step. A
// source without a picture empties the target.
void guided_tour::copy_picture(int from, int to)
{
    tour_item* source = items[from];
    tour_item* target = items[to];
    target->set_image(source->get_image());
    if (has_picture(source))
        assignments.insert(target, assignments.value(source));
    else
        assignments.remove(target);
}

// Puts a picture on a tile without losing the one there: the pictures from index up to the next
// free tile move one place on. With A, B and an empty third tile, inserting X at 0 gives X, A, B.
// If no later tile is free, a spare one is appended, and an index past the end appends the picture
// itself.
void guided_tour::insert_item(const QString& path, int index)
{
    if (index >= items.size()) {
        create_tour_item(QString(), path);
        return;
    }
    if (!has_picture(items[index])) {
        assignments.insert(items[index], path);
        items[index]->set_image(path);
        return;
    }
    int free = -1;
    for (int i = index + 1; i < items.size() && free < 0; ++i) {
        if (!has_picture(items[i]))
            free = i;
    }
    if (free < 0) {
        create_tour_item(QString(), QString());
        free = items.size() - 1;
    }
    // Runs from the free tile down, so that each picture is copied before its tile is overwritten.
    for (int i = free; i > index; --i)
        copy_picture(i - 1, i);
    assignments.insert(items[index], path);
    items[index]->set_image(path);
}

// Exchanges pictures and paths only; titles and hotspot data stay with their tiles. Indexes out of
// range, such as the -1 of an unknown tile, are ignored.
void guided_tour::swap_items(int a, int b)
{
    if (a < 0 || b < 0 || a >= items.size() || b >= items.size() || a == b)
        return;
    const QImage image = items[a]->get_image();
    const QString path = assignments.value(items[a]);
    copy_picture(b, a);
    items[b]->set_image(image);
    if (path.isEmpty())
        assignments.remove(items[b]);
    else
        assignments.insert(items[b], path);
}

// Takes one picture out and closes the gap: moving 0 to 2 in A, B, C, D gives B, C, A, D. The
// moved picture is held aside, since the first copy overwrites its tile.
void guided_tour::move_item(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= items.size() || to >= items.size())
        return;
    const QImage image = items[from]->get_image();
    const QString path = assignments.value(items[from]);
    if (from < to) {
        for (int i = from; i < to; ++i)
            copy_picture(i + 1, i);
    } else {
        for (int i = from; i > to; --i)
            copy_picture(i - 1, i);
    }
    items[to]->set_image(image);
    if (path.isEmpty())
        assignments.remove(items[to]);
    else
        assignments.insert(items[to], path);
}

// Drops the picture at index by drawing the following ones one place left: A, B, C and an empty
// tile with index 1 become A, C and two empty tiles. The last tile has no neighbour to copy from
// and is cleared.
void guided_tour::move_left_starting_from(int index)
{
    if (items.isEmpty() || index < 0)
        return;
    int i = index;
    while (i < items.size() - 1 && has_picture(items[i])) {
        copy_picture(i + 1, i);
        ++i;
    }
    tour_item* last = items.last();
    last->set_default_image();
    assignments.remove(last);
}

void guided_tour::reset_item(int index)
{
    if (tour_item* tile = items.value(index))
        reset_item(tile);
}

void guided_tour::reset_item(tour_item* tile)
{
    tile->set_default_image();
    assignments.remove(tile);
}

void guided_tour::check_assignments()
{
    button_done->setEnabled(all_required_hotspots_assigned());
}

// Hotspots -----------------------------------------------------------------------------------

QJsonArray guided_tour::get_hotspot_data(hotspot_type type) const
{
    QJsonArray data;
    for (const tour_item* tile : items) {
        // A spare tile's type is an empty optional, which equals neither list, so spare tiles are
        // left out.
        if (tile->get_type() == type)
            data.append(tile->get_hotspot_json());
    }
    return data;
}

// True as well when no hotspot is required or there are no tiles.
bool guided_tour::all_required_hotspots_assigned() const
{
    for (const tour_item* tile : items) {
        if (tile->is_required() && !has_picture(tile))
            return false;
    }
    return true;
}

int guided_tour::count_required_hotspots(hotspot_type type) const
{
    int count = 0;
    for (const tour_item* tile : items) {
        if (tile->is_required() && tile->get_type() == type)
            ++count;
    }
    return count;
}

int guided_tour::count_required_hotspots() const
{
    return count_required_hotspots(hotspot_type::interior)
        + count_required_hotspots(hotspot_type::exterior);
}

// Scan folder --------------------------------------------------------------------------------

void guided_tour::set_scan_dir(QString dir)
{
    scan_dir = std::move(dir);
}

void guided_tour::images_updated()
{
    // An empty folder name would be the program's current folder.
    QFileInfoList files;
    if (!scan_dir.isEmpty()) {
        files = QDir(scan_dir).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
        file_copier::sort_natural(files);
    }

    // Collects the paths found in this scan, so that pictures whose file has gone can be picked
    // out at the end.
    QSet<QString> listed;
    for (int i = 0; i < files.size(); ++i) {
        const QString path = files[i].absoluteFilePath();
        listed.insert(path);
        int assigned_to = -1;
        for (int k = 0; k < items.size() && assigned_to < 0; ++k) {
            if (assignments.value(items[k]) == path)
                assigned_to = k;
        }
        if (assigned_to >= 0) {
            // In automatic order, tiles 0 to i - 1 already hold files 0 to i - 1, so a file found
            // elsewhere lies further on and the swap disturbs nothing settled. If a is deleted
            // from a, b, c, the swaps give b, a, c and then b, c, a, and a is cleared last.
            if (assigned_to != i && !manual_arrangement)
                swap_items(assigned_to, i);
        } else if (!manual_arrangement) {
            insert_item(path, i);
        } else {
            // In a manual arrangement a new file must not shift the others, so it takes the first
            // free tile or a new spare one.
            int free = -1;
            for (int k = 0; k < items.size() && free < 0; ++k) {
                if (!has_picture(items[k]))
                    free = k;
            }
            if (free >= 0)
                insert_item(path, free);
            else
                create_tour_item(QString(), path);
        }
    }

    for (tour_item* tile : items) {
        if (has_picture(tile) && !listed.contains(assignments.value(tile)))
            reset_item(tile);
    }
    check_assignments();
}

// Buttons ------------------------------------------------------------------------------------

void guided_tour::on_button_abort_clicked()
{
    emit aborted();
}

void guided_tour::on_button_done_clicked()
{
    // Only hotspots whose JSON already has an "image" member get a path; a required or optional
    // one without a picture gets an empty string.
    for (tour_item* tile : items) {
        QJsonObject json = tile->get_hotspot_json();
        if (!json.contains(QLatin1String("image")))
            continue;
        json.insert(QStringLiteral("image"), assignments.value(tile));
        tile->set_hotspot_json(json);
    }
    emit done();
}

void guided_tour::on_button_reset_clicked()
{
    manual_arrangement = false;
    button_reset->setEnabled(false);
    images_updated();
}

void guided_tour::reset()
{
    button_done->setEnabled(false);
    button_reset->setEnabled(false);
    // Works on a copy of the list, because remove_tile takes tiles out of the original.
    const QList<tour_item*> tiles = items;
    for (tour_item* tile : tiles) {
        if (tile->get_title().isEmpty()) {
            remove_tile(tile);
            continue;
        }
        QJsonObject json = tile->get_hotspot_json();
        // Blanks the path that an earlier Done wrote.
        if (json.contains(QLatin1String("image"))) {
            json.insert(QStringLiteral("image"), QString());
            tile->set_hotspot_json(json);
        }
        reset_item(tile);
    }
    update_row_stretch();
}

void guided_tour::parent_resized()
{
    QWidget* owner = parentWidget();
    if (!owner)
        return;
    resize(owner->width() - 1, owner->height() - 1 - y());
}

// Drag and drop ------------------------------------------------------------------------------

tour_item* guided_tour::tile_at(const QPoint& position) const
{
    // childAt gives the innermost widget, often one of the tile's labels, so the parent is tried
    // too. It passes over the drag label, which is transparent for mouse events and would
    // otherwise hide the tile under the pointer.
    QWidget* child = childAt(position);
    if (!child)
        return nullptr;
    if (auto* tile = qobject_cast<tour_item*>(child))
        return tile;
    return qobject_cast<tour_item*>(child->parentWidget());
}

void guided_tour::update_hover(tour_item* tile)
{
    if (tile == hovering)
        return;
    if (hovering)
        hovering->set_hovering(false);
    hovering = tile;
    if (hovering)
        hovering->set_hovering(true);
}

void guided_tour::end_drag()
{
    if (drag_picture) {
        drag_picture->hide();
        drag_picture->deleteLater();
        drag_picture = nullptr;
    }
    dragged = nullptr;
}

void guided_tour::mousePressEvent(QMouseEvent* event)
{
    tour_item* tile = event->button() == Qt::LeftButton ? tile_at(event->pos()) : nullptr;
    if (!tile || !has_picture(tile)) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Ends any drag still open, so that its label does not stay behind.
    end_drag();
    QLabel* picture = tile->picture_label();
    drag_picture = new QLabel(this);
    drag_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    drag_picture->setFixedSize(picture->size());
    drag_picture->setPixmap(QPixmap::fromImage(tile->get_image()));
    const QPoint inside = picture->mapFrom(this, event->pos());
    // A press on the picture keeps that point under the pointer. A press on the title takes the
    // middle instead, (88, 58) for a label of 175 by 116.
    const QPoint grab = picture->rect().contains(inside)
        ? inside
        : QPoint(
            int(std::lround(picture->width() / 2.0)), int(std::lround(picture->height() / 2.0)));
    drag_picture->move(event->pos() - grab);
    last_mouse = event->pos();
    drag_picture->show();
    drag_picture->raise();
    dragged = tile;
    update_hover(tile);
    event->accept();
}

void guided_tour::mouseMoveEvent(QMouseEvent* event)
{
    if (!drag_picture) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    drag_picture->move(drag_picture->pos() + event->pos() - last_mouse);
    last_mouse = event->pos();
    update_hover(tile_at(event->pos()));
    event->accept();
}

void guided_tour::mouseReleaseEvent(QMouseEvent* event)
{
    // buttons() holds the buttons still down after this release, so releasing another button while
    // the left one is held does not end the drag.
    if ((event->buttons() & Qt::LeftButton) || !drag_picture) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    tour_item* target = tile_at(event->pos());
    // Kept here because end_drag clears dragged.
    tour_item* source = dragged;
    end_drag();
    update_hover(nullptr);
    if (target && source) {
        swap_items(index_of(target), index_of(source));
        manual_arrangement = true;
        button_reset->setEnabled(true);
        check_assignments();
    }
    event->accept();
}

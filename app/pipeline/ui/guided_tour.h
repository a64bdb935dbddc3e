#pragma once

#include "pipeline/tools/hotspot_source.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QGridLayout;
class QLabel;
class settings_packet;
class tour_item;

namespace ov {
class button_dark;
class scroll_area_vertical;
} // namespace ov

// The panel on which the operator matches detail pictures to the hotspots of the web-spin
// export: one tile per hotspot of the settings packet, exterior hotspots first, in rows of
// four. Every picture in the scan folder lands on a tile, in the natural order of the file
// names until the operator drags one tile's picture onto another (manual arrangement, which
// keeps pictures where they are and puts new ones on the first free tile). Pictures beyond the
// hotspots get spare tiles without a title. "Done" is offered while every required hotspot has
// a picture; it writes each picture's path into its hotspot's "image" member.
//
// Everything runs on the GUI thread.
class guided_tour : public QWidget, public hotspot_source {
    Q_OBJECT

public:
    explicit guided_tour(QWidget* parent = nullptr);
    ~guided_tour() override;

    // One tile per hotspot of the packet, reusing the tiles that are there.
    void populate(settings_packet* packet);
    // Drops every picture and every spare tile.
    void reset();
    // Fills the parent below the panel's own top.
    void parent_resized();

    QJsonArray get_hotspot_data(hotspot_type type) const override;
    bool all_required_hotspots_assigned() const;
    int count_required_hotspots(hotspot_type type) const;
    int count_required_hotspots() const;

    // Operations on tiles by their index in grid order.
    void insert_item(const QString& path, int index);
    void swap_items(int a, int b);
    void move_item(int from, int to);
    void reset_item(int index);
    void reset_item(tour_item* item);
    tour_item* create_tour_item(const QString& title, const QString& path);
    void update_hover(tour_item* item);
    void check_assignments();
    void move_left_starting_from(int index);

    // What the panel shows, for the main window and tests.
    int item_count() const { return items.size(); }
    tour_item* item(int index) const { return items.value(index); }
    int index_of(const tour_item* tile) const;
    // The picture on tile `index`; empty when it has none.
    QString assignment(int index) const;
    bool is_manual_arrangement() const { return manual_arrangement; }
    QString get_scan_dir() const { return scan_dir; }
    ov::button_dark* abort_button() const { return button_abort; }
    ov::button_dark* done_button() const { return button_done; }
    ov::button_dark* reset_assignments_button() const { return button_reset; }
    QLabel* drag_label() const { return drag_picture; }

public slots:
    void set_scan_dir(QString dir);
    // Rescans the scan folder and brings the tiles up to date with it.
    void images_updated();

signals:
    void aborted();
    void done();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private slots:
    void on_button_abort_clicked();
    void on_button_done_clicked();
    void on_button_reset_clicked();

private:
    bool has_picture(const tour_item* tile) const;
    tour_item* tile_at(const QPoint& position) const;
    // Tile `to` takes the picture and thumbnail of tile `from`; the thumbnail is copied.
    void copy_picture(int from, int to);
    void remove_tile(tour_item* tile);
    void update_row_stretch();
    void end_drag();

    int columns = 4;
    QGridLayout* grid = nullptr;
    ov::scroll_area_vertical* scroll = nullptr;
    ov::button_dark* button_abort = nullptr;
    ov::button_dark* button_done = nullptr;
    ov::button_dark* button_reset = nullptr;
    QString scan_dir;
    QList<tour_item*> items;
    QHash<const tour_item*, QString> assignments;
    bool manual_arrangement = false;
    tour_item* dragged = nullptr;
    QLabel* drag_picture = nullptr;
    QPoint last_mouse;
    tour_item* hovering = nullptr;
};

#pragma once

#include "pipeline/tools/hotspot_source.h"

#include <QtCore/QJsonObject>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <optional>

class QAction;
class QLabel;
class QMenu;

// One tile of the guided tour: a hotspot's title above the thumbnail of the picture assigned to
// it, or a placeholder while it has none. A tile without a title is a spare tile that holds a
// picture beyond the hotspots and belongs to no list.
class tour_item : public QWidget {
    Q_OBJECT

public:
    static constexpr int picture_width = 175;
    static constexpr int picture_height = 116;
    // Shared by every tile, set up by the first one.
    static QFont font;

    explicit tour_item(QWidget* parent = nullptr);
    tour_item(const QString& title, QWidget* parent = nullptr);
    ~tour_item() override;

    void set_title(const QString& title);
    QString get_title() const { return title; }

    // A null image shows the placeholder.
    void set_image(const QImage& image);
    // The picture at `path`, upright and scaled to fit the picture label; a file that cannot be
    // loaded shows the placeholder.
    void set_image(const QString& path);
    void set_default_image();
    const QImage& get_image() const { return thumbnail; }

    void set_hovering(bool hovering);
    bool is_hovering() const { return hovering; }

    // The hotspot the tile stands for; a spare tile has no type.
    void set_hotspot(bool required, const QJsonObject& json, std::optional<hotspot_type> type);
    bool is_required() const { return required; }
    const QJsonObject& get_hotspot_json() const { return hotspot_json; }
    void set_hotspot_json(const QJsonObject& json) { hotspot_json = json; }
    std::optional<hotspot_type> get_type() const { return type; }

    QLabel* title_label() const { return title_view; }
    QLabel* picture_label() const { return picture_view; }
    QAction* delete_action() const { return action_delete; }

    // The picture scaled to fit the picture label, as a tile shows it; null when the file
    // cannot be loaded.
    static QImage load_thumbnail(const QString& path);

signals:
    void cleared(tour_item* item);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void init();

    QString title;
    QImage thumbnail;
    bool required = false;
    QJsonObject hotspot_json;
    std::optional<hotspot_type> type;
    QLabel* title_view = nullptr;
    QLabel* picture_view = nullptr;
    QMenu* menu = nullptr;
    QAction* action_delete = nullptr;
    bool hovering = false;
};

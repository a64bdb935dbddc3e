#pragma once

#include "cameras/gphoto/camera.h"
#include "cameras/liveview/liveview_display_overlay_item.h"

#include <ov/core/settings_key.h>

#include <QtCore/QMap>
#include <QtCore/QVector>
#include <QtGui/QImage>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

namespace ov {
class button_dark;
}

namespace gphoto {

class liveview_display_label;

// The window of one camera role's software live view: frames turned by quarter turns, fitted to
// the window and overlaid with guides. Lives and is called on the GUI thread only; frames arrive
// through queued connections from the camera.
class liveview_display : public QWidget {
    Q_OBJECT

    friend class liveview_display_label;

public:
    liveview_display(const ov::settings_key::entry& geometry_key,
        const ov::settings_key::entry& rotation_key, QWidget* parent = nullptr);

    void add_overlay_item(liveview_display_overlay_item item);
    void clear_overlay_items();

    int get_rotation() const { return rotation; }
    bool is_running() const { return running; }
    const QImage& current_image() const { return image; }
    liveview_display_label* image_area() const { return label; }

public slots:
    void on_start(QString description, ::gphoto::camera_rotation camera_rotation);
    void on_stop();
    void on_image(QImage img);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void resize_image();
    void resize_overlay();

    liveview_display_label* label = nullptr;
    QImage image;
    bool running = false;
    bool overlay_rescale_pending = false;
    int rotation = 0;
    ov::settings_key::entry geometry_key;
    ov::settings_key::entry rotation_key;
    ov::button_dark* rotate_left_button = nullptr;
    ov::button_dark* rotate_right_button = nullptr;
    QVector<liveview_display_overlay_item> overlay_items;
    QMap<QString, QImage> overlay_images;
    QMap<QString, QImage> scaled_overlay_images;
};

// The image area of the live-view window; paints the window's overlays over the frame.
class liveview_display_label : public QLabel {
    Q_OBJECT

public:
    explicit liveview_display_label(liveview_display* display);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    liveview_display* display;
};

} // namespace gphoto

/*
 * Shows live-view frames in a window and paints guides over them. A frame enters through
 * on_image(), is turned, scaled to the label and handed over as a pixmap; the label's paintEvent()
 * then draws the guides from the window's overlay list. Picture guides are held twice, as loaded
 * and as scaled to the shown frame, so painting only has to look them up. Frames are accepted
 * between on_start() and on_stop(). Geometry and rotation are restored on construction and stored
 * on close.
 */
#include "cameras/liveview/liveview_display.h"

#include <ov/widgets/button_dark.h>

#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtGui/QCloseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTransform>
#include <QtWidgets/QGridLayout>

#include <algorithm>

namespace gphoto {

namespace {

constexpr ov::pixel_argb icon_highlight { 0xFFF0F0F0u };
constexpr ov::pixel_argb icon_normal { 0xFF818885u };

} // namespace

liveview_display::liveview_display(const ov::settings_key::entry& geometry_key,
    const ov::settings_key::entry& rotation_key, QWidget* parent)
    : QWidget(parent)
    , geometry_key(geometry_key)
    , rotation_key(rotation_key)
{
    setObjectName(QStringLiteral("liveview"));
    setMinimumSize(250, 250);
    // Qt leaves this window out when it decides whether the last window has closed, so an open
    // live view does not keep the application running.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Live View"));
    setStyleSheet(QStringLiteral("#liveview { background-color: rgb(47,47,47); }"));

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(10);

    rotate_left_button = new ov::button_dark(QString(), this);
    rotate_left_button->setFixedSize(23, 22);
    rotate_left_button->set_icon(
        QStringLiteral(":/images/icon_rotate_ccw.png"), -1, -1, icon_highlight, icon_normal);
    rotate_right_button = new ov::button_dark(QString(), this);
    rotate_right_button->setFixedSize(23, 22);
    rotate_right_button->set_icon(
        QStringLiteral(":/images/icon_rotate_cw.png"), -1, -1, icon_highlight, icon_normal);

    label = new liveview_display_label(this);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("font-size: 14pt; color: rgb(198,213,210);"));

    layout->addWidget(rotate_left_button, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(rotate_right_button, 0, 1, Qt::AlignRight | Qt::AlignVCenter);
    // The label was created without a parent; adding it to the layout makes the window its owner.
    layout->addWidget(label, 1, 0, 1, 2);
    layout->setRowStretch(1, 1);
    layout->setColumnStretch(0, 1);

    // Rotation counts clockwise quarter turns: left goes from 2 to 1 and from 0 to 3, right from 3
    // to 0. The picture turns with the next frame.
    connect(rotate_left_button, &QPushButton::clicked, this,
        [this] { rotation = rotation <= 0 ? rotation + 3 : rotation - 1; });
    connect(rotate_right_button, &QPushButton::clicked, this,
        [this] { rotation = (rotation + 1) % 4; });

    const QSettings store;
    restoreGeometry(geometry_key.value(store).toByteArray());
    rotation = rotation_key.value(store).toInt();
}

void liveview_display::add_overlay_item(liveview_display_overlay_item item)
{
    overlay_items.append(item);
    // An item whose file is missing stays in the list without a picture, and the label then draws
    // nothing for it.
    if (item.overlay_type == liveview_display_overlay_item::image
        && QFileInfo::exists(item.image_path)) {
        overlay_images.insert(item.image_path, QImage(item.image_path));
        // Scaling needs the size of the shown frame, so it is left to the next on_image().
        overlay_rescale_pending = true;
    }
    label->update();
}

void liveview_display::clear_overlay_items()
{
    overlay_items.clear();
    overlay_images.clear();
    scaled_overlay_images.clear();
    label->update();
}

void liveview_display::on_start(QString description, ::gphoto::camera_rotation camera_rotation)
{
    if (!isVisible())
        show();
    // A rotation known from the camera replaces the user's, and the buttons go away; otherwise the
    // restored or chosen rotation stays.
    if (camera_rotation != rotation_unknown) {
        rotation = camera_rotation;
        rotate_left_button->hide();
        rotate_right_button->hide();
    }
    running = true;
    setWindowTitle(tr("Live View: %1").arg(description));
    label->setText(QString());
}

void liveview_display::on_stop()
{
    running = false;
    setWindowTitle(tr("Live View"));
    image = QImage();
    label->setPixmap(QPixmap());
    // Set after the pixmap, because setting a pixmap clears the text of a QLabel.
    label->setText(tr("Live View offline"));
}

void liveview_display::on_image(QImage img)
{
    // A queued frame can still arrive after on_stop(); it must not replace the offline text.
    if (!running)
        return;
    image = std::move(img);
    if (rotation != 0) {
        QTransform turn;
        turn.rotate(rotation * 90.0);
        image = image.transformed(turn, Qt::FastTransformation);
    }
    resize_image();
    // Runs after resize_image(), since the pictures are fitted to the scaled frame and not to the
    // one that came in.
    if (overlay_rescale_pending) {
        overlay_rescale_pending = false;
        resize_overlay();
    }
}

void liveview_display::resize_image()
{
    // Without a frame the image area keeps its text ("Live View offline"): a pixmap, even an
    // empty one, would replace it.
    if (image.isNull())
        return;
    if (image.size() != label->size()) {
        const double aspect = double(image.width()) / image.height();
        const int lw = label->width();
        const int lh = label->height();
        QSize target;
        // The tighter side decides. A 600x400 frame (aspect 1.5) becomes 300x200 in a 300x300
        // label, limited by width, and 450x300 in a 600x300 label, limited by height.
        if (aspect > double(lw) / lh)
            target = QSize(lw, int(lw / aspect));
        else
            target = QSize(int(aspect * lh), lh);
        // A label with no width or height gives an empty target, and the frame then keeps its
        // size.
        if (!target.isEmpty())
            image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    label->setPixmap(QPixmap::fromImage(image));
}

void liveview_display::resize_overlay()
{
    if (image.isNull())
        return;
    const int iw = image.width();
    const int ih = image.height();
    for (auto it = overlay_images.cbegin(); it != overlay_images.cend(); ++it) {
        const QImage& picture = it.value();
        if (picture.isNull())
            continue;
        const double g = double(picture.width()) / picture.height();
        QSize target;
        // Fits the whole picture inside the frame: 200x100 (aspect 2.0) over a 300x200 frame (1.5)
        // is limited by width and becomes 300x150.
        if (g <= double(iw) / ih)
            target = QSize(int(g * ih), ih);
        else
            target = QSize(iw, int(iw / g));
        scaled_overlay_images.insert(
            it.key(), picture.scaled(target, Qt::KeepAspectRatio, Qt::FastTransformation));
    }
}

void liveview_display::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    resize_image();
    resize_overlay();
}

void liveview_display::closeEvent(QCloseEvent* event)
{
    QSettings store;
    geometry_key.set_value(store, saveGeometry());
    rotation_key.set_value(store, int(rotation));
    QWidget::closeEvent(event);
}

liveview_display_label::liveview_display_label(liveview_display* display)
    : QLabel(nullptr)
    , display(display)
{
}

void liveview_display_label::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    const QPixmap shown = pixmap(Qt::ReturnByValue);
    // No pixmap means that the label shows its text, so there is nothing to lay guides over.
    if (shown.isNull())
        return;
    const int pw = shown.width();
    const int ph = shown.height();
    QPainter painter(this);
    painter.setBrush(Qt::NoBrush);
    // Moves the origin to the corner of the centred frame, so the code below works in frame
    // coordinates: a 300x200 frame in a 400x200 label starts at (50, 0).
    painter.translate((width() - pw) / 2, (height() - ph) / 2);
    // Length of a crosshair arm to each side of the centre: for a 300x200 frame, 15 percent of 200
    // is 30, halved to 15 pixels.
    const int arm = int(std::min(pw, ph) * 0.15) / 2;
    for (const liveview_display_overlay_item& item : display->overlay_items) {
        painter.setPen(QPen(QBrush(item.color), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        switch (item.overlay_type) {
        case liveview_display_overlay_item::image: {
            const auto found = display->scaled_overlay_images.constFind(item.image_path);
            if (found == display->scaled_overlay_images.cend())
                break;
            const QImage& picture = found.value();
            // Saved and restored so that the opacity does not carry over to the guides drawn after
            // this one.
            painter.save();
            painter.setOpacity(item.x / 100.0);
            painter.drawImage(
                QPoint((pw - picture.width()) / 2, (ph - picture.height()) / 2), picture);
            painter.restore();
            break;
        }
        case liveview_display_overlay_item::crosshair: {
            const int cx = int(item.x * float(pw) / 100.0f);
            const int cy = int(item.y * float(ph) / 100.0f);
            // Arms are cut at the frame's edges: with a centre at 3 and an arm of 15, the line
            // runs from 0 to 18.
            painter.drawLine(std::max(cx - arm, 0), cy, std::min(cx + arm, pw), cy);
            painter.drawLine(cx, std::max(cy - arm, 0), cx, std::min(cy + arm, ph));
            break;
        }
        case liveview_display_overlay_item::line:
            if (item.direction == liveview_display_overlay_item::vertical) {
                const int x = int(item.x * float(pw) / 100.0f);
                painter.drawLine(x, 0, x, ph);
            } else if (item.direction == liveview_display_overlay_item::horizontal) {
                // A line keeps its position in x for both directions: 25 puts a horizontal line at
                // y = 50 on a frame 200 high.
                const int y = int(item.x * float(ph) / 100.0f);
                painter.drawLine(0, y, pw, y);
            }
            break;
        default:
            break;
        }
    }
}

} // namespace gphoto

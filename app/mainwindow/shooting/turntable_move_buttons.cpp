// The four buttons that turn the turntable by a fixed angle each, for placing the object by hand.

#include "mainwindow/main_window.h"

#include "config/settings_keys.h"
#include "hardware/hardware_interface.h"
#include "ov/widgets/button_dark.h"

#include <QtGui/QPainter>

namespace {

namespace keys = settings_keys;

constexpr ov::pixel_argb icon_colour { 0xFFF0F0F0u };
constexpr ov::pixel_argb icon_highlight { 0xFF818885u };

// The index goes into the array unchecked, so it must lie between 0 and 3;
// on_turntable_move_clicked tests the range before it calls.
const keys::entry& move_button_key(int index)
{
    static const keys::entry* const entries[]
        = { &keys::turntable_move_button_0, &keys::turntable_move_button_1,
              &keys::turntable_move_button_2, &keys::turntable_move_button_3 };
    return *entries[index];
}

} // namespace

// The sign of the angle picks the side: below 0 the icon sits at the left edge, otherwise, 0
// included, at the right. The paint function keeps its own copy of the area and the angle, so
// after a change of the button's size or angle this must be called again.
void MainWindow::setup_turntable_move_button(ov::button_dark* button, int angle)
{
    if (!button)
        return;
    const int width = button->width();
    const int height = button->height();
    if (angle < 0) {
        button->set_icon(
            QStringLiteral(":/images/1deg_left.png"), 6, -1, icon_colour, icon_highlight);
        // Both corners belong to a QRect made from two points. On a button 80 wide and 40 high
        // this area runs from x 24 to 73 and y 6 to 33; the right-hand one runs from x 6 to 55, so
        // both are 50 wide and leave the icon's side free.
        const QRect area(QPoint(24, 6), QPoint(width - 7, height - 7));
        button->custom_paint
            = [area, angle](QPainter& painter) { paint_move_button_left(painter, area, angle); };
    } else {
        button->set_icon(
            QStringLiteral(":/images/1deg_right.png"), width - 18, -1, icon_colour, icon_highlight);
        const QRect area(QPoint(6, 6), QPoint(width - 25, height - 7));
        button->custom_paint
            = [area, angle](QPainter& painter) { paint_move_button_right(painter, area, angle); };
    }
    button->update();
}

void MainWindow::paint_move_button_left(QPainter& painter, const QRect& area, int angle)
{
    // The minus sign is dropped, as the side of the icon already gives the direction: -15 is drawn
    // as 15°.
    painter.drawText(area, Qt::AlignCenter, QStringLiteral("%1°").arg(-angle));
}

void MainWindow::paint_move_button_right(QPainter& painter, const QRect& area, int angle)
{
    painter.drawText(area, Qt::AlignCenter, QStringLiteral("%1°").arg(angle));
}

void MainWindow::on_turntable_move_clicked(int index)
{
    turntable_interface* turntable = hardware_ ? hardware_->turntable.get() : nullptr;
    if (!turntable || index < 0 || index > 3)
        return;
    // A hand move during a shot would turn the object away from the position being shot and
    // redefine 0 degrees under the running sequence.
    if (shot_sequence_busy()) {
        print_line("MainWindow::on_turntable_move_clicked -- a shot is running, not moving");
        return;
    }
    // Read anew at each click, so a changed setting counts from the next click on.
    const int angle = move_button_key(index).value(settings_).toInt();
    const int axis = turntable->get_default_axis();
    // The setting's sign is meant for an axis of normal direction; on another axis 15 is sent as
    // -15.
    const float degrees = turntable->get_axis_direction(axis) == turntable_interface::normal
        ? float(angle)
        : -float(angle);
    turntable->rotate_by(degrees, 1, axis);
    turntable->set_current_position_to(0.0f, axis);
}

/*
 * Paints a dark track along the button's bottom edge and over it a line in the state's colour,
 * whose length follows the progress except where a state asks for the full line.
 */
#include "mainwindow/upload_status_painter.h"

#include "ov/upload/upload_provider.h"

#include <QtCore/QMap>
#include <QtGui/QPainter>
#include <QtGui/QPen>

namespace upload_status_painter {

QColor track_colour()
{
    return QColor(14, 14, 14);
}

QColor state_colour(ov::upload_provider_state state)
{
    static const QMap<ov::upload_provider_state, QColor> colours {
        { ov::upload_provider_state::ready, QColor(76, 242, 92) },
        { ov::upload_provider_state::uploading, QColor(66, 187, 243) },
        { ov::upload_provider_state::paused, QColor(243, 217, 0) },
        { ov::upload_provider_state::error, QColor(255, 12, 0) },
        { ov::upload_provider_state::disabled, QColor(14, 14, 14) },
    };
    return colours.value(state, track_colour());
}

void paint(QPainter& painter, QSize button, ov::upload_provider_state state, float progress)
{
    const int w = button.width();
    const int h = button.height();
    painter.save();
    painter.setPen(QPen(track_colour(), 3));
    painter.drawLine(5, h - 5, w - 5, h - 5);
    // A ready provider shows the full line. Paused and error do so only without progress, as their
    // colour would hardly be seen on a line of no length; with progress 0.4 they keep it.
    if (state == ov::upload_provider_state::ready)
        progress = 1.0f;
    else if ((state == ov::upload_provider_state::paused
                 || state == ov::upload_provider_state::error)
        && progress <= 0.0f)
        progress = 1.0f;
    painter.setPen(QPen(state_colour(state), 3));
    // On a button 110 wide, progress 0.5 ends the line at x 55, and 1.0 at 105, where the track
    // ends.
    painter.drawLine(5, h - 5, int(progress * float(w - 10) + 5.0f), h - 5);
    painter.restore();
}

} // namespace upload_status_painter

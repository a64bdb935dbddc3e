#pragma once

#include <QtGui/QColor>
#include <QtCore/QSize>

class QPainter;

namespace ov {
enum class upload_provider_state : int;
} // namespace ov

// The upload button doubles as the upload status light: a line along its bottom edge in the
// provider's state colour, as long as the upload's progress.
namespace upload_status_painter {

// The colour of a provider state; a state outside the known ones gets the track colour.
QColor state_colour(ov::upload_provider_state state);
QColor track_colour();

// Draws the track and the state line on a button of the given size.
void paint(QPainter& painter, QSize button, ov::upload_provider_state state, float progress);

} // namespace upload_status_painter

#pragma once

namespace ov {

// Tells the operator that an image of the given size could not be created. On the GUI thread
// this is a modal critical box that returns when it is closed; from any other thread the box
// is queued to the GUI thread and the call returns at once, since widgets exist only there.
// Without a widget application there is nobody to show a box to and the text goes to standard
// error instead.
void show_out_of_memory(int width, int height);

} // namespace ov

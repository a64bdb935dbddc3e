#pragma once

#include "zbk/property.h"

#include <QtCore/QString>

// The cell settings of zbk::qt::layout. Calling one with values stores them in the
// process-wide object and yields it, so lists read like
//     layout->add(label, (property::row_height(20), property::margin(2, 4, 2, 4)));
// Values are read when the call that takes the list runs: set them right before it.
namespace zbk::qt::property {

using int1 = zbk::property_type<int, 1>;
using int2 = zbk::property_type<int, 2>;
using int4 = zbk::property_type<int, 4>;
using text = zbk::property_type<QString, 1>;
using flag = zbk::property_type<void, 1>;

extern int4 margin; // top, right, bottom, left
extern int1 margin_top;
extern int1 margin_bottom;
extern int1 margin_left;
extern int1 margin_right;
extern int4 padding; // top, right, bottom, left
extern int1 padding_top;
extern int1 padding_bottom;
extern int1 padding_left;
extern int1 padding_right;
extern int1 width;
extern int1 height;
extern int2 size; // width, height
extern text style_sheet;
extern text background_style_sheet;
extern flag background_disable;
extern int1 row_height;
extern int1 row_span;
extern int1 column_span;
extern int1 column_width;
extern flag hide;
extern flag disable;
extern int1 cell_column_width;
extern flag newline;
extern int1 offset_x;
extern int1 offset_y;
extern int2 offset; // x, y
extern flag widget_size;
extern flag widget_size_as_cell_column_width;

} // namespace zbk::qt::property

#include "zbk/qt/properties.h"

// Defined in one unit, in this order, so that their ids follow it.
namespace zbk::qt::property {

int4 margin;
int1 margin_top;
int1 margin_bottom;
int1 margin_left;
int1 margin_right;
int4 padding;
int1 padding_top;
int1 padding_bottom;
int1 padding_left;
int1 padding_right;
int1 width;
int1 height;
int2 size;
text style_sheet;
text background_style_sheet;
flag background_disable;
int1 row_height;
int1 row_span;
int1 column_span;
int1 column_width;
flag hide;
flag disable;
int1 cell_column_width;
flag newline;
int1 offset_x;
int1 offset_y;
int2 offset;
flag widget_size;
flag widget_size_as_cell_column_width;

} // namespace zbk::qt::property

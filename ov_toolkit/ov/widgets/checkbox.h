#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QCheckBox>

namespace ov {

// A check box in the dark look, its indicator drawn from the toolkit's pictures, from given
// pictures or as a square of a given colour.
class checkbox : public QCheckBox {
    Q_OBJECT
public:
    checkbox(const QString& text, QWidget* parent = nullptr, bool checked = false);

    // Builds and sets the sheet. An indicator colour of transparent black means no colour; an
    // unchecked image without a checked one is ignored.
    void init(int spacing, const QColor& indicator_colour, const QString& checked_image,
        const QString& unchecked_image, const QColor& text_colour);

    static QString style_for(int spacing, const QColor& indicator_colour,
        const QString& checked_image, const QString& unchecked_image, const QColor& text_colour);

    static const char* const style_base;
    static const char* const style_both_images;
    static const char* const style_checked_image;
    static const char* const style_default_images;
    static const char* const style_colour;
};

} // namespace ov

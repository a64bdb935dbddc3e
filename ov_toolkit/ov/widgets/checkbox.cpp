/*
 * Builds the whole look of a check box as one style sheet. The constructor passes default values
 * to init(), which has style_for() make the text and sets it on the widget. style_for() joins the
 * base rule with exactly one of four indicator rules, chosen from the images and the colour given.
 */
#include "ov/widgets/checkbox.h"

namespace ov {

const char* const checkbox::style_base
    = "QCheckBox{spacing:%1px;color:rgb(%2,%3,%4);margin: 2px 0px 2px 2px;}QToolTip{border:1px "
      "solid rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);}";
// Both states keep one outer size, so toggling does not shift the text: 14px plus two 1px borders
// and 10px plus two 3px borders each make 16px.
const char* const checkbox::style_both_images
    = "QCheckBox::indicator:enabled:unchecked{image:url(%3);border:1px solid "
      "rgb(99,99,99);width:14px;height:14px;}QCheckBox::indicator:enabled:checked{image:url(%2);"
      "border:3px solid "
      "rgb(255,255,255);width:10px;height:10px;}QCheckBox::indicator:!enabled:unchecked{image:url("
      "%3);border:1px solid "
      "rgb(99,99,99);width:14px;height:14px;}QCheckBox::indicator:!enabled:checked{image:url(%2);"
      "border:3px solid rgb(255,255,255);width:10px;height:10px;}";
const char* const checkbox::style_checked_image
    = "QCheckBox::indicator:enabled:unchecked{image:url(:/gui/checkbox/"
      "unchecked.png);}QCheckBox::indicator:enabled:checked{image:url(%2);border:3px solid "
      "rgb(255,255,255);width:10px;height:10px;}QCheckBox::indicator:!enabled:unchecked{image:url("
      ":/gui/checkbox/disabled_unchecked.png);}QCheckBox::indicator:!enabled:checked{image:url(%2);"
      "border:3px solid rgb(255,255,255);width:10px;height:10px;}";
const char* const checkbox::style_default_images
    = "QCheckBox::indicator:enabled:unchecked{image:url(:/gui/checkbox/"
      "unchecked.png);}QCheckBox::indicator:enabled:checked{image:url(:/gui/checkbox/"
      "checked.png);}QCheckBox::indicator:!enabled:unchecked{image:url(:/gui/checkbox/"
      "disabled_unchecked.png);}QCheckBox::indicator:!enabled:checked{image:url(:/gui/checkbox/"
      "disabled_checked.png);}";
const char* const checkbox::style_colour
    = "QCheckBox::indicator:unchecked{background-color:rgba(%2,%3,%4,%5);border:1px solid "
      "rgb(99,99,99);width:14px;height:14px;}QCheckBox::indicator:checked{background-color:rgba(%"
      "2,%3,%4,%5);border:3px solid rgb(255,255,255);width:10px;height:10px;}";

checkbox::checkbox(const QString& text, QWidget* parent, bool checked)
    : QCheckBox(text, parent)
{
    init(4, QColor(0, 0, 0, 0), QString(), QString(), QColor(198, 213, 210));
    setChecked(checked);
}

// May be called again: setStyleSheet() replaces the earlier sheet whole, so nothing of it carries
// over.
void checkbox::init(int spacing, const QColor& indicator_colour, const QString& checked_image,
    const QString& unchecked_image, const QColor& text_colour)
{
    setStyleSheet(
        style_for(spacing, indicator_colour, checked_image, unchecked_image, text_colour));
}

QString checkbox::style_for(int spacing, const QColor& indicator_colour,
    const QString& checked_image, const QString& unchecked_image, const QColor& text_colour)
{
    // Each rule is filled on its own: a path holding "%" must not be taken for a marker.
    QString sheet = QString::fromLatin1(style_base)
                        .arg(spacing)
                        .arg(text_colour.red())
                        .arg(text_colour.green())
                        .arg(text_colour.blue());
    if (!checked_image.isEmpty()) {
        // The two-string arg() fills both markers in one pass, lowest number first: %2 takes the
        // checked path and %3 the unchecked one, so a "%3" inside the checked path stays as it is.
        if (!unchecked_image.isEmpty())
            sheet += QString::fromLatin1(style_both_images).arg(checked_image, unchecked_image);
        else
            sheet += QString::fromLatin1(style_checked_image).arg(checked_image);
    } else if (!indicator_colour.isValid() || indicator_colour == QColor(0, 0, 0, 0)) {
        // An invalid colour lands here too; its components would otherwise read as opaque black.
        // The comparison is exact: QColor(255, 0, 0, 0) differs from transparent black and takes
        // the colour rule.
        sheet += QLatin1String(style_default_images);
    } else {
        // Each arg() fills the lowest marker left, so the order must stay red, green, blue, alpha
        // for %2 to %5.
        sheet += QString::fromLatin1(style_colour)
                     .arg(indicator_colour.red())
                     .arg(indicator_colour.green())
                     .arg(indicator_colour.blue())
                     .arg(indicator_colour.alpha());
    }
    return sheet;
}

} // namespace ov

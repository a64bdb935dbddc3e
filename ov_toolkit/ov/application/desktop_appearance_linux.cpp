/*
 * Builds a dark palette in code and installs it for the whole application. The palette function
 * only returns a value, so nothing changes on screen until the apply function hands it to
 * QApplication.
 */
#include "ov/application/desktop_appearance.h"

#include <QtGui/QPalette>
#include <QtWidgets/QApplication>

namespace ov {

QPalette desktop_dark_palette()
{
    QPalette palette;
    const QColor window(47, 47, 47);
    const QColor text(198, 213, 210);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(38, 38, 38));
    palette.setColor(QPalette::AlternateBase, QColor(44, 44, 44));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, QColor(200, 210, 200));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::ToolTipText, text);
    // Must follow the calls above: setColor without a group also fills the disabled one, so run
    // earlier, this grey would be overwritten by 198, 213, 210.
    for (QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        palette.setColor(QPalette::Disabled, role, QColor(100, 100, 100));
    return palette;
}

void apply_desktop_appearance()
{
    QApplication::setPalette(desktop_dark_palette());
}

} // namespace ov

/*
 * Renders rich text once into a transparent pixmap and uses that as the button's icon, at its
 * natural size.
 */
#include "ov/widgets/button_html.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QTextDocument>

namespace ov {

button_html::button_html(QWidget* parent)
    : button(parent, QRect())
{
}

button_html::button_html(const QString& html, QWidget* parent)
    : button(parent, QRect())
{
    set_html(html);
}

void button_html::set_html(const QString& html)
{
    QTextDocument document;
    document.setHtml(html);
    const QSize size = document.size().toSize();
    // An empty size would give a null pixmap, which cannot be painted on, so each side is at least
    // 1 pixel.
    QPixmap pixmap(size.expandedTo(QSize(1, 1)));
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        document.drawContents(&painter);
    }
    setIcon(QIcon(pixmap));
    setIconSize(pixmap.size());
}

} // namespace ov

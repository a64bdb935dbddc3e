/*
 * Draws a table cell as an icon button. The constructor loads the image once and keeps three
 * recoloured copies; paint picks one by the cell's value and the mouse, and draws it unscaled in
 * the middle of the cell. Clicks are left to the view.
 */
#include "ov/upload/ui/upload_provider_ui_button_delegate.h"

#include <QtGui/QPainter>
#include <QtWidgets/QStyle>

namespace ov {

namespace {

// Every pixel takes the colour; its alpha is kept, or halved.
QImage recoloured(const QImage& source, QRgb colour, bool halve_alpha)
{
    QImage image = source;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            line[x] = qRgba(
                qRed(colour), qGreen(colour), qBlue(colour), halve_alpha ? alpha >> 1 : alpha);
        }
    }
    return image;
}

} // namespace

upload_provider_ui_button_delegate::upload_provider_ui_button_delegate(
    const QString& image_path, QObject* parent)
    : QStyledItemDelegate(parent)
{
    QImage source(image_path);
    if (source.isNull())
        qWarning("upload_provider_ui_button_delegate: cannot load %s", qUtf8Printable(image_path));
    // recoloured reads each line as QRgb values, which needs this 32-bit format. An image that
    // failed to load stays null and the cell blank.
    source = source.convertToFormat(QImage::Format_ARGB32);
    normal = recoloured(source, qRgb(129, 136, 133), false);
    hover = recoloured(source, qRgb(240, 240, 240), false);
    disabled = recoloured(source, qRgb(129, 136, 133), true);
}

void upload_provider_ui_button_delegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // A false value wins over the mouse: such a cell shows no hover.
    const bool active = index.data(Qt::DisplayRole).toBool();
    const QImage& image = !active                  ? disabled
        : (option.state & QStyle::State_MouseOver) ? hover
                                                   : normal;
    const QPoint centre = option.rect.center();
    painter->drawImage(
        QPoint(centre.x() - image.width() / 2, centre.y() - image.height() / 2), image);
}

} // namespace ov

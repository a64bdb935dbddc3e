#include "ov/upload/ui/upload_provider_ui_progress_bar_delegate.h"

#include "ov/upload/upload_provider.h"

#include <QtCore/QMap>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

constexpr int line_width = 8;
constexpr int inset = 20;

const QMap<int, QColor>& colours()
{
    static const QMap<int, QColor> map {
        { static_cast<int>(upload_package_state::waiting), QColor(66, 187, 243) },
        { static_cast<int>(upload_package_state::uploading), QColor(66, 187, 243) },
        { static_cast<int>(upload_package_state::paused), QColor(243, 217, 0) },
        { static_cast<int>(upload_package_state::done), QColor(66, 187, 243) },
        { static_cast<int>(upload_package_state::error), QColor(255, 12, 0) },
    };
    return map;
}

} // namespace

upload_provider_ui_progress_bar_delegate::upload_provider_ui_progress_bar_delegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QColor upload_provider_ui_progress_bar_delegate::background_colour()
{
    static const QColor colour(14, 14, 14);
    return colour;
}

QColor upload_provider_ui_progress_bar_delegate::state_colour(int state)
{
    return colours().value(state, background_colour());
}

void upload_provider_ui_progress_bar_delegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const float value = index.data(Qt::DisplayRole).toFloat();
    const int state = index.sibling(index.row(), 3).data(upload_provider::state_role).toInt();

    const QRect& rect = option.rect;
    const int left = rect.left();
    const int right = rect.right();
    const int middle = (rect.top() + rect.bottom()) / 2;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPen pen(background_colour(), line_width, Qt::SolidLine, Qt::RoundCap);
    painter->setPen(pen);
    painter->drawLine(QPoint(left + inset, middle), QPoint(right - inset, middle));

    float fraction = value;
    if (!(value > 0.0f))
        fraction = state == static_cast<int>(upload_package_state::error) ? 1.0f : value;
    // Nothing sent (the queue shows -0.01 for a package that has not begun) is a dot at the
    // start, never a stroke to the left of it; nor does a bar run past its groove.
    fraction = std::isnan(fraction) ? 0.0f : std::min(std::max(fraction, 0.0f), 1.0f);
    const int end = static_cast<int>(left + inset + (right - left - 2 * inset) * fraction);
    pen.setColor(state_colour(state));
    painter->setPen(pen);
    // A line of no length draws nothing with every paint engine; the dot is a point.
    if (end > left + inset)
        painter->drawLine(QPoint(left + inset, middle), QPoint(end, middle));
    else
        painter->drawPoint(QPoint(left + inset, middle));
    painter->restore();
}

} // namespace ov

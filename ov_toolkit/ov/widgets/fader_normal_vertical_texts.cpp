/*
 * Combines a vertical fader with optional labels above and below it in a widget of fixed size. An
 * empty text gets no label, and the height shrinks to match.
 */
#include "ov/widgets/fader_normal_vertical_texts.h"

#include "ov/widgets/fader_normal_vertical.h"
#include "zbk/qt/layout.h"
#include "zbk/qt/properties.h"

#include <QtWidgets/QLabel>

namespace ov {

fader_normal_vertical_texts::fader_normal_vertical_texts(double min, double max,
    double default_value, bool logarithmic, bool centre_mark, const QString& top_text,
    const QString& bottom_text, QWidget* parent)
    : QWidget(parent)
{
    namespace property = zbk::qt::property;
    setFixedWidth(22);
    // The full 270 pixels are the fader's 230 plus 20 for each label. With only a top text the
    // height is 250, with no text 230. The 20 matches the label row height below, so change them
    // together.
    setFixedHeight(270 - (top_text.isEmpty() ? 20 : 0) - (bottom_text.isEmpty() ? 20 : 0));

    auto* grid = new zbk::qt::layout(this, 1, false);
    if (!top_text.isEmpty()) {
        auto* label = new QLabel(top_text);
        label->setObjectName(QStringLiteral("top_text"));
        label->setAlignment(Qt::AlignCenter);
        grid->add(label, property::row_height(20));
    }
    m_fader = new fader_normal_vertical(min, max, default_value, logarithmic, centre_mark);
    grid->add(m_fader);
    if (!bottom_text.isEmpty()) {
        auto* label = new QLabel(bottom_text);
        label->setObjectName(QStringLiteral("bottom_text"));
        label->setAlignment(Qt::AlignCenter);
        grid->add(label, property::row_height(20));
    }
}

} // namespace ov

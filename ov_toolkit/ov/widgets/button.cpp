/*
 * Reports a click straight from the mouse release and flashes a highlight for 200 ms. With a valid
 * highlight rectangle the flash is painted by paintEvent while m_highlight is set; without one,
 * the style sheet switches between two border styles.
 */
#include "ov/widgets/button.h"

#include "ov/widgets/style_sheet.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

namespace ov {

namespace {
// Both styles take 2 pixels on each side, as margin or as border, so the content does not shift
// during the flash.
const char* const plain_style = "border:none;margin:2px 2px 2px 2px;";
const char* const highlight_style = "margin:0px 0px 0px 0px;border:2px solid rgb(222,222,222);";
} // namespace

button::button(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    init();
}

// A null QRect is still invalid after the adjustment, which selects the border style. QRect(0, 0,
// 20, 20) becomes 17 by 17 at (4, 4).
button::button(QWidget* parent, QRect highlight_rect)
    : QPushButton(QString(), parent)
    , m_highlight_rect(highlight_rect.adjusted(4, 4, 1, 1))
{
    init();
}

void button::init()
{
    merge_style_sheet(this, QString::fromLatin1(plain_style));
    setFocusPolicy(Qt::NoFocus);
}

void button::mouseReleaseEvent(QMouseEvent* event)
{
    // The click is reported here rather than by the standard release handling; only the
    // pressed look is taken back, so that the button does not stay down after the click.
    setDown(false);
    if (!m_highlight_rect.isValid())
        merge_style_sheet(this, QString::fromLatin1(highlight_style));
    QTimer::singleShot(200, this, &button::deaktivate_highlight);
    m_highlight = true;
    // Unlike update(), repaint() draws at once, so the highlight shows before the slots connected
    // to clicked run.
    repaint();
    event->accept();
    emit clicked(false);
    emit released();
    emit toggled(isChecked());
}

void button::deaktivate_highlight()
{
    if (!m_highlight_rect.isValid())
        merge_style_sheet(this, QString::fromLatin1(plain_style));
    m_highlight = false;
    repaint();
}

void button::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    if (!m_highlight_rect.isValid() || !m_highlight)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(222, 222, 222), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(m_highlight_rect);
}

} // namespace ov

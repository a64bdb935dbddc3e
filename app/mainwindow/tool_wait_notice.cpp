/*
 * Keeps the running waits as a stack and shows a label for the top one. The first wait starts a
 * single-shot timer whose timeout calls show_now; the end of a wait removes the top entry and
 * either rewrites the label for the one below or hides it. Each wait_begun therefore needs its
 * wait_ended, in reverse order.
 */
#include "mainwindow/tool_wait_notice.h"

#include <QtGui/QCursor>
#include <QtWidgets/QApplication>

tool_wait_notice::tool_wait_notice(QWidget* parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("tool_wait_notice"));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setMargin(16);
    setStyleSheet(QStringLiteral("background-color: rgba(20,20,20,230); color: rgb(230,236,235); "
                                 "border: 1px solid rgb(198,213,210);"));
    // It only shows: the input it would take is held back while it shows anyway.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    delay.setSingleShot(true);
    delay.setInterval(delay_ms);
    connect(&delay, &QTimer::timeout, this, &tool_wait_notice::show_now);
}

tool_wait_notice::~tool_wait_notice()
{
    // Override cursors form a stack for the whole application, so one left behind would outlive
    // the window.
    if (busy_cursor)
        QApplication::restoreOverrideCursor();
}

// Seconds are rounded up, so the promise is never too short: 1500 ms gives 2, 2000 gives 2, and a
// negative limit gives 0.
QString tool_wait_notice::text_for(const QString& tool, int limit_ms)
{
    return tr("Waiting for %1 to answer …\nThe window takes input again once %1 answers, at the "
              "latest after %2 s.")
        .arg(tool)
        .arg((qMax(limit_ms, 0) + 999) / 1000);
}

void tool_wait_notice::wait_begun(const QString& tool, int limit_ms)
{
    waits.append({ tool, limit_ms });
    // A wait that begins while the timer runs does not restart it; the delay counts from the
    // first.
    if (isHidden() && !delay.isActive())
        delay.start();
    else if (!isHidden())
        show_now();
}

void tool_wait_notice::wait_ended()
{
    if (!waits.isEmpty())
        waits.removeLast();
    if (waits.isEmpty())
        hide_now();
    else if (!isHidden())
        show_now();
}

void tool_wait_notice::show_now()
{
    if (waits.isEmpty())
        return;
    setText(text_for(waits.last().tool, waits.last().limit_ms));
    place();
    show();
    raise();
    if (!busy_cursor) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        busy_cursor = true;
    }
    // The wait's loop would paint it at its next turn; at once, the operator sees it even when
    // that turn is taken by the answer.
    repaint();
}

void tool_wait_notice::hide_now()
{
    delay.stop();
    hide();
    if (busy_cursor) {
        QApplication::restoreOverrideCursor();
        busy_cursor = false;
    }
}

void tool_wait_notice::place()
{
    const QWidget* over = parentWidget();
    if (!over)
        return;
    // A window 1000 wide gives 480, one of 400 gives 360, one of 220 gives 200. The width is fixed
    // before adjustSize, since the height of wrapped text depends on it.
    const int width = qMin(480, qMax(over->width() - 40, 200));
    setFixedWidth(width);
    adjustSize();
    move((over->width() - width) / 2, qMax((over->height() - height()) / 3, 0));
}

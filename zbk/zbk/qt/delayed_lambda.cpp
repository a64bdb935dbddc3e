/*
 * Ties a lambda object to a single-shot timer that is its child, so deleting the returned object
 * early also cancels the run.
 */
#include "zbk/qt/delayed_lambda.h"

#include "zbk/qt/lambda.h"

#include <QtCore/QTimer>

#include <utility>

namespace zbk::qt {

lambda* delayed_lambda(int milliseconds, std::function<void()> function)
{
    auto* holder = new lambda(nullptr, std::move(function));
    auto* timer = new QTimer(holder);
    timer->setSingleShot(true);
    timer->setTimerType(milliseconds < 2000 ? Qt::PreciseTimer : Qt::CoarseTimer);
    QObject::connect(timer, &QTimer::timeout, holder, [holder] {
        holder->call();
        // Deferred, so the holder and its timer outlive the signal being handled.
        holder->deleteLater();
    });
    timer->start(milliseconds);
    return holder;
}

} // namespace zbk::qt

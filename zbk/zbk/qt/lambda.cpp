/*
 * Wraps a std::function in a QObject slot and connects string-form signals to it.
 */
#include "zbk/qt/lambda.h"

#include <utility>

namespace zbk::qt {

lambda::lambda(QObject* parent, std::function<void()> function)
    : QObject(parent)
    , function_(std::move(function))
{
}

lambda::~lambda() = default;

void lambda::set_function(std::function<void()> function)
{
    function_ = std::move(function);
}

void lambda::call()
{
    if (function_)
        function_();
}

void connect(const QObject* sender, const char* signal, const lambda* receiver)
{
    // A signal emitted outside the receiver's thread is queued to that thread's event loop.
    QObject::connect(sender, signal, receiver, SLOT(call()), Qt::AutoConnection);
}

} // namespace zbk::qt

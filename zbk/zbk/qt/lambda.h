#pragma once

#include <QtCore/QObject>

#include <functional>

namespace zbk::qt {

// A QObject that runs one function from its call() slot, so that functions can hang on
// signals given in Qt's string form.
class lambda : public QObject {
    Q_OBJECT

public:
    explicit lambda(QObject* parent = nullptr, std::function<void()> function = nullptr);
    ~lambda() override;

    void set_function(std::function<void()> function);

public slots:
    // Runs the function when one is set.
    void call();

private:
    std::function<void()> function_;
};

// Connects `signal` (as SIGNAL(...) gives it) of `sender` to `receiver`'s call() slot.
void connect(const QObject* sender, const char* signal, const lambda* receiver);

} // namespace zbk::qt

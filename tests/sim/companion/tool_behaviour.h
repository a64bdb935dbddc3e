#pragma once

#include <QtCore/QFileInfoList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

namespace sim {

// What one companion program does with the commands it receives. The protocol, the faults and
// the record are companion_tool's; a behaviour only answers and does the tool's work.
class tool_behaviour : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // False: the tool does not know the command, and, like a real peer, sends no reply.
    virtual bool handle(const QString& command, const QVariantMap& arguments, QVariant& reply) = 0;
    // Work is under way (images or tasks waiting or being processed).
    virtual bool busy() const = 0;
    // Something for the console's status line.
    virtual QString status() const = 0;

    // How long one image or task takes.
    void set_work_ms(int milliseconds) { work_ms = milliseconds; }

    // The images of a folder as the tools see them: regular, not hidden, not brushes, not still
    // being written ("temp"/"tmp" in the name), in natural order.
    static QFileInfoList images_in(const QString& folder);

signals:
    // A request for the application (the notifications "ActionDone").
    void notify(const QString& command, const QVariantMap& arguments);
    void message(const QString& text);
    void output_written(const QString& path);
    // A decision of the tool's that its replies do not show (which pictures it took as old when
    // its automatic mode began, which it took up as newcomers), so that a test that waits for a
    // result in vain can tell why: one line of the record, `details` under the event's name.
    void noted(const QString& event, const QVariantMap& details);

protected:
    int work_ms = 0;
};

} // namespace sim

#pragma once

#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

namespace test_support {

// Gathers the warnings (and, asked to, the critical messages) logged from its making until
// `stop()` (or its end), in place of the handler that was there: for tests that check what a
// failure writes to the log. One at a time, as Qt has one message handler.
class caught_warnings {
public:
    enum class criticals { left_out, caught };

    explicit caught_warnings(criticals with = criticals::left_out)
    {
        lines().clear();
        with_criticals() = with == criticals::caught;
        previous_ = qInstallMessageHandler(&catch_one);
    }
    ~caught_warnings() { stop(); }
    caught_warnings(const caught_warnings&) = delete;
    caught_warnings& operator=(const caught_warnings&) = delete;

    // Puts the earlier handler back and gives what was caught.
    QStringList stop()
    {
        if (!stopped_) {
            qInstallMessageHandler(previous_);
            stopped_ = true;
        }
        return lines();
    }

private:
    static QStringList& lines()
    {
        static QStringList caught;
        return caught;
    }
    static bool& with_criticals()
    {
        static bool with = false;
        return with;
    }
    static void catch_one(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type == QtWarningMsg || (type == QtCriticalMsg && with_criticals()))
            lines() << message;
    }

    QtMessageHandler previous_ = nullptr;
    bool stopped_ = false;
};

} // namespace test_support

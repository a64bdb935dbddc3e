/*
 * Installs a Qt message handler for the lifetime of a log_capture and stores type and text of the
 * messages in order of arrival. The handler is a static function, so it finds its object through
 * the pointer in active(). That pointer is a single slot: keep one capture alive at a time,
 * because a second takes over the slot and clears it when it ends.
 */
#pragma once

// Collects what the code under test writes to the Qt log, so that tests can assert the exact
// texts; everything is passed on to the previous handler as well.

#include <QtCore/QList>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

class log_capture {
public:
    struct line {
        QtMsgType type;
        QString text;
    };

    log_capture()
    {
        // Set before the handler is installed, so the first message already finds its object.
        active() = this;
        previous = qInstallMessageHandler(&log_capture::handler);
    }
    ~log_capture()
    {
        // The reverse order: the old handler is back before the pointer is cleared.
        qInstallMessageHandler(previous);
        active() = nullptr;
    }
    log_capture(const log_capture&) = delete;
    log_capture& operator=(const log_capture&) = delete;

    void clear() { lines.clear(); }
    int count(QtMsgType type, const QString& text) const
    {
        int n = 0;
        for (const line& l : lines)
            n += (l.type == type && l.text == text) ? 1 : 0;
        return n;
    }
    bool contains(QtMsgType type, const QString& text) const { return count(type, text) > 0; }
    // The pattern must match the whole text: "Loaded" does not match "Loaded driver", "Loaded.*"
    // does.
    bool matches(QtMsgType type, const QString& pattern) const
    {
        const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
        for (const line& l : lines) {
            if (l.type == type && re.match(l.text).hasMatch())
                return true;
        }
        return false;
    }
    QStringList texts(QtMsgType type) const
    {
        QStringList result;
        for (const line& l : lines) {
            if (l.type == type)
                result << l.text;
        }
        return result;
    }
    // For a failure message: everything captured, one line each.
    QString dump() const
    {
        QStringList all;
        for (const line& l : lines)
            all << QString::number(int(l.type)) + QLatin1Char(' ') + l.text;
        return all.join(QLatin1Char('\n'));
    }

    QList<line> lines;

private:
    // A function-local static needs no definition in a source file, which suits a header-only
    // class.
    static log_capture*& active()
    {
        static log_capture* instance = nullptr;
        return instance;
    }
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        log_capture* self = active();
        if (!self)
            return;
        self->lines.append({ type, text });
        if (self->previous)
            self->previous(type, context, text);
    }

    QtMessageHandler previous = nullptr;
};

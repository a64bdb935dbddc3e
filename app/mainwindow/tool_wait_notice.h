#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>

// The sign on the main window that it waits for a companion program's answer: while the wait
// runs the window takes no input, and without a sign a slow or silent program would look like a
// frozen window. Shown, with the busy cursor, only once a wait lasts longer than `delay_ms`, so
// that the quick answers of every day do not flicker; it names the program of the innermost
// wait and the longest it may last. Waits may nest (a wait that begins inside another ends
// before it): the notice goes when the last one ends.
//
// The waits run a local event loop that holds back only user input: the delay's timer fires and
// the notice is painted inside them. GUI thread only.
class tool_wait_notice : public QLabel {
    Q_OBJECT

public:
    static constexpr int delay_ms = 500;

    explicit tool_wait_notice(QWidget* parent);
    ~tool_wait_notice() override;

    // A wait for `tool`'s answer begins; it lasts `limit_ms` at the most.
    void wait_begun(const QString& tool, int limit_ms);
    void wait_ended();

    // The text for a wait of `tool` of at most `limit_ms`.
    static QString text_for(const QString& tool, int limit_ms);

private:
    struct wait {
        QString tool;
        int limit_ms;
    };
    void show_now();
    void hide_now();
    void place();

    QList<wait> waits;
    QTimer delay;
    bool busy_cursor = false;
};

#pragma once

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

// Answers every message box that opens while it lives with OK, and notes what each one said,
// so that a test can tell which boxes appeared, and that none did.
class box_watcher : public QObject {
public:
    struct box {
        QString title;
        QString text;
        QMessageBox::Icon icon;
    };

    box_watcher()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            auto* open = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!open)
                return;
            boxes.push_back({ open->windowTitle(), open->text(), open->icon() });
            open->done(QMessageBox::Ok);
        });
        timer_.start();
    }

    QList<box> boxes;

private:
    QTimer timer_;
};

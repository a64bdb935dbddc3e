#include "ov/image/show_out_of_memory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <iostream>

namespace ov {

namespace {

QString out_of_memory_title()
{
    return QObject::tr("Out Of Memory while creating an image.");
}

QString out_of_memory_text(int width, int height)
{
    return QObject::tr("There seems to be not enough usable memory.\nYou can work with smaller "
                       "images or use a 64-bit version of this program to avoid this problem. "
                       "%1 %2")
        .arg(width)
        .arg(height);
}

void show_box(int width, int height)
{
    QMessageBox::critical(nullptr, out_of_memory_title(), out_of_memory_text(width, height),
        QMessageBox::Ok, QMessageBox::Ok);
}

} // namespace

void show_out_of_memory(int width, int height)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) {
        std::cerr << out_of_memory_title().toStdString() << ' '
                  << out_of_memory_text(width, height).toStdString() << std::endl;
        return;
    }
    if (QThread::currentThread() == app->thread()) {
        show_box(width, height);
        return;
    }
    // Image work also runs on loader and worker threads; a widget made there would bring the
    // program down, and waiting for the operator there could stall a thread the GUI waits for.
    std::cerr << out_of_memory_title().toStdString() << ' ' << width << ' ' << height << std::endl;
    QMetaObject::invokeMethod(
        app, [width, height] { show_box(width, height); }, Qt::QueuedConnection);
}

} // namespace ov

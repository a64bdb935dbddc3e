#include "uploads/media_service/tarsken_media_service_network.h"

#include "ov/network/http_sender.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtNetwork/QNetworkAccessManager>

namespace tarsken_media_service_network {

QNetworkAccessManager* access_manager()
{
    // Made on first use rather than with the program's static objects: a network object made
    // before the application object, or destroyed after it, is not safe in Qt.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return manager.data();
}

ov::http_sender* upload_sender()
{
    static QPointer<ov::http_sender> sender;
    if (!sender)
        sender = new ov::http_sender(QCoreApplication::instance());
    return sender.data();
}

} // namespace tarsken_media_service_network

#pragma once

class QNetworkAccessManager;

namespace ov {
class http_sender;
}

// The network objects that every request and transfer of the vehicle-media service goes through,
// one each per process: the packages send with them, the provider lends them and answers the
// service's authentication challenges on the access manager. Made on first use and gone with the
// application object. GUI thread only.
namespace tarsken_media_service_network {

QNetworkAccessManager* access_manager();
// The files' transfers to their presigned addresses: streamed from disk on this thread, the
// connection kept from one file to the next.
ov::http_sender* upload_sender();

} // namespace tarsken_media_service_network

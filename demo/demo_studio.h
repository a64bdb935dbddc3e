#pragma once

#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>

class QSettings;

namespace gphoto {
class gphoto;
}

// The demonstration studio: Tessaline with the profile that has the most features, uploading to
// Amazon S3, beside simulated or virtual peers on 127.0.0.1 that scripts/demo-studio starts and
// names in the environment. Its settings store, app-data folder and workspace are the
// demonstration's own.
namespace demo {

// Where scripts/demo-studio found its peers.
struct peers {
    QString folder; // the demonstration's folder: workspace, bucket folder, logs
    QString s3_endpoint; // s3rver, "http://127.0.0.1:<port>"
    QString sns_endpoint; // the SNS stand-in, "http://127.0.0.1:<port>"
    QString bucket;
    QString theta_address; // the 360-degree camera simulator, "127.0.0.1:<port>"
    QString tool_bundles; // the companion-program simulators laid out as bundles

    // From the variables TESSALINE_DEMO_*; `missing` names the first that is not set.
    static peers from_environment(
        const QProcessEnvironment& environment, QString* missing = nullptr);
};

// The built-in product profile of the demonstration program.
QString profile_resource();

// The libgphoto2 virtual camera's identity, as the camera role "details" names it.
inline const char* const virtual_camera_manufacturer = "GP";
inline const char* const virtual_camera_model = "VC";
inline const char* const virtual_camera_serial = "0.1";

// Writes what points at the peers on every start (their ports change) and, where the store does
// not have them yet, the demonstration's choices: an operator's later changes in the settings
// dialog stay.
void prepare_settings(QSettings& settings, const peers& studio);

// libgphoto2's autodetection does not report its virtual camera; in the demonstration, where
// IOLIBS holds only the virtual port driver, the camera manager is told of it instead, and
// looks at once.
void attach_virtual_camera(gphoto::gphoto& manager);

} // namespace demo

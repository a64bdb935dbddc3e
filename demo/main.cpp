// tessaline_demo: Tessaline built with the demonstration's profile, started by scripts/run-app
// through scripts/demo-studio beside its simulated and virtual peers.
#include "demo_studio.h"
#include "tessaline_main.h"

#include "config/profile_loader.h"
#include "mainwindow/main_window.h"

#include <QtCore/QSettings>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    return tessaline_main(
        argc, argv,
        [] {
            QString missing;
            const demo::peers studio
                = demo::peers::from_environment(QProcessEnvironment::systemEnvironment(), &missing);
            // An empty variable counts as unset, and only the first such name is reported. Exiting
            // here, with status 2, keeps incomplete peer addresses from being written to the
            // settings.
            if (!missing.isEmpty()) {
                std::fprintf(stderr,
                    "tessaline_demo: %s is not set; start the demonstration with scripts/run-app\n",
                    qPrintable(missing));
                std::exit(2);
            }
            set_application_profile_resource(demo::profile_resource());
            // A default-constructed QSettings opens the store named by the application's
            // organization and name at this moment, so both must be set before this line.
            QSettings settings;
            demo::prepare_settings(settings, studio);
        },
        [](MainWindow& window) { demo::attach_virtual_camera(window.camera_manager()); });
}

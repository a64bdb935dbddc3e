#include "tessaline_resources.h"

#include "ov_resources.h"

#include <QtCore/QDir>

#include <mutex>

static void register_application_bundles()
{
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(translations);
}

void tessaline_init_resources()
{
    ov::init_toolkit_resources();
    static std::once_flag once;
    std::call_once(once, register_application_bundles);
}

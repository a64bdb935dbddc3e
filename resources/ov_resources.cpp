/*
 * Registers compiled-in Qt resources under a once flag; concurrent callers wait for the first.
 */
#include "ov_resources.h"

#include <QtCore/QtGlobal>
#include <QtCore/QDir>

#include <mutex>

// Outside namespace ov, because Q_INIT_RESOURCE cannot be used inside one.
static void register_toolkit_bundles()
{
    Q_INIT_RESOURCE(gui);
    Q_INIT_RESOURCE(toolkit_translations);
    Q_INIT_RESOURCE(toolkit_data);
}

namespace ov {

void init_toolkit_resources()
{
    static std::once_flag once;
    std::call_once(once, register_toolkit_bundles);
}

} // namespace ov

/*
 * Base of the provider settings editors; its constructor registers the record pointer type with
 * Qt, which queued settings_changed connections need.
 */
#include "ov/upload/ui/upload_provider_settings_editor.h"

#include "ov/upload/upload_provider_settings.h"

namespace ov {

upload_provider_settings_editor::upload_provider_settings_editor(QWidget* parent)
    : QWidget(parent)
{
    qRegisterMetaType<ov::upload_provider_settings*>();
}

upload_provider_settings_editor::~upload_provider_settings_editor() = default;

void upload_provider_settings_editor::hide_branding(const QString&, bool)
{
}

} // namespace ov

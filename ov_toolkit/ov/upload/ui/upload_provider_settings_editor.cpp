#include "ov/upload/ui/upload_provider_settings_editor.h"

namespace ov {

upload_provider_settings_editor::upload_provider_settings_editor(QWidget* parent)
    : QWidget(parent)
{
}

upload_provider_settings_editor::~upload_provider_settings_editor() = default;

void upload_provider_settings_editor::hide_branding(const QString&, bool)
{
}

} // namespace ov

/*
 * Gives editors a default hide_branding that hides nothing, whatever the arguments.
 */
#include "hardware/turntable_settings_editor.h"

turntable_settings_editor::turntable_settings_editor(QWidget* parent)
    : QWidget(parent)
{
}

turntable_settings_editor::~turntable_settings_editor() = default;

void turntable_settings_editor::hide_branding(const QString&, bool)
{
}

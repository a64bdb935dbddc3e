/*
 * Holds the virtual destructors through which implementations are deleted by base pointer.
 */
#include "settings/camera_access.h"

overlay_list_editor::~overlay_list_editor() = default;

camera_access::~camera_access() = default;

#pragma once

#include <QtCore/QString>

// Where the companion programs live on this platform: the chooser's filter, and whether a chosen
// path is a program the pipeline can start.
namespace program_location {

// The file chooser's filter for programs (translated).
QString file_filter();
// True when the path names a program that can be started.
bool is_runnable(const QString& path);

} // namespace program_location

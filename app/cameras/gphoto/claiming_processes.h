#pragma once

#include <QtCore/QStringList>

#include <cstdio>

namespace gphoto {

// Programs of the operating system that claim a camera's USB device as soon as it appears, so
// that libgphoto2 cannot open it: the macOS image-capture agent and the desktop's gphoto2
// volume monitor and mount daemon.
QStringList claiming_process_names();

// Sends the termination signal to every process of this user whose program has exactly this
// name, printing what it did to `out` and sending failures to `err` (without them: to std::cout
// and std::cerr, as the program's other lines); returns the number of matching processes.
// Nothing waits for them to end. Processes of other users are never touched.
int end_processes_named(
    const QString& program_name, std::FILE* out = nullptr, std::FILE* err = nullptr);

// end_processes_named for every name of claiming_process_names.
void end_claiming_processes();

} // namespace gphoto

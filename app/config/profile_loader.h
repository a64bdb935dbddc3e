#pragma once

#include <QtCore/QString>

class QWidget;

// The resource of the product profile this program was built with (":/config/<name>.json").
QString application_profile_resource();
// Another profile resource for a program built from the same code with another profile linked
// in before main runs (the tests build the program with the tarsken profile this way).
void set_application_profile_resource(const QString& resource);

// Fills the process-wide application_config from the profile resource. When the resource
// cannot be read or parsed, tells the operator, schedules the application's quit for the first
// turn of the event loop (with `window` as the timer's context) and returns false: the caller
// then skips the rest of its construction.
bool load_application_profile(
    QWidget* window, const QString& resource = application_profile_resource());

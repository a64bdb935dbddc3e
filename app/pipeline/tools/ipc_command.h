#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantMap>

// One request waiting for a companion program's endpoint: sent without waiting for its reply
// once the program answers.
struct ipc_command {
    QString command;
    QVariantMap arguments;
};

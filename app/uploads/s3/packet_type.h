#pragma once

#include "pipeline/workspace/file_copier.h"

#include <QtCore/QString>

// One kind of upload result (originals, background-removed originals, details, ...): the
// workspace folder it comes from, whether its subfolders go along, and the id that names its
// settings keys.
struct packet_type {
    QString label; // translated; shown to the operator and used in package names
    QString id; // part of the settings keys "upload/amazon_s3/process_<id>" and ".../prefix_<id>"
    ::path_type path_type = ::path_type::project_root;
    bool recursive = false;
};

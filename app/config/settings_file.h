#pragma once

class QSettings;

// The settings store holds secrets (the S3 secret key, the 360-degree camera's password): its
// file is made readable by its owner only. QSettings keeps the permissions of an existing file
// when it rewrites it, so creating the file this way before the first secret is stored keeps
// every later version private too. Returns false when the permissions could not be set.
bool restrict_settings_file(QSettings& store);

#pragma once

#include <QtCore/QString>

// The key prefix of an S3 package from its prefix setting: one leading delimiter dropped, a
// trailing one added, then "%p" (project), "%i" (product id) and "%l" (label) replaced, in this
// order and case-sensitively. With the delimiter "/", "/%p/%i" becomes "A/7/" for project A and
// product id 7, and an empty setting a lone "/".
QString expand_s3_prefix(const QString& prefix_setting, const QString& delimiter,
    const QString& project, const QString& product_id, const QString& label);

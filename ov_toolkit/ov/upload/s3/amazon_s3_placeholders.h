#pragma once

#include <QtCore/QString>

#include <map>

namespace ov {

// The placeholders of SNS message templates: character and description, in order. The package
// fills them into its notification; the provider hands the same table to its editor, which lists
// them and checks templates against them.
extern const std::map<char, QString> amazon_s3_sns_placeholders;

} // namespace ov

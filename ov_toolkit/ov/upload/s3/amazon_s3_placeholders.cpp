// The placeholder table lives with the package, which fills the placeholders; the provider's
// editor lists it.
#include "ov/upload/s3/amazon_s3_placeholders.h"

namespace ov {

const std::map<char, QString> amazon_s3_sns_placeholders = {
    { '%', QStringLiteral("%") },
};

} // namespace ov

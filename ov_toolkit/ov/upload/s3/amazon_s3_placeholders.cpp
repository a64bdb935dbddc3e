// The placeholder table lives with the package, which fills the placeholders; the provider's
// editor lists it.
#include "ov/upload/s3/amazon_s3_upload_provider.h"

namespace ov {

const std::map<char, QString> amazon_s3_upload_provider::placeholders = {
    { '%', QStringLiteral("%") },
};

std::atomic<int> amazon_s3_upload_provider::instances { 0 };

} // namespace ov

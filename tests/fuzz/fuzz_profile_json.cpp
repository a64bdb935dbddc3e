// The product profile reader over arbitrary text. A profile without a usable preset type id
// ends the program by design (a fatal message); such inputs are read with a usable type id put
// in, so that the rest of the reader is fuzzed too.
#include "config/application_config.h"
#include "fuzz_support.h"
#include "zbk/json/strict_json.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

bool usable_type_id(const QJsonValue& value)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number
        || number < double(std::numeric_limits<int>::min())
        || number > double(std::numeric_limits<int>::max()))
        return false;
    return (int(number) & 0xFF) != 33;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The main window decodes the resource as UTF-8 up to the first zero byte.
    const QString text
        = QString::fromUtf8(QByteArray(reinterpret_cast<const char*>(data), int(size)).constData());
    // Read as the loader reads it: a document that names a key twice is refused.
    const QJsonDocument document = zbk::json::parse(text.toUtf8());
    application_config config;
    if (document.isNull() || usable_type_id(document.object().value("preset_type_id"))) {
        const auto error = parse_application_config(config, text);
        if (document.isNull() != bool(error))
            std::abort();
    } else {
        QJsonObject root = document.object();
        root.insert(QStringLiteral("preset_type_id"), 89);
        read_application_config(config, root);
    }
    if (config.details_only
        && (!config.turntable_driver.isEmpty() || config.enable_single_shot
            || config.enable_double_shot || config.enable_360deg_shot))
        std::abort();
    return 0;
}

// The preset reader over arbitrary bytes, as a preset file or the preset of a settings packet
// brings them. A preset it takes as valid must survive what the program does next with it: be
// written again and read back as valid.
#include "config/application_config.h"
#include "config/settings_preset.h"
#include "fuzz_support.h"

#include <QtCore/QDataStream>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::application();
    // The type of the seeds' header; other types are refused after 7 bytes.
    application_config::instance()->preset_type_id = 'Y';
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    const settings_preset preset = settings_preset::from_bytes(bytes);
    if (!preset.valid)
        return 0;
    const QByteArray again = preset.to_bytes();
    if (!settings_preset::from_bytes(again).valid)
        std::abort();

    // The same preset travelling in a variant, as the settings store keeps it.
    QByteArray stored;
    {
        QDataStream out(&stored, QIODevice::WriteOnly);
        out << QVariant::fromValue(preset);
    }
    QDataStream in(stored);
    QVariant back;
    in >> back;
    if (!back.value<settings_preset>().valid)
        std::abort();
    return 0;
}

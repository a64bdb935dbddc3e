// The vorbelin controller's discovery answer ("name,address:port") over arbitrary datagrams.
// Whatever the text, an address is either null or the IPv4 address that the text names.
#include "fuzz_support.h"
#include "hardware/vorbelin/network_device_port.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray datagram(reinterpret_cast<const char*>(data), int(size));
    const auto answer = vorbelin::network_device_port::parse_discovery_answer(datagram);
    if (!answer.address.isNull()) {
        if (answer.address.protocol() != QAbstractSocket::IPv4Protocol)
            std::abort();
        if (answer.address.toString() != answer.address_text)
            std::abort();
    }
    if (answer.name.contains(QLatin1Char(',')) || answer.name.contains(QChar(0)))
        std::abort();
    return 0;
}

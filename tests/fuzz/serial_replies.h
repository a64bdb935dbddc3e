#pragma once

// Replies of the serial command port as the fuzz scripts build them: raw bytes, or a reply of
// the protocol's two shapes with a good frame mark (and checksum), so that the devices' reply
// handling is reached without guessing the checksum.

#include "fuzz_support.h"

#include <QtCore/QByteArray>

namespace serial_replies {

// ':' and a status character.
inline QByteArray short_reply(fuzz_support::input& in)
{
    return QByteArray(1, ':') + in.bytes(1);
}

// ':', '<', a letter, four data bytes and the XOR of bytes 2 to 6.
inline QByteArray long_reply(fuzz_support::input& in)
{
    QByteArray reply("<");
    reply.prepend(':');
    reply += in.bytes(5).leftJustified(5, '\0', true);
    char sum = 0;
    for (int i = 2; i <= 6; ++i)
        sum = char(sum ^ reply.at(i));
    return reply.append(sum);
}

} // namespace serial_replies

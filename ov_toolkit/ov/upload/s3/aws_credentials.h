#pragma once

#include <QtCore/QByteArray>

namespace ov {

// An access key id and its secret key, as UTF-8 bytes. The secret never leaves the signer: no
// log line, no message and no error text carries it.
class aws_credentials {
public:
    QByteArray access_key_id;
    QByteArray secret_key;

    aws_credentials() = default;
    aws_credentials(QByteArray access_key_id, QByteArray secret_key)
        : access_key_id(std::move(access_key_id))
        , secret_key(std::move(secret_key))
    {
    }

    // Both parts are needed to sign anything.
    bool usable() const { return !access_key_id.isEmpty() && !secret_key.isEmpty(); }
};

} // namespace ov

// The answers of S3 and SNS over arbitrary bytes: the error document reader, the error that
// is made of it (always a message, with every character that does not print escaped; retryable
// exactly when the status or the code says so) and the MessageId of a PublishResponse.
#include "ov/upload/s3/aws_error.h"
#include "ov/upload/s3/sns_client.h"
#include "zbk/json/strict_json.h"

#include <QtCore/QCoreApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    QString code;
    QString message;
    const bool found = ov::aws_error::parse_error_body(bytes, code, message);
    if (!found && (!code.isEmpty() || !message.isEmpty()))
        std::abort();

    for (const int status : { 400, 403, 429, 500, 503 }) {
        const ov::aws_error error = ov::aws_error::service_error(status, "Reason\x1b[2J\r", bytes);
        if (error.message.isEmpty() || error.code != zbk::json::shown(code))
            std::abort();
        for (const QChar c : error.message) {
            if (!c.isPrint() && !c.isSurrogate())
                std::abort();
        }
        const bool expected = status >= 500 || status == 429 || ov::aws_error::retryable_code(code);
        if (error.retryable != expected)
            std::abort();
    }
    (void)ov::sns_client::message_id(bytes);
    return 0;
}

// The media service's answers to an address request over arbitrary bytes: the address list,
// the error answer and the revision named in an "InvalidRevision" message are read without
// throwing or reading outside the input, and addresses are only ever given to the file their
// number names, each file exactly one.
#include "uploads/media_service/tarsken_media_service_answer.h"

#include <QtCore/QStringList>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), int(size));

    const QVector<tarsken_media_service_answer::entry> entries
        = tarsken_media_service_answer::read_presigned_urls(body);
    for (const tarsken_media_service_answer::entry& e : entries) {
        if (e.number < -1)
            std::abort();
    }
    // Too few, just right and too many files for the answer.
    for (int files : { 0, int(entries.size()) - 1, int(entries.size()), int(entries.size()) + 1 }) {
        if (files < 0)
            continue;
        QStringList urls;
        QString why;
        if (tarsken_media_service_answer::assign_by_number(entries, files, urls, &why)) {
            if (urls.size() != files || entries.size() != files || !why.isEmpty())
                std::abort();
            for (const tarsken_media_service_answer::entry& e : entries) {
                if (e.number < 0 || e.number >= files || urls[e.number] != e.presigned_url)
                    std::abort();
            }
        } else if (why.isEmpty() || !urls.isEmpty()) {
            std::abort();
        }
    }

    const tarsken_media_service_answer::error error
        = tarsken_media_service_answer::read_error(body);
    if (error.text.contains(QChar(0)))
        std::abort();
    if (!error.has_code && (!error.code.isEmpty() || !error.message.isEmpty()))
        std::abort();

    for (const QString& message : { error.message, QString::fromUtf8(body) }) {
        int rejected = -7;
        int expected = -7;
        if (tarsken_media_service_answer::read_invalid_revision(message, rejected, expected)) {
            const QStringList pieces = message.split(QLatin1Char('\''));
            if (pieces.size() < 4 || pieces[1].toInt() != rejected || pieces[3].toInt() != expected)
                std::abort();
        } else if (rejected != -7 || expected != -7) {
            std::abort();
        }
    }
    return 0;
}

#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVector>

// The media service's JSON answers to an address request, read without trusting them: every
// member may be missing, of another type or out of range, and nothing here fails on that.
// Pure functions, so that the package and the fuzz target read the answers alike.
class tarsken_media_service_answer {
public:
    // One element of "presignedUrlEntryList".
    struct entry {
        // "number": the position of the file in the request, counted from 0; -1 when the
        // member is missing or no whole number.
        int number = -1;
        QString resource_url;
        QString presigned_url;
        // Invalid when "expiration" is missing or no ISO 8601 date and time.
        QDateTime expiration;
    };

    // The error answer of a refused request.
    struct error {
        // The object has a member "errorCode".
        bool has_code = false;
        QString code;
        QString message;
        // The body as text, up to its first zero byte.
        QString text;
    };

    // The entries of a status-200 answer, in the order of the answer. A body that is no JSON
    // object, or has no array "presignedUrlEntryList", gives no entries; elements that are no
    // objects give empty entries.
    static QVector<entry> read_presigned_urls(const QByteArray& body);

    static error read_error(const QByteArray& body);

    // The message of an "InvalidRevision" answer quotes the rejected revision and then the
    // expected one between apostrophes ("... '3' ... '5' ..."). False when it does not hold
    // two such whole numbers.
    static bool read_invalid_revision(const QString& message, int& rejected, int& expected);

    // Puts each entry's presigned address at the position its "number" names, for
    // `file_count` files. False, with the cause in `why`, unless every file gets exactly one
    // address: a number missing, out of range or given twice, or an entry too many or few.
    static bool assign_by_number(
        const QVector<entry>& entries, int file_count, QStringList& urls, QString* why = nullptr);
};

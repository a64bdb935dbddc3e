#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QString>

// JSON from outside (devices, services, files a user or a crash may have damaged).
//
// Qt 5.15's QJsonDocument::fromJson leaks the first value of a key that an object names twice
// when that value is an array or an object; a peer that repeats a key in every answer makes the
// program grow without end. Such documents are refused here before Qt parses them. No JSON the
// program writes or expects names a key twice.
namespace zbk::json {

// The first key that an object of the text names a second time, with the byte offset of that
// second occurrence; -1 when there is none. Two keys are the same key when Qt's parser takes them
// for one: it compares keys without escapes byte by byte up to a NUL (strncmp), keys with
// escapes by their UTF-16 units, and the one kind against the other by code points with an
// unpaired surrogate read as U+FFFD; a byte order mark is a character like any other. Only the
// first top-level value is looked at; text that is not well-formed JSON is followed as far as
// Qt's parser goes, and no further than a string Qt refuses.
int duplicate_key_offset(const QByteArray& text, QString* key = nullptr);

// QJsonDocument::fromJson, refusing a document in which an object names a key twice. On failure
// the document is null, `error` says why (Qt's own text for a syntax error; a key's characters
// that do not print as \u escapes) and `offset` is the byte offset of the fault.
QJsonDocument parse(const QByteArray& text, QString* error = nullptr, int* offset = nullptr);

} // namespace zbk::json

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

// The first key of an object that Qt's parser would merge with another, with the byte offset of
// that key; -1 when Qt merges none. Qt compares keys without escapes byte by byte up to a NUL
// (strncmp), keys with escapes by their UTF-16 units, and the one kind against the other by code
// points with an unpaired surrogate read as U+FFFD; a byte order mark is a character like any
// other. It merges only keys that meet after it sorts a complete object, and with these
// comparisons two keys that are equal need not meet: an object is refused exactly when Qt
// merges two of its keys, and it is reported by its first key that equals an earlier one. Only
// the first top-level value is looked at; text that is not well-formed JSON is followed as far
// as Qt's parser goes, and no further than a string Qt refuses or a bracket nested deeper than
// Qt reads (1024 levels), so what the scan keeps stays bounded by that depth and the keys of the
// open objects.
int duplicate_key_offset(const QByteArray& text, QString* key = nullptr);

// QJsonDocument::fromJson, refusing a document in which Qt would merge two keys of an object. On
// failure the document is null, `error` says why (Qt's own text for a syntax error; for a merged
// key, its characters that do not print, or that break a line, as \u escapes) and `offset` is the
// byte offset of the fault.
QJsonDocument parse(const QByteArray& text, QString* error = nullptr, int* offset = nullptr);

// Text from outside as a message can show it, the way a refusal shows a key: every character
// that does not print (controls, among them NUL, which ends a message in printf-style logging,
// and the escape and carriage return with which a terminal rewrites a logged line; format
// characters such as the byte order mark, zero-width spaces and the direction overrides that
// turn a logged line around; private use, unassigned code points, unpaired surrogates) and the
// line and paragraph separators, which break a logged line, as \u escapes; a character beyond
// U+FFFF as its two surrogates.
QString shown(const QString& text);

} // namespace zbk::json

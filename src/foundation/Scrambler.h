#pragma once

#include <QString>

#include <functional>
#include <span>
#include <vector>

namespace cv
{

// The text forms of requests, replies and stored user-defined values: raw-deflated UTF-8 in
// Base64. Requests are in addition mangled (ten prefix letters before the compressed bytes, the
// Base64 text rotated by six characters) so that they do not read as plain Base64.
//
// Every operation answers a null QString on failure.

// Draws the pseudo-random numbers behind the prefix letters; tests pass a fixed sequence.
using PrefixRandomSource = std::function<quint32()>;

// Uses the process-wide generator.
QString mangledString(const QString& text);
QString mangledString(const QString& text, const PrefixRandomSource& random);

// Compressed and encoded without prefix or rotation; used for item submissions.
QString mangledSubmitString(const QString& text);

// The text of a reply; writes "unzipping failed" to the debug log when it cannot be inflated.
QString unmangledString(const QString& reply);

// The stored form of an item's user-defined values, and back; unzipping writes "unzipping UDF
// Values XML failed" to the debug log when it cannot be inflated.
QString zippedString(const QString& text);
QString unzippedString(const QString& zipped);

// A text given in two pieces, which it is made of one after the other.
struct TextPieces {
    QString head;
    QString rest;
};
// zippedString of each text, on the machine's several threads when the texts are many: a
// command rewriting the stored values of a hundred thousand items spends most of its time in the
// compressor, and each text compresses alone to the same bytes on any thread. `spared` of the
// machine's processors are left to work going on meanwhile.
std::vector<QString> zippedStrings(std::span<const TextPieces> texts, unsigned spared = 0);

} // namespace cv

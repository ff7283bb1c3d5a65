#pragma once
// Checks of a Hunspell pair before Hunspell reads it. Hunspell trusts its files:
// a word count it believes sizes its tables, a table header sizes its lists,
// and broken text reaches its case and affix code. These checks refuse what is
// plainly not a dictionary (binary data, a missing or absurd word count, lines
// that are not directives, counts beyond the file's end, text not valid in the
// declared encoding) and report why.
#include "platform/spell/SpellResult.h"

#include <QByteArray>
#include <QString>

class DictionaryCodec;
class QIODevice;

namespace DictionaryFiles {

// Real affix files are at most a few megabytes, word files some tens.
inline constexpr qint64 MaxAffixFileSize = 64ll << 20;
inline constexpr qint64 MaxWordFileSize = 512ll << 20;

// At most `limit` bytes of the file from where it stands, fewer where it ends
// first; empty after a read error, which the file then tells. Reserves room
// for what the file holds, not for the limit: QIODevice::read(limit) reserves
// the whole limit first (half a gigabyte for a word file), for every file.
QByteArray ReadAtMost(QIODevice& file, qint64 limit);

// The affix file's structure; encoding receives its "SET" value (empty when it
// declares none).
SpellResult CheckAffixFile(const QByteArray& bytes, QString& encoding);

// The word file: a first line holding the word count, then the words, in the
// affix file's encoding. The count may be rough, but not far beyond the lines
// that follow (a truncated file, or a count that would make Hunspell reserve
// memory for nothing).
SpellResult CheckWordFile(const QByteArray& bytes, DictionaryCodec& codec);

} // namespace DictionaryFiles

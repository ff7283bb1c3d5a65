/*
 * Keeps a user's words in an ordered list for display and saving, with two hash sets beside it for
 * lookup, one by exact spelling and one by upper-cased spelling. The three are filled through one
 * insert step and emptied through the close step, so they stay in agreement. Changes go to disk
 * first and reach memory after the write has succeeded, so a failed write leaves both as they
 * were. An empty path means that nothing is open, and changes are then refused.
 */
#include "platform/spell/UserDictionary.h"

#include "platform/spell/DictionaryFiles.h"
#include "platform/spell/SpellTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

constexpr qsizetype MaxAddedWordLength = 100;

QString capitalised(const QString& lower)
{
    // Reading the first character below needs at least one character.
    if (lower.isEmpty()) return lower;
    // The first letter may be a surrogate pair.
    const qsizetype first = lower.at(0).isHighSurrogate() && lower.size() > 1 ? 2 : 1;
    return lower.first(first).toUpper() + lower.sliced(first);
}

} // namespace

bool UserDictionary::IsValidWord(const QString& word)
{
    // The limit counts UTF-16 units. An unpaired surrogate has no UTF-8 form, so it could not be
    // read back as written.
    if (word.isEmpty() || word.size() > MaxAddedWordLength || !word.isValidUtf16()) return false;
    for (const QChar c : word)
        if (c.isSpace() || c.category() == QChar::Other_Control) return false;
    return true;
}

SpellResult UserDictionary::Open(const QString& path)
{
    // Closing first means a failed open leaves nothing open, not the previous dictionary.
    Close();
    const QFileInfo info(path);
    if (path.isEmpty()) return SpellResult::Failure(SpellTexts::NoUserFile);
    QStringList words;
    // A link whose target is gone does not "exist"; the second test sends it to the file check,
    // where it fails instead of counting as a missing file.
    if (info.exists() || info.isSymLink()) {
        if (!info.isFile()) return SpellResult::Failure(SpellTexts::NotAFile, {path});
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return SpellResult::Failure(SpellTexts::UserUnreadable,
                                        {path, TPlatformMessage::SystemErrorText(file.errorString())});
        // One byte more than the limit is asked for, so a file of exactly the limit passes and a
        // longer one is noticed.
        const QByteArray bytes = DictionaryFiles::ReadAtMost(file, MaxFileSize + 1);
        if (file.error() != QFileDevice::NoError)
            return SpellResult::Failure(SpellTexts::UserUnreadable,
                                        {path, TPlatformMessage::SystemErrorText(file.errorString())});
        if (bytes.size() > MaxFileSize)
            return SpellResult::Failure(SpellTexts::UserTooLarge, {path});
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString text = utf8.decode(bytes);
        // A zero byte is valid UTF-8, so the decoder alone would let it through.
        if (utf8.hasError() || bytes.contains('\0'))
            return SpellResult::Failure(SpellTexts::UserNotText, {path});
        words = text.split(u'\n');
    }
    // Set only after every check has passed, because a set path means "open" and names the file to
    // overwrite.
    m_path = path;
    for (const QString& line : std::as_const(words)) {
        const QString word = line.trimmed();
        if (!word.isEmpty()) Insert(word);
    }
    return SpellResult::Success();
}

void UserDictionary::Close()
{
    m_path.clear();
    m_words.clear();
    m_exact.clear();
    m_upper.clear();
}

void UserDictionary::Insert(const QString& word)
{
    if (m_exact.contains(word)) return;
    m_words.append(word);
    m_exact.insert(word);
    m_upper.insert(word.toUpper());
}

bool UserDictionary::Contains(const QString& word) const
{
    if (word.isEmpty()) return false;
    if (m_exact.contains(word)) return true;
    // With "McDonald" stored, "MCDONALD" is accepted here, while "mcdonald" matches nothing.
    if (word == word.toUpper() && m_upper.contains(word)) return true;
    const QString lower = word.toLower();
    // With "haus" stored, "Haus" equals the rebuilt form and passes; "hAus" does not.
    return m_exact.contains(lower) && word == capitalised(lower);
}

SpellResult UserDictionary::Add(const QString& word)
{
    if (!IsOpen()) return SpellResult::Failure(SpellTexts::NoUserDictionary);
    if (!IsValidWord(word))
        return SpellResult::Failure(SpellTexts::WordRefused, {word});
    if (m_exact.contains(word)) return SpellResult::Success();

    QStringList words = m_words;
    words.append(word);
    if (const SpellResult written = Write(words); !written) return written;
    Insert(word);
    return SpellResult::Success();
}

SpellResult UserDictionary::Write(const QStringList& words) const
{
    QByteArray content;
    for (const QString& w : words) content += w.toUtf8() + '\n';
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    // A failed flush must stop the commit: QSaveFile would put the cut-off file in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.flush() || !file.commit())
        return SpellResult::Failure(SpellTexts::UserUnwritable,
                                    {m_path, TPlatformMessage::SystemErrorText(file.errorString())});
    return SpellResult::Success();
}

SpellResult UserDictionary::Replace(const QStringList& words)
{
    if (!IsOpen()) return SpellResult::Failure(SpellTexts::NoUserDictionary);
    QStringList kept;
    QSet<QString> seen;
    for (const QString& line : words) {
        const QString word = line.trimmed();
        if (word.isEmpty() || seen.contains(word)) continue;
        if (!IsValidWord(word))
            return SpellResult::Failure(SpellTexts::WordRefused, {word});
        seen.insert(word);
        kept.append(word);
    }
    if (const SpellResult written = Write(kept); !written) return written;
    // Close clears the path, so it is saved and put back.
    const QString path = m_path;
    Close();
    m_path = path;
    for (const QString& word : std::as_const(kept)) Insert(word);
    return SpellResult::Success();
}

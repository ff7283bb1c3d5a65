/*
 * Loads an affix file and a word file into Hunspell once both have passed their checks, then
 * carries words to it and suggestions back through the codec. Load goes in a fixed order: read
 * both files, check the affix file for its encoding, check the word file with that encoding, then
 * construct Hunspell. It returns an object only when m_handle and m_codec are both set, so Spell,
 * Suggest and AddWord use them without a null test.
 */
#include "platform/spell/HunspellDictionary.h"

#include "platform/spell/DictionaryFiles.h"
#include "platform/spell/SpellTexts.h"

#include <QFile>
#include <QFileInfo>

#include <hunspell.hxx>

#include <new>
#include <string>

namespace {

// Hunspell gives up on longer words anyway; suggesting for them only costs time.
constexpr qsizetype MaxWordLength = 100;

// Keeps the file open beside its bytes. The descriptor path from hunspellPath works only while the
// file is open, so both objects must live until Hunspell's constructor has returned.
struct CheckedFile
{
    QFile file;
    QByteArray bytes;
};

SpellResult readChecked(const QString& path, qint64 maxSize, CheckedFile& out)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return SpellResult::Failure(SpellTexts::FileMissing, {path});
    // Never open a folder, pipe or device: only a regular file is a dictionary.
    if (!info.isFile()) return SpellResult::Failure(SpellTexts::NotAFile, {path});
    if (info.size() > maxSize) return SpellResult::Failure(SpellTexts::DictionaryTooLarge, {path});
    out.file.setFileName(path);
    if (!out.file.open(QIODevice::ReadOnly))
        return SpellResult::Failure(SpellTexts::FileUnreadable,
                                    {path, TPlatformMessage::SystemErrorText(out.file.errorString())});
    // The extra byte tells a file of exactly maxSize from one that grew past it after the size
    // test above.
    out.bytes = DictionaryFiles::ReadAtMost(out.file, maxSize + 1);
    if (out.file.error() != QFileDevice::NoError)
        return SpellResult::Failure(SpellTexts::FileUnreadable,
                                    {path, TPlatformMessage::SystemErrorText(out.file.errorString())});
    if (out.bytes.size() > maxSize) return SpellResult::Failure(SpellTexts::DictionaryTooLarge, {path});
    return SpellResult::Success();
}

// Hunspell opens files by name. Handing it the descriptor we checked makes it
// read the very file we checked, even if the name is replaced meanwhile.
std::string hunspellPath(const CheckedFile& f)
{
    // Where this path does not exist, as on systems without /proc, the plain file name is used
    // instead.
    const QString byHandle = QStringLiteral("/proc/self/fd/%1").arg(f.file.handle());
    if (QFileInfo::exists(byHandle)) return QFile::encodeName(byHandle).toStdString();
    return QFile::encodeName(f.file.fileName()).toStdString();
}

// Puts the reason from a check into the sentence that names the file, as its second value.
SpellResult damaged(const QString& path, const SpellResult& why)
{
    return SpellResult::Failure(SpellTexts::NotADictionary, {path, why.message});
}

} // namespace

// Defined here because the header only declares Hunspell, and unique_ptr needs the complete type
// to delete it.
HunspellDictionary::~HunspellDictionary() = default;

std::unique_ptr<HunspellDictionary> HunspellDictionary::Load(const QString& affixPath, const QString& wordPath,
                                                             SpellResult& result)
{
    CheckedFile affix, words;
    result = readChecked(affixPath, DictionaryFiles::MaxAffixFileSize, affix);
    if (!result) return nullptr;
    result = readChecked(wordPath, DictionaryFiles::MaxWordFileSize, words);
    if (!result) return nullptr;

    QString encoding;
    if (const SpellResult check = DictionaryFiles::CheckAffixFile(affix.bytes, encoding); !check) {
        result = damaged(affixPath, check);
        return nullptr;
    }
    auto codec = std::make_unique<DictionaryCodec>(encoding);
    if (const SpellResult check = DictionaryFiles::CheckWordFile(words.bytes, *codec); !check) {
        result = damaged(wordPath, check);
        return nullptr;
    }
    // Frees up to some hundred megabytes before Hunspell reads the files again and builds its own
    // tables.
    affix.bytes.clear();
    words.bytes.clear();

    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<HunspellDictionary> dictionary(new HunspellDictionary);
    // bad_alloc is itself a std::exception, so its handler has to come first to give the memory
    // message.
    try {
        dictionary->m_handle = std::make_unique<Hunspell>(hunspellPath(affix).c_str(), hunspellPath(words).c_str());
    } catch (const std::bad_alloc&) {
        result = SpellResult::Failure(SpellTexts::NoMemory, {wordPath});
        return nullptr;
    } catch (const std::exception& e) {
        result = SpellResult::Failure(SpellTexts::NotLoaded, {wordPath, QString::fromLocal8Bit(e.what())});
        return nullptr;
    }
    // Hunspell's own reading of the encoding is the one its comparisons use.
    const QString used = QString::fromLatin1(dictionary->m_handle->get_dict_encoding());
    // The comparison is exact: a name that differs only in case just costs a second codec.
    if (!used.isEmpty() && used != codec->DeclaredName()) codec = std::make_unique<DictionaryCodec>(used);
    if (!codec->IsValid()) {
        result = damaged(affixPath, SpellResult::Failure(SpellTexts::Encoding, {used}));
        return nullptr;
    }
    dictionary->m_codec = std::move(codec);
    result = SpellResult::Success();
    return dictionary;
}

bool HunspellDictionary::Spell(const QString& word)
{
    QByteArray bytes;
    // The length is in UTF-16 units and is tested before any conversion. A word of 101 units
    // counts as wrong here and gets no suggestions in Suggest.
    if (word.size() > MaxWordLength || !m_codec->Encode(word, bytes)) return false;
    return m_handle->spell(bytes.toStdString());
}

QStringList HunspellDictionary::Suggest(const QString& word)
{
    QStringList out;
    QByteArray bytes;
    if (word.size() > MaxWordLength || !m_codec->Encode(word, bytes)) return out;
    for (const std::string& s : m_handle->suggest(bytes.toStdString())) {
        QString text;
        // A suggestion whose bytes do not decode is left out, and the others are still returned.
        if (m_codec->Decode(QByteArrayView(s.data(), qsizetype(s.size())), text) && !text.isEmpty()) out.append(text);
    }
    return out;
}

void HunspellDictionary::AddWord(const QString& word)
{
    QByteArray bytes;
    // A word this encoding cannot write is skipped without an error, since other dictionaries may
    // still take it.
    if (m_codec->Encode(word, bytes)) m_handle->add(bytes.toStdString());
}

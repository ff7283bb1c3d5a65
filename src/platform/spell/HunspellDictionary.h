#pragma once
// One loaded Hunspell pair (affix file and word file), spoken to in QString:
// words go to Hunspell in the dictionary's own encoding and its suggestions
// come back from it. Main thread only.
#include "platform/spell/DictionaryCodec.h"
#include "platform/spell/SpellResult.h"

#include <QStringList>
#include <memory>

class Hunspell;

class HunspellDictionary
{
public:
    ~HunspellDictionary();
    HunspellDictionary(const HunspellDictionary&) = delete;
    HunspellDictionary& operator=(const HunspellDictionary&) = delete;

    // Checks both files and loads them. On failure returns null and result
    // says why; Hunspell is never given a file that failed the checks.
    static std::unique_ptr<HunspellDictionary> Load(const QString& affixPath, const QString& wordPath,
                                                    SpellResult& result);

    // A word this dictionary's encoding cannot write is not in it.
    bool Spell(const QString& word);
    QStringList Suggest(const QString& word);
    // Known until this object goes; Hunspell keeps nothing on disk.
    void AddWord(const QString& word);

    const QString& Encoding() const { return m_codec->DeclaredName(); }

private:
    HunspellDictionary() = default;

    std::unique_ptr<Hunspell> m_handle;
    std::unique_ptr<DictionaryCodec> m_codec;
};

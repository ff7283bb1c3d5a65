/*
 * Combines the loaded Hunspell dictionaries with the user's words into one answer. The user's
 * words live in m_user and are also taught to each dictionary, so the methods that add a
 * dictionary or change the words have to bring the two together again. Changes go to m_user first,
 * and a failure there returns before any dictionary is touched.
 */
#include "platform/spell/SpellChecker.h"

#include <QSet>
#include <algorithm>

#include "platform/spell/HunspellDictionary.h"

#include <stdexcept>

TSpellChecker::TSpellChecker() = default;
// Both are defined here, where HunspellDictionary is complete; the header only declares it, and
// the entries own it through unique_ptr.
TSpellChecker::~TSpellChecker() = default;

SpellResult TSpellChecker::AddDictionary(const TSpellDictionaryInfo& info)
{
    SpellResult result;
    auto dictionary = HunspellDictionary::Load(info.GrammarPath, info.DictionaryPath, result);
    if (!dictionary) return result;
    // Hunspell forgets added words with the handle, so each new one learns
    // the user's words again.
    for (const QString& word : m_user.Words()) dictionary->AddWord(word);
    m_dictionaries.push_back({info, std::move(dictionary)});
    return result;
}

const TSpellDictionaryInfo& TSpellChecker::Dictionary(int index) const
{
    if (index < 0 || index >= DictionaryCount()) throw std::out_of_range("dictionary index out of range");
    return m_dictionaries[size_t(index)].info;
}

void TSpellChecker::SetDictionaryEnabled(int index, bool enabled)
{
    if (index < 0 || index >= DictionaryCount()) throw std::out_of_range("dictionary index out of range");
    // A disabled dictionary stays loaded and is still taught new words, so enabling it again needs
    // no reload.
    m_dictionaries[size_t(index)].info.Enabled = enabled;
}

void TSpellChecker::ClearDictionaries()
{
    m_dictionaries.clear();
    m_user.Close();
}

SpellResult TSpellChecker::OpenUserDictionary(const QString& path)
{
    const SpellResult result = m_user.Open(path);
    if (!result) return result;
    for (Entry& e : m_dictionaries)
        for (const QString& word : m_user.Words()) e.dictionary->AddWord(word);
    return result;
}

SpellResult TSpellChecker::AddWord(const QString& word)
{
    const SpellResult result = m_user.Add(word);
    if (!result) return result;
    for (Entry& e : m_dictionaries) e.dictionary->AddWord(word);
    return result;
}

SpellResult TSpellChecker::SetUserWords(const QStringList& words)
{
    // Taken before Replace changes the list, to find out afterwards which words have gone.
    const QStringList before = m_user.Words();
    const SpellResult result = m_user.Replace(words);
    if (!result) return result;
    const QSet<QString> now(m_user.Words().cbegin(), m_user.Words().cend());
    // From {a, b} to {a, c} the word b is gone and the dictionaries are reloaded; from {a} to {a,
    // b} nothing is gone and the slow reload is avoided.
    const bool removed = std::any_of(before.cbegin(), before.cend(), [&](const QString& w) { return !now.contains(w); });
    for (Entry& e : m_dictionaries) {
        if (removed) {
            // Hunspell cannot forget a taught word without also forbidding it
            // when the main word list has it: start again from the files.
            SpellResult reload;
            if (auto fresh = HunspellDictionary::Load(e.info.GrammarPath, e.info.DictionaryPath, reload))
                e.dictionary = std::move(fresh);
        }
        // A fresh dictionary knows none of the user's words, so the whole list is taught and not
        // just the additions.
        for (const QString& word : m_user.Words()) e.dictionary->AddWord(word);
    }
    return result;
}

bool TSpellChecker::CanCheck() const
{
    for (const Entry& e : m_dictionaries)
        if (e.info.Enabled) return true;
    return false;
}

bool TSpellChecker::IsWordCorrect(const QString& word) const
{
    // The user's words are asked before Hunspell, so they count as right even if no dictionary's
    // encoding can write them.
    if (word.trimmed().isEmpty() || !CanCheck() || m_user.Contains(word)) return true;
    for (const Entry& e : m_dictionaries)
        if (e.info.Enabled && e.dictionary->Spell(word)) return true;
    return false;
}

QStringList TSpellChecker::Suggestions(const QString& word) const
{
    QStringList merged;
    if (word.trimmed().isEmpty()) return merged;
    for (const Entry& e : m_dictionaries) {
        if (!e.info.Enabled) continue;
        // Lists {a, b} and {b, c} merge to a, b, c: a repeat keeps its first place. The comparison
        // is case-sensitive.
        for (const QString& s : e.dictionary->Suggest(word))
            if (!merged.contains(s)) merged.append(s);
    }
    return merged;
}

#pragma once
// The spelling service of the rich-text editors: several Hunspell dictionaries,
// the user dictionary, the checker's options and the auto-correct lists.
//
// A word is right when any enabled dictionary accepts it or the user dictionary
// holds it; suggestions are those of the enabled dictionaries, in list order,
// without repeats. With no enabled dictionary nothing can be checked and every
// word counts as right. Main thread only.
#include "platform/spell/AutoCorrectLists.h"
#include "platform/spell/SpellResult.h"
#include "platform/spell/SpellingOptions.h"
#include "platform/spell/UserDictionary.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class HunspellDictionary;

// Windows language identifiers of the dictionaries the program knows by name.
inline constexpr int LanguageEnglishUS = 1033;
inline constexpr int LanguageRussian = 1049;

struct TSpellDictionaryInfo
{
    QString GrammarPath;    // the affix file (.aff)
    QString DictionaryPath; // the word file (.dic)
    int Language = 0;       // Windows language identifier
    bool Enabled = true;    // takes part in checking
    bool operator==(const TSpellDictionaryInfo&) const = default;
};

class TSpellChecker
{
public:
    TSpellChecker();
    ~TSpellChecker();
    TSpellChecker(const TSpellChecker&) = delete;
    TSpellChecker& operator=(const TSpellChecker&) = delete;

    // Loads a Hunspell pair at once and appends it to the list. A pair that
    // fails to load is not kept; the result says why.
    SpellResult AddDictionary(const TSpellDictionaryInfo& info);
    int DictionaryCount() const { return int(m_dictionaries.size()); }
    const TSpellDictionaryInfo& Dictionary(int index) const;
    void SetDictionaryEnabled(int index, bool enabled);
    // Drops every Hunspell dictionary and closes the user dictionary.
    void ClearDictionaries();

    // Opens the user dictionary file (see UserDictionary) and teaches its words
    // to every loaded dictionary. On failure there is no user dictionary.
    SpellResult OpenUserDictionary(const QString& path);
    const UserDictionary& User() const { return m_user; }
    // Adds a word to the user dictionary file and to every loaded dictionary.
    SpellResult AddWord(const QString& word);
    // Makes the user dictionary hold exactly these words. Words taken out are
    // forgotten by the loaded dictionaries too (they are loaded again).
    SpellResult SetUserWords(const QStringList& words);

    bool CanCheck() const;
    bool IsWordCorrect(const QString& word) const;
    QStringList Suggestions(const QString& word) const;

    TSpellingOptions& Options() { return m_options; }
    const TSpellingOptions& Options() const { return m_options; }

    TAutoCorrectReplacementList& ReplacementList() { return m_replacements; }
    const TAutoCorrectReplacementList& ReplacementList() const { return m_replacements; }
    TAutoCorrectWordList& FirstLetterExceptions() { return m_firstLetter; }
    const TAutoCorrectWordList& FirstLetterExceptions() const { return m_firstLetter; }
    TAutoCorrectWordList& InitialCapsExceptions() { return m_initialCaps; }
    const TAutoCorrectWordList& InitialCapsExceptions() const { return m_initialCaps; }

private:
    struct Entry
    {
        TSpellDictionaryInfo info;
        std::unique_ptr<HunspellDictionary> dictionary;
    };

    std::vector<Entry> m_dictionaries;
    UserDictionary m_user;
    TSpellingOptions m_options;
    TAutoCorrectReplacementList m_replacements;
    TAutoCorrectWordList m_firstLetter;
    TAutoCorrectWordList m_initialCaps;
};

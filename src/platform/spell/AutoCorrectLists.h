#pragma once
// The auto-correct lists: the replacement list ("User.lst": typed text and its
// replacement), the first-letter exceptions ("User.la": words after which no
// capital is forced, such as abbreviations) and the initial-caps exceptions
// ("User.lc": words allowed to start with two capitals).
//
// File format (all three), UTF-8 XML:
//   <?xml version="1.0" encoding="UTF-8"?>
//   <block-list:block-list xmlns:block-list="http://openoffice.org/2001/block-list">
//     <block-list:block block-list:abbreviated-name="teh" block-list:name="the"/>
//   </block-list:block-list>
// One block per entry, in list order: "abbreviated-name" holds the word or the
// typed text, "name" the replacement (replacement list only). Attribute values
// use XML escaping; tab, line feed and carriage return are written as character
// references so they survive the reader's white-space normalisation. XML cannot
// carry other control characters or unpaired surrogates, so entries holding
// them are refused when added. Reading ignores unknown elements and attributes
// and skips blocks without a usable name; a file that is not well-formed fails
// as a whole. Files are written atomically.
#include "platform/spell/SpellResult.h"

#include <QList>
#include <QString>
#include <QStringList>

struct TAutoCorrectReplacement
{
    QString Text;        // as typed
    QString Replacement; // what replaces it
    bool operator==(const TAutoCorrectReplacement&) const = default;
};

class TAutoCorrectReplacementList
{
public:
    // A text already in the list takes the new replacement in place. False
    // when the text is empty or either part cannot be stored.
    bool Add(const QString& text, const QString& replacement);
    bool Remove(const QString& text);
    void Clear() { m_items.clear(); }
    const QList<TAutoCorrectReplacement>& Items() const { return m_items; }
    // Looks up an exactly matching text.
    bool Find(const QString& text, QString* replacement) const;

    // Loading replaces the list only when the whole file could be read.
    SpellResult LoadFromFile(const QString& path);
    SpellResult SaveToFile(const QString& path) const;

private:
    QList<TAutoCorrectReplacement> m_items;
};

class TAutoCorrectWordList
{
public:
    // False when the word is empty, already listed or cannot be stored.
    bool Add(const QString& word);
    bool Remove(const QString& word);
    void Clear() { m_words.clear(); }
    bool Contains(const QString& word) const { return m_words.contains(word); }
    const QStringList& Words() const { return m_words; }

    SpellResult LoadFromFile(const QString& path);
    SpellResult SaveToFile(const QString& path) const;

private:
    QStringList m_words;
};

// True when XML can carry the text exactly.
bool IsStorableAutoCorrectText(const QString& text);

#pragma once
// The user's own words ("User.dic").
//
// File format: UTF-8 text, one word per line, lines ended by LF. On reading, a
// byte order mark, CR before LF, blanks around a word and blank lines are
// accepted and dropped. A word holds no white space or control characters, so
// a line never needs escaping. Every added word rewrites the whole file
// atomically, so a failed write leaves the old file as it was.
#include "platform/spell/SpellResult.h"

#include <QSet>
#include <QString>
#include <QStringList>

class UserDictionary
{
public:
    // Reads the words of path and keeps it as the file to write. A missing file
    // is an empty dictionary, created by the first added word. A file that
    // cannot be read, or is not UTF-8 text, fails and nothing is opened, so it
    // is never overwritten.
    SpellResult Open(const QString& path);
    void Close();
    bool IsOpen() const { return !m_path.isEmpty(); }
    const QString& Path() const { return m_path; }
    const QStringList& Words() const { return m_words; }

    // Case as a dictionary treats it: a word written in lower case also covers
    // its capitalised and upper-case forms, any word its upper-case form.
    bool Contains(const QString& word) const;

    // Adds a word and rewrites the file; a word already there changes nothing.
    // On failure the word is not added.
    SpellResult Add(const QString& word);
    // Makes the file hold exactly these words (in this order, repeats and
    // blanks dropped), as the custom-dictionary editor leaves them. On failure
    // nothing changes; a word that cannot be stored fails the whole list.
    SpellResult Replace(const QStringList& words);

    static bool IsValidWord(const QString& word);

    static constexpr qint64 MaxFileSize = 64ll << 20;

private:
    void Insert(const QString& word);
    SpellResult Write(const QStringList& words) const;

    QString m_path;
    QStringList m_words;
    QSet<QString> m_exact, m_upper;
};

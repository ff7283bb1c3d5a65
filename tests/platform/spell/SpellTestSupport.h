#pragma once
// Shared pieces of the spelling tests: the system's Debian dictionaries and a
// small hand-made pair written in any encoding.
#include "platform/spell/SpellChecker.h"
#include "support/TestEnv.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

namespace spelltest {

inline const QString SystemDir = QStringLiteral("/usr/share/hunspell");

inline TSpellDictionaryInfo systemDictionary(const QString& name, int language)
{
    return {SystemDir + "/" + name + ".aff", SystemDir + "/" + name + ".dic", language, true};
}
inline TSpellDictionaryInfo english() { return systemDictionary("en_US", LanguageEnglishUS); }
inline TSpellDictionaryInfo russian() { return systemDictionary("ru_RU", LanguageRussian); }

// Writes name.aff and name.dic into dir: the affix text and a word list (the
// count line is added), both encoded in the given converter encoding.
inline TSpellDictionaryInfo writePair(const QString& dir, const QString& name, const char* encoding,
                                      const QString& affix, const QStringList& words)
{
    QStringEncoder enc(encoding);
    QByteArray dic = QByteArray::number(words.size()) + "\n";
    for (const QString& w : words) dic += QByteArray(enc.encode(w)) + "\n";
    TSpellDictionaryInfo info{dir + "/" + name + ".aff", dir + "/" + name + ".dic", 0, true};
    EXPECT_TRUE(testsupport::writeFile(info.GrammarPath, enc.encode(affix)));
    EXPECT_TRUE(testsupport::writeFile(info.DictionaryPath, dic));
    return info;
}

} // namespace spelltest

#pragma once
// A rich-text module for spelling tests: made with its start-up messages
// answered (a box there would block) and its checker holding only the
// system's English dictionary, whatever the settings listed.
#include "platform/spell/SpellChecker.h"
#include "platform/ui/MessageBox.h"
#include "richtext/RichTextActions.h"

#include <QString>
#include <gtest/gtest.h>

#include <memory>

inline void MakeModuleWithEnglishOnly(std::unique_ptr<TRichTextActionsDM>& module)
{
    {
        MessageAnswerer quiet;
        module = std::make_unique<TRichTextActionsDM>();
    }
    TSpellChecker& checker = module->spellChecker;
    checker.ClearDictionaries();
    ASSERT_TRUE(checker
                    .AddDictionary({QStringLiteral("/usr/share/hunspell/en_US.aff"),
                                    QStringLiteral("/usr/share/hunspell/en_US.dic"), LanguageEnglishUS, true})
                    .ok);
}

#pragma once
// The spell checker's switches. Member names are the names the settings store
// uses; each default is the checker's own when nothing is stored.
//
// The service only keeps these values: the editors that check and correct text
// as it is typed read them.
struct TSpellingOptions
{
    // Check as you type (the checker's "Active").
    bool CheckAsYouType = true;

    // Auto-correct.
    bool AutoCorrectionActive = true;
    bool AutomaticallyUseSuggestions = true;
    bool CorrectCapsLock = true;
    bool CorrectInitialCaps = true;
    bool CorrectSentenceCaps = true;
    bool DisableCapsLock = false;
    bool ReplaceTextAsYouType = true;

    // Spelling.
    bool IgnoreEmails = true;
    bool IgnoreMixedCaseWords = true;
    bool IgnoreRepeatedWords = false;
    bool IgnoreUpperCaseWords = true;
    bool IgnoreUrls = true;
    bool IgnoreWordsWithNumbers = true;

    bool operator==(const TSpellingOptions&) const = default;
};

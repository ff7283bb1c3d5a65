/*
 * Pairs each ruler hint slot with a plain key string, looks the keys up in one section of the
 * language file and passes the results to a caller's setter.
 */
#include "app/language/Ruler_texts.h"

#include "app/language/Localization_functions.h"

const QList<TRulerTextKey>& RulerTextKeys()
{
    // Keys must match the language file's spelling, as they are used for the lookup.
    static const QList<TRulerTextKey> keys = {
        {rtiHintColumnMove, "Resize table column"},
        {rtiHintIndentFirst, "First Indent"},
        {rtiHintIndentLeft, "Left Indent"},
        {rtiHintIndentHanging, "Hanging Indent"},
        {rtiHintIndentRight, "Right Indent"},
        {rtiHintLevelDec, "Decrease level"},
        {rtiHintLevelInc, "Increase level"},
        {rtiHintMarginLeft, "Left margin"},
        {rtiHintMarginRight, "Right margin"},
        {rtiHintTabCenter, "Center aligned tab"},
        {rtiHintTabDecimal, "Decimal aligned tab"},
        {rtiHintTabLeft, "Left aligned tab"},
        {rtiHintTabRight, "Right aligned tab"},
        {rtiHintTabWordBar, "Word Bar aligned tab"},
    };
    return keys;
}

QList<QPair<TRulerText, QString>> TranslatedRulerTexts()
{
    QList<QPair<TRulerText, QString>> texts;
    if (!LanguageFile()) return texts;
    const QString section = QStringLiteral("Text Editor Ruler");
    for (const TRulerTextKey& k : RulerTextKeys()) {
        const QString key = QString::fromLatin1(k.key);
        // The key is passed twice, for the search and as the fallback, because it is also the
        // English text.
        texts.append({k.slot, TranslateRaw(section, key, key)});
    }
    return texts;
}

void ApplyRulerTexts(const std::function<void(TRulerText, const QString&)>& setText)
{
    // Checked first, so no translation is done without a setter to receive it.
    if (!setText) return;
    for (const auto& [slot, text] : TranslatedRulerTexts()) setText(slot, text);
}

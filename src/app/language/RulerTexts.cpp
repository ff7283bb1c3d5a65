/*
 * Pairs each ruler hint slot with a row of the program's text table, translates the rows through
 * the loaded language file and passes the results to a caller's setter.
 */
#include "app/language/RulerTexts.h"

#include "app/language/LocalizationFunctions.h"

const QList<TRulerTextKey>& RulerTextKeys()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const QList<TRulerTextKey> keys = {
        {rtiHintColumnMove, TText::RulerResizeTableColumn},
        {rtiHintIndentFirst, TText::RulerFirstIndent},
        {rtiHintIndentLeft, TText::RulerLeftIndent},
        {rtiHintIndentHanging, TText::RulerHangingIndent},
        {rtiHintIndentRight, TText::RulerRightIndent},
        {rtiHintLevelDec, TText::RulerDecreaseLevel},
        {rtiHintLevelInc, TText::RulerIncreaseLevel},
        {rtiHintMarginLeft, TText::RulerLeftMargin},
        {rtiHintMarginRight, TText::RulerRightMargin},
        {rtiHintTabCenter, TText::RulerCenterAlignedTab},
        {rtiHintTabDecimal, TText::RulerDecimalAlignedTab},
        {rtiHintTabLeft, TText::RulerLeftAlignedTab},
        {rtiHintTabRight, TText::RulerRightAlignedTab},
        {rtiHintTabWordBar, TText::RulerWordBarAlignedTab},
    };
    return keys;
}

QList<QPair<TRulerText, QString>> TranslatedRulerTexts()
{
    QList<QPair<TRulerText, QString>> texts;
    // An empty list leaves the ruler's own hints untouched.
    if (!LanguageFile()) return texts;
    for (const TRulerTextKey& k : RulerTextKeys()) texts.append({k.slot, TranslateRaw(k.text)});
    return texts;
}

void ApplyRulerTexts(const std::function<void(TRulerText, const QString&)>& setText)
{
    // Calling an empty std::function would throw std::bad_function_call.
    if (!setText) return;
    for (const auto& [slot, text] : TranslatedRulerTexts()) setText(slot, text);
}

#pragma once
// The translated hints of the rich-text rulers (section "Text Editor Ruler").
// Each ruler text slot has a row of the text table whose key is also its
// English text; the other ruler texts keep the ruler's own.
#include "app/language/ProgramTexts.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

enum TRulerText {
    rtiHintColumnMove,
    rtiHintIndentFirst,
    rtiHintIndentLeft,
    rtiHintIndentHanging,
    rtiHintIndentRight,
    rtiHintLevelDec,
    rtiHintLevelInc,
    rtiHintMarginLeft,
    rtiHintMarginRight,
    rtiHintTabCenter,
    rtiHintTabDecimal,
    rtiHintTabLeft,
    rtiHintTabRight,
    rtiHintTabWordBar,
};

struct TRulerTextKey
{
    TRulerText slot;
    TText text; // a row of section "Text Editor Ruler"
};

// The fourteen slots with their rows, in the order above.
const QList<TRulerTextKey>& RulerTextKeys();

// Each slot with its text read raw from the language file (the key when the
// file lacks it); empty while no language file is loaded.
QList<QPair<TRulerText, QString>> TranslatedRulerTexts();

// Hands every translated text to setText; does nothing while no language file
// is loaded. The ruler passes a setter of its own texts.
void ApplyRulerTexts(const std::function<void(TRulerText, const QString&)>& setText);

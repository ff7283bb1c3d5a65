/*
 * Hands out one shared set of texts, created on first use.
 */
#include "platform/ui/DateEditorTexts.h"

TDateEditorTexts& DateEditorTexts()
{
    static TDateEditorTexts texts;
    return texts;
}

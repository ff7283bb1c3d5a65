#include "richtext/RichTextActions.h"

TRichTextActionsDM* RichTextActionsDM = nullptr;

TRichTextActionsDM::TRichTextActionsDM(QObject* parent) : QObject(parent), m_global(RichTextActionsDM, this)
{
    setObjectName(QStringLiteral("RichTextActionsDM"));
}

TRichTextActionsDM::~TRichTextActionsDM() = default;

#pragma once
// The shared rich-text action module: the one set of formatting, table,
// picture and saving commands that every rich-text editor of the program uses.
// Created once at start-up, after the main window, and kept until exit.
#include "app/GlobalPointer.h"

#include <QObject>

class TRichTextActionsDM : public QObject
{
    Q_OBJECT
public:
    explicit TRichTextActionsDM(QObject* parent = nullptr);
    ~TRichTextActionsDM() override;

private:
    TGlobalPointer<TRichTextActionsDM> m_global;
};

extern TRichTextActionsDM* RichTextActionsDM;

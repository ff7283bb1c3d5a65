#pragma once
// The shared rich-text action module: the one set of formatting, table,
// picture and saving commands that every rich-text editor of the program uses.
// Created once at start-up, after the main window, and kept until exit. It
// owns the spell checker that every editor checks with.
#include "app/frame/GlobalPointer.h"
#include "app/settings/Dialog_settings.h"
#include "platform/spell/SpellChecker.h"

#include <QObject>

class TRichTextActionsDM : public QObject
{
    Q_OBJECT
public:
    explicit TRichTextActionsDM(QObject* parent = nullptr); // runs DataModuleCreate
    ~TRichTextActionsDM() override;

    TSpellChecker dxSpellChecker1;
    bool AutomaticSpellChecking = false;
    // The find history and options shared by the find dialog and the note
    // editors' find and replace; saved by each search.
    TSearchSettings SearchSettings;

private:
    void DataModuleCreate();

    TGlobalPointer<TRichTextActionsDM> m_global;
};

extern TRichTextActionsDM* RichTextActionsDM;

#include "richtext/RichTextDialogLaunchers.h"

#include "richtext/NoteEditor.h"
#include "richtext/RichTextActions.h"
#include "richtext/text/FindReplaceForm.h"
#include "richtext/text/HyperlinkForm.h"
#include "richtext/text/ParagraphForm.h"
#include "richtext/text/PasteAsForm.h"
#include "richtext/pictures/BackgroundForm.h"
#include "richtext/pictures/HorizontalLineForm.h"
#include "richtext/tables/InsertTableForm.h"
#include "richtext/characters/SymbolForm.h"
#include "richtext/tables/TablePropertiesForm.h"
#include "richtext/pictures/TextWrappingForm.h"

void InstallRichTextDialogLaunchers(TRichTextActionsDM& module)
{
    using TShow = bool (*)(QTextEdit*, QWidget*);
    const struct
    {
        const char* action;
        TShow show;
    } dialogs[] = {
        {"rvActionParagraph1", ShowParagraphDialog},
        {"rvActionPasteSpecial1", ShowPasteSpecialDialog},
        {"rvActionInsertHyperlink1", ShowHyperlinkDialog},
        {"rvActionSymbol1", ShowSymbolDialog},
        {"rvActionInsertTable1", ShowInsertTableDialog},
        {"rvActionTableProperties1", ShowTablePropertiesDialog},
        {"rvActionHorizontalLine1", ShowHorizontalLineDialog},
        {"rvActionBackground1", ShowBackgroundDialog},
        {"rvActionVAlign1", ShowTextWrappingDialog},
    };
    for (const auto& d : dialogs) {
        const TShow show = d.show;
        module.SetDialogLauncher(QString::fromLatin1(d.action),
                                 [show](TNoteEditor* editor) { show(editor, editor->window()); });
    }
    module.SetDialogLauncher(QStringLiteral("rvActionFind1"), [](TNoteEditor* editor) {
        ShowFindReplaceDialog(editor, editor->window(), 0);
    });
    module.SetDialogLauncher(QStringLiteral("rvActionReplace1"), [](TNoteEditor* editor) {
        ShowFindReplaceDialog(editor, editor->window(), 1);
    });
}

#include "richtext/RichTextDialogLaunchers.h"

#include "richtext/NoteEditor.h"
#include "richtext/RichTextActions.h"
#include "richtext/dialogs/FindReplaceForm.h"
#include "richtext/dialogs/HyperlinkForm.h"
#include "richtext/dialogs/ParagraphForm.h"
#include "richtext/dialogs/PasteAsForm.h"
#include "richtext/dialogs2/BackgroundForm.h"
#include "richtext/dialogs2/HorizontalLineForm.h"
#include "richtext/dialogs2/InsertTableForm.h"
#include "richtext/dialogs2/SymbolForm.h"
#include "richtext/dialogs2/TablePropertiesForm.h"
#include "richtext/dialogs2/TextWrappingForm.h"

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

// The dialogs of the note editors, each whole on the screen with every text
// shown: the frame dialogs (find and replace, paragraph, paste special,
// background, hyperlink, text wrapping, symbol, tables, horizontal line), the
// add-dictionary window and the spelling dialogs.
#include "WindowFitSupport.h"

#include "platform/spell/SpellChecker.h"
#include "platform/ui/ToolbarTestSupport.h"
#include "richtext/AddDictionaryForm.h"
#include "richtext/NoteEditor.h"
#include "richtext/SpellingDialogs.h"
#include "richtext/characters/SymbolForm.h"
#include "richtext/characters/SymbolTable.h"
#include "richtext/pictures/BackgroundForm.h"
#include "richtext/pictures/HorizontalLineForm.h"
#include "richtext/pictures/TextWrappingForm.h"
#include "richtext/tables/InsertTableForm.h"
#include "richtext/tables/TablePropertiesForm.h"
#include "richtext/text/FindReplaceForm.h"
#include "richtext/text/HyperlinkForm.h"
#include "richtext/text/ParagraphForm.h"
#include "richtext/text/PasteAsForm.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QLabel>
#include <QTabWidget>
#include <QTextCursor>

#include <functional>
#include <memory>

namespace windowfit {
namespace {

class RichTextWindowFit : public WindowFitTest
{
protected:
    // A frame dialog over a note with a word selected, as its command opens it.
    template <class T>
    void ExpectFrameDialogFits(QSize designClientSize, const std::function<void(T&)>& prepare = {})
    {
        TNoteEditor editor;
        editor.setPlainText(QStringLiteral("A note with words"));
        QTextCursor word(editor.document());
        word.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
        editor.setTextCursor(word);
        auto* dialog = new T;
        const QPointer<T> alive(dialog);
        dialog->Editor = &editor;
        if (prepare) prepare(*dialog);
        ExpectFits(dialog);
        // The design size at 100% is the least the window takes.
        EXPECT_GE(dialog->width(), designClientSize.width());
        EXPECT_GE(dialog->height(), designClientSize.height());
        delete alive.data();
    }
};

TEST_F(RichTextWindowFit, FindAndReplace)
{
    ExpectFrameDialogFits<TRVFindFrm>({451, 145}, [](TRVFindFrm& dialog) {
        static TSearchSettings search;
        dialog.Search = &search;
    });
}

TEST_F(RichTextWindowFit, Paragraph) { ExpectFrameDialogFits<TParagraphFrm>({427, 367}); }

TEST_F(RichTextWindowFit, ParagraphPreviewSitsUnderItsCaption)
{
    // On both pages the spare height goes to the preview: its caption sits
    // just above it and just below the boxes over it, never in a gap.
    TNoteEditor editor;
    editor.setPlainText(QStringLiteral("A note with words"));
    TParagraphFrm dialog;
    dialog.Editor = &editor;
    dialog.show();
    QCoreApplication::processEvents();
    auto* tabs = dialog.findChild<QTabWidget*>();
    ASSERT_TRUE(tabs);
    const QList<TParagraphPreview*> previews = dialog.findChildren<TParagraphPreview*>();
    const char* captions[] = {"indentsPreviewLabel", "bordersPreviewLabel"};
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        tabs->setCurrentIndex(page);
        QCoreApplication::processEvents();
        auto* caption = dialog.findChild<QLabel*>(QLatin1String(captions[page]));
        ASSERT_TRUE(caption);
        TParagraphPreview* preview = nullptr;
        for (TParagraphPreview* p : previews)
            if (p->parentWidget() == caption->parentWidget()) preview = p;
        ASSERT_TRUE(preview);
        const int gap = preview->geometry().top() - caption->geometry().bottom();
        EXPECT_LE(gap, 16) << "caption bottom " << caption->geometry().bottom() << ", preview top " << preview->geometry().top();
        // The caption's row is no taller than its line: a taller row shows
        // as a gap above and below "Preview:".
        EXPECT_LE(caption->height(), caption->sizeHint().height() + 4);
        Snapshot(&dialog, QStringLiteral("paragraph_page%1").arg(page));
    }
}

TEST_F(RichTextWindowFit, ParagraphOnAShortScreen)
{
    // Opened by its command over a note editor, as the user opens it.
    TNoteEditor editor;
    editor.setPlainText(QStringLiteral("A note with words"));
    editor.show();
    bool came = false;
    toolbartest::WhenUp(QStringLiteral("ParagraphFrm"), [&](QWidget* up) {
        came = true;
        auto* dialog = static_cast<TParagraphFrm*>(up);
        ExpectButtonsOnAShortScreen(dialog, {dialog->okButton, dialog->cancelButton});
        Snapshot(dialog, QStringLiteral("paragraph_short"));
        dialog->cancel();
    });
    ShowParagraphDialog(&editor, &editor);
    EXPECT_TRUE(came);
}
TEST_F(RichTextWindowFit, PasteSpecial)
{
    // With every kind of text and a picture on the clipboard, the list names
    // each kind.
    auto* data = new QMimeData;
    data->setText(QStringLiteral("words"));
    data->setHtml(QStringLiteral("<b>words</b>"));
    data->setData(QStringLiteral("text/rtf"), "{\\rtf1 words}");
    data->setImageData(QImage(4, 4, QImage::Format_RGB32));
    QGuiApplication::clipboard()->setMimeData(data);
    ExpectFrameDialogFits<TPasteSpecialFrm>({297, 261});
    QGuiApplication::clipboard()->clear();
}
TEST_F(RichTextWindowFit, Background) { ExpectFrameDialogFits<TBackgroundFrm>({562, 367}); }
TEST_F(RichTextWindowFit, Hyperlink) { ExpectFrameDialogFits<THyperlinkFrm>({335, 163}); }
TEST_F(RichTextWindowFit, TextWrapping) { ExpectFrameDialogFits<TTextWrappingFrm>({561, 386}); }
TEST_F(RichTextWindowFit, Symbol)
{
    // The blocks keep their Unicode names.
    for (const TUnicodeBlock& block : UnicodeBlocks()) fixtureWords << QString::fromLatin1(block.Name);
    fixtureWords.removeFirst(); // "All" is the dialog's own word
    ExpectFrameDialogFits<TSymbolFrm>({660, 334});
}
TEST_F(RichTextWindowFit, InsertTable) { ExpectFrameDialogFits<TInsertTableFrm>({266, 130}); }
TEST_F(RichTextWindowFit, TableProperties) { ExpectFrameDialogFits<TTablePropertiesFrm>({388, 263}); }
TEST_F(RichTextWindowFit, HorizontalLine) { ExpectFrameDialogFits<THorizontalLineFrm>({266, 131}); }

TEST_F(RichTextWindowFit, AddDictionary)
{
    auto* dialog = new TAddDictionaryFrm;
    const QPointer<TAddDictionaryFrm> alive(dialog);
    ExpectFits(dialog);
    EXPECT_GE(dialog->width(), 453);
    EXPECT_GE(dialog->height(), 221);
    delete alive.data();
}

TEST_F(RichTextWindowFit, SpellingDialogs)
{
    TSpellChecker checker;
    TNoteEditor editor;
    editor.setPlainText(QStringLiteral("A note"));
    {
        SCOPED_TRACE("spell check");
        TSpellCheckDialog dialog(checker, &editor);
        ExpectFits(&dialog);
    }
    {
        SCOPED_TRACE("spelling options");
        TSpellingOptionsDialog dialog(checker);
        ExpectFits(&dialog);
    }
    {
        SCOPED_TRACE("custom dictionary");
        TCustomDictionaryDialog dialog({QStringLiteral("word")});
        ExpectFits(&dialog);
    }
    {
        SCOPED_TRACE("auto-correct options");
        TAutoCorrectOptionsDialog dialog(checker);
        ExpectFits(&dialog);
    }
    {
        SCOPED_TRACE("auto-correct exceptions");
        TAutoCorrectWordList firstLetter, initialCaps;
        TAutoCorrectExceptionsDialog dialog(firstLetter, initialCaps);
        ExpectFits(&dialog);
    }
}

} // namespace
} // namespace windowfit

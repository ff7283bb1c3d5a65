// The rich-text dialogs' shared frame and colour picker: opening through the
// frame (global pointer, ModalActive by the guarded rule, placement, release
// on close), F1 from any control, frame texts, and the colour box's menu on
// the shared 48-colour panel.
#include "app/frame/ModalActive.h"
#include "app/helpers/SharedFunctions.h"
#include "app/language/LocalizationFunctions.h"
#include "app/look/PopupMenuControlsForm.h"
#include "platform/core/ProgramFolder.h"
#include "platform/ui/ColorPopup.h"
#include "platform/ui/DrawGrid.h"
#include "platform/ui/MessageBox.h"
#include "richtext/ColorPicker.h"
#include "richtext/text/FindReplaceForm.h"
#include "richtext/text/HyperlinkForm.h"
#include "richtext/text/ParagraphForm.h"
#include "richtext/text/PasteAsForm.h"
#include "richtext/RichTextDialog.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Opens real dialogs built on TRichTextDialog, and colour boxes, then drives them with synthetic
// clicks and keys. A modal open blocks the test, so a zero timer is queued first; its lambda runs
// inside the dialog's own loop, notes what it sees in locals, and closes the dialog so that the
// checks can go on. Closing clears the dialog's global pointer at once, while the object lives
// until flushDeletes. Colour boxes work through one shared panel form that the fixture creates,
// and texts are taken from the language file installed while a widget is constructed.
class TSampleDialog;
TSampleDialog* SampleDlg = nullptr;

class TSampleDialog : public TRichTextDialog
{
public:
    explicit TSampleDialog(QWidget* parent = nullptr) : TRichTextDialog(parent, TLookSlot::HyperlinkFrm, 15)
    {
        // Ties the global pointer to this object: the tests find it set while the dialog is open
        // and null after a close or a plain delete.
        BindGlobal(SampleDlg, this);
        Box = new QLineEdit(contentPanel);
        PanelLayout()->addWidget(Box);
        AddButtonRow();
        FormCreate();
    }
    QLineEdit* Box = nullptr;
    int Applied = 0;
    // What ApplyToEditor answers; false makes OK leave the dialog open.
    bool Accept = true;

protected:
    bool ApplyToEditor() override
    {
        ++Applied;
        return Accept;
    }
};

// deleteLater() takes effect only in an event loop. The tests run none after a dialog has closed,
// so the pending deletions are delivered here.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

TEST(RichTextDialogFrame, OpeningHoldsModalActiveCentresAndReleasesOnClose)
{
    QWidget owner;
    owner.setGeometry(100, 100, 600, 400);
    owner.show();
    QTextEdit editor(&owner);

    struct Case
    {
        const char* name;
        bool modalBefore;
        bool pressOk;
    };
    // With the flag free, the dialog takes it and must give it back (false, true, false); with the
    // flag held by another, it must stay true after the close.
    for (const Case& c : {Case{"free flag, OK", false, true}, Case{"flag held by another, Cancel", true, false}}) {
        SCOPED_TRACE(c.name);
        SetModalActive(c.modalBefore);
        bool modalWhileOpen = false;
        // Becomes null when the dialog is really destroyed, which tells deletion apart from the
        // earlier clearing of SampleDlg.
        QPointer<TSampleDialog> seen;
        QPoint centreGap;
        int applied = -1;
        // Must be queued before ExecRichTextDialog, which returns only after the dialog has
        // closed. Capturing locals by reference works because they outlive that call.
        QTimer::singleShot(0, [&] {
            seen = SampleDlg;
            ASSERT_NE(SampleDlg, nullptr);
            modalWhileOpen = ModalActive();
            EXPECT_EQ(SampleDlg->Editor, &editor);
            centreGap = SampleDlg->frameGeometry().center() - owner.frameGeometry().center();
            SampleDlg->Box->setFocus();
            if (c.pressOk) {
                QTest::mouseClick(SampleDlg->okButton, Qt::LeftButton);
            } else {
                // Sent to the line edit and not to the dialog, so Esc has to pass up from a
                // focused control to close it.
                QTest::keyClick(SampleDlg->Box, Qt::Key_Escape);
            }
            applied = seen ? seen->Applied : -1;
        });
        // SampleDlg is null here; the call creates the dialog and sets the pointer before the
        // timer's lambda reads it.
        const bool ok = ExecRichTextDialog(SampleDlg, &editor, &editor);
        EXPECT_EQ(ok, c.pressOk);
        EXPECT_TRUE(modalWhileOpen);
        EXPECT_EQ(ModalActive(), c.modalBefore) << "given back only by the one who took it";
        // Centred before the window manager adds the dialog's own frame.
        EXPECT_LE(std::abs(centreGap.x()), 8);
        EXPECT_LE(std::abs(centreGap.y()), 8);
        EXPECT_EQ(applied, c.pressOk ? 1 : 0) << "Cancel and Esc never apply";
        EXPECT_EQ(SampleDlg, nullptr) << "the pointer is free as soon as the dialog closes";
        flushDeletes();
        EXPECT_TRUE(seen.isNull()) << "released after closing";
    }
    // The second case leaves the flag set, which would carry over into later tests.
    SetModalActive(false);
}

TEST(RichTextDialogFrame, EachCommandOpensItsDialogForTheEditorAndCancelChangesNothing)
{
    struct Case
    {
        const char* objectName;
        std::function<bool(QTextEdit*, QWidget*)> show;
        // Read through a function at check time, because the pointer is still null while the table
        // is built.
        std::function<QWidget*()> global;
    };
    const Case cases[] = {
        {"RVFindFrm", [](QTextEdit* e, QWidget* o) { ShowFindReplaceDialog(e, o, 1); return false; },
         [] { return static_cast<QWidget*>(RVFindFrm); }},
        {"ParagraphFrm", ShowParagraphDialog, [] { return static_cast<QWidget*>(ParagraphFrm); }},
        {"PasteSpecialFrm", ShowPasteSpecialDialog, [] { return static_cast<QWidget*>(PasteSpecialFrm); }},
        {"HyperlinkFrm", ShowHyperlinkDialog, [] { return static_cast<QWidget*>(HyperlinkFrm); }},
    };
    QWidget owner;
    owner.setGeometry(50, 50, 500, 400);
    auto* editor = new QTextEdit(&owner);
    owner.show();
    editor->setHtml(QStringLiteral("<p>alpha <b>beta</b></p><p>gamma</p>"));
    editor->selectAll();
    const QString before = editor->document()->toHtml();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objectName);
        QString seen;
        bool modal = false, editorSet = false;
        QTimer::singleShot(0, [&] {
            // The dialogs have different types, so the open one is found through Qt's active modal
            // widget and used through the common base class.
            auto* dialog = qobject_cast<TRichTextDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            seen = dialog->objectName();
            modal = ModalActive();
            editorSet = dialog->Editor == editor && c.global() == dialog;
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        EXPECT_FALSE(c.show(editor, editor));
        EXPECT_EQ(seen, c.objectName);
        EXPECT_TRUE(modal);
        EXPECT_TRUE(editorSet);
        EXPECT_FALSE(ModalActive());
        EXPECT_EQ(c.global(), nullptr);
        EXPECT_EQ(editor->document()->toHtml(), before);
        flushDeletes();
    }
}

TEST(RichTextDialogFrame, OkThatRefusesKeepsTheDialogOpen)
{
    auto* dialog = new TSampleDialog;
    dialog->Accept = false;
    dialog->show();
    // Called on a dialog opened with show(), so no modal loop is involved: a refusal must leave it
    // visible and still bound to SampleDlg.
    dialog->applyAndClose();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(SampleDlg, dialog);
    dialog->Accept = true;
    dialog->applyAndClose();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    flushDeletes();
    EXPECT_EQ(SampleDlg, nullptr);
}

TEST(RichTextDialogFrame, FindAndReplacePlacementIsTheOwnersTopLeft)
{
    QWidget owner;
    owner.setGeometry(150, 120, 700, 500);
    owner.show();
    QWidget dialog;
    dialog.resize(200, 100);
    PlaceRichTextDialog(&dialog, &owner, TDialogPlacement::AtOwnerTopLeft);
    // Compared with the frame's corner and not geometry(), so the owner's title bar and border
    // count as part of it.
    EXPECT_EQ(dialog.pos(), owner.frameGeometry().topLeft());
}

TEST(RichTextDialogFrame, F1WithAnyModifierFromAnyControlOpensTopic15)
{
    const QString page = HelpPagePath(15);
    QDir().mkpath(QFileInfo(page).path());
    ASSERT_TRUE(testsupport::writeFile(page, "<html></html>"));
    QList<QUrl> opened;
    const TUrlOpener previous = SetUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    auto* dialog = new TSampleDialog;
    dialog->show();
    for (Qt::KeyboardModifiers m : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
                                    Qt::KeyboardModifiers(Qt::ControlModifier)})
        QTest::keyClick(dialog->Box, Qt::Key_F1, m);
    // Restored before the size assertion, which can end the test early, as the opener holds a
    // reference to the local list.
    SetUrlOpener(previous);
    QFile::remove(page);
    ASSERT_EQ(opened.size(), 3);
    for (const QUrl& url : opened) EXPECT_EQ(url, QUrl::fromLocalFile(page));
    EXPECT_TRUE(dialog->isVisible()) << "F1 does not close";
    delete dialog;
    EXPECT_EQ(SampleDlg, nullptr);
}

TEST(RichTextDialogFrame, FrameTextsComeFromTheLanguageFile)
{
    SetLanguageFile(std::make_unique<TIniFile>(TIniFile::FromBytes(
        "[Buttons]\nOK=Bien\nCancel=Annuler\nNone=Aucune\n[Text Editor Toolbars]\nAutomatic=Auto\n"
        "More Colors=Plus de couleurs...\n")));
    auto* dialog = new TSampleDialog;
    TRichTextColorBox font(TColorMenuKind::FontColor), highlight(TColorMenuKind::HighlightColor);
    // Taken away before the texts are read: the widgets must have copied theirs while being
    // constructed.
    SetLanguageFile(nullptr);
    EXPECT_EQ(dialog->okButton->text(), "Bien");
    EXPECT_EQ(dialog->cancelButton->text(), "Annuler");
    EXPECT_EQ(font.CheckAction()->text(), "Auto");
    EXPECT_EQ(highlight.CheckAction()->text(), "Aucune");
    EXPECT_EQ(font.MoreColorsAction()->text(), "Plus de couleurs...") << "no second ellipsis";
    delete dialog;

    TRichTextColorBox english(TColorMenuKind::FontColor);
    // The bare "More Colors" gets the dots added, while the file's text above already had them.
    EXPECT_EQ(english.MoreColorsAction()->text(), "More Colors...");
    EXPECT_EQ(english.CheckAction()->text(), "Automatic");
}

TEST(RichTextDialogFrame, DialogTextsTakeTheLanguageFileWithColonsAndLineBreaks)
{
    SetLanguageFile(std::make_unique<TIniFile>(TIniFile::FromBytes(
        "[Find and Replace]\nText to find=Chercher\nReplace All=Tout remplacer\n"
        "[Paragraph]\nBefore=Avant:\nThick Inside=Epais\n"
        "[Text Editor Miscellaneous]\nPaste as=Coller comme\n"
        "[Hyperlinks]\nHyperlink text=Ligne un#n#rLigne deux\nFolder=Dossier\n")));
    auto* find = new TRVFindFrm;
    auto* paragraph = new TParagraphFrm;
    auto* paste = new TPasteSpecialFrm;
    auto* link = new THyperlinkFrm;
    SetLanguageFile(nullptr);
    struct Case
    {
        const char* name;
        QString shown;
        const char* expected;
    };
    // The file gives "Chercher" without a colon and the label adds one, while "Avant:" keeps its
    // own. The pair #n#r turns into "\r\n". "Thick Outside" and "Cancel" have no entry in this
    // file and stay English.
    const Case cases[] = {
        {"label gets a colon", find->findTextLabel->text(), "Chercher:"},
        {"both pages", find->replaceFindTextLabel->text(), "Chercher:"},
        {"button as given", find->replaceAllButton->text(), "Tout remplacer"},
        {"no second colon", paragraph->findChild<QLabel*>("spaceBeforeLabel")->text(), "Avant:"},
        {"list item", paragraph->borderTypeCombo->itemText(4), "Epais"},
        {"english default", paragraph->borderTypeCombo->itemText(5), "Thick Outside"},
        {"paste label", paste->pasteAsLabel->text(), "Coller comme:"},
        {"line break", link->explanationLabel->text(), "Ligne un\r\nLigne deux"},
        {"ellipsis added", link->folderAction->text(), "Dossier..."},
        {"frame button", link->cancelButton->text(), "Cancel"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.shown, QString::fromUtf8(c.expected)) << c.name;
    for (QWidget* w : std::initializer_list<QWidget*>{find, paragraph, paste, link}) delete w;
}

// Creates the one panel form that the colour boxes reach through the global PopupMenuControlsFrm,
// and puts back the colour dialog hook that a test may replace.
class ColorPickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(PopupMenuControlsFrm, nullptr);
        panels = std::make_unique<TPopupMenuControlsFrm>();
        m_savedDialog = TColorBox::MoreColorsDialog();
    }
    void TearDown() override
    {
        // A replaced hook holds references to the test's locals, so it must not outlive the test.
        TColorBox::MoreColorsDialog() = m_savedDialog;
        panels.reset();
    }
    // Looks inside this box's menu, so call it once OpenColorMenu has put the shared panel there.
    static TColorsPopupPanel* panelOf(TRichTextColorBox& box) { return box.ColorMenu()->findChild<TColorsPopupPanel*>(); }
    static void clickCell(TDrawGrid* grid, int col, int row)
    {
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(col, row).center());
    }

    std::unique_ptr<TPopupMenuControlsFrm> panels;

private:
    TColorBox::TMoreColorsDialog m_savedDialog;
};

// The table index is row * 8 + col: column 7 of row 4 gives 39 and column 3 of row 2 gives 19. The
// standard grid follows on from 40, so its column 7 gives 47, the last of the 48.
TEST_F(ColorPickerTest, CellsOfBothGridsGiveTheirTableColourToTheBoxWhoseMenuIsOpen)
{
    QWidget window;
    auto* border = new TRichTextColorBox(TColorMenuKind::FontColor, &window);
    auto* background = new TRichTextColorBox(TColorMenuKind::HighlightColor, &window);
    window.show();
    struct Case
    {
        bool standardGrid;
        int col, row, index;
    };
    for (const Case& c : {Case{false, 0, 0, 0}, Case{false, 7, 4, 39}, Case{false, 3, 2, 19}, Case{true, 0, 0, 40},
                          Case{true, 7, 0, 47}}) {
        SCOPED_TRACE(c.index);
        // The other box used the shared panel last: its colour must not move.
        background->OpenColorMenu();
        background->ColorMenu()->close();
        const TColor backgroundBefore = background->Color();
        border->SetMixed(true);
        border->OpenColorMenu();
        ASSERT_TRUE(border->ColorMenu()->isVisible());
        EXPECT_EQ(PopupMenuControlsFrm->ActivePopupMenu.data(), border->ColorMenu());
        TColorsPopupPanel* panel = panelOf(*border);
        ASSERT_NE(panel, nullptr);
        clickCell(c.standardGrid ? panel->StandardColorsDrawGrid : panel->ColorsDrawGrid, c.col, c.row);
        EXPECT_EQ(border->Color(), PopupColorTable[c.index]);
        EXPECT_FALSE(border->Mixed()) << "a choice clears the mixed flag";
        EXPECT_FALSE(border->ColorMenu()->isVisible());
        EXPECT_EQ(background->Color(), backgroundBefore);
    }
}

TEST_F(ColorPickerTest, CheckButtonShowsAndSetsAutomaticOrNone)
{
    struct Case
    {
        TColorMenuKind kind;
        TColor special;
    };
    // The special colour depends on the kind: Automatic stands for clWindowText in a font box,
    // None for clNone in a highlight box.
    for (const Case& c : {Case{TColorMenuKind::FontColor, clWindowText}, Case{TColorMenuKind::HighlightColor, clNone}}) {
        TRichTextColorBox box(c.kind);
        box.show();
        box.SetColor(clRed);
        box.OpenColorMenu();
        EXPECT_FALSE(box.CheckAction()->isChecked());
        box.ColorMenu()->close();
        box.SetColor(c.special);
        // The menu is reopened after the colour change, since the pressed state and SelectedColor
        // are checked for a fresh opening.
        box.OpenColorMenu();
        EXPECT_TRUE(box.CheckAction()->isChecked()) << "the special colour shows its button pressed";
        EXPECT_EQ(PopupMenuControlsFrm->SelectedColor, c.special);
        box.ColorMenu()->close();
        box.SetColor(clRed);
        QList<TColor> chosen;
        QObject::connect(&box, &TRichTextColorBox::ColorChosen, [&](TColor col) { chosen << col; });
        box.CheckAction()->trigger();
        EXPECT_EQ(box.Color(), c.special);
        // A list and not a single value, so a second signal for the same choice would fail.
        EXPECT_EQ(chosen, QList<TColor>{c.special});
    }
}

TEST_F(ColorPickerTest, MoreColorsStartsAtTheBoxColourAndCancelKeepsIt)
{
    TRichTextColorBox box(TColorMenuKind::HighlightColor);
    box.SetColor(RGBColor(1, 2, 3));
    TColor offered = clNone;
    std::optional<TColor> answer = RGBColor(10, 20, 30);
    // Captures answer by reference, so resetting it later turns the same hook into a cancelled
    // dialog.
    TColorBox::MoreColorsDialog() = [&](QWidget*, TColor current) {
        offered = current;
        return answer;
    };
    box.SetMixed(true);
    box.MoreColorsAction()->trigger();
    EXPECT_EQ(offered, RGBColor(1, 2, 3));
    EXPECT_EQ(box.Color(), RGBColor(10, 20, 30));
    EXPECT_FALSE(box.Mixed());
    answer.reset();
    box.SetMixed(true);
    box.MoreColorsAction()->trigger();
    EXPECT_EQ(box.Color(), RGBColor(10, 20, 30)) << "a cancelled colour dialog changes nothing";
    // Mixed was set again before the cancel and must survive it, whereas the accepted choice
    // cleared it.
    EXPECT_TRUE(box.Mixed());
}

} // namespace

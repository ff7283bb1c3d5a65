// The keyboard panel of the print document window: in both status bars next
// to the document state, showing the locks in whichever bar the interface
// style shows, and the Insert key switching "INS" and "OVR" together with the
// editor's typing over the text.
#include "app/look/SkinPalette.h"
#include "app/look/WindowLook.h"
#include "platform/desktop/KeyboardState.h"
#include "platform/desktop/KeyboardStatePanel.h"
#include "platform/ui/MessageBox.h"
#include "printing/PageSetupForm.h"
#include "printing/PrintDocumentWindow.h"
#include "richtext/NoteEditor.h"
#include "support/KeyboardPanelTestSupport.h"
#include "support/TestEnv.h"

#include <QImage>
#include <QLabel>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <utility>

namespace {

using keyboardtest::DarkestLightness;
using keyboardtest::Expected;
using Shown = keyboardtest::PanelState;

Shown ShownBy(const TKeyboardStatePanel* panel) { return keyboardtest::StateOf(*panel); }

class PrintKeyboardPanel : public ::testing::Test
{
protected:
    PrintKeyboardPanel()
    {
        ReloadSharedPrintSettings();
        keys.SetOverwrite(false);
        TPrintPreviewFrm1::MainWindowLook = [this] { return look; };
    }
    ~PrintKeyboardPanel() override
    {
        delete PrintPreviewFrm1;
        TPrintPreviewFrm1::MainWindowLook = nullptr;
        keys.SetOverwrite(false);
    }

    // A filled, active window whose editor has the focus, caret at the start.
    TPrintPreviewFrm1& Open(const QString& text = QStringLiteral("Dentist"))
    {
        QTextDocument doc;
        doc.setPlainText(text);
        EXPECT_TRUE(ShowDocumentInPrintWindow(doc));
        TPrintPreviewFrm1& w = *PrintPreviewFrm1;
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        w.Editor()->setFocus();
        QCoreApplication::processEvents();
        return w;
    }
    // The names of a status bar's document state label and keyboard panel.
    static std::pair<QString, QString> PartNamesOf(const QStatusBar* bar)
    {
        if (bar->objectName() == QLatin1String("ribbonStatusBar"))
            return {QStringLiteral("ribbonStateLabel"), QStringLiteral("ribbonKeysPanel")};
        return {QStringLiteral("stateLabel"), QStringLiteral("keysPanel")};
    }
    static TKeyboardStatePanel* PanelOf(const QStatusBar* bar)
    {
        return bar->findChild<TKeyboardStatePanel*>(PartNamesOf(bar).second);
    }
    static TKeyboardStatePanel* VisiblePanel(const TPrintPreviewFrm1& w)
    {
        return PanelOf(w.standardStatusBar->isVisible() ? w.standardStatusBar : w.ribbonStatusBar);
    }
    // A key as the platform delivers it, through the window.
    static void Press(TPrintPreviewFrm1& w, Qt::Key key) { QTest::keyClick(w.windowHandle(), key); }
    static void Type(TPrintPreviewFrm1& w, char c) { QTest::keyClick(w.windowHandle(), c); }

    testsupport::ScopedTestHome home;
    MessageAnswerer boxes;
    LockKeysOverride locks;
    KeyboardState& keys = KeyboardState::Instance();
    TPrintWindowLook look;
};

TEST_F(PrintKeyboardPanel, BothStatusBarsHaveItAfterTheDocumentState)
{
    // A light window colour, as the skins give it.
    const TColor savedFormColor = PaletteFormColor;
    PaletteFormColor = 0xF0F0F0;
    const auto restore = qScopeGuard([&] { PaletteFormColor = savedFormColor; });
    locks.Set({true, false, true});
    TPrintPreviewFrm1& w = Open();
    for (const QStatusBar* bar : {w.standardStatusBar, w.ribbonStatusBar}) {
        SCOPED_TRACE(bar->objectName().toStdString());
        const TKeyboardStatePanel* keysPanel = PanelOf(bar);
        const auto* statePanel = bar->findChild<QLabel*>(PartNamesOf(bar).first);
        ASSERT_TRUE(keysPanel);
        ASSERT_TRUE(statePanel);
        EXPECT_EQ(keysPanel->parentWidget(), bar);
        EXPECT_EQ(statePanel->text(), "Ready");
        if (bar->isVisible()) {
            EXPECT_GT(keysPanel->geometry().left(), statePanel->geometry().right());
            EXPECT_EQ(ShownBy(keysPanel), Expected({true, false, true}, false));
            // In the window's own colours too, NUM (off) is drawn lighter than CAPS.
            const QList<QLabel*> lights = keysPanel->Indicators();
            EXPECT_GT(DarkestLightness(lights[1]), DarkestLightness(lights[0]) + 40);
        }
    }
}

TEST_F(PrintKeyboardPanel, TheBarAStyleChangeShowsCarriesTheCurrentLocks)
{
    struct Step
    {
        TPrintWindowStyle style;
        TLockKeys locks; // changed while the other bar was shown
        bool ribbonBar;
    } steps[] = {
        {TPrintWindowStyle::Standard, {}, false},
        {TPrintWindowStyle::Ribbon, {true, false, false}, true},
        {TPrintWindowStyle::Standard, {false, true, true}, false},
        {TPrintWindowStyle::Mixed, {true, true, false}, true},
    };
    look = {steps[0].style, QStringLiteral("Office2007Blue")};
    TPrintPreviewFrm1& w = Open();
    for (const Step& s : steps) {
        SCOPED_TRACE(int(s.style));
        locks.Set(s.locks);
        look.Style = s.style;
        ApplySkinToOpenForms();
        EXPECT_EQ(w.ribbonStatusBar->isVisible(), s.ribbonBar);
        EXPECT_EQ(w.standardStatusBar->isVisible(), !s.ribbonBar);
        // Shown again: read at once, not at the next tick of its timer.
        EXPECT_EQ(ShownBy(VisiblePanel(w)), Expected(s.locks, false));
    }
}

TEST_F(PrintKeyboardPanel, InsertSwitchesOvrAndTheEditorTypesOverTheText)
{
    struct Step
    {
        Qt::Key insert; // Qt::Key_unknown: none
        char typed;
        bool overwrite;
        const char* text;
    } steps[] = {
        {Qt::Key_unknown, 'A', false, "ADentist"},
        {Qt::Key_Insert, 'M', true, "AMentist"},
        {Qt::Key_unknown, 'O', true, "AMOntist"},
        {Qt::Key_Insert, 'x', false, "AMOxntist"},
    };
    for (TPrintWindowStyle style : {TPrintWindowStyle::Standard, TPrintWindowStyle::Ribbon}) {
        SCOPED_TRACE(int(style));
        look = {style, QStringLiteral("Office2007Blue")};
        TPrintPreviewFrm1& w = Open();
        EXPECT_EQ(ShownBy(VisiblePanel(w)), Expected({}, false));
        for (const Step& s : steps) {
            SCOPED_TRACE(s.text);
            if (s.insert != Qt::Key_unknown) Press(w, s.insert);
            EXPECT_EQ(ShownBy(VisiblePanel(w)), Expected({}, s.overwrite));
            EXPECT_EQ(w.Editor()->overwriteMode(), s.overwrite);
            Type(w, s.typed);
            EXPECT_EQ(w.Document()->toPlainText().toStdString(), s.text);
        }
        delete &w;
    }
}

TEST_F(PrintKeyboardPanel, ANewWindowStartsInTheModeTheLastInsertLeft)
{
    TPrintPreviewFrm1* w = &Open();
    Press(*w, Qt::Key_Insert);
    delete w;

    w = &Open(QStringLiteral("Dentist"));
    EXPECT_TRUE(w->Editor()->overwriteMode());
    EXPECT_EQ(ShownBy(VisiblePanel(*w)), Expected({}, true));
    Type(*w, 'P');
    EXPECT_EQ(w->Document()->toPlainText().toStdString(), "Pentist");
}

} // namespace

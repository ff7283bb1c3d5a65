// Small dialogs and windows of their own, each whole on the screen with
// every text shown: go to date, find, the password prompt, the missing
// program window, the bar customising window and its name dialog, the
// splash and the shared popup panels.
#include "WindowFitSupport.h"

#include "app/frame/SplashScreenForm.h"
#include "app/look/PopupMenuControlsForm.h"
#include "app/look/PopupPanels.h"
#include "app/settings/DialogSettings.h"
#include "desktop/MissingProgramWindow.h"
#include "entries/FindForm.h"
#include "entries/GoToDateForm.h"
#include "platform/ui/PaintBox.h"
#include "platform/ui/ToolbarCustomizeForm.h"
#include "platform/ui/ToolbarTestSupport.h"
#include "store/PasswordForm.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <functional>
#include <memory>

namespace windowfit {
namespace {

using WindowFit = WindowFitTest;

TEST_F(WindowFit, GoToDate)
{
    auto dialog = std::make_unique<TGoToDateFrm>();
    ExpectFits(dialog.get());
}

// The dialogs with a design size at 100%: it is the least they open at.
TEST_F(WindowFit, DialogsOpenAtLeastAtTheirDesignSize)
{
    TSearchSettings search;
    const struct
    {
        const char* name;
        std::function<QWidget*()> open;
        QSize design; // client area, without the ribbon strip
    } windows[] = {
        {"find", [&] { return new TFindFrm(search, false); }, {359, 342}},
        {"password prompt", [] { return new TPasswordFrm; }, {280, 119}},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        QWidget* window = w.open();
        const QPointer<QWidget> alive(window);
        ExpectFits(window);
        Snapshot(window, QString::fromLatin1(w.name).replace(QLatin1Char(' '), QLatin1Char('_')));
        EXPECT_GE(window->width(), w.design.width());
        EXPECT_GE(window->height(), w.design.height());
        closeWindow(window);
        delete alive.data();
    }
}

// Both siblings: their names make the texts of different lengths.
TEST_F(WindowFit, MissingProgram)
{
    for (const char* sibling : {"Pellmarch", "Dunmarrow"}) {
        SCOPED_TRACE(sibling);
        auto* window = new TProgramFrm;
        window->SiblingName = QString::fromLatin1(sibling);
        window->Localize();
        window->adjustSize();
        ExpectFits(window);
        Snapshot(window, QStringLiteral("missing_program_%1").arg(QString::fromLatin1(sibling)));
        closeWindow(window);
    }
}

// The customising window and the name dialog its New command opens, with
// their texts from the language file as the main window gives them.
TEST_F(WindowFit, ToolbarCustomizing)
{
    SetToolbarTextSource([](const QString& section, const QString& key, const QString& english) {
        return Translate(section, key, english);
    });
    struct ResetSource
    {
        ~ResetSource() { SetToolbarTextSource(nullptr); }
    } reset;
    toolbartest::TBarWindow bars;
    // The commands and bars named as the program names them in the language
    // of the run, with the longest Russian command names among them.
    const auto named = [](const QString& english) {
        return TranslateRaw(QStringLiteral("Toolbars"), english,
                            TranslateRaw(QStringLiteral("Text Editor Toolbars"), english, english));
    };
    for (QAction* action : bars.actions) action->setText(named(action->text()));
    bars.action("Find")->setText(named(QStringLiteral("Non-printing Characters")));
    bars.action("Paste")->setText(named(QStringLiteral("Paste Special")));
    bars.standard->setWindowTitle(named(QStringLiteral("Standard")));
    bars.format->setWindowTitle(named(QStringLiteral("Format")));
    TToolbarCustomizeForm form(bars.owner, bars.actions, &bars.window);
    // Laid out in columns: the lists of commands, the arrows that move a
    // command, then the chosen bar's box and list; Tab reads each column
    // whole, left to right, as the commands flow.
    ExpectFits(&form, testsupport::TReadingOrder::Columns);
    Snapshot(&form, QStringLiteral("toolbar_customizing"));

    QStringList nameDialogProblems;
    bool nameDialogShown = false;
    toolbartest::WhenUp("ToolbarNameDialog", [&](QWidget* dialog) {
        nameDialogShown = true;
        WaitForTheFrame(dialog);
        nameDialogProblems = testsupport::WindowFitProblems(dialog);
        Snapshot(dialog, QStringLiteral("toolbar_name"));
        static_cast<QDialog*>(dialog)->reject();
    });
    form.findChild<QPushButton*>(QStringLiteral("NewButton"))->click();
    EXPECT_TRUE(nameDialogShown);
    EXPECT_TRUE(nameDialogProblems.isEmpty()) << qPrintable(nameDialogProblems.join(QLatin1Char('\n')));
}

TEST_F(WindowFit, Splash)
{
    ShowSplashScreen();
    ASSERT_NE(SplashScreenFrm, nullptr);
    EXPECT_EQ(SplashScreenFrm->size(), QSize(TSplashScreenFrm::PictureWidth, TSplashScreenFrm::PictureHeight));
    EXPECT_EQ(testsupport::ScreenFitProblem(SplashScreenFrm), QString());
    const QRect area = SplashScreenFrm->screen()->availableGeometry();
    EXPECT_LE((SplashScreenFrm->geometry().center() - area.center()).manhattanLength(), 2) << "in the middle";
    Snapshot(SplashScreenFrm, QStringLiteral("splash"));
    FreeSplashScreen();
}

// The headings of the shared popup panels, drawn rather than shown by
// labels: each panel is wide enough for its heading in bold.
TEST_F(WindowFit, PopupPanelHeadings)
{
    TPopupMenuControlsFrm controls;
    QMenu menu;
    auto* colors = static_cast<TColorsPopupPanel*>(controls.CreatePanel(TPopupPanelKind::Colors, &menu));
    auto* table = static_cast<TTablePopupPanel*>(controls.CreatePanel(TPopupPanelKind::Table, &menu));
    auto* categories = static_cast<TPicturePopupPanel*>(controls.CreatePanel(TPopupPanelKind::Categories, &menu));
    auto* folders = static_cast<TPicturePopupPanel*>(controls.CreatePanel(TPopupPanelKind::Folders, &menu));
    const QString largestTable = controls.TableSizeText
        + QStringLiteral(" %1x%2").arg(TPopupMenuControlsFrm::TableColumns).arg(TPopupMenuControlsFrm::TableRows);
    const struct
    {
        const char* name;
        TPaintBox* heading;
        QString text;
    } headings[] = {
        {"colours", colors->ColorsHeaderPB, colors->ColorsHeaderPB->Hint()},
        {"standard colours", colors->StandardColorsHeaderPB, colors->StandardColorsHeaderPB->Hint()},
        {"insert table", table->TableHeaderPB, controls.InsertTableText},
        {"table size under the pointer", table->TableHeaderPB, largestTable},
        {"categories", categories->HeaderPB, categories->HeaderPB->Hint()},
        {"folders", folders->HeaderPB, folders->HeaderPB->Hint()},
    };
    for (const auto& h : headings) {
        SCOPED_TRACE(h.name);
        ASSERT_FALSE(h.text.isEmpty());
        QFont bold = h.heading->font();
        bold.setBold(true);
        const int needed = 10 + QFontMetrics(bold).horizontalAdvance(h.text); // drawn 10 pixels in
        EXPECT_LE(needed, h.heading->width()) << qPrintable(h.text);
    }
}

} // namespace
} // namespace windowfit

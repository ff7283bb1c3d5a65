#include "app/look/CommandIcons.h"

#include "app/look/DrawnIcon.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QStandardPaths>
#include <QStringList>

namespace {

// The theme that ships with the program (Debian's breeze-icon-theme).
constexpr auto kProgramIconTheme = "breeze";

// Commands by the object names of their actions (the names the bars, the
// language files and the stored layouts know them by) and the standard names
// of their pictures.
struct TThemedCommand
{
    const char* command;
    const char* icon;
};

const TThemedCommand kThemedCommands[] = {
    // Entries.
    {"dxBarButtonNew", "appointment-new"},
    {"dxBarButtonEdit", "document-edit"},
    {"dxBarButtonDelete", "edit-delete"},
    {"dxBarButtonRCut", "edit-cut"},
    {"dxBarButtonRCopy", "edit-copy"},
    {"dxBarButtonRPaste", "edit-paste"},
    {"dxBarButtonMarkCompleted", "task-complete"},
    {"dxBarButtonShowCompleted", "view-task"},
    // File.
    {"dxBarButtonFind", "edit-find"},
    {"dxBarButtonBackup", "backup"},
    {"dxBarButtonRestore", "document-revert"},
    {"dxBarButtonImport", "document-import"},
    {"dxBarButtonExport", "document-export"},
    {"dxBarButtonPrint", "document-print"},
    {"dxBarButtonHide", "window-minimize"},
    {"dxBarButtonExit", "application-exit"},
    {"dxBarButtonOpenCalendar", "document-open"},
    // View and Go.
    {"dxBarButtonColorScheme", "color-management"},
    {"dxBarButtonLeftAlign", "view-split-left-right"},
    {"dxBarButtonRightAlign", "view-split-left-right"},
    {"dxBarButtonFloatingPanel", "window-pin"},
    {"dxBarButtonGoToToday", "go-jump-today"},
    {"dxBarButtonGoToTodayTray", "go-jump-today"},
    {"dxBarButtonGoToDate", "go-jump"},
    {"dxBarButtonGoToDateTray", "go-jump"},
    {"dxBarButtonVisible", "view-visible"},
    {"dxBarButtonAboveRibbon", "arrow-up"},
    {"dxBarButtonBelowRibbon", "arrow-down"},
    {"dxBarButtonMinimizedRibbon", "collapse-all"},
    {"dxBarButtonCustomize", "configure-toolbars"},
    // Tools and Help.
    {"dxBarButtonOptions", "configure"},
    {"dxBarButtonAutoSpell", "tools-check-spelling"},
    {"dxBarButtonSpellingOptions", "tools-check-spelling"},
    {"dxBarButtonAutoCorrectOptions", "autocorrection"},
    {"dxBarButtonAddDictionary", "list-add"},
    {"dxBarButtonContents", "help-contents"},
    {"dxBarButtonTipOfTheDay", "help-hint"},
    {"dxBarButtonHomepage", "go-home"},
    {"dxBarButtonCheckUpdates", "system-software-update"},
    {"dxBarButtonUpdates", "mail-message"},
    {"dxBarButtonAbout", "help-about"},
    // The print window and the note's popup menus.
    {"dxBarButtonFirst", "go-first"},
    {"dxBarButtonPrevious", "go-previous"},
    {"dxBarButtonNext", "go-next"},
    {"dxBarButtonLast", "go-last"},
    {"dxBarButtonPageSetup", "document-properties"},
    {"ActionPageSetup1", "document-properties"},
    {"ActionPrintPreview1", "document-print-preview"},
    {"dxBarButtonClose", "window-close"},
    {"dxBarButtonRTFCopy", "edit-copy"},
    {"dxBarButtonRTFSelectAll", "edit-select-all"},
    {"dxBarButtonRTFSaveToFile", "document-save-as"},
    {"dxBarButtonRTFSavePicture", "document-save-as"},
    {"dxBarButtonSaveBackground", "document-save-as"},
    {"dxBarButtonInsertTable", "insert-table"},
    {"dxBarButtonTable", "insert-table"},
    {"dxBarButtonFontColor", "format-text-color"},
    {"dxBarButtonHighlight", "format-fill-color"},
    {"dxBarButtonCellColor", "format-fill-color"},
    {"dxBarButtonLineSpacing", "format-line-spacing-normal"},
    // The print window's sub-menus, which its ribbon shows as drop-down buttons.
    {"dxBarSubItemLineSpacing", "format-line-spacing-normal"},
    {"dxBarSubItemLanguage", "languages"},
    {"dxBarSubItemInsertRC", "edit-table-insert-row-below"},
    {"dxBarSubItemDeleteRC", "edit-table-delete-row"},
    {"dxBarSubItemSplit", "edit-table-cell-split"},
    {"dxBarSubItemVerticalAligment", "align-vertical-center"},
    {"dxBarSubItemCellBorders", "format-border-set-all"},
    // The rich-text commands.
    {"rvActionUndo1", "edit-undo"},
    {"rvActionRedo1", "edit-redo"},
    {"rvActionCut1", "edit-cut"},
    {"rvActionCopy1", "edit-copy"},
    {"rvActionPaste1", "edit-paste"},
    {"rvActionPasteSpecial1", "edit-paste"},
    {"rvActionSelectAll1", "edit-select-all"},
    {"rvActionFind1", "edit-find"},
    {"rvActionFindNext1", "go-down-search"},
    {"rvActionReplace1", "edit-find-replace"},
    {"rvActionPrint1", "document-print"},
    {"rvActionPrintDescription1", "document-print"},
    {"rvActionPPSave1", "document-save"},
    {"rvActionPPSaveAs1", "document-save-as"},
    {"rvActionInsertPicture1", "insert-image"},
    {"rvActionInsertHyperlink1", "insert-link"},
    {"rvActionInsertHyperlink2", "insert-link"},
    {"rvActionInsertTable1", "insert-table"},
    {"rvActionInsertFile1", "insert-text"},
    {"rvActionInsertDate1", "view-calendar-day"},
    {"rvActionInsertTime1", "view-calendar-time-spent"},
    {"rvActionInsertDateTime1", "view-calendar"},
    {"rvActionInsertPageBreak1", "insert-page-break"},
    {"rvActionRemovePageBreak1", "edit-delete"},
    {"rvActionHorizontalLine1", "insert-horizontal-rule"},
    {"rvActionSymbol1", "draw-text"},
    {"rvActionFonts1", "preferences-desktop-font"},
    {"rvActionParagraph1", "format-indent-more"},
    {"rvActionVAlign1", "text-wrap"},
    {"rvActionBackground1", "fill-color"},
    {"rvActionFontColor1", "format-text-color"},
    {"rvActionHighlight1", "format-fill-color"},
    {"rvActionCellColor1", "format-fill-color"},
    {"rvActionCharCase1", "format-text-capitalize"},
    {"rvActionCheckBox1", "checkbox"},
    {"rvActionSpellChecking1", "tools-check-spelling"},
    {"rvActionAddDictionary1", "list-add"},
    {"rvActionShowSpecialCharacters1", "format-text-symbol"},
    {"rvActionLineSpacing100", "format-line-spacing-normal"},
    {"rvActionLineSpacing100Main", "format-line-spacing-normal"},
    {"rvActionLineSpacing150", "format-line-spacing-double"},
    {"rvActionLineSpacing200", "format-line-spacing-double"},
    {"rvActionSplitHorizontally1", "view-split-top-bottom"},
    {"rvActionSplitVertically1", "view-split-left-right"},
    {"rvActionTableCellAllBorders1", "format-border-set-all"},
    {"rvActionTableCellNoBorders1", "format-border-set-none"},
    {"rvActionTableCellTopBorder1", "format-border-set-top"},
    {"rvActionTableCellBottomBorder1", "format-border-set-bottom"},
    {"rvActionTableCellLeftBorder1", "format-border-set-left"},
    {"rvActionTableCellRightBorder1", "format-border-set-right"},
    {"rvActionTableCellVAlignTop1", "align-vertical-top"},
    {"rvActionTableCellVAlignMiddle1", "align-vertical-center"},
    {"rvActionTableCellVAlignBottom1", "align-vertical-bottom"},
    {"rvActionTableDeleteCols1", "edit-table-delete-column"},
    {"rvActionTableDeleteRows1", "edit-table-delete-row"},
    {"rvActionTableInsertColRight1", "edit-table-insert-column-right"},
    {"rvActionTableInsertRowsBelow1", "edit-table-insert-row-below"},
    {"rvActionTableMergeCells1", "edit-table-cell-merge"},
    {"rvActionTableGrid1", "show-grid"},
    {"rvActionTableProperties1", "document-properties"},
};

// A window outline on the 16 x 16 grid, with its title strip.
void drawWindowFrame(QPainter& p, const QColor& ink)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.fillRect(QRectF(1.5, 1.5, 13, 2.5), ink);
}

// The three interface styles: a menu bar and two toolbars; a tall ribbon of
// groups; ribbon tabs over toolbars.
void drawStandardStyle(QPainter& p, const QColor& ink)
{
    drawWindowFrame(p, ink);
    p.drawLine(QPointF(3, 5.5), QPointF(13, 5.5));
    for (double x = 3; x < 13; x += 2.5) p.fillRect(QRectF(x, 7, 1.5, 1.5), ink);
    for (double x = 3; x < 10; x += 2.5) p.fillRect(QRectF(x, 9.5, 1.5, 1.5), ink);
}

void drawRibbonStyle(QPainter& p, const QColor& ink)
{
    drawWindowFrame(p, ink);
    p.drawRect(QRectF(3, 5.5, 4, 5));
    p.drawRect(QRectF(8.5, 5.5, 4.5, 5));
}

void drawMixedStyle(QPainter& p, const QColor& ink)
{
    drawWindowFrame(p, ink);
    p.drawLine(QPointF(3, 5.5), QPointF(6, 5.5));
    p.drawLine(QPointF(7.5, 5.5), QPointF(10.5, 5.5));
    for (double x = 3; x < 13; x += 2.5) p.fillRect(QRectF(x, 7.5, 1.5, 1.5), ink);
}

// A sibling program: its initial on a rounded tile.
TIconDrawing siblingTile(QChar initial)
{
    return [initial](QPainter& p, const QColor& ink) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(QPen(ink, 1.0));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
        QFont font;
        font.setPixelSize(10);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(1.5, 1.5, 13, 13), Qt::AlignCenter, QString(initial));
    };
}

TIconDrawing drawnCommand(const QString& name)
{
    if (name == QLatin1String("dxBarButtonStandard")) return drawStandardStyle;
    if (name == QLatin1String("dxBarButtonRibbon")) return drawRibbonStyle;
    if (name == QLatin1String("dxBarButtonMixed")) return drawMixedStyle;
    if (name == QLatin1String("dxBarButtonPellmarch")) return siblingTile(QLatin1Char('P'));
    if (name == QLatin1String("dxBarButtonDunmarrow")) return siblingTile(QLatin1Char('D'));
    return {};
}

} // namespace

void UseProgramIconTheme()
{
    // Platforms without a desktop theme (offscreen, a bare X server) give Qt
    // no place to look for themes; the freedesktop places are the ones.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = dir + QLatin1String("/icons");
        if (!paths.contains(icons)) paths << icons;
    }
    QIcon::setThemeSearchPaths(paths);
    QIcon::setFallbackThemeName(QString::fromLatin1(kProgramIconTheme));
    // Without a desktop theme (a plain X session, or Qt's own "hicolor"), the
    // program's theme is the theme: hicolor holds almost no action pictures.
    const QString desktopTheme = QIcon::themeName();
    if (desktopTheme.isEmpty() || desktopTheme == QLatin1String("hicolor"))
        QIcon::setThemeName(QString::fromLatin1(kProgramIconTheme));
}

QIcon CommandIcon(const QString& commandName)
{
    // A ribbon's large twin of a bar button shows the same picture.
    QString name = commandName;
    name.replace(QLatin1String("dxBarLargeButton"), QLatin1String("dxBarButton"));
    for (const TThemedCommand& row : kThemedCommands) {
        if (name == QLatin1String(row.command)) return QIcon::fromTheme(QString::fromLatin1(row.icon));
    }
    if (TIconDrawing draw = drawnCommand(name)) return DrawnIcon(std::move(draw));
    return {};
}

void SetCommandIcons(QObject* root)
{
    if (!root) return;
    QList<QAction*> actions = root->findChildren<QAction*>();
    if (auto* action = qobject_cast<QAction*>(root)) actions.prepend(action);
    for (QAction* action : actions) {
        if (!action->icon().isNull()) continue;
        if (const QIcon icon = CommandIcon(action->objectName()); !icon.isNull()) action->setIcon(icon);
    }
    // Sub-menus (the Language drop-down among them) show their picture
    // through the menu, which carries the name.
    for (QMenu* menu : root->findChildren<QMenu*>()) {
        if (!menu->icon().isNull()) continue;
        if (const QIcon icon = CommandIcon(menu->objectName()); !icon.isNull()) menu->setIcon(icon);
    }
}

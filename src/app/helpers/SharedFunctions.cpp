/*
 * Serves windows with message checks, URL opening and adjustments to the main window's grid,
 * navigator and ribbon. URLs pass through a replaceable opener, the one piece of state kept here;
 * when it is empty, the desktop's opener is started and may report a failure later through a
 * callback. OpenDocument sorts a target by its scheme and asks the user where needed before it
 * passes the URL on. The date checks show their own message and return false, so the caller only
 * has to stop. The remaining helpers work through the interfaces they are given and, where they
 * take a pointer, accept null.
 */
#include "app/helpers/SharedFunctions.h"

#include "app/language/LocalizationFunctions.h"
#include "app/language/RowTexts.h"
#include "app/frame/ModalActive.h"
#include "platform/core/ProgramFolder.h"
#include "platform/shell/WatchedPrograms.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/MessageBox.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QWidget>

namespace {

// The slot is created at the first call, so it exists however early a caller comes. It is returned
// by reference because SetUrlOpener replaces its content; an empty function means the desktop's
// opener is used.
TUrlOpener& urlOpener()
{
    static TUrlOpener opener;
    return opener;
}

// Schemes that OpenDocument opens without a question. Adding one here removes the confirmation for
// it.
bool isDirectScheme(const QString& scheme)
{
    return scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 ||
           scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ||
           scheme.compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0;
}

bool userAgreesToOpen(const QString& what, QWidget* owner)
{
    // The guard lives until the function returns, so it covers the whole time the question is
    // open. Any answer other than mrYes counts as a refusal.
    GuardedModal modal;
    return ShowMessage(TPlatformMessage(RowTexts::ConfirmOpen, {what}).Text(), ProductName,
                       TMsgIcon::Question, mbYesNo, owner, mrNo) == mrYes;
}

void reportUnopened(const QUrl& url)
{
    // A local file is shown as a plain path; for other addresses toDisplayString leaves out a
    // password contained in the URL.
    const QString address = url.isLocalFile() ? url.toLocalFile() : url.toDisplayString();
    ShowMessage(MessageText(TText::CannotOpenAddress, address), ProductName, TMsgIcon::Warning, mbOK);
}

// The desktop's opener (xdg-open) runs apart from the program and ends with an
// error when no program takes the address (no browser or mail program is
// installed). Nothing else would show then, so `failed` tells the user. It
// may still run (with the browser it started) when the program ends: it is
// then left to run on, and tells nothing any more.
bool openWithDesktop(const QUrl& url, const std::function<void()>& failed)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        // Without xdg-open Qt's own opener is tried. Its result is known at once, so the failure
        // is reported before returning.
        if (QDesktopServices::openUrl(url)) return true;
        failed();
        return false;
    }
    // The address is passed as one argument, percent-encoded unless it is a local path. The true
    // returned below means only that the start was handed over: a later failure arrives through
    // `failed`, not through the result.
    StartWatchedProgram(opener, {url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)}, failed);
    return true;
}

// Re-attaches the ribbon's after-reset handler however the repair ends.
struct AfterResetDetached
{
    IRibbonBars& ribbon;
    // The ribbon is held by reference and must outlive this object, whose destructor calls it
    // again.
    explicit AfterResetDetached(IRibbonBars& r) : ribbon(r) { ribbon.SetAfterResetHandlerAttached(false); }
    ~AfterResetDetached() { ribbon.SetAfterResetHandlerAttached(true); }
};

} // namespace

TUrlOpener SetUrlOpener(TUrlOpener opener)
{
    TUrlOpener previous = std::move(urlOpener());
    urlOpener() = std::move(opener);
    return previous;
}

bool OpenUrlExternally(const QUrl& url)
{
    // An installed opener decides alone: its result is returned as it is, and no message is shown
    // here when it fails.
    if (const TUrlOpener& opener = urlOpener()) return opener(url);
    // The lambda copies the URL because it may run after this function has returned and the
    // caller's URL is gone.
    return openWithDesktop(url, [url] { reportUnopened(url); });
}

QString HelpPagePath(int context)
{
    // Only the path is built, with no look at whether the page exists; OpenHelp checks that.
    // Context 12 gives "Help/topic-12.html".
    const QString page = context == 0 ? QStringLiteral("index.html") : QStringLiteral("topic-%1.html").arg(context);
    return ProgramFolder::FilePath(QStringLiteral("Help/") + page);
}

void OpenHelp(int context)
{
    // This box does not hold ModalActive.
    const auto cannotOpen = [] {
        ShowMessage(MessageText(TText::CannotOpenHelpFile), ProductName, TMsgIcon::Warning, mbOK);
    };
    const QString path = HelpPagePath(context);
    if (QFileInfo(path).isFile()) {
        const QUrl page = QUrl::fromLocalFile(path);
        if (const TUrlOpener& opener = urlOpener()) {
            // When the installed opener fails, control falls through to the message at the end.
            // The desktop branch returns instead, because openWithDesktop calls cannotOpen itself
            // and the user would otherwise see the box twice.
            if (opener(page)) return;
        } else {
            // A help viewer that is missing or fails is told the same way as a
            // missing page, once the desktop's opener has given up.
            openWithDesktop(page, cannotOpen);
            return;
        }
    }
    cannotOpen();
}

bool CheckDateOrder(TDateTime start, TDateTime end)
{
    // Equal dates are in order.
    if (start <= end) return true;
    GuardedModal modal;
    ShowMessage(MessageText(TText::EndDateBeforeStartDate), ProductName, TMsgIcon::Warning, mbOK);
    return false;
}

bool CheckTypedDate(TDateTimeEdit* box, const QString& fieldLabel)
{
    // A missing box counts as valid, so a window can pass a control it does not have.
    if (!box || box->AcceptTypedText()) return true;
    QString field = fieldLabel.trimmed();
    // Removes an ampersand that no other follows, which takes the accelerator mark and also the
    // second of a doubled pair: "&Start && end:" becomes "Start & end:", and the loop below drops
    // the colon.
    field.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    field.replace(QLatin1String("&&"), QLatin1String("&"));
    while (field.endsWith(u':')) field.chop(1);
    {
        // The guard has a block of its own so that it ends before the focus goes back to the box.
        GuardedModal modal;
        ShowMessage(MessageText(TText::InvalidTypedDate, field), ProductName, TMsgIcon::Warning, mbOK);
    }
    // The user goes on typing in the box the message is about.
    box->LineEdit()->setFocus();
    // With everything selected, the next key typed replaces the rejected text.
    box->LineEdit()->selectAll();
    return false;
}

void OpenDocument(const QString& target, const QString& parameters, QWidget* owner)
{
    Q_UNUSED(parameters); // a default handler takes none, and nothing is run here
    if (target.trimmed().isEmpty()) return;
    const QUrl url(target);
    const QString scheme = url.scheme();
    // Links with a scheme other than "file" are finished inside this block; plain paths and file
    // URLs go on below.
    if (url.isValid() && !scheme.isEmpty() && scheme.compare(QLatin1String("file"), Qt::CaseInsensitive) != 0) {
        if (isDirectScheme(scheme)) {
            OpenUrlExternally(url);
        } else if (userAgreesToOpen(target, owner)) {
            OpenUrlExternally(url);
        }
        return;
    }
    // A local file or folder (a plain path or a file URL): only ever handed to
    // the desktop's default handler as a file URL, never started.
    const QString local = scheme.isEmpty() ? target : url.toLocalFile();
    if (local.isEmpty()) return;
    // A relative path is resolved against the current directory, so the question names the full
    // path that will be opened: "notes.txt" in /data is shown as /data/notes.txt.
    const QString path = QFileInfo(local).absoluteFilePath();
    if (userAgreesToOpen(path, owner)) OpenUrlExternally(QUrl::fromLocalFile(path));
}

std::optional<Qt::CursorShape> CursorShapeForCode(qint16 code)
{
    switch (code) {
    case 0: return Qt::ArrowCursor;
    case -6: return Qt::SizeBDiagCursor;
    case -7: return Qt::SizeVerCursor;
    case -8: return Qt::SizeFDiagCursor;
    case -9: return Qt::SizeHorCursor;
    default: return std::nullopt;
    }
}

bool SetCursorByCode(QWidget* widget, qint16 code)
{
    const std::optional<Qt::CursorShape> shape = CursorShapeForCode(code);
    if (!widget || !shape) return false;
    widget->setCursor(*shape);
    return true;
}

int FillColumnWidth(const IMainWindowView& main, int column)
{
    const IGridView& view = main.RecordsView();
    // Hidden columns take no room, and the column's own present width must not count against it.
    // In a client width of 600 with other visible columns of 120 and 200, 280 remain.
    int others = 0;
    for (int i = 0; i < view.ColumnCount(); ++i)
        if (i != column && view.IsColumnVisible(i)) others += view.ColumnWidth(i);
    return main.GridClientWidth() - others;
}

namespace {

// The left and bottom (exclusive) of a row's cell; none when there is no cell.
std::optional<QPoint> cellCorner(const IGridView& view, int column)
{
    const int row = view.FocusedRow();
    if (column < 0 || row < 0) return std::nullopt;
    const std::optional<QRect> bounds = view.CellBounds(row, column);
    if (!bounds) return std::nullopt;
    // QRect::bottom() is the last row inside the rectangle, so the exclusive edge is computed from
    // the height: top 40 and height 20 give 60, not 59.
    return QPoint(bounds->left(), bounds->top() + bounds->height());
}

} // namespace

QPoint InfoCellScreenPos(const IMainWindowView* main)
{
    if (!main) return QPoint(-1, -1);
    const IGridView& view = main->RecordsView();
    std::optional<QPoint> p = cellCorner(view, view.FocusedColumn());
    if (!p) return QPoint(-1, -1);
    const TMainGridLayout layout = main->GridLayout();
    // The cell's position is relative to the grid, so the tops of the grid and of the panels
    // around it are added up to reach the window.
    p->ry() += layout.GridTop + layout.MainPanelTop + layout.DockSiteTop;
    // A side panel on the left pushes the grid right by the width the main panel leaves over: 1000
    // less 760 shifts x by 240. Otherwise x stays as it is.
    if (layout.SidePanelLeft) p->rx() += layout.ClientWidth - layout.MainPanelWidth;
    return *p;
}

QPoint InfoCellScreenPos(const IDayPopupView* popup)
{
    if (!popup) return QPoint(-1, -1);
    // The popup's own Info column is used here, whichever column has the focus; the row is still
    // the focused one.
    std::optional<QPoint> p = cellCorner(popup->GridView(), popup->InfoColumn());
    if (!p) return QPoint(-1, -1);
    p->ry() += popup->GridTop();
    return *p;
}

void GoToDate(IMainWindowView* main, TDateTime date)
{
    if (!main) return;
    // The navigator's own selection handler must not refill the grid meanwhile.
    main->SetNavigatingByProgram(true);
    main->DateNavigator().SetDate(date);
    // The grid is refilled explicitly because the navigator's handler is held back. The flag is
    // lowered again before the full refresh.
    main->RefreshEntriesGrid(false);
    main->SetNavigatingByProgram(false);
    main->FullRefreshStorage();
}

TGridHeights GridHeightsForText(int textHeight, TGridHeights current)
{
    TGridHeights result = current;
    // Both limits are first passed at a text height of 14, which gives a header of 24 and a row of
    // 21; at 13 the sums are exactly 23 and 20, and the current heights stay.
    if (textHeight + 10 > 23) result.Header = textHeight + 10;
    if (textHeight + 7 > 20) result.Row = textHeight + 7;
    return result;
}

// QFontMetrics::height() is the font's ascent plus descent, the same for any text.
int ListFontTextHeight(const TFont& font) { return QFontMetrics(font.ToQFont()).height(); }

void ApplyListFonts(IMainWindowView* main, const TFont& calendarFont, const TFont& recordsListFont, bool apply,
                    bool widenPanel)
{
    if (!main || !apply) return;
    IDateNavigator& navigator = main->DateNavigator();
    navigator.SetNavigatorFont(calendarFont);
    // Measured after the new font is set, since the month's size has to be the one in that font. A
    // navigator 200 wide that needs 230 widens the panel by 30; the panel is never narrowed here.
    const int needed = navigator.MonthSize().width();
    if (widenPanel && navigator.Width() < needed) main->WidenSidePanel(needed - navigator.Width());

    IGridView& view = main->RecordsView();
    const TGridHeights heights =
        GridHeightsForText(ListFontTextHeight(recordsListFont), {view.HeaderHeight(), view.DataRowHeight()});
    // Heights that did not change are not set again.
    if (heights.Header != view.HeaderHeight()) view.SetHeaderHeight(heights.Header);
    if (heights.Row != view.DataRowHeight()) view.SetDataRowHeight(heights.Row);
    main->SetGridFont(recordsListFont);
    main->GridResized();
}

bool RibbonIsBroken(const IRibbonBars& ribbon)
{
    // Needs its own test, because the loop below would find nothing wrong with a ribbon that has
    // no tabs.
    if (ribbon.TabCount() == 0) return true;
    for (int tab = 0; tab < ribbon.TabCount(); ++tab) {
        if (ribbon.GroupCount(tab) == 0) return true;
        for (int group = 0; group < ribbon.GroupCount(tab); ++group)
            if (ribbon.GroupItemCount(tab, group) == 0) return true;
    }
    return false;
}

void ResetRibbonIfBroken(IRibbonBars* ribbon)
{
    if (!ribbon || !RibbonIsBroken(*ribbon)) return;
    // Stays in force until the function returns, so the handler is also detached while the layout
    // file loads.
    AfterResetDetached detached(*ribbon);
    bool someBarEmpty = false;
    for (int bar = 0; bar < ribbon->BarCount(); ++bar) {
        ribbon->ShowAndResetBar(bar);
        // Counted after the reset, so only a bar that its defaults could not fill leads to loading
        // the file. One such bar is enough, and the file is loaded once, after all bars have been
        // reset.
        if (ribbon->BarItemCount(bar) == 0) someBarEmpty = true;
    }
    const QString layout = ProgramFolder::FilePath(QStringLiteral("interface.dat"));
    if (someBarEmpty && QFileInfo(layout).isFile()) ribbon->LoadLayoutFromFile(layout);
}

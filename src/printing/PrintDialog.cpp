/*
 * Builds the print dialog, fills it from the calendar's current state and starts one of two jobs
 * on OK. Every showing passes through FormShow, which sets the texts and defaults before it sizes
 * the window, because the texts decide the size. The wall calendar job gets the dialog itself,
 * while printRecordsList checks the input, packs it into a request and has the build call
 * m_work.Tick() through KeepGoing. As long as that build runs, done() only asks it to stop, and
 * printRecordsList does the closing afterwards. RunPrintCommand creates the dialog, runs it
 * modally and deletes it.
 */
#include "printing/PrintDialog.h"

#include "app/frame/StandardException.h"
#include "app/helpers/DialogRows.h"
#include "app/helpers/SharedFunctions.h"
#include "app/helpers/WindowPlacement.h"
#include "app/language/LocalizationFunctions.h"
#include "desktop/DesktopMonth.h"
#include "platform/core/CalendarNames.h"
#include "platform/database/Query.h"
#include "platform/ui/CommandGuard.h"
#include "platform/ui/DateRangeBox.h"
#include "platform/ui/MessageBox.h"
#include "printing/PageSetupForm.h"
#include "printing/PrintDocumentWindow.h"
#include "printing/RecordsReport.h"
#include "printing/WallCalendar.h"
#include "store/Databases.h"
#include "store/EntryStoreContext.h"
#include "store/EntryViews.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

TCalendarPrintFrm2* CalendarPrintFrm2 = nullptr;

namespace {

constexpr int HelpTopicPrint = 12;

QString raw(const char* section, const char* key)
{
    return TranslateRaw(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(key));
}

QString labelText(const char* section, const char* key) { return EnsureColon(raw(section, key)); }

// Each line is also added to `lines`, so the dialog can reach its separators through
// SeparatorLines; the parent widget owns them.
QFrame* separatorLine(QWidget* parent, QList<QFrame*>& lines)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    lines << line;
    return line;
}

QSpinBox* marginBox(QWidget* parent, int value)
{
    auto* box = new QSpinBox(parent);
    // The range goes in before the value: a spin box starts with 0 to 99, so a margin of 100 set
    // first would be cut to 99. A shared margin above 100 shows as 100.
    box->setRange(0, 100);
    box->setValue(value);
    return box;
}

} // namespace

TCalendarPrintFrm2::TCalendarPrintFrm2(QWidget* parent) : QDialog(parent)
{
    // RunPrintCommand finds the dialog through this global, and the destructor clears it again.
    CalendarPrintFrm2 = this;
    setObjectName(QStringLiteral("CalendarPrintFrm2"));
    setWindowTitle(QStringLiteral("Print"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ReportTitle = ProductName;
    FieldCaptions = DefaultFieldCaptions();

    // Everything but the buttons scrolls on a screen lower than the dialog.
    auto* body = new QWidget(this);
    auto* outer = new QVBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);
    whatToPrintLabel = new QLabel(QStringLiteral("What do you want to print:"), this);
    outer->addWidget(whatToPrintLabel);
    auto* choice = new QHBoxLayout;
    wallCalendarRadio = new QRadioButton(QStringLiteral("Monthly wall calendar"), this);
    recordsListRadio = new QRadioButton(QStringLiteral("Records list"), this);
    // Checked before the signals are connected below, so no slot runs on a half-built dialog.
    wallCalendarRadio->setChecked(true);
    choice->addWidget(wallCalendarRadio);
    choice->addWidget(recordsListRadio);
    choice->addStretch(1);
    outer->addLayout(choice);
    outer->addWidget(separatorLine(this, SeparatorLines));

    settingsStack = new QStackedWidget(this);
    outer->addWidget(settingsStack);

    // The wall calendar's page.
    wallCalendarPage = new QWidget;
    auto* wall = new QGridLayout(wallCalendarPage);
    wall->setContentsMargins(0, 0, 0, 0);
    monthYearLabel = new QLabel(QStringLiteral("Month and Year:"), wallCalendarPage);
    monthCombo = new QComboBox(wallCalendarPage);
    monthCombo->setEditable(false);
    yearSpin = new QSpinBox(wallCalendarPage);
    yearSpin->setRange(1900, 2100);
    monthYearLabel->setBuddy(monthCombo);
    auto* monthRow = new QHBoxLayout;
    monthRow->addWidget(monthCombo, 1);
    monthRow->addWidget(yearSpin);
    wall->addWidget(monthYearLabel, 0, 0);
    wall->addLayout(monthRow, 0, 1, 1, 3);
    fullSizeCheck = new QCheckBox(QStringLiteral("Full size calendar"), wallCalendarPage);
    fullSizeCheck->setChecked(true);
    printBackgroundCheck = new QCheckBox(QStringLiteral("Print background"), wallCalendarPage);
    printBackgroundCheck->setChecked(true);
    blankCalendarCheck = new QCheckBox(QStringLiteral("Blank calendar"), wallCalendarPage);
    blackFontCheck = new QCheckBox(QStringLiteral("Black font"), wallCalendarPage);
    wall->addWidget(fullSizeCheck, 1, 0, 1, 2);
    wall->addWidget(printBackgroundCheck, 1, 2, 1, 2);
    wall->addWidget(blankCalendarCheck, 2, 0, 1, 2);
    wall->addWidget(blackFontCheck, 2, 2, 1, 2);
    wall->addWidget(separatorLine(wallCalendarPage, SeparatorLines), 3, 0, 1, 4);
    marginsLabel = new QLabel(QStringLiteral("Margins (millimeters):"), wallCalendarPage);
    wall->addWidget(marginsLabel, 4, 0, 1, 4);
    // The margins every printout shares, as the page setup keeps them.
    const TPrintSettings& shared = SharedPrintSettings();
    topMarginLabel = new QLabel(QStringLiteral("Top:"), wallCalendarPage);
    topMarginSpin = marginBox(wallCalendarPage, shared.TopMarginMM);
    bottomMarginLabel = new QLabel(QStringLiteral("Bottom:"), wallCalendarPage);
    bottomMarginSpin = marginBox(wallCalendarPage, shared.BottomMarginMM);
    leftMarginLabel = new QLabel(QStringLiteral("Left:"), wallCalendarPage);
    leftMarginSpin = marginBox(wallCalendarPage, shared.LeftMarginMM);
    rightMarginLabel = new QLabel(QStringLiteral("Right:"), wallCalendarPage);
    rightMarginSpin = marginBox(wallCalendarPage, shared.RightMarginMM);
    wall->addWidget(topMarginLabel, 5, 0);
    wall->addWidget(topMarginSpin, 5, 1);
    wall->addWidget(leftMarginLabel, 5, 2);
    wall->addWidget(leftMarginSpin, 5, 3);
    wall->addWidget(bottomMarginLabel, 6, 0);
    wall->addWidget(bottomMarginSpin, 6, 1);
    wall->addWidget(rightMarginLabel, 6, 2);
    wall->addWidget(rightMarginSpin, 6, 3);
    SetTabChain({topMarginSpin, leftMarginSpin, bottomMarginSpin, rightMarginSpin}); // row by row, as the boxes read
    // The empty row 7 takes up spare height, which keeps the rows above together at the top.
    wall->setRowStretch(7, 1);
    // The page was made without a parent; the stack takes ownership of it here.
    settingsStack->addWidget(wallCalendarPage);

    // The records list's page.
    recordsListPage = new QWidget;
    auto* list = new QGridLayout(recordsListPage);
    list->setContentsMargins(0, 0, 0, 0);
    printFromLabel = new QLabel(QStringLiteral("Print From:"), recordsListPage);
    printFromDateBox = new TDateBox(recordsListPage);
    printToLabel = new QLabel(QStringLiteral("To:"), recordsListPage);
    printToDateBox = new TDateBox(recordsListPage);
    printFromLabel->setBuddy(printFromDateBox);
    printToLabel->setBuddy(printToDateBox);
    list->addWidget(printFromLabel, 0, 0);
    list->addWidget(printFromDateBox, 0, 1);
    list->addWidget(printToLabel, 0, 2);
    list->addWidget(printToDateBox, 0, 3);
    groupByDateCheck = new QCheckBox(QStringLiteral("Group by date"), recordsListPage);
    groupByDateCheck->setChecked(true);
    list->addWidget(groupByDateCheck, 1, 0, 1, 4);
    templateLabel = new QLabel(QStringLiteral("Report template:"), recordsListPage);
    templateCombo = new QComboBox(recordsListPage);
    templateCombo->setEditable(false);
    templateLabel->setBuddy(templateCombo);
    list->addWidget(templateLabel, 2, 0);
    list->addWidget(templateCombo, 2, 1, 1, 3);
    list->setRowStretch(3, 1);
    settingsStack->addWidget(recordsListPage);

    outer->addWidget(separatorLine(this, SeparatorLines));
    auto* progressRow = new QHBoxLayout;
    progressLabel = new QLabel(QStringLiteral("Print:"), this);
    printProgress = new QProgressBar(this);
    printProgress->setTextVisible(false);
    printProgress->setRange(0, 100);
    printProgress->setValue(0);
    progressRow->addWidget(progressLabel);
    progressRow->addWidget(printProgress, 1);
    outer->addLayout(progressRow);

    auto* root = new QVBoxLayout(this);
    m_scroll = MakeScrollingContents(this, body);
    root->addWidget(m_scroll, 1);
    root->addWidget(separatorLine(this, SeparatorLines));
    const TOkCancelRow buttons = MakeOkCancelRow(this);
    okButton = buttons.Ok;
    cancelButton = buttons.Cancel;
    root->addLayout(buttons.Layout);

    // Switching the choice toggles both buttons, so showChosenPage runs twice. It only reads the
    // state, so the second run changes nothing.
    connect(wallCalendarRadio, &QRadioButton::toggled, this, &TCalendarPrintFrm2::showChosenPage);
    connect(recordsListRadio, &QRadioButton::toggled, this, &TCalendarPrintFrm2::showChosenPage);
    connect(templateCombo, &QComboBox::currentIndexChanged, this, &TCalendarPrintFrm2::updateOkButton);
    connect(okButton, &QPushButton::clicked, this, &TCalendarPrintFrm2::startPrint);

    FormCreate();
    m_look = LookRegistration(TLookSlot::CalendarPrintFrm2, [this] { ApplyLook(); });
}

TCalendarPrintFrm2::~TCalendarPrintFrm2()
{
    // Cleared only when it still points here, so the end of one dialog cannot wipe the pointer to
    // another.
    if (CalendarPrintFrm2 == this) CalendarPrintFrm2 = nullptr;
}

void TCalendarPrintFrm2::FormCreate() { ApplyLook(); }

void TCalendarPrintFrm2::ApplyLook()
{
    ApplyWindowLook(this);
}

void TCalendarPrintFrm2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Running FormShow for those would throw away the settings the user has made so far.
    if (!event->spontaneous()) FormShow();
}

void TCalendarPrintFrm2::FormShow()
{
    // Paired with the Clear() in FormClose, which done() calls on each close it lets through.
    m_modal.Set();
    wallCalendarRadio->setChecked(true);
    // Called directly, since setChecked() sends no signal when the button was already checked.
    showChosenPage();
    Localize();
    // Must follow Localize(), which fills the month list: an index cannot be selected in an empty
    // combo box.
    LoadPrintDefaults();
    // The size the texts of the language need, or the screen's where that is lower.
    SizeScrollingWindow(this, m_scroll);
    if (m_centre) {
        // A CentreOver() request counts for one showing. Shown again without a new one, the window
        // is only fitted to the screen.
        m_centre = false;
        CentreWindowOver(this, m_centreOver);
    } else {
        FitWindowToScreen(this);
    }
    // The window frame, once the window manager has put it on, must fit on
    // the screen too.
    RefitWhenFramed(this, [this] {
        SizeScrollingWindow(this, m_scroll);
        FitWindowToScreen(this);
    });
}

void TCalendarPrintFrm2::CentreOver(QWidget* window)
{
    m_centre = true;
    // Held as a QPointer, so a window destroyed before the dialog shows reads as null here instead
    // of dangling.
    m_centreOver = window;
}

// accept(), reject() and the window's close button all come through here, which makes it the one
// place where a running build can hold off the close.
void TCalendarPrintFrm2::done(int result)
{
    // Closing while a records list is built stops the build; the window goes
    // once the build has let go of it.
    if (m_work.Running()) {
        m_work.Cancel();
        m_closeAfterBuild = true;
        return;
    }
    FormClose();
    QDialog::done(result);
}

void TCalendarPrintFrm2::FormClose() { m_modal.Clear(); }

void TCalendarPrintFrm2::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        OpenHelp(HelpTopicPrint);
        return;
    }
    // Escape is handled by QDialog, which calls reject() and so ends up in done() like other ways
    // of closing.
    QDialog::keyPressEvent(event);
}

void TCalendarPrintFrm2::showChosenPage()
{
    settingsStack->setCurrentWidget(wallCalendarRadio->isChecked() ? wallCalendarPage : recordsListPage);
}

void TCalendarPrintFrm2::updateOkButton()
{
    // Only the records list needs a template, so the button is left as it is while the wall
    // calendar is chosen.
    if (!recordsListRadio->isChecked()) return;
    // The index is -1 when the list is empty.
    okButton->setEnabled(templateCombo->currentIndex() >= 0);
}

void TCalendarPrintFrm2::Localize()
{
    ReportTitle = ProductName;
    FieldCaptions = DefaultFieldCaptions();

    // The month names are the default locale's, which follows the language.
    {
        const QSignalBlocker block(monthCombo);
        // The choice is kept by position because the names change with the language: index 2 stays
        // March. On the first call the list is empty and gives -1, and LoadPrintDefaults then
        // picks the month.
        const int index = monthCombo->currentIndex();
        monthCombo->clear();
        const QLocale locale;
        // Month 1 lands at index 0 and month 12 at index 11; LoadPrintDefaults counts on this
        // offset.
        for (int month = 1; month <= 12; ++month)
            monthCombo->addItem(CalendarName(locale.standaloneMonthName(month, QLocale::LongFormat)));
        monthCombo->setCurrentIndex(index);
    }

    // Without a language file the English texts from the constructor stay. The month names and the
    // default captions above are set either way.
    if (!LanguageFile()) return;
    setWindowTitle(raw("Toolbars", "Calendar") + QStringLiteral(" - ") + raw("Toolbars", "Print"));
    okButton->setText(raw("Buttons", "OK"));
    cancelButton->setText(raw("Buttons", "Cancel"));
    whatToPrintLabel->setText(labelText("Print", "What do you want to print"));
    wallCalendarRadio->setText(raw("Print", "Monthly wall calendar"));
    recordsListRadio->setText(raw("Options", "Records list"));
    progressLabel->setText(labelText("Toolbars", "Print"));
    monthYearLabel->setText(labelText("Print", "Month and Year"));
    fullSizeCheck->setText(raw("Print", "Full size calendar"));
    printBackgroundCheck->setText(raw("Print", "Print background"));
    blankCalendarCheck->setText(raw("Print", "Blank calendar"));
    blackFontCheck->setText(raw("Print", "Black font"));
    marginsLabel->setText(raw("Page Setup", "Margins (millimeters)"));
    topMarginLabel->setText(labelText("Options", "Top"));
    leftMarginLabel->setText(labelText("Options", "Left"));
    bottomMarginLabel->setText(labelText("Options", "Bottom"));
    rightMarginLabel->setText(labelText("Options", "Right"));
    printFromLabel->setText(labelText("Print", "Print From"));
    printToLabel->setText(labelText("Print", "To"));
    groupByDateCheck->setText(raw("Print", "Group by date"));
    templateLabel->setText(labelText("Print", "Report template"));
    FieldCaptions = {raw("Toolbars", "Title"),  raw("Common", "Start Date"), raw("Common", "Start Time"),
                     raw("Common", "End Date"), raw("Common", "End Time"),   raw("Common", "Recurrence"),
                     raw("Common", "Completion"), raw("Common", "Description")};
}

void TCalendarPrintFrm2::LoadPrintDefaults()
{
    QList<TDateTime> days;
    // With no navigator the list stays empty, just as with nothing selected, and today is used.
    if (IDateSelection* navigator = EntryViews().Navigator) days = navigator->SelectedDays();
    if (days.isEmpty()) days << Today();
    // The first and last entries of the selection become the range: the 3rd, 4th and 5th give 3rd
    // to 5th, and a single day fills both boxes.
    printFromDateBox->SetDate(days.front());
    printToDateBox->SetDate(days.back());

    const QDate shown = DesktopCalendar().Shown.FirstDay();
    // QDate counts months from 1 and the combo box from 0, so May, month 5, is index 4.
    monthCombo->setCurrentIndex(shown.month() - 1);
    yearSpin->setValue(shown.year());

    // ID 0 asks for no particular template, so the first one is selected unless a row has that
    // very ID.
    LoadTemplateList(0);
}

void TCalendarPrintFrm2::LoadTemplateList(int templateID)
{
    {
        // Clearing and refilling would otherwise call updateOkButton for passing states; it runs
        // once at the end instead, on the finished list.
        const QSignalBlocker block(templateCombo);
        templateCombo->clear();
        int position = 0;
        if (DatabasesDM && DatabasesDM->ADOConnectionTemplates().IsOpen()) {
            try {
                Query query = DatabasesDM->ADOConnectionTemplates().Prepare(
                    QStringLiteral("Select [ID], [TemplateName] from [PrintTemplates] where [OwnerID] = ?"));
                // Parameters are numbered from 1, while Value() below numbers columns from 0. Only
                // templates with OwnerID 0 are listed.
                query.Bind(1, 0);
                while (query.Next()) {
                    const int id = query.Value(0).AsInt();
                    // Taken before the item is added, the count is the index it is about to get:
                    // with two items in the list, the match becomes index 2.
                    if (id == templateID) position = templateCombo->count();
                    // The shipped templates' names are words of the interface.
                    const QString name = query.Value(1).AsString();
                    // The ID travels as the item's data, so printRecordsList does not depend on
                    // the shown name or the position.
                    templateCombo->addItem(TranslateRaw(QStringLiteral("Print"), name, name), id);
                }
            } catch (const std::exception& e) {
                // Templates read before the error stay in the list, and the selection below still
                // applies to them.
                ShowException(e);
            }
        }
        if (templateCombo->count() > 0) templateCombo->setCurrentIndex(position);
    }
    updateOkButton();
}

void TCalendarPrintFrm2::startPrint()
{
    if (wallCalendarRadio->isChecked()) {
        // When the job returns false the dialog stays open with its settings, ready for another
        // try.
        if (PrintWallCalendar(*this)) accept();
        return;
    }
    printRecordsList();
}

void TCalendarPrintFrm2::printRecordsList()
{
    // Dates typed and not yet left count; a box whose text is no date stops
    // OK with a word about it, never printing from the box's last date.
    if (!CheckTypedDate(printFromDateBox, printFromLabel->text())) return;
    if (!CheckTypedDate(printToDateBox, printToLabel->text())) return;
    // With no current item, currentData() would turn into ID 0, so nothing is started.
    if (templateCombo->currentIndex() < 0) return;
    // Comes after the typed-date checks, so that the order is judged on the dates the user has
    // typed.
    if (!CheckDateOrder(printFromDateBox->Date(), printToDateBox->Date())) return;

    const int templateID = templateCombo->currentData().toInt();
    // The chosen template may have gone since the list was filled.
    try {
        if (!DatabasesDM || !DatabasesDM->ADOConnectionTemplates().IsOpen()) return;
        Query query = DatabasesDM->ADOConnectionTemplates().Prepare(
            QStringLiteral("Select [ID] from [PrintTemplates] where [ID] = ?"));
        query.Bind(1, templateID);
        if (!query.Next()) return;
    } catch (const std::exception& e) {
        ShowException(e);
        return;
    }

    TRecordsListRequest request;
    request.FirstDay = printFromDateBox->Date().Date();
    request.LastDay = printToDateBox->Date().Date();
    request.GroupByDate = groupByDateCheck->isChecked();
    request.TemplateID = templateID;
    request.ReportTitle = ReportTitle;
    request.FieldCaptions = FieldCaptions;
    request.Progress = printProgress;
    // The dialog's parent, not the dialog itself, which RunPrintCommand deletes soon after it
    // closes.
    request.Owner = parentWidget();
    // The build keeps the program answering: the progress moves, Cancel
    // stops it. Nothing else of the dialog takes input meanwhile.
    const QPointer<TCalendarPrintFrm2> self = this;
    // Tick() runs waiting events, and these may delete the dialog. The pointer is therefore tested
    // ahead of each tick, and a dialog already gone tells the build to stop.
    request.KeepGoing = [self] { return self && self->m_work.Tick(); };
    m_closeAfterBuild = false;
    // Also drops the cancel mark of an earlier build. From here until End(), done() turns a close
    // into a request to stop.
    m_work.Begin();
    // cancelButton is not in this list, so it stays clickable during the build.
    const QList<QWidget*> settings{okButton, wallCalendarRadio, recordsListRadio, settingsStack};
    for (QWidget* w : settings) w->setEnabled(false);
    const bool shown = PrintRecordsList(request);
    // If the dialog was deleted during the build, no member may be touched any more.
    if (!self) return;
    // Must come before accept() or reject() below: with the build still marked as running, done()
    // would only cancel again and leave the window open.
    m_work.End();
    for (QWidget* w : settings) w->setEnabled(true);
    // The loop has just enabled OK without a condition; this applies the template rule again.
    updateOkButton();
    // A list that was shown closes the dialog as accepted, even if a close was asked for during
    // the build.
    if (shown) {
        accept();
    } else if (m_closeAfterBuild) {
        m_closeAfterBuild = false;
        // Carries out the close that done() put off. Running() is false by now, so it goes
        // through.
        reject();
    } else if (m_work.Cancelled()) {
        printProgress->setValue(printProgress->minimum());
    }
}

void RunPrintCommand(QWidget* mainWindow)
{
    if (PrintPreviewFrm1) {
        ShowMessage(MessageText(QStringLiteral("Application message1"),
                                QStringLiteral("Please close the print preview window.")),
                    QString(), TMsgIcon::Warning);
        // raise() alone does not bring back a minimized window, so it is restored first.
        if (PrintPreviewFrm1->isMinimized()) PrintPreviewFrm1->showNormal();
        PrintPreviewFrm1->raise();
        PrintPreviewFrm1->activateWindow();
        return;
    }
    // Asked again while the window is open: the open one comes forward.
    if (RaiseIfShown(CalendarPrintFrm2)) return;
    if (!DatabasesDM || !DatabasesDM->OpenTemplates()) return;
    // The result need not be stored, as the constructor sets CalendarPrintFrm2. A dialog that
    // exists but is hidden is used again.
    if (!CalendarPrintFrm2) new TCalendarPrintFrm2(mainWindow);
    // The main window owns the dialog and may be destroyed while exec() runs. The pointer is null
    // then, and the delete below does nothing.
    const QPointer<TCalendarPrintFrm2> dialog = CalendarPrintFrm2;
    dialog->CentreOver(mainWindow && mainWindow->isVisible() ? mainWindow : nullptr);
    dialog->exec();
    // The window is released on close (unless its owner took it along).
    delete dialog;
    DatabasesDM->CompactTemplates();
}

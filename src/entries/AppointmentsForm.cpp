/*
 * Builds and runs the editor window for one calendar entry, with a general page, a description
 * page and the OK, Cancel and Apply buttons. The constructor creates the controls and connects
 * them, and the first show event loads the placement and texts and then marks the entry as
 * unchanged. The enabled state of the Apply button stands for unsaved changes, so the close
 * question, Ctrl+S and HasUnsavedChanges read it. Cancel, Escape and the window's close button
 * meet in closeEvent, where m_closing, m_discarding and m_inCloseQuery settle whether a typed date
 * is committed, a question asked or a second close started.
 */
#include "entries/AppointmentsForm.h"
#include "entries/FormHelpers.h"

#include "app/frame/ModalActive.h"
#include "app/helpers/DialogRows.h"
#include "app/helpers/SharedFunctions.h"
#include "app/helpers/WindowPlacement.h"
#include "app/language/LocalizationFunctions.h"
#include "app/look/DrawPanel.h"
#include "app/look/SkinPalette.h"
#include "app/settings/RegistryFunctions.h"
#include "platform/registry/Registry.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PendingEdit.h"
#include "platform/notes/NoteSaves.h"
#include "richtext/NoteEditor.h"
#include "richtext/NoteRuler.h"
#include "richtext/RichTextEditServices.h"
#include "store/EntryStoreContext.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr int HelpContext = 3;
const QString kPlacementKey = QStringLiteral("CalendarForm");
// The design size of the client area.
constexpr int DesignWidth = 549;
constexpr int DesignHeight = 421;

} // namespace

TAppointmentsFrm::TAppointmentsFrm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("AppointmentsFrm"));
    // Not owned by the main window: it stays usable while that one is hidden.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    // An accepted close also deletes the object, so a pointer to this window must not be kept
    // beyond it.
    setAttribute(Qt::WA_DeleteOnClose);
    FormCreate();
}

TAppointmentsFrm::~TAppointmentsFrm()
{
    // A window destroyed without closing still leaves the list.
    if (TOpenEditors* editors = OpenEditorsList()) editors->Remove(this);
}

void TAppointmentsFrm::FormCreate()
{
    KeyHandled = false;
    setWindowIcon(QApplication::windowIcon());

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QWidget(this);
    outer->addWidget(panel);
    auto* layout = new QVBoxLayout(panel);
    pageTabs = new QTabWidget(panel);
    layout->addWidget(pageTabs, 1);

    buildGeneralPage();
    buildDescriptionPage();
    // Runs after both page builders because each of them creates one of the two note editors.
    ConnectNoteEditors();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    okButton = new QPushButton(QStringLiteral("OK"), panel);
    okButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), panel);
    cancelButton->setAutoDefault(false);
    applyButton = new QPushButton(QStringLiteral("Apply"), panel);
    applyButton->setAutoDefault(false);
    applyButton->setEnabled(false);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    buttons->addWidget(applyButton);
    layout->addLayout(buttons);

    connect(okButton, &QPushButton::clicked, this, [this] { acceptEntry(okButton); });
    connect(cancelButton, &QPushButton::clicked, this, &TAppointmentsFrm::cancelEditing);
    connect(applyButton, &QPushButton::clicked, this, &TAppointmentsFrm::applyChanges);
    // Connected once both pages are in, because adding the first tab already emits currentChanged,
    // at a time when the later controls do not exist.
    connect(pageTabs, &QTabWidget::currentChanged, this, &TAppointmentsFrm::pageChanged);

    // The design size, or larger where the texts need it.
    resize(QSize(DesignWidth, DesignHeight).expandedTo(sizeHint()));
    ApplyLook();
    pageTabs->setCurrentIndex(0);

    // The window's keys come first, whichever control has the focus.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

void TAppointmentsFrm::buildGeneralPage()
{
    // Created without a parent. addTab moves the page into the tab widget, which owns it from then
    // on.
    generalPage = new QWidget;
    pageTabs->addTab(generalPage, QStringLiteral("General"));
    auto* page = new QVBoxLayout(generalPage);
    auto* grid = new QGridLayout;
    subjectLabel = new QLabel(QStringLiteral("Subject:"), generalPage);
    subjectEdit = new QLineEdit(generalPage);
    subjectLabel->setBuddy(subjectEdit);
    grid->addWidget(subjectLabel, 0, 0);
    grid->addWidget(subjectEdit, 0, 1, 1, 3);

    startLabel = new QLabel(QStringLiteral("Start:"), generalPage);
    startDateTimeBox = new TDateTimeEdit(generalPage);
    allDayCheck = new QCheckBox(QStringLiteral("All day event"), generalPage);

    endLabel = new QLabel(QStringLiteral("End:"), generalPage);
    endDateTimeBox = new TDateTimeEdit(generalPage);
    completedCheck = new QCheckBox(QStringLiteral("Completed"), generalPage);

    recurrenceLabel = new QLabel(QStringLiteral("Recurrence:"), generalPage);
    recurrenceCombo = new QComboBox(generalPage);
    recurrenceCombo->addItems({QStringLiteral("One time"), QStringLiteral("Daily"), QStringLiteral("Weekly"),
                               QStringLiteral("Monthly"), QStringLiteral("Annually")});
    customizeButton = new QPushButton(QStringLiteral("Customize"), generalPage);
    customizeButton->setAutoDefault(false);
    AddGridRows(grid,
                {{startLabel, startDateTimeBox, allDayCheck},
                 {endLabel, endDateTimeBox, completedCheck},
                 {recurrenceLabel, recurrenceCombo, customizeButton}},
                1);
    // Column 3 takes the spare width, so the subject field, which spans columns 1 to 3, grows with
    // the window.
    grid->setColumnStretch(3, 1);
    page->addLayout(grid);

    // Reminder, priority and % complete carry values but are not shown.
    reminderCheck = new QCheckBox(generalPage);
    reminderCheck->hide();
    priorityCombo = new QComboBox(generalPage);
    priorityCombo->addItems({QStringLiteral("Highest"), QStringLiteral("High"), QStringLiteral("Normal"),
                             QStringLiteral("Low"), QStringLiteral("Lowest"), QStringLiteral("Unknown")});
    // Normal is item 2 counted from 0, so a change in the order of the items has to change this
    // index too. It is set before the box's signal is connected and therefore does not count as an
    // edit.
    priorityCombo->setCurrentIndex(2);
    priorityCombo->hide();
    percentCompleteSpin = new QSpinBox(generalPage);
    // The spin box clamps what it is given, so a value of 120 would be held as 100.
    percentCompleteSpin->setRange(0, 100);
    percentCompleteSpin->hide();

    generalNoteFrame = new QFrame(generalPage);
    generalNoteFrame->setFrameShape(QFrame::Box);
    auto* frame = new QVBoxLayout(generalNoteFrame);
    frame->setContentsMargins(1, 1, 1, 1);
    generalNoteEdit = new TNoteEditor(generalNoteFrame);
    generalNoteEdit->setFrameShape(QFrame::NoFrame);
    frame->addWidget(generalNoteEdit);
    page->addWidget(generalNoteFrame, 1);

    // The signals are connected last because filling a combo box already emits
    // currentIndexChanged. Connected earlier, the handlers would run during construction, before
    // the description page and the Apply button exist.
    connect(subjectEdit, &QLineEdit::textChanged, this, [this] { markChanged(subjectEdit); });
    connect(completedCheck, &QCheckBox::toggled, this, [this] { markChanged(completedCheck); });
    connect(reminderCheck, &QCheckBox::toggled, this, [this] { markChanged(reminderCheck); });
    connect(priorityCombo, &QComboBox::currentIndexChanged, this, [this] { markChanged(priorityCombo); });
    connect(allDayCheck, &QCheckBox::toggled, this, &TAppointmentsFrm::toggleAllDay);
    connect(startDateTimeBox, &TDateTimeEdit::EditValueChanged, this, &TAppointmentsFrm::applyStartChange);
    connect(endDateTimeBox, &TDateTimeEdit::EditValueChanged, this, &TAppointmentsFrm::applyEndChange);
    connect(recurrenceCombo, &QComboBox::currentIndexChanged, this, &TAppointmentsFrm::chooseRecurrence);
    connect(customizeButton, &QPushButton::clicked, this, &TAppointmentsFrm::customizeRecurrence);
}

void TAppointmentsFrm::buildDescriptionPage()
{
    descriptionPage = new QWidget;
    pageTabs->addTab(descriptionPage, QStringLiteral("Description"));
    auto* page = new QVBoxLayout(descriptionPage);
    page->setSpacing(0);
    buildNoteBars();
    page->addWidget(barsPanel);
    notePanel = new TMyDrawPanel(descriptionPage);
    auto* panel = new QVBoxLayout(notePanel);
    panel->setContentsMargins(1, 1, 1, 1);
    panel->setSpacing(0);
    noteRuler = new TNoteRuler(notePanel);
    panel->addWidget(noteRuler);
    descriptionNoteEdit = new TNoteEditor(notePanel);
    descriptionNoteEdit->setFrameShape(QFrame::NoFrame);
    panel->addWidget(descriptionNoteEdit);
    // The ruler is created first so that it sits above the editor in the layout, and it can be
    // given its editor only now.
    noteRuler->SetEditor(descriptionNoteEdit);
    page->addWidget(notePanel, 1);
    descriptionLine = new QFrame(descriptionPage);
    descriptionLine->setFrameShape(QFrame::HLine);
    page->addWidget(descriptionLine);
}

// --- Showing ------------------------------------------------------------------

void TAppointmentsFrm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt sends a show event again when a hidden window is shown. Running FormShow a second time
    // would reload the stored placement and clear the mark of unsaved changes, so only the first
    // event gets through.
    if (m_shownOnce) return;
    m_shownOnce = true;
    FormShow();
}

void TAppointmentsFrm::FormShow()
{
    // Never below the design size, nor below what its texts need.
    setMinimumSize(QSize(DesignWidth, DesignHeight).expandedTo(minimumSizeHint()));
    // The minimum size has to be set before this call, which uses it as the lower limit for the
    // stored width and height.
    LoadEditorWindowSettings();
    Localize();
    // Translated texts can need more room than the built-in ones, so the minimum is raised again
    // after Localize. If it grows from 549 to 600, a window restored at 549 is widened to 600
    // below and fitted to the screen again.
    setMinimumSize(minimumSize().expandedTo(minimumSizeHint()));
    if (!isMaximized() && (width() < minimumWidth() || height() < minimumHeight())) {
        resize(size().expandedTo(minimumSize()));
        FitWindowToScreen(this);
    }
    // An empty note starts with the text-editor defaults of the options.
    if (!HasContent(*Note())) {
        // The earlier value is put back afterwards instead of plain false, so a load that is
        // already in progress keeps its flag.
        const bool loading = LoadingEntry;
        LoadingEntry = true;
        const TNoteDefaults defaults = NoteDefaultsFromOptions();
        for (TNoteEditor* editor : {generalNoteEdit, descriptionNoteEdit}) PrepareEditor(editor, false, defaults);
        LoadingEntry = loading;
    }
    UpdateColorMenus();
    // The caption follows the subject; the entry starts unchanged.
    markChanged(subjectEdit);
    setApplyEnabled(false);
    subjectEdit->setFocus();
}

void TAppointmentsFrm::BringToFront()
{
    // Only the minimized bit is cleared, so a window that was maximized before it was minimized
    // comes back maximized.
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

// --- Closing ------------------------------------------------------------------

void TAppointmentsFrm::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    // A close event that arrives after closing has begun is accepted at once, so FormClose stores
    // the settings and leaves the list only once.
    if (m_closing) {
        event->accept();
        return;
    }
    m_closing = true;
    FormClose();
    event->accept();
}

// Returns whether the close may go on. The order matters: the pending date is committed first,
// because that can enable the Apply button, which is then tested to see whether a question is
// needed.
bool TAppointmentsFrm::FormCloseQuery()
{
    if (m_closing) return true;
    // A date typed and not yet left is a change the question is about;
    // Cancel's close drops it.
    if (!m_discarding) CommitPendingEdit(this);
    if (!applyButton->isEnabled()) return true;
    // Yes and No let this close go on (a failed save keeps the window).
    m_inCloseQuery = true;
    // While the question is open, m_inCloseQuery keeps the No answer from calling close() inside
    // the close that is already running.
    const bool close = AskToSaveChanges();
    m_inCloseQuery = false;
    return close;
}

bool TAppointmentsFrm::AskToSaveChanges()
{
    // Starts as Cancel, and any answer other than Yes or No ends in false, which keeps the window
    // open.
    int answer = mrCancel;
    {
        // The inner block ends the guard as soon as the answer is known, so it no longer holds
        // while the entry is saved or discarded.
        GuardedModal modal;
        answer = ShowMessage(MessageText(QStringLiteral("Records message9"),
                                         QStringLiteral("The record was modified. Save changes?")),
                             ProductName, TMsgIcon::Warning, mbYesNoCancel, FindMainWindow());
    }
    if (answer == mrYes) return acceptEntry(this);
    if (answer == mrNo) {
        cancelEditing();
        return true;
    }
    return false;
}

bool TAppointmentsFrm::HasUnsavedChanges() const { return applyButton->isEnabled(); }

void TAppointmentsFrm::SaveChanges() { acceptEntry(this); }

void TAppointmentsFrm::FormClose()
{
    // Deletion after a close is deferred to the event loop, so the window still exists for a while
    // after this method. It is therefore hidden and taken out of the list of open editors here.
    // The destructor calls Remove again, which covers a window destroyed without a close.
    StoreLastColors();
    hide();
    SaveEditorWindowSettings();
    if (TOpenEditors* editors = OpenEditorsList()) editors->Remove(this);
    m_localize.reset();
    m_look.reset();
}

// Drops the changes and closes without asking. Disabling Apply first makes FormCloseQuery return
// true before its question, and m_discarding stops it from committing a half-typed date, which
// could enable Apply again. Called for the No answer during a close, it only disables Apply, and
// the running close does the rest.
void TAppointmentsFrm::cancelEditing()
{
    setApplyEnabled(false);
    if (m_inCloseQuery) return;
    m_discarding = true;
    close();
    // The object still exists here, because WA_DeleteOnClose deletes it later through the event
    // loop.
    m_discarding = false;
}

// --- Keys ------------------------------------------------------------------------

bool TAppointmentsFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        // A key that a control ignores travels on to its parents, which carry this filter too.
        // Without the focus test, one key press could run the same command several times.
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only the focused control of this window, once per key.
        if (widget && widget->window() == this && widget == QApplication::focusWidget()) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (event->type() == QEvent::ShortcutOverride) {
                // Keep the window's keys from the controls' own shortcuts.
                const bool ours = (key->key() == Qt::Key_S && key->modifiers() == Qt::ControlModifier) ||
                                  key->key() == Qt::Key_Escape;
                // Accepting the override makes Qt deliver the key as an ordinary key press, which
                // comes back through this filter and reaches FormKeyDown.
                if (ours) event->accept();
                return false;
            }
            // The window's own keys go first, and a note editor's keys are tried only when
            // FormKeyDown has not used the key.
            if (FormKeyDown(key)) return true;
            if (auto* editor = qobject_cast<TNoteEditor*>(widget))
                if (noteEditorKeyDown(editor, key)) return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The filter sits on the child controls only, so this covers keys that reach the window itself,
// such as when no control has the focus.
void TAppointmentsFrm::keyPressEvent(QKeyEvent* event)
{
    if (FormKeyDown(event)) return;
    QWidget::keyPressEvent(event);
}

// Returns true when the key is used up, which also keeps it from the focused control.
bool TAppointmentsFrm::FormKeyDown(QKeyEvent* event)
{
    KeyHandled = false;
    // The keypad flag is removed so that a key on the numeric keypad compares equal to its
    // counterpart on the main keyboard.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Tab && mods == Qt::ControlModifier) {
        // The tab widget would use Ctrl+Tab to switch pages, but the filter sees the key first, so
        // it moves the focus to OK instead.
        okButton->setFocus();
        return true;
    }
    if (event->key() == Qt::Key_S && mods == Qt::ControlModifier) {
        // A date typed and not yet left is a change to apply.
        CommitPendingEdit(this);
        if (!applyButton->isEnabled()) return true; // nothing to apply; the key goes nowhere
        KeyHandled = true;
        applyChanges();
        return true;
    }
    if (event->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        KeyHandled = true;
        // Unlike Cancel, Escape leaves m_discarding unset, so a typed date is committed and
        // unsaved changes bring up the question.
        close();
        return true;
    }
    if (event->key() == Qt::Key_F1 && mods == Qt::NoModifier) {
        OpenHelp(HelpContext);
        return true;
    }
    return false;
}

// --- Look and texts ------------------------------------------------------------

void TAppointmentsFrm::ApplyLook()
{
    ApplyWindowLook(this);
    if (notePanel) notePanel->SetColor(PaletteFormColor);
    // During construction the window is not visible yet, and FormShow updates the color menus
    // later. A look applied while the window is open updates them at once.
    if (isVisible()) UpdateColorMenus();
}

void TAppointmentsFrm::Localize()
{
    const QString subject = subjectEdit->text();
    setWindowTitle((subject.isEmpty() ? EntryUntitledText() : subject) + QStringLiteral(" - ") + ProductName);
    // The caption is set before this test, so it is right without a language file too. The other
    // texts then keep the English wording given when the controls were built.
    if (!LanguageFile()) return;

    pageTabs->setTabText(0, LanguageText("Toolbars", "General"));
    pageTabs->setTabText(1, LanguageText("Common", "Description"));
    okButton->setText(LanguageText("Buttons", "OK"));
    cancelButton->setText(LanguageText("Buttons", "Cancel"));
    applyButton->setText(LanguageText("Buttons", "Apply"));
    customizeButton->setText(LanguageText("Buttons", "Customize"));
    subjectLabel->setText(EnsureColon(LanguageText("Common", "Subject")));
    startLabel->setText(EnsureColon(LanguageText("Common", "Start")));
    endLabel->setText(EnsureColon(LanguageText("Common", "End")));
    recurrenceLabel->setText(EnsureColon(LanguageText("Common", "Recurrence")));
    allDayCheck->setText(LanguageText("Common", "All day event"));
    completedCheck->setText(LanguageText("Common", "Completed"));

    // The items are replaced without running the box's change handler.
    const int index = recurrenceCombo->currentIndex();
    {
        const QSignalBlocker quiet(recurrenceCombo);
        // The texts are replaced by position, so this order and the count of 5 must match the
        // items added in buildGeneralPage.
        const char* items[] = {"One time", "Daily", "Weekly", "Monthly", "Annually"};
        for (int i = 0; i < 5; ++i) recurrenceCombo->setItemText(i, LanguageText("Recurrence", items[i]));
        recurrenceCombo->setCurrentIndex(index);
    }
    if (standardBar) standardBar->setWindowTitle(LanguageText("Toolbars", "Standard"));
    if (formatBar) formatBar->setWindowTitle(LanguageText("Text Editor Toolbars", "Format"));
    if (fontCombo) fontCombo->setToolTip(LanguageText("Text Editor Toolbars", "Font"));
    if (fontSizeCombo) fontSizeCombo->setToolTip(LanguageText("Text Editor Toolbars", "Size"));
    localizeNoteMenus();
    AssignCommandCategories();
    noteRuler->ApplyTexts();
}

// --- Placement ---------------------------------------------------------------------

void TAppointmentsFrm::LoadEditorWindowSettings()
{
    loadToolbarLayout();
    // An empty optional means that the value could not be read, which keeps a missing position
    // apart from a stored 0.
    std::optional<int> left, top, width, height;
    std::optional<bool> maximized;
    {
        TRegistry reg;
        if (reg.OpenKeyReadOnly(ProductSubKey(kPlacementKey))) {
            left = reg.TryReadInteger(QStringLiteral("Left"));
            top = reg.TryReadInteger(QStringLiteral("Top"));
            width = reg.TryReadInteger(QStringLiteral("Width"));
            height = reg.TryReadInteger(QStringLiteral("Height"));
            maximized = reg.TryReadBool(QStringLiteral("Maximized"));
        }
    }
    // All four numbers are needed. If only Height is missing, the other three are ignored and the
    // window is centred.
    if (left && top && width && height) {
        // With a minimum width of 549, a stored width of 400 becomes 549 and a stored 700 stays.
        QRect rect(*left, *top, std::max(*width, minimumWidth()), std::max(*height, minimumHeight()));
        // A placement on a screen that is gone opens in the middle instead.
        bool onScreen = false;
        for (const QScreen* screen : QGuiApplication::screens())
            if (screen->availableGeometry().intersects(rect)) onScreen = true;
        if (onScreen) {
            setGeometry(rect);
            FitWindowToScreen(this);
            // Maximizing comes after the normal rectangle is set, so that leaving the maximized
            // state returns to the stored size.
            if (maximized.value_or(false)) setWindowState(windowState() | Qt::WindowMaximized);
            return;
        }
    }
    QWidget* main = FindMainWindow();
    // A hidden main window counts as none, so the editor is not centred over something the user
    // cannot see.
    CentreWindowOver(this, main && main->isVisible() ? main : nullptr);
}

void TAppointmentsFrm::SaveEditorWindowSettings()
{
    // For a maximized window this is the rectangle it returns to, not the full screen, so size and
    // maximized state are stored separately. Like setGeometry on loading, it leaves out the window
    // frame, so the position does not shift by the title bar from one opening to the next.
    QRect normal = normalGeometry();
    if (!normal.isValid()) normal = geometry();
    const bool maximized = windowState().testFlag(Qt::WindowMaximized);
    // The lambda captures the local values by reference, so it must have run before this method
    // returns.
    RunSettingsSaver([&] {
        TRegistry reg;
        OpenSettingsKey(reg, kPlacementKey);
        reg.WriteInteger(QStringLiteral("Left"), normal.left());
        reg.WriteInteger(QStringLiteral("Top"), normal.top());
        reg.WriteInteger(QStringLiteral("Width"), normal.width());
        reg.WriteInteger(QStringLiteral("Height"), normal.height());
        reg.WriteBool(QStringLiteral("Maximized"), maximized);
        saveToolbarLayout();
    });
}

// --- Changed mark ---------------------------------------------------------------------

void TAppointmentsFrm::setApplyEnabled(bool enabled) { applyButton->setEnabled(enabled); }

// Shows a subject set by the program without marking the entry as changed. The blocked signal
// would also have updated the caption, so that is done here directly.
void TAppointmentsFrm::ShowSubject(const QString& caption)
{
    const QSignalBlocker quiet(subjectEdit);
    subjectEdit->setText(caption);
    setWindowTitle((caption.isEmpty() ? EntryUntitledText() : caption) + QStringLiteral(" - ") + ProductName);
}

void TAppointmentsFrm::ShowReminder(bool on)
{
    // With the signal blocked, markChanged does not run, so setting the box from code leaves the
    // Apply button as it was.
    const QSignalBlocker quiet(reminderCheck);
    reminderCheck->setChecked(on);
}

void TAppointmentsFrm::ShowCompletion(bool completed)
{
    // Blocked for the same reason as in ShowReminder: only a click by the user should count as an
    // edit.
    const QSignalBlocker quiet(completedCheck);
    completedCheck->setChecked(completed);
}

void TAppointmentsFrm::BecomeStored(const QString& eventID)
{
    // Both fields change together, so that an entry no longer marked as new has its ID. The
    // controls and the Apply button are left alone.
    FIsNewEntry = false;
    FEventID = eventID;
}

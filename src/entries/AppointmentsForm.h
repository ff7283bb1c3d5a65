#pragma once
// The entry editor: one modeless top-level window per entry (or per single
// occurrence of a recurring entry), with its own taskbar button. The openers
// (EntryEditorService.h) fill it with LoadingEntry raised, register it in
// OpenEditors and show it; it leaves that list when it closes.
//
// Apply enabled is the editor's "changed" mark: every change handler enables
// it, a successful save disables it, and closing asks "The record was
// modified. Save changes?" only while it is enabled.
//
// Files: AppointmentsForm.cpp (window, keys, closing, texts, look, placement),
// AppointmentsFormFields.cpp (dates, all-day, recurrence, Customize),
// AppointmentsFormSave.cpp (OK and Apply), AppointmentsFormNotes.cpp (the
// two note editors and their bars and menus), AppointmentsFormBars.cpp (the
// bars' stored layout, their menu and the customising window).
#include "app/language/LocalizeWindows.h"
#include "app/look/WindowLook.h"
#include "platform/core/TDateTime.h"
#include "platform/core/TColor.h"
#include "store/OpenEntryEditors.h"
#include "store/RecurrenceCodec.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolBar;
class QToolButton;
class TDateTimeEdit;
class TMyDrawPanel;
class TNoteDocument;
class TNoteEditor;
class TNoteRuler;
class TSchedulerEvent;
struct TToolbarOwner;
class TEntryEditorService;

class TAppointmentsFrm : public QWidget, public IOpenEntryEditor
{
    Q_OBJECT
    friend class TEntryEditorService;

public:
    explicit TAppointmentsFrm(QWidget* parent = nullptr); // runs FormCreate
    ~TAppointmentsFrm() override;

    // --- State (set by the openers, the field handlers and the save) ---
    QString FEventID;
    QString FSeriesID;
    int FOccurrenceIndex = 0;
    bool FIsNewEntry = false;
    bool LoadingEntry = false;
    TDateTime LastStart;
    TDateTime LastEnd;
    TRecurrenceValues RecurrenceValues;
    bool IsRecurring = false;
    bool RecurrenceChanged = false;
    bool ExceptionsConfirmed = false;
    int AlarmAction = 0;
    QStringList AlarmTasks;
    QString PlaySound;
    QString SoundFile;
    QStringList Categories;
    bool KeyHandled = false;
    bool UpdatingFontBoxes = false;

    // --- IOpenEntryEditor ---
    QString EventID() const override { return FEventID; }
    QString SeriesID() const override { return FSeriesID; }
    int OccurrenceIndex() const override { return FOccurrenceIndex; }
    bool IsNewEntry() const override { return FIsNewEntry; }
    bool DatesFollowRecurrence() const override;
    void BringToFront() override;
    void CloseWithoutSaving() override { cancelEditing(); }
    void ShowSubject(const QString& caption) override;
    void TakeDates(TDateTime start, TDateTime end) override;
    void ShowReminder(bool on) override;
    void BecomeStored(const QString& eventID) override;
    void ShowCompletion(bool completed) override;
    bool HasUnsavedChanges() const override;
    bool AskToSaveChanges() override;
    void SaveChanges() override;

    // --- Operations called from outside ---
    // The bars' layout is kept under this key of the product's settings.
    static const QString ToolbarsKey; // "CalendarForm\\Toolbars"
    void ApplyLook();
    void Localize();
    // The note editor of the page shown.
    TNoteEditor* ActiveNoteEditor() const;
    void UpdateColorMenus();
    // The one note both editors show.
    TNoteDocument* Note() const;
    // Loads a stored note stream into it; the note counts as unchanged.
    void LoadNote(const QByteArray& stream);
    // The note as the save stores it: its stream, or none without content.
    std::optional<QByteArray> NoteStream();
    // The Description page's bars as the layout store and the customising
    // window see them, and the commands they may hold.
    TToolbarOwner Toolbars() const;
    QList<QAction*> ToolbarCommands() const;
    // The bar customising window (what "Customize..." of the bars' menu runs).
    void CustomizeToolbars();
    // The menu of a right click on the bars: the bars to show or hide and
    // "Customize...".
    QMenu* ToolbarsMenu();
    // Takes the window's places in the language and look lists; the openers
    // call it when the editor joins OpenEditors.
    void RegisterOpenWindow();

    // Recurrence values to and from a scheduler event.
    void LoadRecurrenceValues(const TSchedulerEvent* event);
    void StoreRecurrenceValues(TSchedulerEvent& event);
    // The recurrence box's index for a Repeat code (0 for "0" or unknown).
    static int RecurrenceIndexOfCode(const QString& code);

    // The start and end the fields show.
    TDateTime StartValue() const;
    TDateTime EndValue() const;

    // --- Controls ---
    QTabWidget* pageTabs = nullptr;
    QWidget* generalPage = nullptr;
    QWidget* descriptionPage = nullptr;
    QLineEdit* subjectEdit = nullptr;
    TDateTimeEdit* startDateTimeBox = nullptr;
    TDateTimeEdit* endDateTimeBox = nullptr;
    QCheckBox* allDayCheck = nullptr;          // "All day event"
    QCheckBox* reminderCheck = nullptr;        // hidden
    QCheckBox* completedCheck = nullptr;       // "Completed"
    QComboBox* priorityCombo = nullptr;        // hidden
    QSpinBox* percentCompleteSpin = nullptr;   // hidden
    QComboBox* recurrenceCombo = nullptr;
    QPushButton* customizeButton = nullptr;    // "Customize"
    QLabel* subjectLabel = nullptr;
    QLabel* startLabel = nullptr;
    QLabel* endLabel = nullptr;
    QLabel* recurrenceLabel = nullptr;
    TNoteEditor* generalNoteEdit = nullptr;
    TNoteEditor* descriptionNoteEdit = nullptr;
    TMyDrawPanel* notePanel = nullptr;         // the Description page's ruler and editor
    TNoteRuler* noteRuler = nullptr;
    QWidget* barsPanel = nullptr;              // holds the bars, one row each
    QToolBar* standardBar = nullptr;
    QToolBar* formatBar = nullptr;
    QComboBox* fontCombo = nullptr;
    QComboBox* fontSizeCombo = nullptr;
    QToolButton* fontColorButton = nullptr;
    QToolButton* highlightButton = nullptr;
    QToolButton* insertTableButton = nullptr;  // with the table-size drop-down
    // Cell Color of the Table sub-menu: applies its colour; its sub-menu is
    // the colour drop-down.
    QAction* cellColorAction = nullptr;
    QMenu* cellColorMenu = nullptr;
    QMenu* noteMenu = nullptr;                 // both note editors' context menu
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* applyButton = nullptr;
    QFrame* descriptionLine = nullptr;         // under the Description page's editor
    QFrame* generalNoteFrame = nullptr;        // around the General page's editor

public Q_SLOTS:
    // OK: saves and, unless sender is the Apply button, closes the window.
    // True when the entry was saved (or nothing needed saving).
    bool acceptEntry(QObject* sender = nullptr);
    // Cancel: closes without saving or asking.
    void cancelEditing();
    // Apply: saves and keeps the window open, the note's cursor in place.
    void applyChanges();

    // Field handlers.
    // A change outside loading enables Apply; the subject also sets the caption.
    void markChanged(QObject* sender = nullptr);
    void toggleAllDay();
    // A new start moves the end and keeps the duration.
    void applyStartChange();
    void applyEndChange();
    void chooseRecurrence();
    // The recurrence dialog for the chosen kind.
    void customizeRecurrence();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    bool FormCloseQuery();
    bool FormKeyDown(QKeyEvent* event);
    void buildGeneralPage();
    void buildDescriptionPage();
    void buildNoteBars();
    void LoadEditorWindowSettings();
    void SaveEditorWindowSettings();
    void setDateKinds(bool allDay);
    void setApplyEnabled(bool enabled);
    void setRecurrenceIndexQuietly(int index);
    void allDayWhenBothMidnight();
    void pageChanged(int index);
    bool noteEditorKeyDown(TNoteEditor* editor, QKeyEvent* event);
    void ConnectNoteEditors();
    void StoreLastColors();
    enum class TColorKind { Font, Highlight, Cell };
    void chooseColor(TColorKind kind, TColor color);
    QMenu* makeColorMenu(TColorKind kind, QWidget* parent);
    TColor colorOf(TColorKind kind) const;
    void AssignCommandCategories();
    QToolBar* newToolbar(const QString& caption, const QString& name);
    void loadToolbarLayout();
    void saveToolbarLayout();
    void localizeNoteMenus();

    bool m_shownOnce = false;
    bool m_closing = false;
    bool m_inCloseQuery = false;
    bool m_discarding = false; // Cancel's close: what is typed goes unread
    TColor m_fontColor;
    TColor m_highlightColor;
    TColor m_cellColor;
    QMenu* m_toolbarsMenu = nullptr;

    // Declared last, so they go first.
    std::unique_ptr<LookRegistration> m_look;
    std::unique_ptr<LocalizeRegistration> m_localize;
};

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
    void CloseWithoutSaving() override { cxButton2Click(); }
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

    // --- Controls, with the names the rest of the program knows them by ---
    QTabWidget* cxPageControl1 = nullptr;
    QWidget* cxTabSheet1 = nullptr; // General
    QWidget* cxTabSheet2 = nullptr; // Description
    QLineEdit* cxTextEdit1 = nullptr;       // subject
    TDateTimeEdit* cxDateEdit1 = nullptr;   // start
    TDateTimeEdit* cxDateEdit2 = nullptr;   // end
    QCheckBox* cxCheckBox1 = nullptr;       // "All day event"
    QCheckBox* cxCheckBox2 = nullptr;       // reminder (hidden)
    QCheckBox* cxCheckBox3 = nullptr;       // "Completed"
    QComboBox* cxImageComboBox1 = nullptr;  // priority (hidden)
    QSpinBox* cxSpinEdit2 = nullptr;        // % complete (hidden)
    QComboBox* cxComboBox2 = nullptr;       // recurrence
    QPushButton* cxButton5 = nullptr;       // "Customize"
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label6 = nullptr;
    TNoteEditor* cxRichViewEdit1 = nullptr; // General page
    TNoteEditor* cxRichViewEdit2 = nullptr; // Description page
    TMyDrawPanel* MyDrawPanel1 = nullptr;
    TNoteRuler* RVRuler1 = nullptr;         // over the Description page's editor
    QWidget* dxBarDockControl1 = nullptr;   // holds the bars, one row each
    QToolBar* dxBarManagerRTFStandardBar = nullptr;
    QToolBar* dxBarManagerRTFFormatBar = nullptr;
    QComboBox* cxBarEditItemFont = nullptr;
    QComboBox* dxBarComboSize = nullptr;
    QToolButton* dxBarButtonFontColor = nullptr;
    QToolButton* dxBarButtonHighlight = nullptr;
    QToolButton* dxBarButtonInsertTable = nullptr; // with the table-size drop-down
    // Cell Color of the Table sub-menu: applies its colour; its sub-menu is
    // the colour drop-down.
    QAction* dxBarButtonCellColor = nullptr;
    QMenu* dxBarPopupMenuCellColor = nullptr;
    QMenu* dxBarPopupMenuRVF = nullptr;
    QPushButton* cxButton1 = nullptr; // OK
    QPushButton* cxButton2 = nullptr; // Cancel
    QPushButton* cxButton3 = nullptr; // Apply
    QFrame* Shape3 = nullptr;
    QFrame* Shape5 = nullptr;

public Q_SLOTS:
    // OK; sender null or the window itself: close after a successful save.
    // True when the entry was saved (or nothing needed saving).
    bool cxButton1Click(QObject* sender = nullptr);
    void cxButton2Click(); // Cancel
    void cxButton3Click(); // Apply

    // Field handlers.
    void cxTextEdit1PropertiesChange(QObject* sender = nullptr);
    void cxCheckBox1PropertiesChange();
    void cxDateEdit1PropertiesEditValueChanged();
    void cxDateEdit2PropertiesEditValueChanged();
    void cxComboBox2PropertiesChange();
    void cxButton5Click();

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
    TColor m_fontColor;
    TColor m_highlightColor;
    TColor m_cellColor;
    QMenu* m_toolbarsMenu = nullptr;

    // Declared last, so they go first.
    std::unique_ptr<LookRegistration> m_look;
    std::unique_ptr<LocalizeRegistration> m_localize;
};

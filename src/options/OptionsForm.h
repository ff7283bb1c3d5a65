#pragma once
// The options window. It is created first at start-up and lives until exit,
// hidden, as the holder of the live option values (Values); the user sees it
// only as the modal "Options" dialog. Every control of its pages edits its
// field of Values directly (the option catalogue names the control of each
// field); OK and Apply apply and save the values, closing with unapplied
// edits (Apply still enabled) reloads them from the settings.
//
// Creating it writes the program stamp, writes the first-run defaults when no
// settings exist yet, loads the options and registers the global hot key.
#include "options/OptionValues.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TColorBox;
class TOptionsPreviewPanel;
class TFolderPictureBox;
class LocalizeRegistration;
class LookRegistration;
class TPaintBox;
struct TOptionRow;

class TOptionsFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TOptionsFrm(QWidget* parent = nullptr);
    ~TOptionsFrm() override;

    TOptionValues Values;

    // Platform flags of the original system; on this platform dialogs never
    // show the ribbon strip.
    bool IsWindows9x = false;
    bool IsWindowsNT5 = false;
    bool IsWindows7OrLater = true;

    // The wallpaper changer's switch, period or unit was edited since the last
    // OK or Apply.
    bool ChangerSettingsChanged = false;
    // Drawn by the desktop renderer in the preview's sample calendar.
    QString SampleCaptionText = QStringLiteral("Sample Cells");
    QString SampleCellText = QStringLiteral("Cell text");

    // Run during creation just before the options are loaded: the parts of the
    // window that other subsystems own (the picture-folder list) attach here.
    static std::function<void(TOptionsFrm&)>& BeforeLoadOptions();

    // The main window's Options command: shows the dialog modally, centred
    // over the visible main window (owner) or else on the screen. Returns
    // when it closes.
    void Execute(QWidget* owner = nullptr);
    // Makes the Desktop page the one shown (the first start opens there).
    void ShowDesktopPage();

    // The texts of every page from the current language file (English while
    // none is loaded). Never touches option values.
    void Localize();

    // The program's skin or native colours on the window, its pages, the
    // preview's frame and the option tree. Run when the dialog is shown and
    // whenever the look changes (ApplySkinToOpenForms).
    void ApplyLook();

    // The desktop session ends (log-off or shut-down): the wallpaper goes
    // back to the picture without the calendar at once, as at exit, and a
    // showing dialog closes, dropping unapplied edits; the program's own exit
    // then follows. Connected to the application's session-end request.
    void QueryEndSession();

    // The control of a catalogue row or page (object name), or null.
    template <class W>
    W* Control(const QString& name) const
    {
        return findChild<W*>(name);
    }
    // The Apply button's enabled state: the mark of unapplied edits.
    bool ApplyEnabled() const;
    QPushButton* OkButton() const { return okButton; }
    QPushButton* CancelButton() const { return cancelButton; }
    QPushButton* ApplyButton() const { return applyButton; }
    TOptionsPreviewPanel* Preview() const { return m_preview; }

    // Puts every field of Values back on its controls, with UpdatingControls held.
    void RefreshControls();

    // Returns true when the options may be applied; otherwise it has told the
    // user and shown the page with the offending option.
    bool ValidateOptions();

    // The fonts dialog of the three font boxes: the chosen font, or nothing
    // when cancelled. Tests replace it.
    using TFontDialog = std::function<std::optional<QFont>(QWidget* parent, const QFont& current, bool effects)>;
    static TFontDialog& FontDialog();

public Q_SLOTS:
    // OK: applies and saves the options, then closes.
    void confirmOptions();
    // Apply: applies and saves the options; the dialog stays open.
    void applyChanges();
    void cancel();

Q_SIGNALS:
    // The global hot key was pressed.
    void HotKeyPressed();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void FormDestroy();
    void HotKeyReceived(int id);
    void applyOptions(bool fromApply);
    // The hot key's page with its box focused, for choosing another key.
    void showHotKeyBox();

    // --- The pages (OptionsPages.cpp) ---
    void BuildWindow();
    // The window as large as its pages, within the available area of its screen.
    void SizeToScreen();
    // Sizes the window again for the page now shown, when it is on screen.
    void FitShownPage();
    QWidget* BuildGeneralTab();
    QWidget* BuildGeneralPage();
    QWidget* BuildCalendarPage();
    QWidget* BuildTextEditorPage();
    QWidget* BuildFontsPage();
    QWidget* BuildDesktopTab();
    QWidget* BuildCalendarTab();
    QWidget* BuildFontsTab();
    void SetTabOrder();

    // --- The binding of the catalogue rows (OptionsBinding.cpp) ---
    struct TBinding
    {
        const TOptionRow* Row;
        std::function<void()> ToControls;
    };
    void BindControls();
    std::vector<TBinding> m_bindings;

    // --- Texts (OptionsTexts.cpp) ---
    void ApplyTexts(bool fromLanguageFile);

    // --- Handlers of the page controls (OptionsPageHandlers.cpp) ---
public:
    // The reaction to a user change of a control, by its name.
    void ControlChanged(const QString& control);
    void MarkChanged();    // Apply on
    void PreviewRefresh(); // the preview again, the changer enabling, Apply on
    void RenderPreview();  // the preview of the active tab from the dialog's values
    // The background picture path from the dialog's values.
    QString DialogBackgroundPath() const;
    // The enabling handlers: the text editor's background controls follow
    // "Add Background"; the border controls and "Draw Shadows" follow the cell
    // mode; the shadow controls follow "Draw Shadows"; the proxy address and
    // port follow "Use proxy".
    void enableEditorBackground();
    void followCellMode();
    void enableShadowControls();
    void enableProxyControls();
    void ChangerEnabling();
    void SetRotationLimits();
    // The pickers.
    void PickPicture(const QString& control);
    void PickFolder();
    void PickFont(const QString& control);
    // "Picture:" of the text editor ticked with no picture yet: the picker opens.
    void toggleEditorPicture();
    // The day names of the work-week boxes.
    void SetWorkWeekDayNames();
    // The current-picture list: a pick from the drop-down.
    void FolderPictureChosen(int index);

private Q_SLOTS:
    void FolderListRebuilt();
    void FolderThumbnailReplaced(int index);

private:
    // atStart: the cell mode sets Draw Shadows as choosing it does.
    void RunEnablingRules(bool atStart = false);
    void AttachFolderList();
    int HelpTopic() const;
    QPointer<QObject> m_folderList;
    std::unique_ptr<LocalizeRegistration> m_localize;
    std::unique_ptr<LookRegistration> m_look;
    QList<TPaintBox*> m_pageTitles; // the sub-pages' heading strips
    // The sub-page of the chosen tree node.
    void showTreePage();
    // Another tab: the calendar area shows on Desktop only; the preview is drawn again.
    void followTab(int index);
    int m_lastTab = 0;
    bool m_skipTabRender = false;
    bool m_holdsModal = false;
    QPointer<QWidget> m_owner;

    QTabWidget* optionTabs = nullptr;       // General, Desktop, Calendar, Fonts
    QTreeWidget* optionTree = nullptr;      // the General tab's tree of sub-pages
    QStackedWidget* generalPages = nullptr; // the sub-pages
    QTabWidget* calendarTabs = nullptr;     // the Calendar sub-page's work week and grid
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* applyButton = nullptr;
    TOptionsPreviewPanel* m_preview = nullptr;
    QScrollArea* m_scroll = nullptr;          // holds the preview and the tabs
    QSize m_grownTo;                          // the largest size a page has needed
    bool m_fitQueued = false;                 // a fit to grown pages is on its way
    QDialogButtonBox* m_buttonBox = nullptr;  // OK, Cancel, Apply below the scroll area
    TFolderPictureBox* currentPictureEdit = nullptr;
};

// The one options window; null before it is created and after it is destroyed.
extern TOptionsFrm* OptionsFrm;

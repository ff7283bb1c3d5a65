#include "options/OptionsForm.h"

#include "app/frame/ModalActive.h"
#include "app/helpers/SharedFunctions.h"
#include "app/helpers/WindowPlacement.h"
#include "app/language/LocalizationFunctions.h"
#include "app/language/LocalizeWindows.h"
#include "app/look/SkinPalette.h"
#include "app/look/WindowLook.h"
#include "app/settings/RegistryFunctions.h"
#include "options/OptionSettings.h"
#include "options/OptionsDialogServices.h"
#include "options/OptionsPreviewPanel.h"
#include "options/OptionsWidgets.h"
#include "platform/desktop/GlobalHotKey.h"
#include "platform/ui/LookAndFeel.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PaintBox.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSessionManager>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

TOptionsFrm* OptionsFrm = nullptr;

TOptionsDialogServices& OptionsDialogServices()
{
    static TOptionsDialogServices services;
    return services;
}

namespace {

class TUpdatingHold
{
public:
    explicit TUpdatingHold(TOptionValues& v) : m_v(v), m_was(v.UpdatingControls) { v.UpdatingControls = true; }
    ~TUpdatingHold() { m_v.UpdatingControls = m_was; }
    TUpdatingHold(const TUpdatingHold&) = delete;
    TUpdatingHold& operator=(const TUpdatingHold&) = delete;

private:
    TOptionValues& m_v;
    bool m_was;
};

bool readableFile(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.isReadable();
}

} // namespace

TOptionsFrm::TOptionsFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName("OptionsFrm");
    setWindowTitle("Options");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Set before the creation steps run, so code they reach finds the window.
    OptionsFrm = this;
    BuildWindow();
    // The lists get their items before the options select them.
    Values.FillCellSkinList();
    ApplyTexts(false);
    BindControls();

    for (const char* picture : {"cxButtonEdit1", "cxButtonEdit3", "cxButtonEdit7"})
        connect(Control<QToolButton>(QLatin1String(picture) + QLatin1String("Button")), &QToolButton::clicked, this,
                [this, p = QString::fromLatin1(picture)] { PickPicture(p); });
    connect(Control<QToolButton>(QStringLiteral("cxButtonEdit2Button")), &QToolButton::clicked, this,
            &TOptionsFrm::PickFolder);
    for (const char* font : {"cxButtonEdit6", "cxButtonEdit8", "cxButtonEdit11"})
        connect(Control<QToolButton>(QLatin1String(font) + QLatin1String("Button")), &QToolButton::clicked, this,
                [this, f = QString::fromLatin1(font)] { PickFont(f); });
    connect(currentPictureEdit, &TFolderPictureBox::Chosen, this, &TOptionsFrm::FolderPictureChosen);
    // Only a click asks for the picture; a change of the box only marks the dialog.
    connect(Control<QCheckBox>(QStringLiteral("cxCheckBox18")), &QCheckBox::clicked, this,
            [this] { toggleEditorPicture(); });

    // F1 reaches the window from every control, and the key goes on to the control.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);

    FormCreate();
    m_localize = std::make_unique<LocalizeRegistration>(TLocalizeSlot::OptionsWindow, [this] { Localize(); });
    m_look = std::make_unique<LookRegistration>(TLookSlot::OptionsFrm, [this] { ApplyLook(); });
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { QueryEndSession(); });
}

TOptionsFrm::~TOptionsFrm()
{
    m_look.reset();
    m_localize.reset();
    // Gone while shown (never closed): the modal mark goes with it.
    if (m_holdsModal) SetModalActive(false);
    FormDestroy();
    if (OptionsFrm == this) OptionsFrm = nullptr;
}

void TOptionsFrm::FormCreate()
{
    TOptionValues& v = Values;
    v.FolderPictureIndex = -1;
    v.HotKeyAtom = 0;
    ChangerSettingsChanged = false;
    IsWindows9x = false;
    IsWindowsNT5 = false;
    IsWindows7OrLater = true;
    v.UpdatingControls = true;

    WriteProgramStamp();
    // The work-day boxes follow the locale's week as the desktop calendar lays it out.
    v.WeekStartsOnSunday = LocaleWeekStartsOnSunday();
    SetWorkWeekDayNames();
    generalPages->setCurrentIndex(0);
    calendarTabs->setCurrentIndex(0);
    const bool twoMonitors = CurrentMonitorCount() == 2;
    Control<QWidget>(QStringLiteral("cxRadioButton4"))->setEnabled(twoMonitors);
    Control<QWidget>(QStringLiteral("cxRadioButton5"))->setEnabled(twoMonitors);

    v.FirstRun = ApplyFirstRunDefaults(v);
    if (BeforeLoadOptions()) BeforeLoadOptions()(*this);
    v.LoadOptions();
    AttachFolderList();
    RefreshControls();
    RunEnablingRules(true);

    // Start-up stays silent about a key another program holds.
    (void)RegisterHotKeyFromText(v.Hotkey, v);
    connect(&GlobalHotKeys::Instance(), &GlobalHotKeys::Pressed, this, &TOptionsFrm::HotKeyReceived);
    if (OptionsDialogServices().LayoutPreview) {
        OptionsDialogServices().LayoutPreview(v.FirstRun);
        m_preview->CalendarAreaPB->SyncFromValues();
    }
    // The picture changer works only on a picture folder.
    ChangerEnabling();
    v.UpdatingControls = false;
    applyButton->setEnabled(false);
}

void TOptionsFrm::RunEnablingRules(bool atStart)
{
    enableEditorBackground();
    // The cell mode's controls follow it. Skins draw no shadows, so there the
    // box is cleared. At start Draw Shadows is ticked for a picture or a
    // colour, as choosing that mode ticks it; when the dialog returns to the
    // stored values later, the stored choice is kept.
    const bool notSkin = Values.CellMode != cmCellSkin;
    if (!notSkin || atStart) {
        const QSignalBlocker block(Control<QCheckBox>(QStringLiteral("cxCheckBox16")));
        Control<QCheckBox>(QStringLiteral("cxCheckBox16"))->setChecked(notSkin);
        Values.DrawShadows = notSkin;
        Values.CalendarSettings.DrawShadows = notSkin;
    }
    for (const char* name : {"Label4", "cxSpinEdit3", "Label6", "cxSpinEdit5", "cxCheckBox16"})
        Control<QWidget>(QLatin1String(name))->setEnabled(notSkin);
    enableShadowControls();
    enableProxyControls();
    Control<QWidget>(QStringLiteral("cxComboBox5"))->setEnabled(Values.Column1);
    Control<QWidget>(QStringLiteral("cxComboBox7"))->setEnabled(Values.Column2);
    Control<QWidget>(QStringLiteral("cxCheckBox26"))->setEnabled(false);
}

void TOptionsFrm::AttachFolderList()
{
    const TOptionsDialogServices& s = OptionsDialogServices();
    QObject* list = s.FolderList ? s.FolderList() : nullptr;
    if (list == m_folderList) return;
    if (m_folderList) disconnect(m_folderList, nullptr, this, nullptr);
    m_folderList = list;
    if (!list) return;
    connect(list, SIGNAL(ListRebuilt()), this, SLOT(FolderListRebuilt()));
    connect(list, SIGNAL(ThumbnailReplaced(int)), this, SLOT(FolderThumbnailReplaced(int)));
    FolderListRebuilt();
}

void TOptionsFrm::FolderListRebuilt()
{
    const TOptionsDialogServices& s = OptionsDialogServices();
    const QStringList names = s.FolderPictureNames ? s.FolderPictureNames() : QStringList();
    currentPictureEdit->SetItems(names);
    for (int i = 0; i < names.size(); ++i) FolderThumbnailReplaced(i);
    if (Values.FolderPictureIndex >= 0 && Values.FolderPictureIndex < names.size())
        currentPictureEdit->List->setCurrentRow(Values.FolderPictureIndex);
}

void TOptionsFrm::FolderThumbnailReplaced(int index)
{
    if (OptionsDialogServices().FolderThumbnail)
        currentPictureEdit->SetThumbnail(index, OptionsDialogServices().FolderThumbnail(index));
}

std::function<void(TOptionsFrm&)>& TOptionsFrm::BeforeLoadOptions()
{
    static std::function<void(TOptionsFrm&)> hook;
    return hook;
}

void TOptionsFrm::Execute(QWidget* owner)
{
    m_owner = owner;
    SizeToScreen();
    CentreWindowOver(this, owner);
    exec();
    // After OK the main window registers nothing itself: the hot key was set here.
}

void TOptionsFrm::ShowDesktopPage() { optionTabs->setCurrentIndex(1); }

void TOptionsFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TOptionsFrm::FormShow()
{
    SetModalActive(true);
    m_holdsModal = true;
    SizeToScreen();
    FitWindowToScreen(this);
    // Again once the window manager has put its frame on.
    RefitWhenFramed(this, [this] {
        SizeToScreen();
        FitWindowToScreen(this);
    });
    AttachFolderList();
    {
        // Code may have changed the fields while the window was hidden (the
        // start-up reading of the desktop's wallpaper does): the pages show them.
        const TUpdatingHold hold(Values);
        RefreshControls();
        RunEnablingRules();
        ChangerEnabling();
    }
    RenderPreview();
    m_preview->CalendarAreaPB->setVisible(optionTabs->currentIndex() == 1);
    ApplyLook();
    optionTree->expandAll();
    optionTree->setCurrentItem(optionTree->topLevelItem(0)->child(0));
    optionTree->scrollToTop();
    {
        const TUpdatingHold hold(Values);
        Control<QCheckBox>(QStringLiteral("cxCheckBox1"))->setChecked(StartupShortcutExists());
    }
    applyButton->setEnabled(false);
}

void TOptionsFrm::confirmOptions() { applyOptions(false); }
void TOptionsFrm::applyChanges() { applyOptions(true); }
void TOptionsFrm::cancel() { reject(); }

void TOptionsFrm::applyOptions(bool fromApply)
{
    // Taking the focus makes a box being typed in hand over its value.
    okButton->setFocus(Qt::OtherFocusReason);
    TOptionValues& v = Values;
    if (!applyButton->isEnabled()) {
        accept();
        return;
    }
    if (!ValidateOptions()) return;

    if (v.UseProxy && v.ProxyAddress.trimmed().isEmpty() && v.ProxyPort == 0)
        Control<QCheckBox>(QStringLiteral("cxCheckBox32"))->setChecked(false);

    // A key another program holds is neither stored nor applied with the rest:
    // the dialog stays open on the key's box so that another can be chosen.
    bool refused = false;
    SetHotKeyFromOptions(v, &refused);
    if (refused) {
        showHotKeyBox();
        return;
    }
    const TOptionsDialogServices& s = OptionsDialogServices();
    SetStartupShortcut(v.RunAtStartup);
    if (s.ApplyGridColumns) s.ApplyGridColumns(true, true);
    if (s.ApplyListFonts) s.ApplyListFonts();
    if (ChangerSettingsChanged && v.EnableRotation && s.ComputeNextPictureChangeTime) s.ComputeNextPictureChangeTime();
    ChangerSettingsChanged = false;
    v.SaveOptions();
    if (s.BuildWallpaper) s.BuildWallpaper(s.BackgroundPicturePath ? s.BackgroundPicturePath(false) : QString(), true);
    SaveAllSettings();
    SaveToolbarSettings();
    SaveModuleSettings();
    // The automatic check was just switched on, or it has not run today: it
    // runs when the main window's timer next fires.
    if (v.AutoCheckUpdates && v.UpdateChecked.Date() != Today().Date() && s.EnableUpdateTimer) s.EnableUpdateTimer();
    applyButton->setEnabled(false);
    if (fromApply) return;
    accept();
}

void TOptionsFrm::showHotKeyBox()
{
    auto* box = Control<QLineEdit>(QStringLiteral("cxTextEdit1"));
    QWidget* page = box;
    while (page && page->parentWidget() && generalPages->indexOf(page) < 0) page = page->parentWidget();
    const int index = generalPages->indexOf(page);
    optionTabs->setCurrentIndex(0);
    // The tree's nodes below its root show the general pages in their order.
    if (index >= 0) optionTree->setCurrentItem(optionTree->topLevelItem(0)->child(index));
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
}

bool TOptionsFrm::ValidateOptions()
{
    const TOptionValues& v = Values;
    const auto notFound = [&](const QString& path, int tab) {
        {
            // The missing picture is told once, here: the page is shown without
            // drawing its preview again, which would report the file a second time.
            const QScopedValueRollback noRender(m_skipTabRender, true);
            optionTabs->setCurrentIndex(tab);
        }
        // The dialog holds ModalActive already; the box takes it only when free.
        GuardedModal modal;
        ShowMessage(MessageText(QStringLiteral("Application message2"), QStringLiteral("File not found.")) +
                        QStringLiteral(" (") + path + QLatin1Char(')'),
                    QString(), TMsgIcon::Warning, mbOK, this);
        return false;
    };
    if (v.BackgroundMode == bmPicture || v.BackgroundMode == bmPicturesFolder) {
        const QString path = DialogBackgroundPath();
        if (!readableFile(path)) return notFound(path, 1);
    }
    if (v.CellMode == cmCellImage && !readableFile(v.CellPicturePath)) return notFound(v.CellPicturePath, 2);
    if (v.AddBackground && v.AddBackgroundPicture && v.BackgroundPicture.isEmpty()) {
        optionTabs->setCurrentIndex(0);
        optionTree->setCurrentItem(optionTree->topLevelItem(0)->child(2));
        ShowMessage(MessageText(QStringLiteral("Options message4"),
                                QStringLiteral("Please select a picture file for Background.")),
                    QString(), TMsgIcon::Warning, mbOK, this);
        return false;
    }
    return true;
}

void TOptionsFrm::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TOptionsFrm::FormClose()
{
    SetModalActive(false);
    m_holdsModal = false;
    if (applyButton->isEnabled()) {
        {
            const TUpdatingHold hold(Values);
            Values.LoadOptions();
            RefreshControls();
            RunEnablingRules();
            ChangerEnabling();
            if (OptionsDialogServices().LayoutPreview) OptionsDialogServices().LayoutPreview(false);
            m_preview->CalendarAreaPB->SyncFromValues();
        }
        ChangerSettingsChanged = false;
        applyButton->setEnabled(false);
    }
    // The thumbnails are only for the dialog's list: no thread outlives its showing.
    if (OptionsDialogServices().StopThumbnails) OptionsDialogServices().StopThumbnails();
    currentPictureEdit->CloseList();
}

void TOptionsFrm::ApplyLook()
{
    ApplyWindowLook(this);
    // The pages lie on the window colour, not on the style's own tab pane.
    for (QTabWidget* tabs : {optionTabs, calendarTabs})
        for (int i = 0; i < tabs->count(); ++i) tabs->widget(i)->setAutoFillBackground(true);
    // The preview's frame is a line of the frame colour, as the separators.
    QPalette frame = m_preview->palette();
    frame.setColor(QPalette::WindowText, ToQColor(PaletteFrameColor));
    m_preview->setPalette(frame);
    m_preview->setFrameShadow(QFrame::Plain);
    // The option tree lies on the system's window colour with native colours,
    // else on the skin's form colour like the pages beside it.
    QPalette tree = optionTree->palette();
    tree.setColor(QPalette::Base,
                  ToQColor(LookAndFeelController().NativeStyle ? ColorToRGB(clWindow) : PaletteFormColor));
    optionTree->setPalette(tree);
    for (TPaintBox* title : m_pageTitles) title->update();
}

void TOptionsFrm::QueryEndSession()
{
    const TOptionsDialogServices& s = OptionsDialogServices();
    if (s.BuildWallpaper) s.BuildWallpaper(s.BackgroundPicturePath ? s.BackgroundPicturePath(false) : QString(), false);
    // The session ends the showing as Cancel would: nothing unapplied is saved.
    if (isVisible()) reject();
}

void TOptionsFrm::keyPressEvent(QKeyEvent* event)
{
    // No button answers Escape; Enter presses OK (the default button).
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TOptionsFrm::eventFilter(QObject* watched, QEvent* event)
{
    // The pages grow after the window was sized (a preview drawn, a row
    // shown): once the layouts have settled, the window grows with them.
    if (event->type() == QEvent::LayoutRequest && m_scroll && watched == m_scroll->widget() && isVisible()
        && !m_fitQueued) {
        m_fitQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_fitQueued = false;
            // Only where the window can still grow: a window as large as the
            // screen lets its pages scroll.
            const QScreen* shownOn = screen();
            if (!shownOn) return;
            const QSize room = shownOn->availableGeometry().size() - (WindowFrame(this).size() - size());
            const QSize needs = m_scroll->widget()->sizeHint();
            const QSize has = m_scroll->viewport()->size();
            if ((needs.width() > has.width() && width() < room.width())
                || (needs.height() > has.height() && height() < room.height()))
                FitShownPage();
        });
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 && isVisible()) {
        OpenHelp(HelpTopic());
    }
    return QDialog::eventFilter(watched, event);
}

int TOptionsFrm::HelpTopic() const
{
    switch (optionTabs->currentIndex()) {
    case 0: return 4 + generalPages->currentIndex();
    case 1: return 8;
    case 2: return 9;
    default: return 10;
    }
}

void TOptionsFrm::showTreePage()
{
    QTreeWidgetItem* item = optionTree->currentItem();
    if (!item) return;
    const QTreeWidgetItem* root = optionTree->topLevelItem(0);
    const int node = item == root ? 0 : root->indexOfChild(item) + 1;
    static const int pages[] = {0, 0, 1, 2, 3};
    if (node >= 0 && node <= 4) generalPages->setCurrentIndex(pages[node]);
}

void TOptionsFrm::followTab(int index)
{
    m_preview->CalendarAreaPB->setVisible(index == 1);
    // The Calendar and Fonts tabs show the same preview.
    const bool same = (m_lastTab == 2 && index == 3) || (m_lastTab == 3 && index == 2);
    m_lastTab = index;
    if (!same && isVisible() && !m_skipTabRender) RenderPreview();
    FitShownPage();
}

void TOptionsFrm::FormDestroy()
{
    UnregisterProgramHotKey(Values);
    if (OptionsDialogServices().StopThumbnails) OptionsDialogServices().StopThumbnails();
}

void TOptionsFrm::HotKeyReceived(int id)
{
    if (Values.HotKeyAtom != 0 && id == Values.HotKeyAtom) Q_EMIT HotKeyPressed();
}

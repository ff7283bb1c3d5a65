#include "mainwindow/MainForm.h"

#include "app/frame/Abort.h"
#include "app/language/Language_menu.h"
#include "app/look/SkinPalette.h"
#include "app/language/Localization_functions.h"
#include "app/frame/ModalActive.h"
#include "app/settings/Registry_functions.h"
#include "app/frame/SplashScreenForm.h"
#include "app/frame/TmpFiles.h"
#include "platform/core/ProgramFolder.h"
#include "platform/ui/LookAndFeel.h"
#include "platform/ui/MessageBox.h"
#include "store/Databases.h"
#include "store/EntryStoreContext.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenuBar>
#include <stdexcept>

TMainFrm* MainFrm = nullptr;

TMainFrm::TMainFrm(QWidget* parent) : QMainWindow(parent), m_global(MainFrm, this)
{
    setObjectName(QStringLiteral("MainFrm"));
    setWindowTitle(ProductName);
    resize(800, 600);
    FormCreate();
}

TMainFrm::~TMainFrm()
{
    FormDestroy();
    SetEntryStorage(nullptr);
}

void TMainFrm::FormCreate()
{
    ClearTmpFiles();
    // The toolbar store's version lives under "MainForm": writing it here is
    // what tells the next start that it is not the first one.
    LoadToolbarSettings();
    RestoreLook();
    dxBarSubItemLanguage = menuBar()->addMenu(QStringLiteral("Language"));
    BuildLanguageMenu(dxBarSubItemLanguage);
    OpenCalendarDatabase();
}

void TMainFrm::RestoreLook()
{
    const StoredLook look = ReadStoredLook();
    LookAndFeelController().SkinName = look.SkinName;
    LookAndFeelController().NativeStyle = look.NativeColors;
    UpdateSkinColors(look.NativeColors);
}

void TMainFrm::FormDestroy()
{
    SaveAllSettings();
}

void TMainFrm::OpenCalendarDatabase()
{
    if (!DatabasesDM) throw std::logic_error("The database module must exist before the main window.");
    const QString path = ProgramFolder::FilePath(QStringLiteral("calendar.mrv"));
    if (!QFileInfo(path).isFile()) {
        HideSplashScreen();
        PlainModal modal;
        ShowMessage(MessageText(TText::DatabaseNotFound), QString(), TMsgIcon::Warning);
    }
    // The storage is the model every view reads; opening the database loads
    // it through the entry store.
    SetEntryStorage(&cxSchedulerStorage1);
    ConnectEntryStore(*DatabasesDM);
    if (!DatabasesDM->ADOConnection1().IsOpen()) DatabasesDM->OpenDatabase(path);
    // Without its database the program has nothing to show: start-up ends
    // before any window appears. The user has been told why.
    if (!DatabasesDM->ADOConnection1().IsOpen()) throw EAbort();
}

void TMainFrm::dxBarButtonOpenCalendarClick()
{
    if (ModalActive()) {
        // A modal box or dialog is up: only bring the program to the front.
        QWidget* front = QApplication::activeModalWidget();
        if (!front) front = QApplication::activeWindow();
        if (!front && isVisible()) front = this;
        if (front) {
            front->raise();
            front->activateWindow();
        }
        return;
    }
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

void TMainFrm::dxBarButtonExitClick()
{
    SaveAllSettings();
    // Leaves the event loop directly; quit() would first close every window,
    // running the close handler again.
    QApplication::exit(0);
}

void TMainFrm::closeEvent(QCloseEvent* event)
{
    // Closing ends the program as Exit does; staying in the notification area
    // instead arrives with the tray icon.
    event->accept();
    dxBarButtonExitClick();
}

#pragma once
// The main window. At creation it empties the scratch folder, restores the
// toolbar version and the look, builds the Language menu and opens the
// calendar database; when the database cannot be opened the creation is
// aborted (EAbort) after the user has been told why.
#include "app/frame/GlobalPointer.h"
#include "platform/scheduler/SchedulerStorage.h"

#include <QMainWindow>

class TMainFrm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMainFrm(QWidget* parent = nullptr); // runs FormCreate
    ~TMainFrm() override;                         // runs FormDestroy

public Q_SLOTS:
    // Show: while ModalActive is set only brings the program to the front;
    // otherwise restores, shows and activates the window.
    void dxBarButtonOpenCalendarClick();
    // Exit: saves the settings and ends the program.
    void dxBarButtonExitClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    void OpenCalendarDatabase();
    void RestoreLook();

    TGlobalPointer<TMainFrm> m_global;

public:
    QMenu* dxBarSubItemLanguage = nullptr;
    // Every entry of the calendar, loaded when the database opens.
    TSchedulerStorage cxSchedulerStorage1;
};

// Null until the main window is created and again after it is destroyed.
extern TMainFrm* MainFrm;

#pragma once
// The go-to-date dialog: one date, then either the main window's navigator
// and records grid move to it (GoToTarget 0) or the desktop calendar shows
// its month (GoToTarget 1). Created on first use, shown modally by its
// opener, released when it closes.
#include "app/frame/GlobalPointer.h"
#include "app/look/WindowLook.h"
#include "platform/core/TDateTime.h"

#include "platform/ui/DateRangeBox.h"

#include <QDialog>

class IMainWindowView;
class QFrame;
class QLabel;
class QPushButton;

class TGoToDateFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TGoToDateFrm(QWidget* parent = nullptr); // runs FormCreate
    ~TGoToDateFrm() override;

    // Set by the opener: 0 moves the main window, 1 the desktop calendar.
    int GoToTarget = 0;
    // The main window moved by target 0 (none: nothing moves).
    IMainWindowView* MainView = nullptr;
    bool TookModalActive = false;

    void Localize();
    void ApplyLook();
    TDateTime Date() const;
    void SetDate(TDateTime date);

    QWidget* contentPanel = nullptr;
    QLabel* dateLabel = nullptr;
    TDateBox* dateBox = nullptr;
    QFrame* buttonsLine = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

public Q_SLOTS:
    // OK: takes a typed date, moves the target to it and closes.
    void acceptDate();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();

    TGlobalPointer<TGoToDateFrm> m_global;
    bool m_closed = false;
    LookRegistration m_look{TLookSlot::GoToDateFrm, [this] { ApplyLook(); }};
};

extern TGoToDateFrm* GoToDateFrm;

// The main window's and the tray's command: today's date in the box, the
// dialog centred over centreOver when it is visible (else on the screen),
// shown modally and released.
void ShowGoToDate(int target, IMainWindowView* mainView, QWidget* centreOver);

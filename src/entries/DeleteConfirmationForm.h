#pragma once
// The question before entries are deleted ("Are you sure that you want to
// delete the selected item(s)? ..."), with the box that switches the
// question off for the future. Created on first use, shown modally, released
// when it closes.
#include "app/frame/GlobalPointer.h"
#include "app/frame/ModalActive.h"
#include "app/look/WindowLook.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

class TDeleteConfirmationFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TDeleteConfirmationFrm(QWidget* parent = nullptr); // runs FormCreate
    ~TDeleteConfirmationFrm() override;

    // Set by the opener before showing: the "Don't show this message again"
    // box and its separator are shown.
    bool ShowDontAskAgain = false;

    void Localize();
    void ApplyLook();
    // Sized to its texts, with or without the don't-ask box, never below the
    // design size.
    void fitToTexts();

    QWidget* contentPanel = nullptr;
    QLabel* questionPicture = nullptr;
    QLabel* questionLabel = nullptr;
    QFrame* buttonsLine = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QFrame* dontAskAgainLine = nullptr;
    QCheckBox* dontAskAgainCheck = nullptr;

public Q_SLOTS:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();

    TGlobalPointer<TDeleteConfirmationFrm> m_global;
    WindowModal m_modal;
    bool m_closed = false;
    LookRegistration m_look{TLookSlot::DeleteConfirmationFrm, [this] { ApplyLook(); }};
};

extern TDeleteConfirmationFrm* DeleteConfirmationFrm;

// Asks before a deletion: the dialog (created when needed, its "Don't show
// this message again" box on) centred over centreOver when that is visible,
// else on the screen, shown modally and released. True for OK.
bool ConfirmEntryDeletion(QWidget* centreOver);

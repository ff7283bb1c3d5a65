#pragma once
// The prompt for the password of a protected database file. Shown modally by
// TDatabasesDM::AskDatabasePassword, which reads the typed text and releases
// the window; the text is never kept anywhere else.
#include "app/look/WindowLook.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;
class QShowEvent;

class TPasswordFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TPasswordFrm(QWidget* parent = nullptr); // runs FormCreate

    // Set by the caller before showing: the previous password was refused.
    bool PasswordWrong = false;
    // This window set ModalActive when it was shown.
    bool ModalTaken = false;

    QString Password() const;
    void ClearPassword();

    void Localize();
    void ApplyLook();

    // The controls.
    QWidget* contentPanel = nullptr;
    QLabel* keyPicture = nullptr;
    QLabel* explanationLabel = nullptr; // "Database is password protected."
    QLabel* passwordLabel = nullptr;    // "Enter password:"
    QLineEdit* passwordEdit = nullptr;
    QFrame* buttonsLine = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

public Q_SLOTS:
    void acceptPassword();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void setCaptions();

    // Last, so it goes first: a skin change never reaches a half-destroyed window.
    LookRegistration m_look{TLookSlot::PasswordFrm, [this] { ApplyLook(); }};
};

extern TPasswordFrm* PasswordFrm;

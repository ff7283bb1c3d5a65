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

    // The controls, named after the layout's components.
    QWidget* Panel1 = nullptr;
    QLabel* Image4 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* cxTextEdit1 = nullptr;
    QFrame* Shape1 = nullptr;
    QPushButton* cxButton1 = nullptr;
    QPushButton* cxButton2 = nullptr;

public Q_SLOTS:
    void cxButton1Click();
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

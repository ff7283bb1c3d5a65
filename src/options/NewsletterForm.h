#pragma once
// The newsletter window: subscribe to or unsubscribe from the maker's
// newsletter about new versions. It sends nothing itself: OK hands a
// "mailto:" link with a fixed subject to the desktop's mail program.
#include "app/frame/GlobalPointer.h"
#include "app/frame/ModalActive.h"
#include "app/look/WindowLook.h"

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QTextEdit;

// The maker's newsletter addresses.
inline const QString NewsletterSubscribeAddress = QStringLiteral("subscribe@morvanta.example");
inline const QString NewsletterUnsubscribeAddress = QStringLiteral("unsubscribe@morvanta.example");

class TNewsletterFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TNewsletterFrm(QWidget* parent = nullptr); // runs FormCreate
    ~TNewsletterFrm() override;

    void Localize();
    void ApplyLook();

    QLabel* Image4 = nullptr;
    QFrame* Shape1 = nullptr;
    QTextEdit* Memo1 = nullptr;
    QRadioButton* cxRadioButton1 = nullptr; // subscribe
    QRadioButton* cxRadioButton2 = nullptr; // unsubscribe
    QFrame* Shape4 = nullptr;
    QPushButton* cxButton1 = nullptr; // OK
    QPushButton* cxButton2 = nullptr; // Cancel

public Q_SLOTS:
    void cxButton1Click();

protected:
    void done(int result) override;

private:
    TGlobalPointer<TNewsletterFrm> m_global;
    WindowModal m_modal; // set from creation until closing
    LookRegistration m_look{TLookSlot::NewsletterFrm, [this] { ApplyLook(); }};
};

extern TNewsletterFrm* NewsletterFrm;

// The main window's "Information about updates..." command.
void ShowNewsletterWindow(QWidget* centreOver);

#pragma once
// The newsletter window: subscribe to or unsubscribe from the maker's
// newsletter about new versions. It sends nothing itself: OK hands a
// "mailto:" link with a fixed subject to the desktop's mail program. The
// main window's "Information about updates..." command opens it.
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

    QLabel* envelopePicture = nullptr;
    QFrame* explanationFrame = nullptr;
    QTextEdit* explanationEdit = nullptr;
    QRadioButton* subscribeRadio = nullptr;
    QRadioButton* unsubscribeRadio = nullptr;
    QFrame* buttonsLine = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

public Q_SLOTS:
    // OK: the subscribe or unsubscribe mail goes to the mail program.
    void sendRequest();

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

#pragma once
// The about box: the product banner, the maker's notice, the support e-mail
// and home page links, and the translator of the interface language when its
// file names one. Modal; ModalActive is held while it exists. The main
// window's About command opens it (ShowAboutBox).
#include "app/frame/GlobalPointer.h"
#include "app/frame/ModalActive.h"
#include "app/look/WindowLook.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class TAboutFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutFrm(QWidget* parent = nullptr); // runs FormCreate
    ~TAboutFrm() override;

    void Localize();
    void ApplyLook();

    QLabel* bannerPicture = nullptr;
    QLabel* noticeLabel = nullptr;     // the maker's notice
    QLabel* emailLabel = nullptr;      // the support e-mail link
    QLabel* homePageLabel = nullptr;   // the home page link
    QLabel* translatorLabel = nullptr; // "Interface translation:" and the translator
    QFrame* translatorLine = nullptr;  // the separator under it
    QPushButton* okButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    TGlobalPointer<TAboutFrm> m_global;
    WindowModal m_modal; // set from creation until closing
    LookRegistration m_look{TLookSlot::AboutFrm, [this] { ApplyLook(); }};
};

extern TAboutFrm* AboutFrm;

// The main window's About command.
void ShowAboutBox(QWidget* centreOver);

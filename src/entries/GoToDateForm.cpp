#include "entries/GoToDateForm.h"

#include "app/helpers/WindowPlacement.h"
#include "app/frame/ModalActive.h"
#include "app/helpers/SharedFunctions.h"
#include "app/language/LocalizationFunctions.h"
#include "desktop/DesktopMonth.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

TGoToDateFrm* GoToDateFrm = nullptr;

namespace {

constexpr int ClientWidth = 253;
constexpr int ClientHeight = 102 - 24; // the ribbon strip is never shown

} // namespace

TGoToDateFrm::TGoToDateFrm(QWidget* parent) : QDialog(parent), m_global(GoToDateFrm, this)
{
    setObjectName(QStringLiteral("GoToDateFrm"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(ClientWidth, ClientHeight);
    Panel1 = new QWidget(this);
    Panel1->setGeometry(0, 0, ClientWidth, ClientHeight);
    Label1 = new QLabel(Panel1);
    Label1->move(8, 9);
    cxDateEdit1 = new TDateBox(Panel1);
    cxDateEdit1->setObjectName(QStringLiteral("cxDateEdit1"));
    cxDateEdit1->setGeometry(118, 8, 128, 21);
    Label1->setBuddy(cxDateEdit1);
    Shape1 = new QFrame(Panel1);
    Shape1->setFrameShape(QFrame::HLine);
    Shape1->setGeometry(8, 36, 238, 1);
    cxButton1 = new QPushButton(Panel1);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setGeometry(56, 46, 92, 25);
    cxButton1->setDefault(true);
    cxButton2 = new QPushButton(Panel1);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    cxButton2->setGeometry(154, 46, 92, 25);
    cxButton2->setAutoDefault(false);
    connect(cxButton1, &QPushButton::clicked, this, &TGoToDateFrm::cxButton1Click);
    connect(cxButton2, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

TGoToDateFrm::~TGoToDateFrm()
{
    if (!m_closed) FormClose();
}

void TGoToDateFrm::FormCreate()
{
    ApplyLook();
    Localize();
}

void TGoToDateFrm::ApplyLook() { ApplyWindowLook(this); }

void TGoToDateFrm::Localize()
{
    setWindowTitle(Translate(QStringLiteral("Toolbars"), QStringLiteral("Go To Date"), QStringLiteral("Go To Date")));
    cxButton1->setText(TranslateRaw(TText::ButtonOK));
    cxButton2->setText(TranslateRaw(TText::ButtonCancel));
    Label1->setText(EnsureColon(Translate(QStringLiteral("Text Editor Toolbars"), QStringLiteral("Date"),
                                          QStringLiteral("Date"))));
    Label1->adjustSize();
}

// A cleared box shows today at once (TDateBox), so OK never works on an
// empty date.
TDateTime TGoToDateFrm::Date() const { return cxDateEdit1->IsEmpty() ? Today() : cxDateEdit1->Date(); }

void TGoToDateFrm::SetDate(TDateTime date) { cxDateEdit1->SetDate(date.DateOnly()); }

void TGoToDateFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TGoToDateFrm::FormShow()
{
    if (TookModalActive) return; // shown again without closing
    TookModalActive = !ModalActive();
    if (TookModalActive) SetModalActive(true);
}

void TGoToDateFrm::cxButton1Click()
{
    // A date typed without leaving the box counts.
    cxDateEdit1->CommitTypedText();
    const TDateTime date = Date();
    if (GoToTarget == 0) {
        if (MainView) GoToDate(MainView, date);
    } else if (GoToTarget == 1) {
        DesktopCalendar().SetMonth(date);
    }
    accept();
}

void TGoToDateFrm::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TGoToDateFrm::FormClose()
{
    if (m_closed) return;
    m_closed = true;
    if (TookModalActive) SetModalActive(false);
    TookModalActive = false;
}

void ShowGoToDate(int target, IMainWindowView* mainView, QWidget* centreOver)
{
    const bool overOwner = centreOver && centreOver->isVisible();
    QPointer<TGoToDateFrm> dialog = GoToDateFrm;
    if (!dialog) dialog = new TGoToDateFrm(overOwner ? centreOver : nullptr);
    dialog->GoToTarget = target;
    dialog->MainView = mainView;
    dialog->SetDate(Today());
    CentreWindowOver(dialog, centreOver);
    dialog->exec();
    delete dialog.data();
}

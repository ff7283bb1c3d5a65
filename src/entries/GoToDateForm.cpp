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
    contentPanel = new QWidget(this);
    contentPanel->setGeometry(0, 0, ClientWidth, ClientHeight);
    dateLabel = new QLabel(contentPanel);
    dateLabel->move(8, 9);
    dateBox = new TDateBox(contentPanel);
    dateBox->setGeometry(118, 8, 128, 21);
    dateLabel->setBuddy(dateBox);
    buttonsLine = new QFrame(contentPanel);
    buttonsLine->setFrameShape(QFrame::HLine);
    buttonsLine->setGeometry(8, 36, 238, 1);
    okButton = new QPushButton(contentPanel);
    okButton->setGeometry(56, 46, 92, 25);
    okButton->setDefault(true);
    cancelButton = new QPushButton(contentPanel);
    cancelButton->setGeometry(154, 46, 92, 25);
    cancelButton->setAutoDefault(false);
    connect(okButton, &QPushButton::clicked, this, &TGoToDateFrm::acceptDate);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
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
    okButton->setText(TranslateRaw(TText::ButtonOK));
    cancelButton->setText(TranslateRaw(TText::ButtonCancel));
    dateLabel->setText(EnsureColon(Translate(QStringLiteral("Text Editor Toolbars"), QStringLiteral("Date"),
                                             QStringLiteral("Date"))));
    dateLabel->adjustSize();
}

// A cleared box shows today at once (TDateBox), so OK never works on an
// empty date.
TDateTime TGoToDateFrm::Date() const { return dateBox->IsEmpty() ? Today() : dateBox->Date(); }

void TGoToDateFrm::SetDate(TDateTime date) { dateBox->SetDate(date.DateOnly()); }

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

void TGoToDateFrm::acceptDate()
{
    // A date typed without leaving the box counts.
    dateBox->CommitTypedText();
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

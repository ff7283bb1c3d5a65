/*
 * Asks for one date in a modal dialog and moves either the main view or the desktop calendar to
 * it. ShowGoToDate sets the target, view and starting date before running the dialog, then deletes
 * it. OK passes through acceptDate, which moves the target and then closes. Closing by OK or
 * Cancel ends in done, which runs FormClose to give back the program-wide modal flag that FormShow
 * may have taken.
 */
#include "entries/GoToDateForm.h"

#include "app/helpers/DialogRows.h"
#include "app/helpers/DialogSize.h"
#include "app/helpers/WindowPlacement.h"
#include "app/frame/ModalActive.h"
#include "app/helpers/SharedFunctions.h"
#include "app/language/LocalizationFunctions.h"
#include "desktop/DesktopMonth.h"

#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TGoToDateFrm* GoToDateFrm = nullptr;

namespace {

constexpr int GoToDateWidth = 253;
constexpr int GoToDateHeight = 102 - 24; // the ribbon strip is never shown

} // namespace

TGoToDateFrm::TGoToDateFrm(QWidget* parent) : QDialog(parent), m_global(GoToDateFrm, this)
{
    setObjectName(QStringLiteral("GoToDateFrm"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    contentPanel = new QWidget(this);
    outer->addWidget(contentPanel);
    auto* column = new QVBoxLayout(contentPanel);
    column->setContentsMargins(8, 8, 8, 8);
    auto* dateRow = new QFormLayout;
    dateRow->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    dateLabel = new QLabel(contentPanel);
    dateBox = new TDateBox(contentPanel);
    dateLabel->setBuddy(dateBox);
    dateRow->addRow(dateLabel, dateBox);
    column->addLayout(dateRow);
    const TOkCancelBox buttons = AddOkCancelBox(column, this, contentPanel);
    buttonsLine = buttons.Line;
    okButton = buttons.Ok;
    cancelButton = buttons.Cancel;
    connect(okButton, &QPushButton::clicked, this, &TGoToDateFrm::acceptDate);
    // Comes last because Localize writes to the label and buttons made above.
    FormCreate();
}

TGoToDateFrm::~TGoToDateFrm()
{
    // Covers a dialog destroyed without passing through done, which would otherwise leave the
    // modal flag set.
    if (!m_closed) FormClose();
}

void TGoToDateFrm::FormCreate()
{
    ApplyLook();
    Localize();
}

void TGoToDateFrm::ApplyLook() { ApplyWindowLook(this); }

// The texts are set before the size is fixed, since the size depends on them.
void TGoToDateFrm::Localize()
{
    setWindowTitle(Translate(QStringLiteral("Toolbars"), QStringLiteral("Go To Date"), QStringLiteral("Go To Date")));
    okButton->setText(TranslateRaw(TText::ButtonOK));
    cancelButton->setText(TranslateRaw(TText::ButtonCancel));
    dateLabel->setText(EnsureColon(Translate(QStringLiteral("Text Editor Toolbars"), QStringLiteral("Date"),
                                             QStringLiteral("Date"))));
    // The design size, or larger where the texts need it; not resizable.
    FixDialogSize(this, QSize(GoToDateWidth, GoToDateHeight));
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
    // Takes the flag only when it is free. If it is already set, TookModalActive stays false and
    // FormClose leaves the flag to its holder.
    TookModalActive = !ModalActive();
    if (TookModalActive) SetModalActive(true);
}

void TGoToDateFrm::acceptDate()
{
    // A date typed without leaving the box counts; text that is no date
    // keeps the dialog open with the box marked.
    if (!dateBox->CommitTypedText()) return;
    const TDateTime date = Date();
    // A target other than 0 or 1 moves nothing, yet the dialog still closes.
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
    // Runs once: after done, the destructor finds m_closed set and does not clear a flag that
    // another window may have taken since.
    if (m_closed) return;
    m_closed = true;
    if (TookModalActive) SetModalActive(false);
    TookModalActive = false;
}

void ShowGoToDate(int target, IMainWindowView* mainView, QWidget* centreOver)
{
    const bool overOwner = centreOver && centreOver->isVisible();
    // Becomes null if the dialog is destroyed while exec runs, for instance along with its parent,
    // so the delete at the end is then harmless.
    QPointer<TGoToDateFrm> dialog = GoToDateFrm;
    if (!dialog) dialog = new TGoToDateFrm(overOwner ? centreOver : nullptr);
    dialog->GoToTarget = target;
    dialog->MainView = mainView;
    dialog->SetDate(Today());
    CentreWindowOver(dialog, centreOver);
    dialog->exec();
    delete dialog.data();
}

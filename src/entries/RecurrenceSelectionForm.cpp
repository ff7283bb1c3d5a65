/*
 * Shows a small modal question with two radio buttons and turns the answer into a three-way
 * result. AskOccurrenceOrSeries drives it: it takes or creates the dialog, sets the mode and the
 * event, fills the texts, sizes and centres the window, runs it, reads the choice and deletes it.
 * The mode only selects the wording and the help topic. Mode and event must be set before
 * FormShow, which reads both.
 */
#include "entries/RecurrenceSelectionForm.h"

#include "app/helpers/SharedFunctions.h"
#include "app/helpers/WindowPlacement.h"
#include "app/language/LocalizationFunctions.h"
#include "platform/scheduler/SchedulerEvent.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>

TRecurrenceSelectionFrm* RecurrenceSelectionFrm = nullptr;

namespace {

constexpr int DeleteHelpTopic = 11;
constexpr int OpenHelpTopic = 3;

const QString Section = QStringLiteral("Recurring Item");

// The radio texts serve as their own lookup keys, but the question needs a separate key because
// its English text here is only the part after the title.
struct ModeTexts
{
    const char* questionKey;
    const char* question; // after the quoted title
    const char* occurrence;
    const char* series;
};
constexpr ModeTexts Open{"Open recurring item text",
                         " is a recurring appointment. Do you want to open only this occurrence or the series?",
                         "Open this occurrence", "Open the series"};
constexpr ModeTexts Delete{"Delete recurring item text",
                           " is a recurring appointment. Do you want to delete only this occurrence or the series?",
                           "Delete this occurrence", "Delete the series"};

// Rewording a radio text in a ModeTexts changes its lookup key too, so translations must follow.
QString text(const char* key) { return Translate(Section, QString::fromLatin1(key), QString::fromLatin1(key)); }

} // namespace

TRecurrenceSelectionFrm::TRecurrenceSelectionFrm(QWidget* parent)
    : QDialog(parent), m_global(RecurrenceSelectionFrm, this)
{
    setObjectName(QStringLiteral("RecurrenceSelectionFrm"));
    auto* grid = new QGridLayout(this);
    questionPicture = new QLabel(this);
    questionPicture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 31));
    questionPicture->setAlignment(Qt::AlignTop);
    questionLabel = new QLabel(this);
    questionLabel->setWordWrap(true);
    questionLabel->setMinimumWidth(265);
    occurrenceRadio = new QRadioButton(this);
    seriesRadio = new QRadioButton(this);
    // Preselected, so pressing Enter straight away picks the single occurrence and not the series.
    occurrenceRadio->setChecked(true);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    okButton = new QPushButton(this);
    okButton->setDefault(true);
    cancelButton = new QPushButton(this);
    // Keeps OK the default button even while Cancel has the focus.
    cancelButton->setAutoDefault(false);
    grid->addWidget(questionPicture, 0, 0, 3, 1);
    grid->addWidget(questionLabel, 0, 1);
    grid->addWidget(occurrenceRadio, 1, 1);
    grid->addWidget(seriesRadio, 2, 1);
    grid->addWidget(line, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    grid->addLayout(buttons, 4, 0, 1, 2);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    ApplyLook();
    // Held from creation to close, taken only when free.
    m_modal = std::make_unique<GuardedModal>();
}

TRecurrenceSelectionFrm::~TRecurrenceSelectionFrm() = default;

void TRecurrenceSelectionFrm::ApplyLook() { ApplyWindowLook(this); }

void TRecurrenceSelectionFrm::FormShow()
{
    const QString title = OccurrenceEvent ? OccurrenceEvent->Caption() : QString();
    setWindowTitle(Translate(Section, Section, Section));
    okButton->setText(TranslateRaw(TText::ButtonOK));
    cancelButton->setText(TranslateRaw(TText::ButtonCancel));
    const ModeTexts& mode = DeleteMode ? Delete : Open;
    // For the title Gym in open mode the English pattern ends up as "Gym" is a recurring
    // appointment, and so on, with the quotes kept.
    const QString english = QStringLiteral("\"%s\"") + QString::fromLatin1(mode.question);
    QString question = Translate(Section, QString::fromLatin1(mode.questionKey), english);
    // A translation that lost its placeholder gives way to the English text, so the search below
    // always finds a position.
    if (!question.contains(QLatin1String("%s"))) question = english;
    // The title goes in literally: a "%s" inside it is never expanded again.
    question.replace(question.indexOf(QLatin1String("%s")), 2, title);
    questionLabel->setText(question);
    // A title such as <b>Gym</b> is shown as typed; the label's default format could render it as
    // rich text.
    questionLabel->setTextFormat(Qt::PlainText);
    occurrenceRadio->setText(text(mode.occurrence));
    seriesRadio->setText(text(mode.series));
}

void TRecurrenceSelectionFrm::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

// OK, Cancel and Escape all end here, so the modal guard is released on each of these ways out,
// before the dialog closes.
void TRecurrenceSelectionFrm::done(int result)
{
    m_modal.reset();
    QDialog::done(result);
}

void TRecurrenceSelectionFrm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        OpenHelp(DeleteMode ? DeleteHelpTopic : OpenHelpTopic);
        return;
    }
    QDialog::keyPressEvent(event);
}

TOccurrenceChoice AskOccurrenceOrSeries(const TSchedulerEvent& occurrence, bool deleteMode, QWidget* centreOver)
{
    auto* dialog = RecurrenceSelectionFrm ? RecurrenceSelectionFrm : new TRecurrenceSelectionFrm(centreOver);
    dialog->DeleteMode = deleteMode;
    // Only borrowed: exec blocks until the answer is given and the dialog is deleted before
    // returning, so the reference outlives its use.
    dialog->OccurrenceEvent = &occurrence;
    // Filled before showing because adjustSize needs the final texts; showEvent fills them again
    // with the same result.
    dialog->FormShow();
    dialog->adjustSize();
    CentreWindowOver(dialog, centreOver);
    const int result = dialog->exec();
    // Must be read before the delete; after a cancel the value is ignored.
    const bool occurrenceOnly = dialog->occurrenceRadio->isChecked();
    delete dialog;
    if (result != QDialog::Accepted) return TOccurrenceChoice::Cancel;
    return occurrenceOnly ? TOccurrenceChoice::Occurrence : TOccurrenceChoice::Series;
}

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

QString text(const char* key) { return Translate(Section, QString::fromLatin1(key), QString::fromLatin1(key)); }

} // namespace

TRecurrenceSelectionFrm::TRecurrenceSelectionFrm(QWidget* parent)
    : QDialog(parent), m_global(RecurrenceSelectionFrm, this)
{
    setObjectName(QStringLiteral("RecurrenceSelectionFrm"));
    auto* grid = new QGridLayout(this);
    Image4 = new QLabel(this);
    Image4->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 31));
    Image4->setAlignment(Qt::AlignTop);
    Label1 = new QLabel(this);
    Label1->setWordWrap(true);
    Label1->setMinimumWidth(265);
    cxRadioButton1 = new QRadioButton(this);
    cxRadioButton2 = new QRadioButton(this);
    cxRadioButton1->setChecked(true);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    cxButton1 = new QPushButton(this);
    cxButton1->setDefault(true);
    cxButton2 = new QPushButton(this);
    cxButton2->setAutoDefault(false);
    grid->addWidget(Image4, 0, 0, 3, 1);
    grid->addWidget(Label1, 0, 1);
    grid->addWidget(cxRadioButton1, 1, 1);
    grid->addWidget(cxRadioButton2, 2, 1);
    grid->addWidget(line, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cxButton1);
    buttons->addWidget(cxButton2);
    grid->addLayout(buttons, 4, 0, 1, 2);
    connect(cxButton1, &QPushButton::clicked, this, &QDialog::accept);
    connect(cxButton2, &QPushButton::clicked, this, &QDialog::reject);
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
    cxButton1->setText(TranslateRaw(TText::ButtonOK));
    cxButton2->setText(TranslateRaw(TText::ButtonCancel));
    const ModeTexts& mode = DeleteMode ? Delete : Open;
    const QString english = QStringLiteral("\"%s\"") + QString::fromLatin1(mode.question);
    QString question = Translate(Section, QString::fromLatin1(mode.questionKey), english);
    if (!question.contains(QLatin1String("%s"))) question = english;
    // The title goes in literally: a "%s" inside it is never expanded again.
    question.replace(question.indexOf(QLatin1String("%s")), 2, title);
    Label1->setText(question);
    Label1->setTextFormat(Qt::PlainText);
    cxRadioButton1->setText(text(mode.occurrence));
    cxRadioButton2->setText(text(mode.series));
}

void TRecurrenceSelectionFrm::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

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
    dialog->OccurrenceEvent = &occurrence;
    dialog->FormShow();
    dialog->adjustSize();
    CentreWindowOver(dialog, centreOver);
    const int result = dialog->exec();
    const bool occurrenceOnly = dialog->cxRadioButton1->isChecked();
    delete dialog;
    if (result != QDialog::Accepted) return TOccurrenceChoice::Cancel;
    return occurrenceOnly ? TOccurrenceChoice::Occurrence : TOccurrenceChoice::Series;
}

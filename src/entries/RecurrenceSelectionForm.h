#pragma once
// Asks, before one occurrence of a recurring entry is opened or deleted,
// whether only that occurrence or the whole series is meant. It only asks;
// the callers act on the answer.
#include "app/frame/GlobalPointer.h"
#include "app/frame/ModalActive.h"
#include "app/look/WindowLook.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;
class QRadioButton;
class TSchedulerEvent;

class TRecurrenceSelectionFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TRecurrenceSelectionFrm(QWidget* parent = nullptr); // runs FormCreate
    ~TRecurrenceSelectionFrm() override;

    // Set by the caller before the dialog is shown.
    bool DeleteMode = false;
    const TSchedulerEvent* OccurrenceEvent = nullptr;

    void ApplyLook();
    // Fills the texts of the mode; run when the dialog is shown.
    void FormShow();

    QLabel* questionPicture = nullptr;
    QLabel* questionLabel = nullptr;
    QRadioButton* occurrenceRadio = nullptr; // only this occurrence
    QRadioButton* seriesRadio = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TGlobalPointer<TRecurrenceSelectionFrm> m_global;
    std::unique_ptr<GuardedModal> m_modal;
    LookRegistration m_look{TLookSlot::RecurrenceSelectionFrm, [this] { ApplyLook(); }};
};

extern TRecurrenceSelectionFrm* RecurrenceSelectionFrm;

enum class TOccurrenceChoice { Cancel, Occurrence, Series };

// The callers' part: the dialog in the mode, centred over centreOver when it
// is visible (else the screen), shown modally and released.
TOccurrenceChoice AskOccurrenceOrSeries(const TSchedulerEvent& occurrence, bool deleteMode, QWidget* centreOver);

#pragma once
// The frame the backup and restore dialogs share: symbol, explaining text, a
// path field with an ellipsis button, a progress bar with its label, OK and
// Cancel. The window holds ModalActive from showing to closing, sees F1 from
// every control (help at its own topic), and releases itself when it closes.
#include "app/frame/ModalActive.h"

#include <QDialog>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QShowEvent;
class QKeyEvent;

class TBackupRestoreDialog : public QDialog
{
    Q_OBJECT
public:
    // The controls. The path label reads "Backup folder:" or
    // "Restore from file:", the progress label "Backup:" or "Restore:".
    QWidget* ribbonPanel = nullptr; // the strip dialogs never show here
    QWidget* contentPanel = nullptr;
    QLabel* symbolPicture = nullptr;
    QLabel* explanationLabel = nullptr;
    QLabel* PathLabel = nullptr;
    QLineEdit* pathEdit = nullptr;
    QAction* browseAction = nullptr; // the ellipsis button
    QLabel* ProgressLabel = nullptr;
    QProgressBar* taskProgress = nullptr;
    QFrame* progressLine = nullptr; // above the progress label
    QFrame* buttonsLine = nullptr;  // above OK and Cancel
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

    void ApplyLook();
    // The window's size for its texts: the design size or larger, fixed.
    // Run by Localize, once the texts are in.
    void FitToTexts();
    // Sets the progress bar and repaints it at once.
    void SetProgress(int position);

public Q_SLOTS:
    // OK: the dialog's work (the backup or the restore).
    virtual void runTask() = 0;
    void cancel();
    // The ellipsis button: picks the folder or the file.
    virtual void browse() = 0;
    void done(int result) override;

protected:
    TBackupRestoreDialog(int helpTopic, QWidget* parent);

    virtual void FormShow();
    virtual void FormClose();
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_helpTopic;
    WindowModal m_modal;
};

// Places a dialog over the centre of the main window when that window is
// visible (integer division, as the window's own coordinates), otherwise in
// the middle of its screen.
void CentreDialogOver(QWidget* dialog, QWidget* mainWindow);

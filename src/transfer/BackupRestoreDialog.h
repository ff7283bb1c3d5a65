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
    // The controls, named after the layout's components (the path label is
    // Label8 in the backup dialog and Label2 in the restore dialog; the
    // progress label the other way round).
    QWidget* dxRibbon1 = nullptr; // the strip dialogs never show here
    QWidget* Panel1 = nullptr;
    QLabel* Image7 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* PathLabel = nullptr;
    QLineEdit* cxButtonEdit1 = nullptr;
    QAction* cxButtonEdit1Button = nullptr; // the ellipsis button
    QLabel* ProgressLabel = nullptr;
    QProgressBar* cxProgressBar1 = nullptr;
    QFrame* Shape1 = nullptr;
    QFrame* Shape3 = nullptr;
    QPushButton* cxButton1 = nullptr; // OK
    QPushButton* cxButton2 = nullptr; // Cancel

    void ApplyLook();
    // Sets the progress bar and repaints it at once.
    void SetProgress(int position);

public Q_SLOTS:
    virtual void cxButton1Click() = 0;
    void cxButton2Click();
    virtual void cxButtonEdit1PropertiesButtonClick() = 0;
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

#pragma once
// The missing program window: a sibling program of the maker could not be
// found; it says so and links to the sibling's download page. The main
// window opens it, modally, when starting Pellmarch or Dunmarrow fails.
#include "app/frame/GlobalPointer.h"
#include "app/frame/ModalActive.h"
#include "app/look/WindowLook.h"

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;

// The siblings' download pages on the maker's web site.
inline const QString PellmarchDownloadPage = QStringLiteral("https://morvanta.example/pellmarch/download.html");
inline const QString DunmarrowDownloadPage = QStringLiteral("https://morvanta.example/dunmarrow/download.html");

class TProgramFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TProgramFrm(QWidget* parent = nullptr); // runs FormCreate
    ~TProgramFrm() override;

    QString SiblingName;
    QString DownloadPageUrl;

    void Localize();
    void ApplyLook();

    QLabel* infoPicture = nullptr;
    QLabel* notFoundLabel = nullptr;
    QLabel* downloadLinkLabel = nullptr;
    QLabel* runManuallyLabel = nullptr;
    QFrame* buttonsLine = nullptr;
    QPushButton* okButton = nullptr;

public Q_SLOTS:
    void openDownloadPage();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    TGlobalPointer<TProgramFrm> m_global;
    WindowModal m_modal; // set from creation until closing
    LookRegistration m_look{TLookSlot::ProgramFrm, [this] { ApplyLook(); }};
};

extern TProgramFrm* ProgramFrm;

// Opens the window for a sibling that was not found, centred over the main
// window when that is visible, and shows it modally.
void ShowMissingProgramWindow(const QString& siblingName);

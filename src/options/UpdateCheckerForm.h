#pragma once
// The update result window: the program's version and the offered one, and
// either the news about a newer version (recommendation, note, download and
// history links, "Do not remind about this version") or that the program is
// up to date. Modeless, with its own taskbar button; while it is open no new
// check starts. The end of an update check opens it (UpdateCheckCompleted).
#include "app/frame/GlobalPointer.h"
#include "app/language/LocalizeWindows.h"
#include "app/look/WindowLook.h"

#include <QString>
#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QTextBrowser;
class QUrl;
class TMyUpdater;

// Whether a link from the version file may be handed to the desktop: a web
// address (http or https with a host), or a "mailto:" of one plain address
// without any header fields.
bool IsOpenableVersionLink(const QString& target);

class TUpdateCheckerFrm : public QWidget
{
    Q_OBJECT
public:
    explicit TUpdateCheckerFrm(QWidget* parent = nullptr); // runs FormCreate
    ~TUpdateCheckerFrm() override;

    QString DownloadUrl;
    QString ChangesUrl;
    int OfferedVersion = 0;

    // Fills the window from a finished check: the newer-version form when it
    // found a newer version, the up-to-date form otherwise.
    void Fill(const TMyUpdater& updater);
    void Localize();
    void ApplyLook();

    QLabel* yourVersionLabel = nullptr;    // "Your version:"
    QLabel* programVersionLabel = nullptr; // the program's name and version
    QLabel* latestVersionLabel = nullptr;  // "Latest version:"
    QLabel* offeredVersionLabel = nullptr; // the version file's title and version
    QFrame* newsFrame = nullptr;
    QTextBrowser* newsEdit = nullptr; // the news or the up-to-date text
    QPushButton* historyButton = nullptr;
    QPushButton* downloadButton = nullptr;
    QCheckBox* notRemindCheck = nullptr; // "Do not remind about this version"
    QFrame* buttonsLine = nullptr;
    QPushButton* okButton = nullptr;

public Q_SLOTS:
    // "History of changes" and "Download": the version file's links.
    void openHistory();
    void openDownload();
    // A link in the news.
    void openNewsLink(const QUrl& link);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void giveBackFrameRoom();
    void keyPressEvent(QKeyEvent* event) override;

private:
    void clearViewer();
    void fitToDocument();
    int m_grownBy = 0; // what the note made the window taller by
    TGlobalPointer<TUpdateCheckerFrm> m_global;
    LookRegistration m_look{TLookSlot::UpdateCheckerFrm, [this] { ApplyLook(); }};
    // A new language shows at once while the window is open.
    LocalizeRegistration m_localize{TLocalizeSlot::UpdateResult, [this] { Localize(); }};
};

extern TUpdateCheckerFrm* UpdateCheckerFrm;

#pragma once
// The tip of the day: nine short tips, paged with two arrows, each with its
// help topic, and the "Show tips at startup" switch. Modeless, with its own
// taskbar button; each close moves the stored tip number one tip on. The
// main window's Tip of the Day command opens it, and the start does when
// tips are shown at startup.
#include "app/frame/GlobalPointer.h"
#include "app/language/LocalizeWindows.h"
#include "app/look/WindowLook.h"
#include "app/settings/DialogSettings.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTextBrowser;
class QWidget;

struct TTip
{
    const char* key;
    int helpTopic;
    const char* english;
    bool productName; // "%s" stands for the product name
};
// The nine tips in their order.
const TTip (&Tips())[kTipCount];

class TTipOfTheDayFrm : public QDialog, public TTipSettings
{
    Q_OBJECT
public:
    explicit TTipOfTheDayFrm(QWidget* parent = nullptr); // runs FormCreate
    ~TTipOfTheDayFrm() override;

    int TipIndex = 0;
    QString TipTexts[kTipCount];

    void Localize();
    void ApplyLook();
    void FormShow();
    void ShowTip();

    QLabel* headingLabel = nullptr; // "Did you know..."
    QWidget* gradientLine = nullptr;
    QTextBrowser* tipEdit = nullptr;
    QPushButton* previousButton = nullptr;
    QPushButton* nextButton = nullptr;
    QLabel* moreInfoLabel = nullptr; // "More info...", a link to the tip's help topic
    QCheckBox* showTipsCheck = nullptr;
    QPushButton* okButton = nullptr;

public Q_SLOTS:
    void showPreviousTip();
    void showNextTip();
    // The help topic of the tip shown.
    void openTipHelp();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void FormClose();
    TGlobalPointer<TTipOfTheDayFrm> m_global;
    bool m_closed = false;
    LookRegistration m_look{TLookSlot::TipOfTheDayFrm, [this] { ApplyLook(); }};
    // A new language shows at once while the window is open.
    LocalizeRegistration m_localize{TLocalizeSlot::TipOfTheDay, [this] { Localize(); }};
};

extern TTipOfTheDayFrm* TipOfTheDayFrm;

// The gradient line's colour at column x of a line `width` wide, from the
// window colour at the ends to the half-way mix of both in the middle.
QColor TipLineColor(QColor window, QColor frame, int x, int width);

// The main window's Tip of the Day command.
void ShowTipOfTheDay(QWidget* centreOver);

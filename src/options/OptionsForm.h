#pragma once
// The options window. It is created first at start-up and lives until exit,
// hidden, as the holder of the live option values (Values); the dialog pages
// that edit them are built on top of it. Creating it writes the program stamp,
// writes the first-run defaults when no settings exist yet, loads the options
// and registers the global hot key.
#include "options/OptionValues.h"

#include <QDialog>
#include <functional>

class TOptionsFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TOptionsFrm(QWidget* parent = nullptr);
    ~TOptionsFrm() override;

    TOptionValues Values;

    // Platform flags of the original system; on this platform dialogs never
    // show the ribbon strip.
    bool IsWindows9x = false;
    bool IsWindowsNT5 = false;
    bool IsWindows7OrLater = true;

    // Run during creation just before the options are loaded: the parts of the
    // window that other subsystems own (the picture-folder list) attach here.
    static std::function<void(TOptionsFrm&)>& BeforeLoadOptions();

Q_SIGNALS:
    // The global hot key was pressed.
    void HotKeyPressed();

private:
    void FormCreate();
    void FormDestroy();
    void HotKeyReceived(int id);
};

// The one options window; null before it is created and after it is destroyed.
extern TOptionsFrm* OptionsFrm;

#include "options/OptionsForm.h"

#include "app/settings/Registry_functions.h"
#include "options/OptionSettings.h"
#include "platform/desktop/GlobalHotKey.h"

TOptionsFrm* OptionsFrm = nullptr;

TOptionsFrm::TOptionsFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName("OptionsFrm");
    setWindowTitle("Options");
    // Set before the creation steps run, so code they reach finds the window.
    OptionsFrm = this;
    FormCreate();
}

TOptionsFrm::~TOptionsFrm()
{
    FormDestroy();
    if (OptionsFrm == this) OptionsFrm = nullptr;
}

void TOptionsFrm::FormCreate()
{
    // The option fields begin at their initial values (the catalogue's): no
    // hot key, no note picture, no note background colour, the window's font.
    TOptionValues& v = Values;
    v.FolderPictureIndex = -1;
    v.HotKeyAtom = 0;
    IsWindows9x = false;
    IsWindowsNT5 = false;
    IsWindows7OrLater = true;
    v.UpdatingControls = true;

    WriteProgramStamp();
    // The work-day boxes follow the locale's week as the desktop calendar lays it out.
    v.WeekStartsOnSunday = LocaleWeekStartsOnSunday();
    v.FillCellSkinList();

    v.FirstRun = ApplyFirstRunDefaults(v);
    if (BeforeLoadOptions()) BeforeLoadOptions()(*this);
    v.LoadOptions();

    // Start-up stays silent about a key another program holds.
    (void)RegisterHotKeyFromText(v.Hotkey, v);
    connect(&GlobalHotKeys::Instance(), &GlobalHotKeys::Pressed, this, &TOptionsFrm::HotKeyReceived);
    // The picture changer works only on a picture folder.
    if (v.BackgroundMode != bmPicturesFolder) v.EnableRotation = false;
    v.UpdatingControls = false;
}

std::function<void(TOptionsFrm&)>& TOptionsFrm::BeforeLoadOptions()
{
    static std::function<void(TOptionsFrm&)> hook;
    return hook;
}

void TOptionsFrm::FormDestroy()
{
    UnregisterProgramHotKey(Values);
}

void TOptionsFrm::HotKeyReceived(int id)
{
    if (Values.HotKeyAtom != 0 && id == Values.HotKeyAtom) Q_EMIT HotKeyPressed();
}

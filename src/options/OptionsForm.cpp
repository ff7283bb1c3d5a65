#include "options/OptionsForm.h"

#include "app/settings/Registry_functions.h"
#include "options/OptionSettings.h"
#include "platform/desktop/GlobalHotKey.h"

#include <QLocale>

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
    TOptionValues& v = Values;
    v.CalendarSettings.ChangerTime = -700000.0;
    v.FolderPictureIndex = -1;
    v.HotKeyAtom = 0;
    IsWindows9x = false;
    IsWindowsNT5 = false;
    IsWindows7OrLater = true;
    v.UpdatingControls = true;

    WriteProgramStamp();
    // The work-day boxes follow the locale's week.
    v.WeekStartsOnSunday = QLocale::system().firstDayOfWeek() == Qt::Sunday;
    v.cxTextEdit1.clear();
    v.cxButtonEdit7.clear();
    v.cxColorComboBox7 = clNone;
    // The list fonts start as the window's own font.
    v.TextEditorFont = v.CalendarFont = v.RecordsListFont = TFont();

    v.FirstRun = ApplyFirstRunDefaults(v);
    if (BeforeLoadOptions()) BeforeLoadOptions()(*this);
    v.LoadOptions();

    if (!v.cxTextEdit1.isEmpty() && v.cxTextEdit1 != QLatin1String("Ctrl+Alt+"))
        RegisterHotKeyFromText(v.cxTextEdit1, v);
    connect(&GlobalHotKeys::Instance(), &GlobalHotKeys::Pressed, this, &TOptionsFrm::HotKeyReceived);
    // The picture changer works only on a picture folder.
    if (!v.cxRadioButton3) v.cxCheckBox5 = false;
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

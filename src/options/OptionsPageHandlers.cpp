// What the page controls do when the user changes them: mark the dialog
// changed (Apply on), render the preview again, enable the controls that
// depend on them, and the pickers. Every reaction is skipped while code sets
// the controls (UpdatingControls), except the enabling rules, which follow
// the controls whoever set them.
#include "options/OptionsForm.h"

#include "app/language/LocalizationFunctions.h"
#include "options/OptionCatalogue.h"
#include "options/OptionsDialogServices.h"
#include "options/OptionsPreviewPanel.h"
#include "options/OptionsWidgets.h"
#include "platform/core/CalendarNames.h"
#include "platform/core/ProgramFolder.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDialog>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Holds UpdatingControls while a handler changes other controls.
class TUpdating
{
public:
    explicit TUpdating(TOptionValues& v) : m_v(v), m_was(v.UpdatingControls) { v.UpdatingControls = true; }
    ~TUpdating() { m_v.UpdatingControls = m_was; }
    TUpdating(const TUpdating&) = delete;
    TUpdating& operator=(const TUpdating&) = delete;

private:
    TOptionValues& m_v;
    bool m_was;
};

const QSet<QString>& markChangedControls()
{
    static const QSet<QString> names{
        "cxCheckBox1",  "cxCheckBox2",  "cxCheckBox3",  "cxCheckBox4",  "cxCheckBox6",  "cxCheckBox29",
        "cxCheckBox31", "cxTextEdit1",  "cxTextEdit2",  "cxSpinEdit13", "cxCheckBox33", "cxComboBox5",
        "cxComboBox7",  "cxCheckBox17", "cxComboBox8",  "cxSpinEdit9",  "cxSpinEdit10", "cxSpinEdit11",
        "cxSpinEdit12"};
    return names;
}

const QSet<QString>& previewRefreshControls()
{
    static const QSet<QString> names{
        "cxRadioButton1", "cxRadioButton2", "cxRadioButton3", "cxCheckBox19", "cxCheckBox20", "cxCheckBox21",
        "cxCheckBox22",   "cxCheckBox23",   "cxCheckBox24",   "cxCheckBox25", "cxSpinEdit2",  "cxSpinEdit3",
        "cxSpinEdit4",    "cxSpinEdit5",    "cxComboBox4",    "cxComboBox6",  "cxCheckBox7",  "cxCheckBox8",
        "cxCheckBox9",    "cxCheckBox10",   "cxCheckBox11",   "cxCheckBox12", "cxCheckBox13", "cxCheckBox14",
        "cxFontNameComboBox1", "cxFontNameComboBox2", "cxColorComboBox6", "cxColorComboBox3", "cxColorComboBox4",
        "cxColorComboBox5", "cxCheckBox30"};
    return names;
}

// The picture dialog's filter: the formats this system's image reader knows.
QString pictureFilter()
{
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    patterns.removeDuplicates();
    return QStringLiteral("%1 (%2)").arg(FilterText("Pictures"), patterns.join(QLatin1Char(' ')));
}

// A picture path is stored only when it names a regular file that can be read.
bool readablePictureFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isReadable();
}

void showFileNotFound(const QString& path)
{
    ShowMessage(MessageText(QStringLiteral("Application message2"), QStringLiteral("File not found.")) +
                    QStringLiteral(" (") + path + QLatin1Char(')'),
                QString(), TMsgIcon::Warning, mbOK);
}

} // namespace

void TOptionsFrm::MarkChanged()
{
    if (applyButton) applyButton->setEnabled(true);
}

bool TOptionsFrm::ApplyEnabled() const { return applyButton && applyButton->isEnabled(); }

QString TOptionsFrm::DialogBackgroundPath() const
{
    if (OptionsDialogServices().BackgroundPicturePath) return OptionsDialogServices().BackgroundPicturePath(true);
    const TOptionValues& v = Values;
    if (v.BackgroundMode == bmPicture) return v.BackgroundPicturePath;
    if (v.BackgroundMode != bmPicturesFolder || v.BackgroundFolderPath.isEmpty() || v.FolderPictureName.isEmpty())
        return {};
    return v.BackgroundFolderPath + QLatin1Char('/') + v.FolderPictureName;
}

void TOptionsFrm::RenderPreview()
{
    const TOptionsDialogServices& s = OptionsDialogServices();
    if (s.RenderPreview) s.RenderPreview(DialogBackgroundPath(), optionTabs->currentIndex());
    if (s.PreviewSize) m_preview->SetPreviewSize(s.PreviewSize());
    m_preview->SetPictures(s.PreviewImage ? s.PreviewImage() : QImage(), s.TintedPreview ? s.TintedPreview() : QImage());
}

void TOptionsFrm::ChangerEnabling()
{
    const TUpdating hold(Values);
    const bool folder = Values.BackgroundMode == bmPicturesFolder;
    auto* rotation = Control<QCheckBox>(QStringLiteral("cxCheckBox5"));
    rotation->setEnabled(folder);
    Control<QSpinBox>(QStringLiteral("cxSpinEdit1"))->setEnabled(folder);
    Control<QComboBox>(QStringLiteral("cxComboBox2"))->setEnabled(folder);
    if (!folder) rotation->setChecked(false);
}

void TOptionsFrm::PreviewRefresh()
{
    if (Values.UpdatingControls) return;
    RenderPreview();
    ChangerEnabling();
    MarkChanged();
}

void TOptionsFrm::SetRotationLimits()
{
    static const std::pair<int, int> limits[] = {{5, 59}, {1, 59}, {1, 23}, {1, 100}};
    const int unit = Values.RotationValueType;
    if (unit < 0 || unit > 3) return;
    Values.RotationValue.SetLimits(limits[unit].first, limits[unit].second);
    auto* period = Control<QSpinBox>(QStringLiteral("cxSpinEdit1"));
    const QSignalBlocker block(period);
    period->setRange(limits[unit].first, limits[unit].second);
    period->setValue(Values.RotationValue);
}

void TOptionsFrm::enableEditorBackground()
{
    const bool on = Values.AddBackground;
    for (const char* name : {"cxCheckBox17", "cxCheckBox18", "Label24", "cxColorComboBox7", "cxComboBox8"})
        if (auto* w = Control<QWidget>(QLatin1String(name))) w->setEnabled(on);
    Control<QWidget>(QStringLiteral("cxButtonEdit7"))->parentWidget()->setEnabled(on);
}

void TOptionsFrm::followCellMode()
{
    const bool notSkin = Values.CellMode != cmCellSkin;
    for (const char* name : {"Label4", "cxSpinEdit3", "Label6", "cxSpinEdit5", "cxCheckBox16"})
        Control<QWidget>(QLatin1String(name))->setEnabled(notSkin);
    {
        const TUpdating hold(Values);
        Control<QCheckBox>(QStringLiteral("cxCheckBox16"))->setChecked(notSkin);
    }
    enableShadowControls();
}

void TOptionsFrm::enableShadowControls()
{
    const bool on = Values.DrawShadows;
    for (const char* name : {"Label9", "cxSpinEdit6", "Label11", "cxSpinEdit7", "Label7", "cxColorComboBox2", "Label10",
                             "cxSpinEdit8"})
        Control<QWidget>(QLatin1String(name))->setEnabled(on);
}

void TOptionsFrm::enableProxyControls()
{
    const bool on = Values.UseProxy;
    Control<QWidget>(QStringLiteral("cxTextEdit2"))->setEnabled(on);
    Control<QWidget>(QStringLiteral("cxSpinEdit13"))->setEnabled(on);
}

void TOptionsFrm::ControlChanged(const QString& c)
{
    TOptionValues& v = Values;
    // The enabling rules and the unit's limits follow the controls always.
    if (c == QLatin1String("cxCheckBox15")) enableEditorBackground();
    if (c == QLatin1String("cxCheckBox16")) enableShadowControls();
    if (c == QLatin1String("cxCheckBox32")) enableProxyControls();
    if (c == QLatin1String("cxCheckBox27")) Control<QWidget>(QStringLiteral("cxComboBox5"))->setEnabled(v.Column1);
    if (c == QLatin1String("cxCheckBox28")) Control<QWidget>(QStringLiteral("cxComboBox7"))->setEnabled(v.Column2);
    if (c == QLatin1String("cxComboBox2")) SetRotationLimits();
    if (c.startsWith(QLatin1String("cxRadioButton")) && c >= QLatin1String("cxRadioButton7")) followCellMode();
    if (v.UpdatingControls) return;

    if (markChangedControls().contains(c) || c == QLatin1String("cxCheckBox15") || c == QLatin1String("cxCheckBox27") ||
        c == QLatin1String("cxCheckBox28") || c == QLatin1String("cxCheckBox32")) {
        MarkChanged();
        return;
    }
    if (previewRefreshControls().contains(c)) {
        PreviewRefresh();
        return;
    }
    if (c == QLatin1String("cxButtonEdit1") || c == QLatin1String("cxPopupEdit1")) {
        {
            const TUpdating hold(v);
            Control<QRadioButton>(c == QLatin1String("cxButtonEdit1") ? QStringLiteral("cxRadioButton2")
                                                                       : QStringLiteral("cxRadioButton3"))
                ->setChecked(true);
        }
        PreviewRefresh();
    } else if (c == QLatin1String("cxButtonEdit2")) {
        {
            const TUpdating hold(v);
            if (OptionHooks().LoadFolderPictures) OptionHooks().LoadFolderPictures(v.BackgroundFolderPath);
            Control<QLineEdit>(QStringLiteral("cxPopupEdit1"))->setText(v.FolderPictureName);
            Control<QRadioButton>(QStringLiteral("cxRadioButton3"))->setChecked(true);
        }
        PreviewRefresh();
    } else if (c == QLatin1String("cxComboBox3")) {
        RenderPreview();
        MarkChanged();
    } else if (c == QLatin1String("cxCheckBox5") || c == QLatin1String("cxSpinEdit1") ||
               c == QLatin1String("cxComboBox2")) {
        if (c != QLatin1String("cxCheckBox5") && !v.EnableRotation) {
            // Ticking the switch runs its own handler, which does the rest.
            Control<QCheckBox>(QStringLiteral("cxCheckBox5"))->setChecked(true);
            return;
        }
        v.CalendarSettings.ChangerTime = TCalendarSettings::ChangerTimeNotSet;
        ChangerSettingsChanged = true;
        MarkChanged();
    } else if (c == QLatin1String("cxRadioButton4")) {
        if (OptionsDialogServices().LayoutPreview) OptionsDialogServices().LayoutPreview(false);
        m_preview->CalendarAreaPB->SyncFromValues();
        PreviewRefresh();
    } else if (c == QLatin1String("cxComboBox9") || c == QLatin1String("cxButtonEdit3") ||
               c == QLatin1String("cxColorComboBox1")) {
        {
            const TUpdating hold(v);
            const char* mode = c == QLatin1String("cxComboBox9")     ? "cxRadioButton7"
                               : c == QLatin1String("cxButtonEdit3") ? "cxRadioButton8"
                                                                     : "cxRadioButton9";
            Control<QRadioButton>(QLatin1String(mode))->setChecked(true);
        }
        PreviewRefresh();
    } else if (c.startsWith(QLatin1String("cxRadioButton"))) { // the cell modes
        PreviewRefresh();
    } else if (c == QLatin1String("cxCheckBox16")) {
        PreviewRefresh();
    } else if (c == QLatin1String("cxSpinEdit6") || c == QLatin1String("cxSpinEdit7") ||
               c == QLatin1String("cxSpinEdit8") || c == QLatin1String("cxColorComboBox2")) {
        if (v.DrawShadows)
            PreviewRefresh();
        else
            MarkChanged();
    } else if (c == QLatin1String("cxColorComboBox7")) {
        if (v.AddBackgroundColor)
            MarkChanged();
        else
            Control<QCheckBox>(QStringLiteral("cxCheckBox17"))->setChecked(true);
    } else if (c == QLatin1String("cxCheckBox18")) {
        // The picture dialog answers the click alone (connected in the constructor).
        MarkChanged();
    } else if (c == QLatin1String("cxButtonEdit7")) {
        if (!isVisible()) return;
        if (!v.AddBackgroundPicture) Control<QCheckBox>(QStringLiteral("cxCheckBox18"))->setChecked(true);
        MarkChanged();
    }
}

void TOptionsFrm::toggleEditorPicture()
{
    if (!isVisible()) return;
    if (Values.AddBackgroundPicture && Values.BackgroundPicture.isEmpty()) PickPicture(QStringLiteral("cxButtonEdit7"));
}

void TOptionsFrm::PickPicture(const QString& control)
{
    if (Values.UpdatingControls) return;
    auto* edit = Control<QLineEdit>(control);
    QString dir = edit->text();
    if (dir.isEmpty() && control == QLatin1String("cxButtonEdit7"))
        dir = ProgramFolder::FilePath(QStringLiteral("Background"));
    const QString chosen = PromptOpenFileName(this, QString(), dir, pictureFilter());
    if (chosen.isEmpty()) return;
    if (!readablePictureFile(chosen)) {
        showFileNotFound(chosen);
        return;
    }
    edit->setText(chosen);
    // A chosen file counts as typed and confirmed.
    if (control != QLatin1String("cxButtonEdit7")) ControlChanged(control);
}

void TOptionsFrm::PickFolder()
{
    if (Values.UpdatingControls) return;
    auto* edit = Control<QLineEdit>(QStringLiteral("cxButtonEdit2"));
    const QString chosen = PromptFolder(this, QString(), edit->text());
    if (!chosen.isEmpty() && chosen != edit->text()) {
        edit->setText(chosen);
        ControlChanged(QStringLiteral("cxButtonEdit2"));
    }
    edit->setFocus();
    edit->end(false);
}

TOptionsFrm::TFontDialog& TOptionsFrm::FontDialog()
{
    static TFontDialog dialog = [](QWidget* parent, const QFont& current, bool effects) -> std::optional<QFont> {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, current, parent, QString(),
                                                effects ? QFontDialog::FontDialogOptions()
                                                        : QFontDialog::FontDialogOptions(QFontDialog::ScalableFonts));
        if (!ok) return std::nullopt;
        return font;
    };
    return dialog;
}

void TOptionsFrm::PickFont(const QString& control)
{
    TFont TOptionValues::*field = control == QLatin1String("cxButtonEdit6")   ? &TOptionValues::TextEditorFont
                                  : control == QLatin1String("cxButtonEdit8") ? &TOptionValues::CalendarFont
                                                                              : &TOptionValues::RecordsListFont;
    TFont& font = Values.*field;
    const std::optional<QFont> chosen = FontDialog()(this, font.ToQFont(), control == QLatin1String("cxButtonEdit6"));
    if (!chosen) return;
    // The name, style and colour are taken; the size is the chosen one too,
    // as the box's text shows it.
    font = TFont::FromQFont(*chosen, font.Color);
    RefreshControls();
    MarkChanged();
}

void TOptionsFrm::SetWorkWeekDayNames()
{
    const QLocale locale;
    // Qt numbers the days Monday 1 to Sunday 7.
    for (int i = 0; i < 7; ++i) {
        const int day = Values.WeekStartsOnSunday ? (i == 0 ? 7 : i) : i + 1;
        Control<QCheckBox>(QStringLiteral("cxCheckBox%1").arg(19 + i))->setText(CalendarName(locale.dayName(day, QLocale::LongFormat)));
    }
}

void TOptionsFrm::FolderPictureChosen(int index)
{
    const QStringList names =
        OptionsDialogServices().FolderPictureNames ? OptionsDialogServices().FolderPictureNames() : QStringList();
    if (index < 0 || index >= names.size()) return;
    Values.FolderPictureIndex = index;
    Control<QLineEdit>(QStringLiteral("cxPopupEdit1"))->setText(names[index]);
}

// The options dialog as the user works it: every option changed through its
// own control and saved by OK, Cancel dropping edits, the order of OK's steps,
// the validation, the pickers and the picture-folder list.
#include "DialogTestSupport.h"

#include "app/language/LanguageLocale.h"
#include "app/language/LocalizationFunctions.h"
#include "app/look/PopupPanels.h"
#include "app/settings/RegistryFunctions.h"
#include "desktop/FolderThumbnailThread.h"
#include "options/OptionSettings.h"
#include "options/OptionsPreviewPanel.h"
#include "options/OptionsWidgets.h"
#include "platform/registry/RegistryHive.h"
#include "platform/ui/ColorPopup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <map>
#include <set>

using namespace optionstest;

namespace {

using OptionsDialogTest = DialogFixture;

QStringList controlsOf(const TOptionRow& row)
{
    QStringList names;
    for (const QString& n : QString::fromLatin1(row.Control).split(','))
        if (!n.trimmed().isEmpty()) names << n.trimmed();
    return names;
}

// A left-button drag on the calendar area: hover, press, move, release.
void dragArea(TCalendarAreaBox* area, QPoint from, QPoint to)
{
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), area->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(area, &event);
    };
    send(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// Picks a colour other than the box's own from its popup.
void pickColour(TColorBox* box)
{
    box->click();
    TColorPopup* popup = box->Popup();
    ASSERT_TRUE(popup && popup->isVisible());
    TColorGrid* grid = popup->ColorsDrawGrid;
    const QPoint cell = box->Color() == PopupColorTable[0] ? grid->CellCentre(1, 0) : grid->CellCentre(0, 0);
    QTest::mouseClick(grid, Qt::LeftButton, {}, cell);
}


// Changes the row's option through its control, as the user would. Returns the
// other fields the change may change with it (the rules that tie options).
QStringList changeThroughControl(TOptionsFrm& f, const TOptionRow& row, FileDialogAnswerer& files)
{
    const QString field = QLatin1String(row.Field);
    const QStringList names = controlsOf(row);
    const QString first = names.value(0);
    if (field == "BackgroundMode") {
        f.Control<QRadioButton>("cxRadioButton2")->click();
        return {"EnableRotation"};
    }
    if (field == "BackgroundPicturePath") {
        files.AnswerPath(QDir(OptionsFrm->Values.BackgroundFolderPath).filePath("../two.png"));
        f.Control<QToolButton>("cxButtonEdit1Button")->click();
        return {"BackgroundMode", "EnableRotation"};
    }
    if (field == "BackgroundFolderPath") {
        files.AnswerPath(QDir(f.Values.BackgroundFolderPath).filePath("../b"));
        f.Control<QToolButton>("cxButtonEdit2Button")->click();
        return {"FolderPictureName"};
    }
    if (field == "FolderPictureName") {
        auto* box = f.findChild<TFolderPictureBox*>();
        box->Button->click();
        EXPECT_TRUE(box->ListOpen());
        // The folder's other picture, in whatever order the file system
        // lists the folder (tmpfs: newest first).
        QListWidgetItem* second = nullptr;
        for (int i = 0; i < box->List->count() && !second; ++i)
            if (box->List->item(i)->text() != f.Values.FolderPictureName) second = box->List->item(i);
        EXPECT_NE(second, nullptr);
        if (second) Q_EMIT box->List->itemClicked(second);
        return {};
    }
    if (field == "CellPicturePath") {
        files.AnswerPath(QDir(f.Values.BackgroundFolderPath).filePath("../two.png"));
        f.Control<QToolButton>("cxButtonEdit3Button")->click();
        return {"CellMode", "DrawShadows"};
    }
    if (field == "CalendarAreaPB.Left" || field == "CalendarAreaPB.Top" || field == "CalendarAreaPB.Width" ||
        field == "CalendarAreaPB.Height") {
        f.Control<QTabWidget>("cxPageControl1")->setCurrentIndex(1);
        TCalendarAreaBox* area = f.Preview()->CalendarAreaPB;
        const int w = area->width(), h = area->height();
        // A move may also pull the other side one pixel inside the preview.
        if (field.endsWith("Left")) dragArea(area, {w / 2 + 20, h / 2 + 20}, {w / 2 + 10, h / 2 + 20});
        if (field.endsWith("Top")) dragArea(area, {w / 2 + 20, h / 2 + 20}, {w / 2 + 20, h / 2 + 25});
        if (field.endsWith("Width")) dragArea(area, {w - 5, h / 2}, {w - 15, h / 2});
        if (field.endsWith("Height")) dragArea(area, {w / 2, h - 5}, {w / 2, h - 15});
        if (field.endsWith("Left")) return {"CalendarAreaPB.Top"};
        if (field.endsWith("Top")) return {"CalendarAreaPB.Left"};
        return {};
    }
    if (field == "UseProxy" || field == "ProxyAddress") {
        // The address box is enabled only with the proxy, and OK switches off
        // a proxy without address and port.
        f.Control<QCheckBox>("cxCheckBox32")->setChecked(true);
        QTest::keyClicks(f.Control<QLineEdit>("cxTextEdit2"), "proxy.example");
        return {"UseProxy", "ProxyAddress"};
    }
    if (field == "ShowOnPrimaryMonitor") {
        f.Control<QRadioButton>("cxRadioButton5")->click();
        return {"CalendarAreaPB.Left", "CalendarAreaPB.Top", "CalendarAreaPB.Width", "CalendarAreaPB.Height"};
    }
    QStringList ties;
    if (field == "NoteBackgroundColor" || field == "AddBackgroundColor" || field == "BackgroundPicture" ||
        field == "AddBackgroundPicture" || field == "PicturePosition") {
        // The note background's controls are enabled by "Add Background".
        f.Control<QCheckBox>("cxCheckBox15")->setChecked(true);
        ties << "AddBackground";
    }
    if (field == "ShadowColor") {
        // Skins draw no shadows: the shadow colour needs a cell colour mode.
        f.Control<QRadioButton>("cxRadioButton9")->click();
        ties << "CellMode" << "DrawShadows";
    }
    if (field == "AddBackgroundPicture") { // OK wants a picture with it
        QTest::keyClicks(f.Control<QLineEdit>("cxButtonEdit7"), "note.png");
        return ties << "BackgroundPicture";
    }
    if (field == "EnableRotation" || field == "RotationValue" || field == "RotationValueType")
        ties << "EnableRotation" << "ChangerTime";
    if (field == "CellMode" || field == "CellColor") ties << "CellMode" << "DrawShadows";
    if (field == "CellSkin") ties << "CellMode";
    if (field == "NoteBackgroundColor") ties << "AddBackgroundColor";
    if (field == "BackgroundPicture") ties << "AddBackgroundPicture";

    std::visit(
        [&](const auto& kind) {
            using K = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, TYesNoOption>) {
                auto* box = f.Control<QCheckBox>(first);
                box->setChecked(!box->isChecked());
            } else if constexpr (std::is_same_v<K, TNumberOption>) {
                auto* box = f.Control<QSpinBox>(first);
                box->setValue(box->value() == box->maximum() ? box->value() - 1 : box->value() + 1);
            } else if constexpr (std::is_same_v<K, TListOption>) {
                auto* box = f.Control<QComboBox>(first);
                box->setCurrentIndex((box->currentIndex() + 1) % box->count());
            } else if constexpr (std::is_same_v<K, TTextOption>) {
                auto* edit = f.Control<QLineEdit>(first);
                if (first == "cxTextEdit1")
                    QTest::keyClick(edit, Qt::Key_F5);
                else if (first == "cxButtonEdit7")
                    QTest::keyClicks(edit, "note.png");
                else
                    QTest::keyClicks(edit, "proxy.example");
            } else if constexpr (std::is_same_v<K, TColourOption>) {
                pickColour(f.Control<TColorBox>(first));
            } else if constexpr (std::is_same_v<K, TChoiceOption>) {
                f.Control<QRadioButton>(names.value((std::find(names.begin(), names.end(), names[0]) - names.begin() +
                                                     (f.Values.*kind.Field) + 1) %
                                                    names.size()))
                    ->click();
            } else if constexpr (std::is_same_v<K, TFontOption>) {
                TOptionsFrm::FontDialog() = [](QWidget*, const QFont&, bool) -> std::optional<QFont> {
                    return QFont("Courier", 13);
                };
                f.Control<QToolButton>(first + "Button")->click();
            } else if constexpr (std::is_same_v<K, TDesktopFontOption>) {
                auto* size = f.Control<QComboBox>(names.value(1));
                size->setCurrentIndex((size->currentIndex() + 1) % size->count());
            } else if constexpr (std::is_same_v<K, TWorkDaysOption>) {
                auto* box = f.Control<QCheckBox>(first);
                box->setChecked(!box->isChecked());
            } else {
                ADD_FAILURE() << "no way to change " << row.Field;
            }
        },
        row.Kind);
    return ties;
}

} // namespace

// One table over the whole catalogue: each stored option with a control is
// changed through that control in a fresh dialog, OK saves, and the settings
// then hold the new value for that option and the old one for every option
// not tied to it.
TEST_F(OptionsDialogTest, EveryOptionChangedThroughItsControlIsSavedByOk)
{
    for (const TOptionRow& row : OptionCatalogue()) {
        if (!row.Stored() || QString::fromLatin1(row.Control).isEmpty()) continue;
        SCOPED_TRACE(label(row));
        wipeSettings();
        storeValidOptions();
        TOptionsFrm& f = open();
        ASSERT_FALSE(f.ApplyEnabled());
        const qsizetype shown = boxes.Shown().size();
        std::map<std::string, QVariant> before;
        for (const TOptionRow& r : OptionCatalogue())
            if (r.Stored()) before[r.Field] = asStored(OptionStoredValue(f.Values, r));

        const QStringList ties = changeThroughControl(f, row, files);
        EXPECT_TRUE(f.ApplyEnabled());
        f.OkButton()->click();
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(boxes.Shown().size(), shown) << boxes.Shown().last().text.toStdString();

        const QVariant saved = getValue(row);
        EXPECT_NE(saved, before[row.Field]) << "unchanged";
        EXPECT_EQ(saved, asStored(OptionStoredValue(f.Values, row)));
        for (const TOptionRow& other : OptionCatalogue()) {
            if (!other.Stored() || &other == &row || ties.contains(QLatin1String(other.Field))) continue;
            EXPECT_EQ(getValue(other), before[other.Field]) << "also changed: " << label(other);
        }
        form.reset();
    }
}

TEST_F(OptionsDialogTest, CancelAfterChangesLeavesTheSettingsFileByteForByteAndReloads)
{
    storeValidOptions();
    TOptionsFrm& f = open();
    f.Control<QCheckBox>("cxCheckBox2")->setChecked(!f.Values.Splash);
    f.Control<QSpinBox>("cxSpinEdit2")->setValue(f.Values.CellSpacing + 3);
    f.Control<QCheckBox>("cxCheckBox5")->setChecked(true);
    QTest::keyClick(f.Control<QLineEdit>("cxTextEdit1"), Qt::Key_F7);
    ASSERT_TRUE(f.ApplyEnabled());
    EXPECT_EQ(f.Values.CalendarSettings.ChangerTime, TCalendarSettings::ChangerTimeNotSet);

    QFile file(RegistryHive::FilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    const bool splash = *getInt(OptionsSubKey, "Splash") != 0;
    const int recorded = int(hotKeys.Calls().size());

    f.CancelButton()->click();
    EXPECT_FALSE(f.isVisible());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    // The fields and their controls are back at the stored values; nothing is marked.
    EXPECT_EQ(f.Values.Splash, splash);
    EXPECT_EQ(f.Control<QCheckBox>("cxCheckBox2")->isChecked(), splash);
    EXPECT_EQ(f.Values.Hotkey, "");
    EXPECT_EQ(f.Control<QLineEdit>("cxTextEdit1")->text(), "");
    EXPECT_FALSE(f.Values.EnableRotation);
    EXPECT_FALSE(f.ApplyEnabled());
    EXPECT_EQ(int(hotKeys.Calls().size()), recorded); // the hot key was not touched
}

TEST_F(OptionsDialogTest, ApplyThenCancelKeepsTheAppliedOptions)
{
    storeValidOptions();
    TOptionsFrm& f = open();
    f.Control<QSpinBox>("cxSpinEdit9")->setValue(42);
    f.ApplyButton()->click();
    EXPECT_TRUE(f.isVisible()); // Apply stays open
    EXPECT_FALSE(f.ApplyEnabled());
    EXPECT_EQ(getInt(OptionsSubKey, "PTop"), 42);
    f.CancelButton()->click();
    EXPECT_EQ(f.Values.PTop, 42);
    EXPECT_EQ(getInt(OptionsSubKey, "PTop"), 42);
}

TEST_F(OptionsDialogTest, OkWithoutChangesOnlyCloses)
{
    storeValidOptions();
    TOptionsFrm& f = open();
    bool built = false;
    OptionsDialogServices().BuildWallpaper = [&](const QString&, bool) { built = true; };
    QFile file(RegistryHive::FilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    f.OkButton()->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(built);
    EXPECT_TRUE(hotKeys.Calls().isEmpty());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
}

// OK's steps in their order: hot key, start with the session, the options
// saved, the wallpaper rebuilt, the other settings saved.
TEST_F(OptionsDialogTest, OkRunsItsStepsInOrder)
{
    storeValidOptions();
    QStringList steps;
    RegisterSettingsSaver(TSettingsSaver::MainWindowSettings, [&] { steps << "SaveAllSettings"; });
    TOptionsFrm& f = open();
    const auto wallpaper = OptionsDialogServices().BuildWallpaper;
    OptionsDialogServices().BuildWallpaper = [&](const QString& path, bool drawCalendar) {
        if (!hotKeys.Calls().isEmpty()) steps << "hot key";
        if (StartupShortcutExists()) steps << "startup";
        if (getText(OptionsSubKey, "Hotkey") == "F9") steps << "SaveOptions";
        steps << "wallpaper";
        EXPECT_TRUE(drawCalendar);
        EXPECT_EQ(path, home.path("pictures/a") + "/a1.png");
        wallpaper(path, drawCalendar);
    };
    QTest::keyClick(f.Control<QLineEdit>("cxTextEdit1"), Qt::Key_F9);
    f.Control<QCheckBox>("cxCheckBox1")->setChecked(true);
    f.OkButton()->click();
    EXPECT_EQ(steps, (QStringList{"hot key", "startup", "SaveOptions", "wallpaper", "SaveAllSettings"}));
    ASSERT_FALSE(hotKeys.Calls().isEmpty());
    EXPECT_TRUE(hotKeys.Calls().last().registering);
    EXPECT_EQ(hotKeys.Calls().last().virtualKey, 120u); // F9
    SetStartupShortcut(false);
    RegisterSettingsSaver(TSettingsSaver::MainWindowSettings, {});
}

TEST_F(OptionsDialogTest, ValidationStopsOkOnThePageOfTheOffendingOption)
{
    struct Case
    {
        const char* what;
        std::function<void(TOptionsFrm&)> change;
        int tab;
        const char* message;
    };
    const Case cases[] = {
        {"a picture that does not exist",
         [](TOptionsFrm& f) {
             f.Control<QRadioButton>("cxRadioButton2")->click();
             QLineEdit* e = f.Control<QLineEdit>("cxButtonEdit1");
             e->setText(e->text() + ".gone");
         },
         1, "File not found. ("},
        {"a folder without its current picture",
         [](TOptionsFrm& f) {
             f.Control<QLineEdit>("cxPopupEdit1")->setText("");
         },
         1, "File not found. ()"},
        {"a cell picture gone since it was chosen",
         [this](TOptionsFrm& f) {
             f.Control<QLineEdit>("cxButtonEdit3")->setText(picture("pictures/cell.png"));
             f.Control<QRadioButton>("cxRadioButton8")->click();
             QFile::remove(home.path("pictures/cell.png"));
         },
         2, "File not found. ("},
        {"a note background without its picture",
         [](TOptionsFrm& f) {
             f.Control<QCheckBox>("cxCheckBox15")->setChecked(true);
             f.Control<QCheckBox>("cxCheckBox18")->setChecked(true);
         },
         0, "Please select a picture file for Background."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wipeSettings();
        storeValidOptions();
        const qsizetype shown = boxes.Shown().size();
        TOptionsFrm& f = open();
        c.change(f);
        f.OkButton()->click();
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(f.ApplyEnabled());
        EXPECT_EQ(f.Control<QTabWidget>("cxPageControl1")->currentIndex(), c.tab);
        ASSERT_EQ(boxes.Shown().size(), shown + 1) << boxes.Shown().first().text.toStdString() << " / " << boxes.Shown().last().text.toStdString();
        EXPECT_TRUE(boxes.Shown().last().text.startsWith(QLatin1String(c.message))) << boxes.Shown().last().text.toStdString();
        f.CancelButton()->click();
        form.reset();
    }
}

TEST_F(OptionsDialogTest, APickedPictureThatCannotBeReadIsRefused)
{
    storeValidOptions();
    TOptionsFrm& f = open();
    const QString before = f.Values.BackgroundPicturePath;
    const QString refused[] = {home.path("pictures/none.png"), home.path("pictures")};
    for (const QString& path : refused) {
        files.AnswerPath(path);
        f.Control<QToolButton>("cxButtonEdit1Button")->click();
        EXPECT_EQ(f.Values.BackgroundPicturePath, before);
        EXPECT_EQ(f.Control<QLineEdit>("cxButtonEdit1")->text(), before);
        ASSERT_FALSE(boxes.Shown().isEmpty());
        EXPECT_EQ(boxes.Shown().last().text, "File not found. (" + path + ")");
    }
    EXPECT_EQ(f.Values.BackgroundMode, bmPicturesFolder); // nothing chosen, nothing selected
    // The dialog offers the formats the image reader knows.
    ASSERT_FALSE(files.Requests().isEmpty());
    EXPECT_TRUE(files.Requests().first().filter.contains("*.png"));
}

TEST_F(OptionsDialogTest, ThumbnailThreadIsStoppedWhenTheDialogClosesAndWhenTheFolderChanges)
{
    for (int i = 0; i < 6; ++i) picture(QString("pictures/b/many%1.png").arg(i));
    // Each picture waits until the thread is asked to stop, so the thread is
    // still at work when the dialog closes.
    TFPicThread::SetPictureHookForTesting([](int, const QString&, const std::function<bool()>& stop) {
        while (!stop()) QThread::msleep(2);
    });
    storeValidOptions();
    TOptionsFrm& f = open();
    files.AnswerPath(home.path("pictures/b"));
    f.Control<QToolButton>("cxButtonEdit2Button")->click();
    ASSERT_TRUE(OptionsDialogServices().ThumbnailsRunning());
    EXPECT_EQ(TFPicThread::RunningCount(), 1);
    // Another folder: the old thread is gone before the new list is built.
    files.AnswerPath(home.path("pictures/a"));
    f.Control<QToolButton>("cxButtonEdit2Button")->click();
    EXPECT_EQ(TFPicThread::RunningCount(), 1);
    f.ApplyButton()->click();
    f.CancelButton()->click();
    EXPECT_FALSE(OptionsDialogServices().ThumbnailsRunning());
    EXPECT_EQ(TFPicThread::RunningCount(), 0);
    TFPicThread::SetPictureHookForTesting({});
}

TEST_F(OptionsDialogTest, ProgrammaticChangesNeverMarkTheDialog)
{
    storeValidOptions();
    TOptionsFrm& f = open();
    EXPECT_FALSE(f.ApplyEnabled());
    // A new language re-labels every list and keeps the selections and the mark.
    f.Control<QComboBox>("cxComboBox8")->setCurrentIndex(3);
    f.ApplyButton()->setEnabled(false);
    f.Localize();
    f.RefreshControls();
    EXPECT_FALSE(f.ApplyEnabled());
    EXPECT_EQ(f.Control<QComboBox>("cxComboBox8")->currentIndex(), 3);
    EXPECT_EQ(f.Control<QComboBox>("cxComboBox3")->itemText(0), "Stretch");
    // Showing again starts on the General node with Apply disabled.
    f.Control<QSpinBox>("cxSpinEdit9")->setValue(7);
    ASSERT_TRUE(f.ApplyEnabled());
    f.hide();
    f.show();
    EXPECT_FALSE(f.ApplyEnabled());
}

TEST_F(OptionsDialogTest, ControlsFollowTheEnablingRules)
{
    storeValidOptions();
    TOptionsFrm& f = open();
    const auto enabled = [&](const char* name) { return f.Control<QWidget>(name)->isEnabled(); };
    // Picture or None: the changer is off and disabled; the folder enables it unticked.
    f.Control<QRadioButton>("cxRadioButton2")->click();
    EXPECT_FALSE(enabled("cxCheckBox5"));
    EXPECT_FALSE(enabled("cxSpinEdit1"));
    f.Control<QRadioButton>("cxRadioButton3")->click();
    EXPECT_TRUE(enabled("cxCheckBox5"));
    EXPECT_TRUE(enabled("cxComboBox2"));
    EXPECT_FALSE(f.Values.EnableRotation);
    // A new period ticks the changer and sets the next change to never.
    f.Values.CalendarSettings.ChangerTime = 45000.0;
    f.Control<QSpinBox>("cxSpinEdit1")->setValue(6);
    EXPECT_TRUE(f.Values.EnableRotation);
    EXPECT_EQ(f.Values.CalendarSettings.ChangerTime, TCalendarSettings::ChangerTimeNotSet);
    // The unit sets the period's limits.
    const std::pair<int, std::pair<int, int>> units[] = {{0, {5, 59}}, {1, {1, 59}}, {2, {1, 23}}, {3, {1, 100}}};
    for (const auto& [unit, limits] : units) {
        f.Control<QComboBox>("cxComboBox2")->setCurrentIndex(unit);
        EXPECT_EQ(f.Control<QSpinBox>("cxSpinEdit1")->minimum(), limits.first) << unit;
        EXPECT_EQ(f.Control<QSpinBox>("cxSpinEdit1")->maximum(), limits.second) << unit;
    }
    // Cell Skin clears and disables Draw Shadows; Cell Color ticks it again.
    f.Control<QRadioButton>("cxRadioButton8")->click();
    EXPECT_TRUE(f.Values.DrawShadows);
    f.Control<QRadioButton>("cxRadioButton7")->click();
    EXPECT_FALSE(f.Values.DrawShadows);
    EXPECT_FALSE(enabled("cxCheckBox16"));
    EXPECT_FALSE(enabled("cxSpinEdit3"));
    EXPECT_FALSE(enabled("cxSpinEdit6"));
    f.Control<QRadioButton>("cxRadioButton9")->click();
    EXPECT_TRUE(f.Values.DrawShadows);
    EXPECT_TRUE(enabled("cxSpinEdit5"));
    EXPECT_TRUE(enabled("cxColorComboBox2"));
    // Proxy, note background and grid columns.
    f.Control<QCheckBox>("cxCheckBox32")->setChecked(true);
    EXPECT_TRUE(enabled("cxTextEdit2"));
    f.Control<QCheckBox>("cxCheckBox32")->setChecked(false);
    EXPECT_FALSE(enabled("cxSpinEdit13"));
    f.Control<QCheckBox>("cxCheckBox15")->setChecked(false);
    EXPECT_FALSE(enabled("cxColorComboBox7"));
    EXPECT_TRUE(enabled("cxSpinEdit9"));
    f.Control<QCheckBox>("cxCheckBox27")->setChecked(false);
    EXPECT_FALSE(enabled("cxComboBox5"));
    EXPECT_FALSE(enabled("cxCheckBox26"));
    EXPECT_TRUE(f.Control<QCheckBox>("cxCheckBox26")->isChecked());
}

TEST_F(OptionsDialogTest, DrawShadowsFollowsTheCellModeAtEveryStart)
{
    // The stored choice is off; the cell mode decides at start.
    const struct
    {
        int cellMode;
        bool shadows;
    } cases[] = {{0, false}, {1, true}, {2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cellMode);
        wipeSettings();
        storeValidOptions();
        putInt(CalendarOptionsSubKey, "CellMode", c.cellMode);
        putInt(CalendarOptionsSubKey, "DrawShadows", 0);
        TOptionsFrm& f = open();
        EXPECT_EQ(f.Control<QCheckBox>("cxCheckBox16")->isChecked(), c.shadows);
        EXPECT_EQ(f.Values.DrawShadows, c.shadows);
        EXPECT_EQ(f.Values.CalendarSettings.DrawShadows, c.shadows) << "the desktop draws what the dialog shows";
        EXPECT_EQ(f.Control<QWidget>("cxSpinEdit6")->isEnabled(), c.shadows);
        EXPECT_FALSE(f.ApplyEnabled());
        // Edits dropped by Cancel bring back the stored values, the stored
        // choice of Draw Shadows among them; only a start applies the rule.
        if (c.shadows) {
            f.Control<QSpinBox>("cxSpinEdit6")->setValue(f.Values.ShadowHorOffset + 1);
            ASSERT_TRUE(f.ApplyEnabled());
            f.CancelButton()->click();
            f.show();
            EXPECT_FALSE(f.Control<QCheckBox>("cxCheckBox16")->isChecked());
            EXPECT_FALSE(f.Values.DrawShadows);
        }
        form.reset();
    }
}

TEST_F(OptionsDialogTest, TheDesktopPageShowsWhatTheStartUpWallpaperReadingSaved)
{
    // A first start: the defaults say Picture on white; then the program reads
    // the desktop's own wallpaper (none, black) into the fields and saves them
    // before the dialog is ever shown.
    wipeSettings();
    form = std::make_unique<TOptionsFrm>();
    InstallOptionsDialogServices();
    TOptionsFrm& f = *form;
    ASSERT_TRUE(f.Values.FirstRun);
    ASSERT_TRUE(f.Control<QRadioButton>("cxRadioButton2")->isChecked());
    f.Values.ChooseBackgroundMode(bmNone);
    f.Values.BackgroundColor = 0x000000;
    ASSERT_TRUE(SaveDesktopBackgroundSettings(f.Values));

    f.ShowDesktopPage();
    f.show();
    EXPECT_TRUE(f.Control<QRadioButton>("cxRadioButton1")->isChecked());
    EXPECT_FALSE(f.Control<QRadioButton>("cxRadioButton2")->isChecked());
    EXPECT_EQ(f.Control<TColorBox>("cxColorComboBox6")->Color(), 0x000000);
    EXPECT_FALSE(f.Control<QWidget>("cxCheckBox5")->isEnabled()) << "no picture folder, no changer";
    EXPECT_FALSE(f.ApplyEnabled());
    EXPECT_EQ(getInt(CalendarOptionsSubKey, "BackgroundMode"), bmNone);
}

TEST_F(OptionsDialogTest, TickingThePictureBoxAsksForThePictureOnce)
{
    storeValidOptions();
    TOptionsFrm& f = open();
    f.Control<QCheckBox>("cxCheckBox15")->setChecked(true);
    const QString chosen = picture("pictures/note.png");
    files.AnswerPath(chosen);
    f.Control<QCheckBox>("cxCheckBox18")->click();
    EXPECT_EQ(files.Requests().size(), 1);
    EXPECT_EQ(f.Control<QLineEdit>("cxButtonEdit7")->text(), chosen);
    EXPECT_TRUE(f.ApplyEnabled());
    // With a path already there, or set by code, no dialog opens.
    f.Control<QCheckBox>("cxCheckBox18")->click();
    f.Control<QCheckBox>("cxCheckBox18")->click();
    f.Control<QLineEdit>("cxButtonEdit7")->clear();
    f.Control<QCheckBox>("cxCheckBox18")->setChecked(false);
    f.Control<QCheckBox>("cxCheckBox18")->setChecked(true);
    EXPECT_EQ(files.Requests().size(), 1);
}

TEST_F(OptionsDialogTest, ProxyWithNeitherAddressNorPortIsSwitchedOffByOk)
{
    storeValidOptions();
    TOptionsFrm& f = open();
    f.Control<QCheckBox>("cxCheckBox32")->setChecked(true);
    QTest::keyClicks(f.Control<QLineEdit>("cxTextEdit2"), "   ");
    f.OkButton()->click();
    EXPECT_EQ(getInt(OptionsSubKey, "UseProxy"), 0);

    f.show();
    f.Control<QCheckBox>("cxCheckBox32")->setChecked(true);
    f.Control<QSpinBox>("cxSpinEdit13")->setValue(8080);
    f.OkButton()->click();
    EXPECT_EQ(getInt(OptionsSubKey, "UseProxy"), 1);
}

TEST_F(OptionsDialogTest, ColourPopupOffersNoneOnlyForTheNoteBackground)
{
    storeValidOptions();
    TOptionsFrm& f = open();
    auto* note = f.Control<TColorBox>("cxColorComboBox7");
    f.Control<QCheckBox>("cxCheckBox15")->setChecked(true);
    note->click();
    EXPECT_TRUE(note->Popup()->ColorNoneButton->isVisibleTo(note->Popup()));
    EXPECT_TRUE(note->Popup()->ColorNoneButton->isChecked()); // the box holds no colour
    QTest::mouseClick(note->Popup()->StandardColorsDrawGrid, Qt::LeftButton, {},
                      note->Popup()->StandardColorsDrawGrid->CellCentre(4, 0));
    EXPECT_FALSE(note->Popup()->isVisible());
    EXPECT_EQ(f.Values.NoteBackgroundColor, PopupColorTable[44]);
    EXPECT_TRUE(f.Values.AddBackgroundColor); // the colour ticks its box
    EXPECT_TRUE(f.ApplyEnabled());

    auto* cells = f.Control<TColorBox>("cxColorComboBox1");
    cells->click();
    EXPECT_FALSE(cells->Popup()->ColorNoneButton->isVisibleTo(cells->Popup()));
    QTest::mouseClick(cells->Popup()->ColorsDrawGrid, Qt::LeftButton, {}, cells->Popup()->ColorsDrawGrid->CellCentre(3, 2));
    EXPECT_EQ(f.Values.CellColor, PopupColorTable[19]);
    EXPECT_EQ(f.Values.CellMode, cmCellColor);

    // "More Colors..." cancelled changes nothing.
    const TColorBox::TMoreColorsDialog real = TColorBox::MoreColorsDialog();
    TColorBox::MoreColorsDialog() = [](QWidget*, TColor) -> std::optional<TColor> { return std::nullopt; };
    f.ApplyButton()->setEnabled(false);
    cells->click();
    cells->Popup()->MoreColorsButton->click();
    EXPECT_EQ(f.Values.CellColor, PopupColorTable[19]);
    EXPECT_FALSE(f.ApplyEnabled());
    TColorBox::MoreColorsDialog() = real;
}

// Keyboard only: Tab walks every control of the General page, through the
// hot-key box (which keeps Tab for moving on), to the buttons.
TEST_F(OptionsDialogTest, TabReachesEveryControlOfThePageAndTheButtons)
{
    storeValidOptions();
    TOptionsFrm& f = open();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.Control<QCheckBox>("cxCheckBox1")->setFocus();
    QStringList visited;
    for (int i = 0; i < 40; ++i) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        visited << focus->objectName();
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    for (const char* name : {"cxCheckBox2", "cxCheckBox3", "cxCheckBox6", "cxCheckBox29", "cxCheckBox4", "cxTextEdit1",
                             "cxCheckBox31", "cxCheckBox32", "cxButton1", "cxButton2", "cxTreeView1"})
        EXPECT_TRUE(visited.contains(name)) << name << " in " << visited.join(' ').toStdString();
    EXPECT_EQ(f.Values.Hotkey, ""); // Tab typed no hot key
    // The Apply button is skipped while disabled; the tab bar is reached too.
    EXPECT_FALSE(visited.contains("cxButton3"));
}

// The texts routine over a language file: the product name in the two "%s"
// texts, colons and " (%)" added, list items replaced in place.
TEST_F(OptionsDialogTest, LocalizeReadsTheLanguageFile)
{
    storeValidOptions();
    TOptionsFrm& f = open();
    f.Control<QComboBox>("cxComboBox3")->setCurrentIndex(4);
    f.ApplyButton()->setEnabled(false);
    const QByteArray ini = "[Options]\n"
                           "Run Program at Windows startup=Start %s with %s\n"
                           "Open Program at run=Open#n#rat once\n"
                           "Show splash screen at startup=Splash#n#r\n"
                           "Address=Adresse:\n"
                           "Cell Transparency=Zellen (%)\n"
                           "Tiles=Kacheln\n"
                           "Sample Cells=Muster\n"
                           "[Text Editor Toolbars]\n"
                           "More Colors=Mehr...\n"
                           "Font=Schrift\n";
    SetLanguageFile(std::make_unique<TIniFile>(TIniFile::FromBytes(ini)));
    f.Localize();
    EXPECT_EQ(f.Control<QCheckBox>("cxCheckBox1")->text(), "Start Morvanta with %s");
    EXPECT_EQ(f.Control<QCheckBox>("cxCheckBox3")->text(), "Open\r\nat once");
    EXPECT_EQ(f.Control<QCheckBox>("cxCheckBox2")->text(), "Splash#n#r"); // read as it stands
    EXPECT_EQ(f.Control<QLabel>("Label1")->text(), "Adresse:");
    EXPECT_EQ(f.Control<QLabel>("Label5")->text(), "Zellen (%) (%)");
    EXPECT_EQ(f.Control<QLabel>("Label34")->text(), "Schrift:"); // the heading gets its colon
    EXPECT_EQ(f.Control<QLabel>("Label19")->text(), "Schrift");
    EXPECT_EQ(f.Control<QComboBox>("cxComboBox3")->itemText(4), "Kacheln");
    EXPECT_EQ(f.Control<QComboBox>("cxComboBox3")->itemText(0), "Stretched");
    EXPECT_EQ(f.Control<QComboBox>("cxComboBox3")->currentIndex(), 4);
    EXPECT_EQ(f.Control<QComboBox>("cxComboBox8")->itemText(0), "Kacheln");
    EXPECT_EQ(f.SampleCaptionText, "Muster");
    EXPECT_EQ(f.Control<TColorBox>("cxColorComboBox6")->Popup(), nullptr);
    f.Control<TColorBox>("cxColorComboBox6")->click();
    EXPECT_EQ(f.Control<TColorBox>("cxColorComboBox6")->Popup()->MoreColorsButton->text(), "Mehr...");
    EXPECT_FALSE(f.ApplyEnabled());
    EXPECT_EQ(f.Values.BackgroundPicturePosition, 4);
    SetLanguageFile(nullptr);
}

// The work-week boxes are named in the chosen language, which the dialog made
// before the language was loaded takes at its next texts routine.
TEST_F(OptionsDialogTest, TheWorkWeekBoxesTakeTheDayNamesOfTheLanguage)
{
    struct BackToEnglish
    {
        ~BackToEnglish() { UseLanguageLocale(QStringLiteral("English")); }
    } backToEnglish;
    TOptionsFrm& f = open();
    const auto dayNames = [&] {
        QStringList names;
        for (int i = 19; i <= 25; ++i) names << f.Control<QCheckBox>(QStringLiteral("cxCheckBox%1").arg(i))->text();
        return names;
    };
    const QStringList english = dayNames();
    ASSERT_TRUE(english.contains("Wednesday")) << english.join(' ').toStdString();

    UseLanguageLocale(QStringLiteral("Russian"));
    f.Localize();
    QStringList russian = english;
    const QStringList names{"Monday",   "Tuesday", "Wednesday",  "Thursday",
                            "Friday",   "Saturday", "Sunday"};
    const QStringList translated = QString::fromUtf8("Понедельник Вторник Среда Четверг Пятница Суббота Воскресенье")
                                       .split(' ');
    for (QString& name : russian) name = translated.at(names.indexOf(name));
    EXPECT_EQ(dayNames(), russian);

    UseLanguageLocale(QStringLiteral("English"));
    f.Localize();
    EXPECT_EQ(dayNames(), english);
}

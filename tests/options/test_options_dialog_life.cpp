// The options dialog at the edges of its use: OK's last step (the automatic
// update check's timer), the desktop session ending while it is up, and the
// program's skin or native colours on its pages.
#include "DialogTestSupport.h"

#include "app/frame/ModalActive.h"
#include "app/look/SkinPalette.h"
#include "app/look/WindowLook.h"
#include "platform/registry/RegistryHive.h"
#include "platform/ui/LookAndFeel.h"
#include "platform/ui/PaintBox.h"

#include <QCheckBox>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

using namespace optionstest;

namespace {

using OptionsDialogLife = DialogFixture;

QByteArray settingsBytes()
{
    QFile file(RegistryHive::FilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(OptionsDialogLife, OkStartsTheUpdateTimerWhenTheCheckIsDue)
{
    enum class Last { Never, Yesterday, Today };
    struct Case
    {
        const char* name;
        bool autoCheck;    // "Automatically check for updates" as OK finds it
        Last lastCheck;    // the day of the last check
        bool otherChange;  // another option edited too
        bool apply;        // Apply instead of OK
        bool timerStarted;
    };
    const Case cases[] = {
        {"switched on, never checked", true, Last::Never, false, false, true},
        {"on, last checked yesterday, another option edited", true, Last::Yesterday, true, false, true},
        {"Apply does it too and stays open", true, Last::Yesterday, true, true, true},
        {"already checked today", true, Last::Today, true, false, false},
        {"switched off", false, Last::Never, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeValidOptions();
        putInt(OptionsSubKey, "AutoCheckUpdates", c.autoCheck ? 0 : 1); // the dialog changes it
        TOptionsFrm& f = open();
        int started = 0;
        OptionsDialogServices().EnableUpdateTimer = [&] { ++started; };
        f.Values.UpdateChecked = c.lastCheck == Last::Never       ? TDateTime()
                                 : c.lastCheck == Last::Yesterday ? Today().AddDays(-1)
                                                                  : Today();
        f.Control<QCheckBox>("cxCheckBox31")->setChecked(c.autoCheck);
        if (c.otherChange) f.Control<QSpinBox>("cxSpinEdit9")->setValue(f.Values.PTop + 3);
        ASSERT_TRUE(f.ApplyEnabled());
        (c.apply ? f.ApplyButton() : f.OkButton())->click();
        EXPECT_EQ(started > 0, c.timerStarted);
        EXPECT_EQ(f.isVisible(), c.apply);
        EXPECT_EQ(getInt(OptionsSubKey, "AutoCheckUpdates"), c.autoCheck ? 1 : 0) << "the options were saved first";
        form.reset();
    }
}

TEST_F(OptionsDialogLife, OkWithNothingChangedLeavesTheTimerAlone)
{
    storeValidOptions();
    putInt(OptionsSubKey, "AutoCheckUpdates", 1);
    TOptionsFrm& f = open();
    int started = 0;
    OptionsDialogServices().EnableUpdateTimer = [&] { ++started; };
    f.OkButton()->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(started, 0);
}

TEST_F(OptionsDialogLife, SessionEndPutsTheWallpaperBackAndDropsUnappliedEdits)
{
    storeValidOptions();
    TOptionsFrm& f = open();
    f.hide();
    struct Build
    {
        QString path;
        bool drawCalendar;
    };
    std::vector<Build> builds;
    OptionsDialogServices().BuildWallpaper = [&](const QString& path, bool draw) { builds.push_back({path, draw}); };
    const QString savedPicture = home.path("pictures/a") + "/a1.png";

    // The application's session-end request reaches the window.
    EXPECT_TRUE(QObject::disconnect(qGuiApp, &QGuiApplication::commitDataRequest, &f, nullptr));

    // Hidden (the program in the notification area): the wallpaper only.
    f.QueryEndSession();
    ASSERT_EQ(builds.size(), 1u);
    EXPECT_EQ(builds[0].path, savedPicture);
    EXPECT_FALSE(builds[0].drawCalendar);
    EXPECT_FALSE(f.isVisible());

    // Up and edited: the showing ends as Cancel ends it, the edits unsaved,
    // and the wallpaper is the saved picture's, not the one being chosen.
    builds.clear();
    const QByteArray before = settingsBytes();
    const int storedTop = f.Values.PTop;
    bool wasEdited = false;
    QTimer::singleShot(0, &f, [&] {
        f.Control<QLineEdit>("cxPopupEdit1")->setText("a2.png");
        f.Control<QSpinBox>("cxSpinEdit9")->setValue(storedTop + 7);
        wasEdited = f.ApplyEnabled();
        f.QueryEndSession();
        // Should the showing not have ended, the test must not wait forever.
        if (f.isVisible()) QTimer::singleShot(0, &f, [&f] {
            f.setResult(-1);
            f.hide();
        });
    });
    EXPECT_EQ(f.exec(), QDialog::Rejected);
    EXPECT_TRUE(wasEdited);
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(ModalActive());
    ASSERT_EQ(builds.size(), 1u);
    EXPECT_EQ(builds[0].path, savedPicture);
    EXPECT_FALSE(builds[0].drawCalendar);
    EXPECT_EQ(f.Values.PTop, storedTop);
    EXPECT_EQ(f.Values.FolderPictureName, "a1.png");
    EXPECT_EQ(settingsBytes(), before);
}

// The pages as drawn, in two skins and in the native colours.
TEST_F(OptionsDialogLife, PagesFollowTheSkinOrTheNativeColours)
{
    const TcxLookAndFeelController savedLook = LookAndFeelController();
    storeValidOptions();
    TOptionsFrm& f = open();
    f.Control<QTabWidget>("cxPageControl1")->setCurrentIndex(0);

    struct Case
    {
        const char* name;
        QString skin;
        bool native;
    };
    const Case cases[] = {
        {"default skin", DefaultSkinName, false},
        {"another skin", QStringLiteral("Blue"), false},
        {"native colours", DefaultSkinName, true},
    };
    QList<QRgb> titleColours;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LookAndFeelController().SkinName = c.skin;
        LookAndFeelController().NativeStyle = c.native;
        UpdateSkinColors(c.native);
        ApplySkinToOpenForms();

        const QImage shot = f.grab().toImage();
        const auto pixel = [&](QWidget* w, QPoint at) { return QColor(shot.pixel(w->mapTo(&f, at))); };
        // An empty spot of the General page, under its last option.
        QWidget* page = f.Control<QWidget>("cxTabSheet5");
        EXPECT_EQ(pixel(page, QPoint(page->width() - 4, page->height() - 4)), ToQColor(PaletteFormColor));
        // The tree's empty part.
        auto* tree = f.Control<QTreeWidget>("cxTreeView1");
        const QColor treeBase = ToQColor(c.native ? ColorToRGB(clWindow) : PaletteFormColor);
        QWidget* viewport = tree->viewport();
        EXPECT_EQ(pixel(viewport, QPoint(viewport->width() - 4, viewport->height() - 4)), treeBase);
        // The indent before the selected child is tree background too.
        const QRect selected = tree->visualItemRect(tree->currentItem());
        ASSERT_GT(selected.left(), 2);
        EXPECT_EQ(pixel(viewport, QPoint(2, selected.center().y())), treeBase);
        // The page's heading strip: framed in the skin's bevel colour, its
        // gradient in the skin's editor colours.
        auto* title = f.Control<TPaintBox>("GeneralOptionsPB");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->Hint(), QStringLiteral("General"));
        EXPECT_EQ(pixel(title, QPoint(0, title->height() / 2)), ToQColor(PaletteBevelColor1));
        const QColor start = pixel(title, QPoint(1, title->height() / 2));
        EXPECT_LE(std::abs(start.red() - ToQColor(PaletteEditorColor).red()), 2);
        EXPECT_LE(std::abs(start.blue() - ToQColor(PaletteEditorColor).blue()), 2);
        titleColours << start.rgb();
    }
    EXPECT_NE(titleColours[0], titleColours[1]) << "the two skins draw different strips";

    LookAndFeelController() = savedLook;
    UpdateSkinColors(savedLook.NativeStyle);
}

} // namespace

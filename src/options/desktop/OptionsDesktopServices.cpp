#include "options/desktop/OptionsDesktopServices.h"

#include "app/helpers/SharedFunctions.h"
#include "desktop/DesktopWallpaper.h"
#include "desktop/FolderPictures.h"
#include "desktop/OptionsPreview.h"
#include "desktop/WallpaperChanger.h"
#include "mainwindow/GridColumnOptions.h"
#include "mainwindow/MainForm.h"
#include "options/OptionsDialogServices.h"
#include "options/OptionsForm.h"

#include <QPushButton>

namespace {

// The options window as the wallpaper changer sees it. Named as the desktop
// calendar's own stand-in, which it then does not create.
class TOptionsDialogChangerView : public QObject, public IChangerOptionsView
{
public:
    explicit TOptionsDialogChangerView(TOptionsFrm& window) : QObject(&window), m_window(window)
    {
        setObjectName(QStringLiteral("ChangerOptionsView"));
        SetChangerOptionsView(this);
    }
    ~TOptionsDialogChangerView() override { ClearChangerOptionsView(this); }

    void RenderOptionsPreview(const QString&) override
    {
        // The changer moved to another picture: the box shows it too.
        m_window.RefreshControls();
        m_window.RenderPreview();
    }
    void DisableApplyButton() override { m_window.ApplyButton()->setEnabled(false); }

private:
    TOptionsFrm& m_window;
};

} // namespace

void InstallOptionsDialogServices()
{
    TOptionsDialogServices& s = OptionsDialogServices();
    s.LayoutPreview = [](bool placeDefault) { LayoutOptionsPreview(placeDefault); };
    s.RenderPreview = [](const QString& path, int tab) {
        const auto page = TOptionsPage(std::clamp(tab, 0, 3));
        OptionsPreview().ShownPage = page;
        RenderOptionsPreview(path, page);
    };
    s.PreviewImage = [] { return OptionsPreview().PreviewImage; };
    s.TintedPreview = [] { return OptionsPreview().CalendarAreaTintBitmap; };
    s.PreviewSize = [] { return QSize(OptionsPreview().PreviewWidth, OptionsPreview().PreviewHeight); };
    s.BackgroundPicturePath = [](bool fromDialog) { return GetBackgroundPicturePath(fromDialog); };
    s.BuildWallpaper = [](const QString& path, bool drawCalendar) { BuildDesktopWallpaper(path, drawCalendar, false); };
    s.ComputeNextPictureChangeTime = [] {
        if (OptionsFrm) ComputeNextPictureChangeTime(OptionsFrm->Values);
    };
    s.FolderList = []() -> QObject* { return FolderPictureList; };
    s.FolderPictureNames = [] {
        QStringList names;
        if (FolderPictureList)
            for (const TFolderPictureItem& item : FolderPictureList->cxTreeViewFolderImages) names << item.Text;
        return names;
    };
    s.FolderThumbnail = [](int index) {
        if (!FolderPictureList || index < 0 || index >= FolderPictureList->cxTreeViewFolderImages.size()) return QImage();
        return FolderPictureList->ImageListFolderPictures.value(FolderPictureList->cxTreeViewFolderImages[index].ImageIndex);
    };
    s.StopThumbnails = [] {
        if (FolderPictureList) FolderPictureList->StopThumbnailThread();
    };
    s.ThumbnailsRunning = [] { return FolderPictureList && FolderPictureList->FolderThumbnailThread; };
    s.ApplyGridColumns = [](bool mainGrid, bool dayPopup) { ApplyGridColumns(mainGrid, dayPopup); };
    s.EnableUpdateTimer = [] {
        if (MainFrm && !MainFrm->CheckUpdateTimer.isActive()) MainFrm->CheckUpdateTimer.start();
    };
    s.ApplyListFonts = [] {
        if (MainFrm && OptionsFrm)
            ApplyListFonts(MainFrm, OptionsFrm->Values.CalendarFont, OptionsFrm->Values.RecordsListFont, true, true);
    };
    if (OptionsFrm && !OptionsFrm->findChild<QObject*>(QStringLiteral("ChangerOptionsView"), Qt::FindDirectChildrenOnly))
        new TOptionsDialogChangerView(*OptionsFrm);
}

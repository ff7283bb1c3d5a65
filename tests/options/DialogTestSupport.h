#pragma once
// The options dialog over real settings: a fixture that creates the window
// with the desktop calendar's picture-folder list and services installed, as
// the program's start does, and a stored state in which OK is valid (picture
// files that exist, a picture folder, two monitors).
#include "OptionsTestSupport.h"

#include "desktop/FolderPictures.h"
#include "options/OptionsDialogServices.h"
#include "options/OptionsForm.h"
#include "options/desktop/OptionsDesktopServices.h"
#include "platform/desktop/GlobalHotKey.h"
#include "platform/ui/FileDialogs.h"

#include <QDir>
#include <QImage>

#include <memory>

namespace optionstest {

class DialogFixture : public OptionsFixture
{
protected:
    void SetUp() override
    {
        OptionsFixture::SetUp();
        m_fontDialog = TOptionsFrm::FontDialog();
        OptionHooks().MonitorCount = [] { return 2; };
        TOptionsFrm::BeforeLoadOptions() = [](TOptionsFrm& form) {
            InstallFolderPictureList(*new TFolderPictureList(form.Values, &form));
        };
        InstallOptionsDialogServices();
        QDir(home.home()).mkpath("pictures/a");
        QDir(home.home()).mkpath("pictures/b");
        for (const char* name : {"pictures/one.png", "pictures/two.png", "pictures/a/a1.png", "pictures/a/a2.png",
                                 "pictures/b/b1.png"})
            picture(name);
    }
    void TearDown() override
    {
        form.reset();
        TOptionsFrm::BeforeLoadOptions() = {};
        OptionsDialogServices() = {};
        TOptionsFrm::FontDialog() = m_fontDialog;
        OptionsFixture::TearDown();
    }

    QString picture(const QString& relative)
    {
        const QString path = home.path(relative);
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(path, "PNG");
        return path;
    }

    // A stored state that OK accepts: the background from a picture folder,
    // a cell picture that exists. Not a first run.
    void storeValidOptions()
    {
        WriteToolbarsVersion();
        putInt(CalendarOptionsSubKey, "BackgroundMode", 2);
        putText(CalendarOptionsSubKey, "BackgroundFolderPath", home.path("pictures/a"));
        putText(CalendarOptionsSubKey, "FolderPictureName", "a1.png");
        putText(CalendarOptionsSubKey, "BackgroundPicturePath", home.path("pictures/one.png"));
        putText(CalendarOptionsSubKey, "CellPicturePath", home.path("pictures/one.png"));
    }

    TOptionsFrm& open()
    {
        form = std::make_unique<TOptionsFrm>();
        InstallOptionsDialogServices(); // the changer's view of this window
        form->show();
        return *form;
    }

    HotKeyRecorder hotKeys;
    FileDialogAnswerer files;
    std::unique_ptr<TOptionsFrm> form;

private:
    TOptionsFrm::TFontDialog m_fontDialog;
};

} // namespace optionstest

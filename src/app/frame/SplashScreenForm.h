#pragma once
// The splash window shown while the program starts: a borderless picture of
// 364 x 246 pixels in the middle of the screen, above other windows. The
// start-up sequence shows it (ShowSplashScreen) and hides it again once the
// windows are made or start-up fails (HideSplashScreen); it exists only
// during start-up.
#include "app/frame/GlobalPointer.h"

#include <QImage>
#include <QWidget>

class TSplashScreenFrm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int PictureWidth = 364;
    static constexpr int PictureHeight = 246;

    // An unwanted splash is still created and shown, at zero width and height.
    explicit TSplashScreenFrm(bool wanted);
    ~TSplashScreenFrm() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TGlobalPointer<TSplashScreenFrm> m_global;
    QImage m_picture;
};

// Null except while the program starts.
extern TSplashScreenFrm* SplashScreenFrm;

// The splash is wanted unless the key Options exists and holds a DWORD Splash
// of 0. The key is only opened when it exists: asking never creates it.
bool SplashWanted();

// The picture the splash shows, drawn here rather than shipped, at
// pixelRatio device pixels to each of its pixels.
QImage SplashPicture(qreal pixelRatio = 1);

// Creates the splash (at zero size when it is not wanted), shows it and paints
// it at once, since no event loop runs yet to do that.
void ShowSplashScreen();
// Frees the splash; nothing when there is none.
void FreeSplashScreen();

// Hides the splash window when it exists and is visible. Message boxes raised
// during start-up call it first, so no box hides behind the splash.
void HideSplashScreen();

/*
 * Draws the start-up picture in code and runs the one splash window that shows it.
 * ShowSplashScreen asks SplashWanted for the stored setting and creates the window, whose
 * constructor renders the picture once into an image; paintEvent then only scales that image to
 * the window. Showing, hiding and freeing meet in the SplashScreenFrm pointer, which the window's
 * m_global member sets and clears. A QApplication must exist before the window is made.
 */
#include "app/frame/SplashScreenForm.h"

#include "platform/registry/Registry.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>

TSplashScreenFrm* SplashScreenFrm = nullptr;

namespace {

const QString ProductTitle = QStringLiteral("Morvanta");
const QString VersionText = QStringLiteral("Version 2.1");

// A calendar sheet: a white page with a coloured header, two binding rings and
// a grid of days with one of them marked.
void drawCalendarSheet(QPainter& p, const QRectF& page)
{
    // The shadow is painted first, 3 right and 4 down, so the sheet covers all of it but the lower
    // right rim.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawRoundedRect(page.translated(3, 4), 8, 8);

    QPainterPath sheet;
    sheet.addRoundedRect(page, 8, 8);
    p.fillPath(sheet, QColor(0xFA, 0xFA, 0xF7));

    const QRectF header(page.left(), page.top(), page.width(), 28);
    p.save();
    // The clip cuts the header's square top corners to the sheet's rounded ones. It is lifted
    // again before the rings, which stick out above the page.
    p.setClipPath(sheet);
    p.fillRect(header, QColor(0xD9, 0x5B, 0x43));
    p.restore();

    p.setBrush(QColor(0x39, 0x45, 0x52));
    for (qreal x : {page.left() + page.width() * 0.3, page.left() + page.width() * 0.7})
        p.drawRoundedRect(QRectF(x - 4, page.top() - 8, 8, 18), 4, 4);

    const int columns = 4, rows = 3;
    const qreal gap = 7;
    const QRectF grid = page.adjusted(12, 40, -12, -12);
    // Four columns have three gaps between them. For the 100 x 112 page the grid is 76 x 60, so a
    // cell is (76 - 21) / 4 = 13.75 wide and (60 - 14) / 3, about 15.3, high.
    const qreal w = (grid.width() - gap * (columns - 1)) / columns;
    const qreal h = (grid.height() - gap * (rows - 1)) / rows;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // Counted from zero: the third cell of the second row.
            const bool marked = r == 1 && c == 2;
            p.setBrush(marked ? QColor(0xD9, 0x5B, 0x43) : QColor(0xDD, 0xE2, 0xE8));
            p.drawRoundedRect(QRectF(grid.left() + c * (w + gap), grid.top() + r * (h + gap), w, h), 3, 3);
        }
}

} // namespace

QImage SplashPicture(qreal pixelRatio)
{
    // Drawn at the screen's own pixels, so it stays sharp at any scale.
    const qreal ratio = std::max<qreal>(1, pixelRatio);
    QImage image(QSize(TSplashScreenFrm::PictureWidth, TSplashScreenFrm::PictureHeight) * ratio,
                 QImage::Format_ARGB32_Premultiplied);
    // Set before the painter starts, so all drawing below stays in 364 x 246 coordinates. At a
    // ratio of 1.5 the image itself holds 546 x 369 pixels.
    image.setDevicePixelRatio(ratio);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient background(0, 0, 0, TSplashScreenFrm::PictureHeight);
    background.setColorAt(0, QColor(0x1E, 0x3A, 0x55));
    background.setColorAt(1, QColor(0x2C, 0x6A, 0x86));
    const QRectF picture(0, 0, TSplashScreenFrm::PictureWidth, TSplashScreenFrm::PictureHeight);
    p.fillRect(picture, background);

    drawCalendarSheet(p, QRectF(34, 62, 100, 112));

    QFont title = p.font();
    title.setPixelSize(36);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(156, 78, 196, 48), Qt::AlignLeft | Qt::AlignVCenter, ProductTitle);

    p.setPen(QColor(0xE8, 0xB4, 0x5A));
    p.drawLine(QPointF(158, 130), QPointF(300, 130));

    // Starts from the title font still set on the painter, which is why bold has to be switched
    // off.
    QFont version = p.font();
    version.setPixelSize(15);
    version.setBold(false);
    p.setFont(version);
    p.setPen(QColor(0xCF, 0xDD, 0xE8));
    p.drawText(QRectF(158, 138, 194, 24), Qt::AlignLeft | Qt::AlignVCenter, VersionText);

    p.setPen(QColor(0x12, 0x26, 0x38));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset centres the one-pixel pen on the outermost pixels; on the bare edge
    // half of the line would fall outside the image.
    p.drawRect(picture.adjusted(0.5, 0.5, -0.5, -0.5));
    return image;
}

TSplashScreenFrm::TSplashScreenFrm(bool wanted)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_global(SplashScreenFrm, this),
      m_picture(SplashPicture(QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio()
                                                               : 1))
{
    setObjectName(QStringLiteral("SplashScreenFrm"));
    // The picture is opaque and fills the whole window, so Qt need not clear the background before
    // each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // In the middle of the screen's free area (no panel covers it), and no
    // larger than that area.
    const QRect area = screen ? screen->availableGeometry() : QRect();
    QSize size = wanted ? QSize(PictureWidth, PictureHeight) : QSize(0, 0);
    // Width and height are limited separately: a free area of 320 x 800 gives 320 x 246, and
    // paintEvent squeezes the picture to fit.
    if (area.isValid()) size = size.boundedTo(area.size());
    setFixedSize(size);
    if (area.isValid()) move(area.center() - QPoint(width() / 2, height() / 2));
}

TSplashScreenFrm::~TSplashScreenFrm() = default;

void TSplashScreenFrm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(rect(), m_picture);
}

bool SplashWanted()
{
    TRegistry reg;
    reg.RootKey = HKEY_CURRENT_USER;
    if (!reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Velmora\\Morvanta\\Options"))) return true;
    const QString name = QStringLiteral("Splash");
    // Only a DWORD says anything; a value of another type cannot say "off".
    if (reg.GetDataType(name) != rdInteger) return true;
    return reg.ReadBool(name);
}

// Free one splash before showing another, because the newer window takes over the global pointer.
// User input is held back while events are processed, so no click or key is handled halfway
// through start-up.
void ShowSplashScreen()
{
    auto* splash = new TSplashScreenFrm(SplashWanted());
    splash->show();
    splash->repaint();
    // Let the window system map and expose it before the long steps begin.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void FreeSplashScreen() { delete SplashScreenFrm; } // clears the pointer

void HideSplashScreen()
{
    // The null test lets message boxes call this at any time, with or without a splash.
    if (SplashScreenFrm && SplashScreenFrm->isVisible()) SplashScreenFrm->hide();
}

#include "desktop/BackgroundPicture.h"

#include "app/language/LocalizationFunctions.h"
#include "app/frame/ModalActive.h"
#include "app/settings/RegistryFunctions.h"
#include "options/OptionSettings.h"
#include "app/frame/SplashScreenForm.h"
#include "app/frame/StandardException.h"
#include "desktop/DesktopMonth.h"
#include "desktop/DesktopWallpaper.h"
#include "desktop/WallpaperLayout.h"
#include "options/OptionsForm.h"
#include "platform/desktop/WallpaperPicture.h"
#include "platform/ui/MessageBox.h"

#include <QBrush>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QLinearGradient>
#include <QPainter>

#include <stdexcept>
#include <sys/stat.h>
#include <vector>

namespace {

QImage Scaled(const QImage& picture, const QSize& size)
{
    if (size.isEmpty()) return {};
    if (picture.size() == size) return picture;
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The rectangle of the primary screen's size centred on the monitor.
QRect PrimarySizeCentred(const QSize& monitor, const QSize& screen)
{
    return QRect((monitor.width() - screen.width()) / 2, (monitor.height() - screen.height()) / 2, screen.width(),
                 screen.height());
}

// One axis of the tiling of a monitor other than the primary: the size still
// needed, the extra tiles and the phase into the work bitmap, for the
// monitor's position p and size m, the primary's size s and the tile size t.
struct TileAxis
{
    int needed = 0, extra = 0, offset = 0;
};

TileAxis TileAxisFor(int p, int m, int s, int t)
{
    TileAxis a{m, 0, 0};
    const int whole = s / t;
    const int rest = whole > 0 ? s - t * whole : 0;
    if (p >= s && rest > 0) {
        a.needed += rest - t;
        ++a.extra;
        a.offset += rest;
    } else if (p < 0 && p + m > 0) {
        const int q = (-p) % t;
        if (q > 0) {
            a.needed -= q;
            ++a.extra;
            a.offset += t - q;
        }
    } else if (p > 0 && p < s) {
        const int q = p % t;
        if (q > 0) {
            a.needed += q - t;
            ++a.extra;
            a.offset += q;
        }
    }
    return a;
}

int TileCount(const TileAxis& a, int t)
{
    int count = a.needed / t;
    if (count == 0 || a.needed % t != 0) ++count;
    return count + a.extra;
}

void PaintTiles(QPainter& canvas, const QImage& picture, const QRect& monitor, bool onPrimary, const QSize& screen)
{
    const int pw = picture.width(), ph = picture.height();
    const int mw = monitor.width(), mh = monitor.height();
    if (onPrimary) {
        canvas.fillRect(0, 0, mw, mh, QBrush(picture));
        return;
    }
    const TileAxis x = TileAxisFor(monitor.left(), mw, screen.width(), pw);
    const TileAxis y = TileAxisFor(monitor.top(), mh, screen.height(), ph);
    const int workWidth = pw * TileCount(x, pw), workHeight = ph * TileCount(y, ph);
    int ox = x.offset, oy = y.offset;
    if (mw == -monitor.left()) ox = workWidth - mw;
    if (mh == -monitor.top()) oy = workHeight - mh;
    if (pw >= screen.width() + mw && ox != screen.width()) ox += screen.width();
    if (ph >= screen.height() + mh && oy != screen.height()) oy += screen.height();
    // The work bitmap of whole tiles is never built: its part (ox, oy, mw,
    // mh) is painted straight from the tiled brush, and what would lie
    // outside it stays black.
    const QRect work = QRect(0, 0, workWidth, workHeight).translated(-ox, -oy) & QRect(0, 0, mw, mh);
    canvas.setBrushOrigin(-ox, -oy);
    canvas.fillRect(work, QBrush(picture));
}

// A picture with transparency, laid on the background colour.
QImage Opaque(const QImage& picture, const QColor& color)
{
    if (!picture.hasAlphaChannel()) return picture.convertToFormat(QImage::Format_RGB32);
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(color);
    QPainter canvas(&flat);
    canvas.drawImage(0, 0, picture);
    return flat;
}

bool OptionsWindowVisible() { return OptionsFrm && OptionsFrm->isVisible(); }

// A picture that cannot be read is told once a run: every rebuild and every
// preview would read it again, and the user has heard it.
bool TellUnreadableOnce(const QString& path)
{
    static QSet<QString> told;
    const QString key = QFileInfo(path).absoluteFilePath();
    if (told.contains(key)) return false;
    told.insert(key);
    return true;
}

void ReportMissingPicture(const QString& path)
{
    const QString text = Translate(TText::FileNotFound) + " (" + path + ")";
    HideSplashScreen();
    GuardedModal modal;
    ShowMessage(text, ProductName, TMsgIcon::Warning);
}

} // namespace

QSize FitToScreenSize(const QSize& pictureSize, const QSize& screen)
{
    const int pw = pictureSize.width(), ph = pictureSize.height(), sw = screen.width(), sh = screen.height();
    if (pw <= 0 || ph <= 0 || sw <= 0 || sh <= 0) return screen;
    const double pictureRatio = double(pw) / ph, screenRatio = double(sw) / sh;
    if (pictureRatio > screenRatio) return QSize(sw, int(qint64(ph) * sw / pw));
    if (pictureRatio < screenRatio) return QSize(int(qint64(pw) * sh / ph), sh);
    return screen;
}

QRect FillScreenPart(const QSize& pictureSize, const QSize& screen)
{
    const int pw = pictureSize.width(), ph = pictureSize.height(), sw = screen.width(), sh = screen.height();
    if (pw <= 0 || ph <= 0 || sw <= 0 || sh <= 0) return QRect(QPoint(0, 0), pictureSize);
    const double pictureRatio = double(pw) / ph, screenRatio = double(sw) / sh;
    if (pictureRatio > screenRatio) {
        const int width = int(qint64(ph) * sw / sh);
        return QRect((pw - width) / 2, 0, width, ph);
    }
    if (pictureRatio < screenRatio) {
        const int height = int(qint64(pw) * sh / sw);
        return QRect(0, (ph - height) / 2, pw, height);
    }
    return QRect(QPoint(0, 0), pictureSize);
}

void PaintBackgroundPicture(QImage& bitmap, const QImage& picture, int position, TColor color, const QRect& monitor,
                            bool onPrimary, const QSize& primaryScreen, const std::optional<DesktopGradient>& gradient)
{
    bitmap = QImage(monitor.size(), QImage::Format_RGB888);
    if (bitmap.isNull()) return;
    bitmap.fill(Qt::black);
    QBrush background(ToQColor(color));
    if (gradient) {
        const QPointF end = gradient->vertical ? QPointF(0, monitor.height() - 1) : QPointF(monitor.width() - 1, 0);
        QLinearGradient across(QPointF(0, 0), end);
        across.setColorAt(0, ToQColor(gradient->from));
        across.setColorAt(1, ToQColor(gradient->to));
        background = QBrush(across);
    }
    QPainter canvas(&bitmap);
    if (picture.isNull()) {
        canvas.fillRect(bitmap.rect(), background);
        return;
    }
    const QImage image = Opaque(picture, ToQColor(color));
    const QSize m = monitor.size(), s = primaryScreen;
    // The stretched, fitted and filled picture covers the whole monitor only
    // on the primary or on a monitor of the primary's size.
    const bool primarySized = onPrimary || m == s;
    switch (position) {
    case ppStretch:
        if (primarySized) {
            canvas.drawImage(0, 0, Scaled(image, m));
        } else {
            if (s.width() < m.width() || s.height() < m.height()) canvas.fillRect(bitmap.rect(), background);
            const QRect target = PrimarySizeCentred(m, s);
            canvas.drawImage(target.topLeft(), Scaled(image, target.size()));
        }
        break;
    case ppCenter:
        canvas.fillRect(bitmap.rect(), background);
        canvas.drawImage((m.width() - image.width()) / 2, (m.height() - image.height()) / 2, image);
        break;
    case ppFitToScreen: {
        canvas.fillRect(bitmap.rect(), background);
        const QSize fitted = FitToScreenSize(image.size(), s);
        canvas.drawImage((m.width() - fitted.width()) / 2, (m.height() - fitted.height()) / 2, Scaled(image, fitted));
        break;
    }
    case ppFillScreen: {
        const QImage part = image.copy(FillScreenPart(image.size(), s));
        if (primarySized) {
            canvas.drawImage(0, 0, Scaled(part, m));
        } else {
            canvas.fillRect(bitmap.rect(), background);
            const QRect target = PrimarySizeCentred(m, s);
            canvas.drawImage(target.topLeft(), Scaled(part, target.size()));
        }
        break;
    }
    case ppTile:
        PaintTiles(canvas, image, monitor, onPrimary, s);
        break;
    default:
        break;
    }
}

namespace {

// A picture file as it is on disk: any write or replacement changes one of
// these (the change time, in nanoseconds, moves with every write).
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{}, changed{};

    static FileIdentity Of(const QString& path)
    {
        FileIdentity id;
        struct stat st{};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0) return id;
        id.device = st.st_dev;
        id.inode = st.st_ino;
        id.size = st.st_size;
        id.modified = st.st_mtim;
        id.changed = st.st_ctim;
        return id;
    }
    bool operator==(const FileIdentity& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
               changed.tv_nsec == o.changed.tv_nsec;
    }
};

// What a wallpaper background was rendered from: the picture file as it was
// and every setting the painting reads.
struct BackgroundKey
{
    QString path;
    FileIdentity file;
    TColor color = clNone;
    int position = 0;
    QRect monitor;
    bool onPrimary = false;
    QSize screen;
    std::optional<DesktopGradient> gradient;

    bool operator==(const BackgroundKey& other) const
    {
        const auto sameGradient = [](const std::optional<DesktopGradient>& a, const std::optional<DesktopGradient>& b) {
            return a.has_value() == b.has_value() &&
                   (!a || (a->from == b->from && a->to == b->to && a->vertical == b->vertical));
        };
        return path == other.path && file == other.file && color == other.color && position == other.position && monitor == other.monitor &&
               onPrimary == other.onPrimary && screen == other.screen && sameGradient(gradient, other.gradient);
    }
};

// The wallpaper's backgrounds last rendered from a picture, one per monitor
// area (two at most): a rebuild after entries changed (an import, a saved
// entry) draws the same background again, and reading, decoding and scaling
// the picture was most of its time. A picture file that changed is read again.
struct RenderedBackground
{
    BackgroundKey key;
    QImage bitmap;
};
std::vector<RenderedBackground>& renderedBackgrounds()
{
    static std::vector<RenderedBackground> kept;
    return kept;
}

} // namespace

void RenderBackgroundPicture(QImage& bitmap, QString path, bool fromDialog, const std::optional<MonitorInfo>& monitor,
                             const std::optional<DesktopGradient>& gradient)
{
    if (!monitor || !OptionsFrm) return;
    TOptionValues& values = OptionsFrm->Values;

    if (!path.isEmpty() && !QFileInfo(path).isFile()) {
        ReportMissingPicture(path);
        path.clear();
        if (!OptionsWindowVisible()) {
            const bool updating = values.UpdatingControls;
            values.UpdatingControls = true;
            values.ChooseBackgroundMode(0);
            values.UpdatingControls = updating;
            SaveDesktopBackgroundSettings(values);
        }
    }

    const TColor color = fromDialog ? values.BackgroundColor : values.CalendarSettings.BackgroundColor;
    const int position =
        fromDialog ? values.BackgroundPicturePosition.ItemIndex() : values.CalendarSettings.BackgroundPicturePosition;
    // Positions are reasoned from the primary monitor's top-left corner.
    const std::optional<MonitorInfo> primary = FindMonitor(true);
    const QRect rect = primary ? monitor->geometry.translated(-primary->geometry.topLeft()) : monitor->geometry;
    const QSize screen = primary ? primary->geometry.size() : monitor->geometry.size();

    // Only the wallpaper's backgrounds are kept; the options window's preview
    // draws its own each time.
    // GNOME's background XML stands for the picture it shows now on a screen
    // of the primary's size; that picture is what is read and kept.
    const QString shown = path.isEmpty() ? QString() : ShownPictureFile(path, screen);
    const QString source = shown.isEmpty() ? path : shown;
    BackgroundKey key;
    if (!fromDialog && !path.isEmpty()) {
        key = {QFileInfo(source).absoluteFilePath(), FileIdentity::Of(source), color, position, rect, monitor->primary,
               screen, gradient};
        for (const RenderedBackground& kept : renderedBackgrounds())
            if (kept.key == key) {
                bitmap = kept.bitmap;
                return;
            }
    }

    QImage picture;
    if (!path.isEmpty()) {
        QString error;
        // The XML was read above: only its picture is read here. A show that
        // names no picture is read whole for the reason it cannot be shown.
        picture = shown.isEmpty() ? ReadWallpaperPicture(path, &error, screen) : ReadPictureFile(shown, &error);
        // The hidden window's picture changer moves on to the next picture
        // by itself; nobody is there to read a box.
        const bool changerRuns = !OptionsWindowVisible() && values.BackgroundMode == bmPicturesFolder && values.EnableRotation;
        if (picture.isNull() && !changerRuns && TellUnreadableOnce(path)) {
            HideSplashScreen();
            GuardedModal modal;
            ShowException(std::runtime_error(QStringLiteral("%1 (%2)").arg(error, path).toStdString()));
        }
    }

    // The kept picture of the whole desktop: each monitor shows its own part
    // of it, as it did before the calendar came.
    if (!picture.isNull() && IsWholeDesktopBackground(path, position)) {
        const QRect desktop = VirtualDesktopRect(DesktopMonitors());
        bitmap = Opaque(picture, ToQColor(color))
                     .copy(monitor->geometry.translated(-desktop.topLeft()))
                     .convertToFormat(QImage::Format_RGB888);
        return;
    }
    PaintBackgroundPicture(bitmap, picture, position, color, rect, monitor->primary, screen, gradient);
    if (key.path.isEmpty() || key.file.size < 0 || picture.isNull() || bitmap.isNull()) return;
    std::vector<RenderedBackground>& kept = renderedBackgrounds();
    std::erase_if(kept, [&](const RenderedBackground& k) { return k.key.monitor == key.monitor; });
    if (kept.size() >= 2) kept.erase(kept.begin());
    kept.push_back({std::move(key), bitmap});
}

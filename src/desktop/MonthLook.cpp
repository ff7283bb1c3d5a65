#include "desktop/MonthLook.h"

#include "app/language/LocalizationFunctions.h"
#include "app/frame/ModalActive.h"
#include "app/look/SkinPalette.h"
#include "app/frame/StandardException.h"
#include "desktop/Resample.h"
#include "options/OptionsForm.h"
#include "platform/ui/LookAndFeel.h"
#include "platform/ui/MessageBox.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <stdexcept>

namespace {

bool optionsWindowVisible() { return OptionsFrm && OptionsFrm->isVisible(); }

// The cell picture of picture cells, or a null image after the fallback to
// colour cells.
QImage loadCellPicture(TOptionValues& values, const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        const QString text = Translate(TText::FileNotFound) + QStringLiteral(" (") + path + QStringLiteral(")");
        {
            GuardedModal modal;
            ShowMessage(text, ProductName, TMsgIcon::Warning, mbOK);
        }
        values.ChooseCellMode(cmCellColor);
        if (!optionsWindowVisible()) {
            values.CalendarSettings.CellMode = cmCellColor;
            values.SaveOptions();
        }
        return {};
    }
    QImageReader reader(path);
    QImage picture = reader.read();
    if (picture.isNull()) {
        GuardedModal modal;
        ShowException(std::runtime_error(reader.errorString().toStdString()));
        return {};
    }
    return picture.convertToFormat(QImage::Format_RGB888);
}

// A desktop calendar font from its cached fields: a new font object with the
// name, size, colour and three styles, never strike-out.
TFont calendarFont(const QString& name, int size, TColor color, bool bold, bool italic, bool underline)
{
    TFont f;
    f.Name = name;
    f.Size = size;
    f.Color = color;
    f.Bold = bold;
    f.Italic = italic;
    f.Underline = underline;
    return f;
}

} // namespace

bool TMonthLook::IsWorkDay(int sundayFirstDay) const
{
    return !(sundayFirstDay >= 0 && sundayFirstDay < WorkDays.size() && WorkDays.at(sundayFirstDay) == u'0');
}

int SavedTransparencyWeight(int percent)
{
    // Floating point as the saved values always were: 100 % gives 254.
    return std::clamp(int(double(percent) * 2.55), 0, 255);
}

int DialogTransparencyWeight(int percent)
{
    // percent x 255 / 100, rounded exactly, halves to the even number.
    const long long p = std::clamp(percent, -1000, 1000) * 255LL;
    long long q = p / 100, r = p % 100;
    if (r < 0) {
        q -= 1;
        r += 100;
    }
    if (r > 50 || (r == 50 && q % 2 != 0)) ++q;
    return int(std::clamp(q, 0LL, 255LL));
}

QFont CalendarQFont(const TFont& font)
{
    QFont f(font.Name);
    // Points at 96 pixels per inch, rounded as the classic conversion does, so
    // a font is the same height on every device and in every test.
    const int size = std::clamp(font.Size, 1, 1000);
    f.setPixelSize((size * 96 + 36) / 72);
    f.setBold(font.Bold);
    f.setItalic(font.Italic);
    f.setUnderline(font.Underline);
    f.setStrikeOut(false);
    return f;
}

QString CellSkinName(const TOptionValues& values, bool fromDialog)
{
    const int index = fromDialog ? values.CellSkin.ItemIndex() : values.CalendarSettings.CellSkin;
    QString name = index == 0 ? LookAndFeelController().SkinName : values.CellSkin.Items().value(index);
    if (name.isEmpty()) name = kDefaultCellSkinName;
    return name;
}

TMonthLook ReadMonthLook(TOptionValues& values, bool fromDialog)
{
    // One set of desktop calendar values either way: the saved ones, or the
    // option fields cached into a copy.
    const TCalendarSettings s = fromDialog ? values.DialogCalendarSettings() : values.CalendarSettings;
    const auto weight = fromDialog ? DialogTransparencyWeight : SavedTransparencyWeight;

    TMonthLook look;
    if (s.CellMode == cmCellSkin) {
        look.SkinElement = GetSkinElement(CellSkinName(values, fromDialog), QStringLiteral("Common"),
                                          QStringLiteral("Button"));
        look.SkinMode = look.SkinElement != nullptr;
    } else if (s.CellMode == cmCellImage) {
        look.CellPicture = loadCellPicture(values, s.CellPicturePath);
    }
    look.CellColor = s.CellColor;
    look.ShowWeekNumbers = s.ShowWeekNumbers;
    look.CellSpacing = s.CellSpacing;
    look.CellBorder = s.CellBorder;
    look.CellWeight = weight(s.CellTransparency);
    look.BorderWeight = weight(s.CellBorderTransparency);
    look.DrawShadows = s.DrawShadows;
    look.ShadowColor = s.ShadowColor;
    look.ShadowHorOffset = s.ShadowHorOffset;
    look.ShadowVertOffset = s.ShadowVertOffset;
    look.ShadowWeight = weight(s.ShadowTransparency);
    look.CaptionFont = calendarFont(s.CaptionFontName, s.CaptionFontSize, s.CaptionFontColor, s.CaptionBold,
                                    s.CaptionItalic, s.CaptionUnderline);
    look.CaptionHolidayColor = s.CaptionHolidayColor;
    look.CaptionShadowed = s.CaptionShadowed;
    look.RecordFont = calendarFont(s.RecordFontName, s.RecordFontSize, s.RecordFontColor, s.RecordBold, s.RecordItalic,
                                   s.RecordUnderline);
    look.RecordShadowed = s.RecordShadowed;
    look.WorkDays = s.WorkDays;
    return look;
}

QImage MakeCellImage(const TMonthLook& look, int width, int height)
{
    if (width <= 0 || height <= 0) return {};
    if (look.SkinMode && look.SkinElement) {
        QImage image(width, height, QImage::Format_ARGB32);
        // The classic fill writes the colour and leaves the alpha at 0, so
        // what the element does not cover stays transparent.
        image.fill(QColor(255, 255, 255, 0));
        QPainter canvas(&image);
        look.SkinElement->Draw(canvas, QRect(0, 0, width, height), 0, esNormal);
        return image;
    }
    if (!look.CellPicture.isNull())
        return Strecth(look.CellPicture, QSize(width, height), TResampleFilter::BSpline, 2.0);
    return {};
}

#include "desktop/MonthLook.h"

#include "app/language/Localization_functions.h"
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
        const QString text = Translate(QStringLiteral("Messages"), QStringLiteral("Application message2"),
                                       QStringLiteral("File not found.")) +
                             QStringLiteral(" (") + path + QStringLiteral(")");
        {
            GuardedModal modal;
            ShowMessage(text, ProductName, TMsgIcon::Warning, mbOK);
        }
        values.ChooseCellMode(2);
        if (!optionsWindowVisible()) {
            values.CalendarSettings.CellMode = 2;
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

TFont dialogFont(const QString& name, const QString& sizeText, TColor color, bool bold, bool italic,
                 bool underline)
{
    TFont f;
    f.Name = name;
    bool ok = false;
    const int size = sizeText.toInt(&ok);
    f.Size = ok ? size : 10;
    f.Color = color;
    f.Bold = bold;
    f.Italic = italic;
    f.Underline = underline;
    return f;
}

TFont savedFont(const QString& name, int size, TColor color, bool bold, bool italic, bool underline)
{
    return dialogFont(name, QString::number(size), color, bold, italic, underline);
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
    const int index = fromDialog ? values.cxComboBox9.ItemIndex() : values.CalendarSettings.CellSkin;
    QString name = index == 0 ? LookAndFeelController().SkinName : values.cxComboBox9.Items().value(index);
    if (name.isEmpty()) name = kDefaultCellSkinName;
    return name;
}

TMonthLook ReadMonthLook(TOptionValues& values, bool fromDialog)
{
    TMonthLook look;
    const TCalendarSettings& s = values.CalendarSettings;
    const int cellMode = fromDialog ? values.CellMode() : s.CellMode;

    if (cellMode == 0) {
        look.SkinElement = GetSkinElement(CellSkinName(values, fromDialog), QStringLiteral("Common"),
                                          QStringLiteral("Button"));
        look.SkinMode = look.SkinElement != nullptr;
    } else if (cellMode == 1) {
        look.CellPicture = loadCellPicture(values, fromDialog ? values.cxButtonEdit3 : s.CellPicturePath);
    }

    if (fromDialog) {
        look.CellColor = values.cxColorComboBox1;
        look.ShowWeekNumbers = values.cxCheckBox30;
        look.CellSpacing = values.cxSpinEdit2;
        look.CellBorder = values.cxSpinEdit3;
        look.CellWeight = DialogTransparencyWeight(values.cxSpinEdit4);
        look.BorderWeight = DialogTransparencyWeight(values.cxSpinEdit5);
        look.DrawShadows = values.cxCheckBox16;
        look.ShadowColor = values.cxColorComboBox2;
        look.ShadowHorOffset = values.cxSpinEdit6;
        look.ShadowVertOffset = values.cxSpinEdit7;
        look.ShadowWeight = DialogTransparencyWeight(values.cxSpinEdit8);
        look.CaptionFont = dialogFont(values.cxFontNameComboBox1, values.cxComboBox4, values.cxColorComboBox3,
                                      values.cxCheckBox8, values.cxCheckBox9, values.cxCheckBox10);
        look.CaptionHolidayColor = values.cxColorComboBox4;
        look.CaptionShadowed = values.cxCheckBox7;
        look.RecordFont = dialogFont(values.cxFontNameComboBox2, values.cxComboBox6, values.cxColorComboBox5,
                                     values.cxCheckBox12, values.cxCheckBox13, values.cxCheckBox14);
        look.RecordShadowed = values.cxCheckBox11;
        look.WorkDays = values.WorkDaysText();
    } else {
        look.CellColor = s.CellColor;
        look.ShowWeekNumbers = s.ShowWeekNumbers;
        look.CellSpacing = s.CellSpacing;
        look.CellBorder = s.CellBorder;
        look.CellWeight = SavedTransparencyWeight(s.CellTransparency);
        look.BorderWeight = SavedTransparencyWeight(s.CellBorderTransparency);
        look.DrawShadows = s.DrawShadows;
        look.ShadowColor = s.ShadowColor;
        look.ShadowHorOffset = s.ShadowHorOffset;
        look.ShadowVertOffset = s.ShadowVertOffset;
        look.ShadowWeight = SavedTransparencyWeight(s.ShadowTransparency);
        look.CaptionFont = savedFont(s.CaptionFontName, s.CaptionFontSize, s.CaptionFontColor, s.CaptionBold,
                                     s.CaptionItalic, s.CaptionUnderline);
        look.CaptionHolidayColor = s.CaptionHolidayColor;
        look.CaptionShadowed = s.CaptionShadowed;
        look.RecordFont = savedFont(s.RecordFontName, s.RecordFontSize, s.RecordFontColor, s.RecordBold,
                                    s.RecordItalic, s.RecordUnderline);
        look.RecordShadowed = s.RecordShadowed;
        look.WorkDays = s.WorkDays;
    }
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

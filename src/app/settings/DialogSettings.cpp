/*
 * Moves the state of several dialogs between memory and the registry, and turns the colour
 * dialog's custom colours into text lines and back. Single values go through small read helpers
 * that supply a default, while the histories and custom colours are stored as whole lists: their
 * key is emptied, then written again. Custom colours take two steps each way, from dialog to lines
 * and from lines to registry, so a caller has to pair the functions. The tip and language savers
 * run inside RunSettingsSaver; the other routines let registry exceptions through to the caller.
 */
#include "app/settings/DialogSettings.h"
#include "platform/core/SystemLocale.h"
#include "app/settings/RegistryFunctions.h"

#include "platform/core/FontText.h"
#include "platform/registry/Registry.h"

#include <QColorDialog>
#include <QLocale>

namespace {

const QString SearchKey = QStringLiteral("\\Software\\Velmora\\Morvanta\\Search");
// Built from SearchKey at program start, so it must stay below it: the objects of one source file
// are initialised from top to bottom. The same holds for CustomColorsKey and OptionsKey.
const QString SearchStringsKey = SearchKey + QStringLiteral("\\SearchStrings");
const QString ReplaceStringsKey = SearchKey + QStringLiteral("\\ReplaceStrings");
const QString PrintKey = QStringLiteral("\\Software\\Velmora\\Morvanta\\Print");
const QString OptionsKey = QStringLiteral("\\Software\\Velmora\\Morvanta\\Options");
const QString CustomColorsKey = OptionsKey + QStringLiteral("\\CustomColors");

bool readBool(TRegistry& reg, const QString& name, bool defaultValue)
{
    return reg.ValueExists(name) ? reg.ReadBool(name) : defaultValue;
}

int readInteger(TRegistry& reg, const QString& name, int defaultValue)
{
    return reg.ValueExists(name) ? reg.ReadInteger(name) : defaultValue;
}

QString readString(TRegistry& reg, const QString& name, const QString& defaultValue)
{
    return reg.ValueExists(name) ? reg.ReadString(name) : defaultValue;
}

// Every value of an existing key, in stored order; nothing when the key is missing.
QStringList readKeyValues(const QString& key)
{
    QStringList items;
    TRegistry reg;
    // The key is tested first and opened without the right to create it, so loading a history that
    // was never saved leaves no empty key behind.
    if (!reg.KeyExists(key) || !reg.OpenKey(key, false)) return items;
    for (const QString& name : reg.GetValueNames()) items.append(reg.ReadString(name));
    return items;
}

// Empties the key and writes the items as "String0", "String1" ...
void writeList(const QString& key, const QStringList& items)
{
    TRegistry reg;
    if (!reg.OpenKey(key, true)) return; // the store has reported why
    // The old values must go first. If a list shrank from ten items to three, "String3" to
    // "String9" would stay behind, and readKeyValues would load them again because it takes every
    // value.
    reg.DeleteAllValues();
    for (qsizetype i = 0; i < items.size(); ++i) reg.WriteString(QStringLiteral("String%1").arg(i), items[i]);
}

// A custom-colour line split at its first "="; false when either part is empty.
bool splitColorLine(const QString& line, QString& name, QString& value)
{
    // Later "=" signs belong to the value: "ColorA=1=2" gives "ColorA" and "1=2". With "=FF" the
    // result is false although name and value have already been set, so callers must test the
    // result before using them.
    const qsizetype eq = line.indexOf('=');
    if (eq < 0) return false;
    name = line.left(eq);
    value = line.mid(eq + 1);
    return !name.isEmpty() && !value.isEmpty();
}

} // namespace

bool AddToHistory(QStringList& history, const QString& text)
{
    qsizetype at = -1;
    for (qsizetype i = 0; i < history.size() && at < 0; ++i)
        if (history[i].compare(text, Qt::CaseInsensitive) == 0) at = i;
    // A text that differs from the first one only in case also ends here, so the old spelling
    // stays.
    if (at == 0) return false;
    if (at < 0) {
        // A loaded history can be longer than kHistorySize, since readKeyValues sets no limit; the
        // loop therefore removes as many old texts as needed, not just one.
        history.insert(0, text);
        while (history.size() > kHistorySize) history.removeLast();
        return true;
    }
    // Only two places change and the rest keep their order: with a, b, c in the list, adding "C"
    // gives C, b, a.
    history[at] = history[0];
    history[0] = text;
    return true;
}

void LoadSearchSettings(TSearchSettings& settings)
{
    // Cleared before anything is read, so if a read throws, the caller is left with empty or
    // partly loaded histories and not with the former ones.
    settings.SearchStrings.clear();
    settings.ReplaceStrings.clear();
    // Starts with the defaults of the struct, which therefore become the options when the key
    // cannot be opened. The caller's options are assigned only after all reads have succeeded.
    TSearchSettings read;
    {
        TRegistry reg;
        if (reg.OpenKey(SearchKey, true)) {
            read.CaseSensitive = readBool(reg, QStringLiteral("CaseSensitive"), false);
            read.WholeWords = readBool(reg, QStringLiteral("WholeWords"), false);
            read.SearchDescription = readBool(reg, QStringLiteral("SearchDescription"), true);
        }
    }
    settings.SearchStrings = readKeyValues(SearchStringsKey);
    settings.ReplaceStrings = readKeyValues(ReplaceStringsKey);
    settings.LastFindText.clear();
    settings.LastReplaceText.clear();
    settings.CaseSensitive = read.CaseSensitive;
    settings.WholeWords = read.WholeWords;
    settings.SearchDescription = read.SearchDescription;
}

void SaveSearchSettings(const TSearchSettings& settings)
{
    {
        TRegistry reg;
        if (reg.OpenKey(SearchKey, true)) {
            reg.WriteBool(QStringLiteral("CaseSensitive"), settings.CaseSensitive);
            reg.WriteBool(QStringLiteral("WholeWords"), settings.WholeWords);
            reg.WriteBool(QStringLiteral("SearchDescription"), settings.SearchDescription);
        }
    }
    writeList(SearchStringsKey, settings.SearchStrings);
    writeList(ReplaceStringsKey, settings.ReplaceStrings);
}

void LoadPrintSettings(TPrintSettings& settings, const TFont& mainWindowFont)
{
    // Filled aside and assigned at the end, so an exception while reading leaves the caller's
    // settings as they were.
    TPrintSettings read;
    // Only the margins are carried over. With no stored values a top margin of 15 stays 15, but a
    // changed header text goes back to the struct's default.
    read.TopMarginMM = settings.TopMarginMM;
    read.BottomMarginMM = settings.BottomMarginMM;
    read.LeftMarginMM = settings.LeftMarginMM;
    read.RightMarginMM = settings.RightMarginMM;
    read.HeaderFont = mainWindowFont;
    read.FooterFont = mainWindowFont;

    TRegistry reg;
    if (reg.OpenKey(PrintKey, true)) {
        read.TopMarginMM = readInteger(reg, QStringLiteral("TopMargin"), read.TopMarginMM);
        read.BottomMarginMM = readInteger(reg, QStringLiteral("BottomMargin"), read.BottomMarginMM);
        read.LeftMarginMM = readInteger(reg, QStringLiteral("LeftMargin"), read.LeftMarginMM);
        read.RightMarginMM = readInteger(reg, QStringLiteral("RightMargin"), read.RightMarginMM);
        // An empty font text (also a missing one) leaves the font as it is.
        StringToFont(readString(reg, QStringLiteral("HeaderFont"), QString()), read.HeaderFont, true);
        StringToFont(readString(reg, QStringLiteral("FooterFont"), QString()), read.FooterFont, true);
        read.HeaderAlignment = readString(reg, QStringLiteral("HeaderAlignment"), read.HeaderAlignment);
        read.HeaderText = readString(reg, QStringLiteral("HeaderText"), read.HeaderText);
        read.PrintHeader = readBool(reg, QStringLiteral("PrintHeader"), true);
        read.FooterAlignment = readString(reg, QStringLiteral("FooterAlignment"), read.FooterAlignment);
        read.FooterText = readString(reg, QStringLiteral("FooterText"), read.FooterText);
        read.PrintFooter = readBool(reg, QStringLiteral("PrintFooter"), true);
    }
    // Also reached when the key could not be opened; the margins then stay and everything else
    // takes its default.
    settings = read;
}

void SavePrintSettings(const TPrintSettings& settings)
{
    const QString headerFont = FontToString(settings.HeaderFont);
    const QString footerFont = FontToString(settings.FooterFont);
    TRegistry reg;
    if (!reg.OpenKey(PrintKey, true)) return;
    reg.WriteInteger(QStringLiteral("TopMargin"), settings.TopMarginMM);
    reg.WriteInteger(QStringLiteral("BottomMargin"), settings.BottomMarginMM);
    reg.WriteInteger(QStringLiteral("LeftMargin"), settings.LeftMarginMM);
    reg.WriteInteger(QStringLiteral("RightMargin"), settings.RightMarginMM);
    reg.WriteString(QStringLiteral("HeaderFont"), headerFont);
    reg.WriteString(QStringLiteral("FooterFont"), footerFont);
    reg.WriteString(QStringLiteral("HeaderAlignment"), settings.HeaderAlignment);
    reg.WriteString(QStringLiteral("HeaderText"), settings.HeaderText);
    reg.WriteBool(QStringLiteral("PrintHeader"), settings.PrintHeader);
    reg.WriteString(QStringLiteral("FooterAlignment"), settings.FooterAlignment);
    reg.WriteString(QStringLiteral("FooterText"), settings.FooterText);
    reg.WriteBool(QStringLiteral("PrintFooter"), settings.PrintFooter);
}

QString ExpandPrintMacros(const QString& text, int page, int pageCount, const QDateTime& now)
{
    QString result = text;
    // The replacement is case-sensitive, which keeps "&p" and "&P" apart: on page 3 of 12, "&p /
    // &P" becomes "3 / 12".
    result.replace(QStringLiteral("&p"), QString::number(page));
    result.replace(QStringLiteral("&P"), QString::number(pageCount));
    result.replace(QStringLiteral("&d"), SystemDateText(now.date()));
    result.replace(QStringLiteral("&t"), SystemTimeText(now.time(), QLocale::LongFormat));
    return result;
}

QString LoadBackupPath()
{
    TRegistry reg;
    // A key that cannot be opened and a value that is missing both give an empty path, so the
    // caller cannot tell them apart.
    if (!reg.OpenKey(OptionsKey, true)) return QString();
    return readString(reg, QStringLiteral("BackupPath"), QString());
}

void SaveBackupPath(const QString& path)
{
    TRegistry reg;
    if (reg.OpenKey(OptionsKey, true)) reg.WriteString(QStringLiteral("BackupPath"), path);
}

void LoadTipSettings(TTipSettings* tipWindow)
{
    if (!tipWindow) return;
    TRegistry reg;
    // Set outside the branch, so the window gets definite values even when the key cannot be
    // opened.
    bool showTips = true;
    int number = 0;
    if (reg.OpenKey(OptionsKey, true)) {
        showTips = readBool(reg, QStringLiteral("ShowTips"), true);
        number = readInteger(reg, QStringLiteral("TipNumber"), 0);
    }
    tipWindow->ShowTips = showTips;
    // Only an outside edit can store another number; the first tip is as good as any.
    tipWindow->TipNumber = number >= 0 && number < kTipCount ? number : 0;
}

void SaveTipSettings(const TTipSettings* tipWindow, bool* cachedShowTips)
{
    if (!tipWindow) return;
    // Runs from the window's close, also at the end of the program: a settings
    // file that cannot be written is told, never thrown out of the close.
    RunSettingsSaver([tipWindow] {
        TRegistry reg;
        if (reg.OpenKey(OptionsKey, true)) {
            reg.WriteBool(QStringLiteral("ShowTips"), tipWindow->ShowTips);
            reg.WriteInteger(QStringLiteral("TipNumber"), tipWindow->TipNumber);
        }
    });
    // Stands outside the saver, so the cached flag follows the check box for this run even when
    // the registry could not be written.
    if (cachedShowTips) *cachedShowTips = tipWindow->ShowTips;
}

QString LoadLanguageName()
{
    TRegistry reg;
    if (!reg.OpenKey(OptionsKey, true)) return QString();
    return readString(reg, QStringLiteral("Language"), QString());
}

void SaveLanguageName(const QString& name)
{
    // The language menu's commands save through here: a failed save is told
    // and the language still changes for this run.
    RunSettingsSaver([&name] {
        TRegistry reg;
        OpenSettingsKey(reg, OptionsSubKey);
        reg.WriteString(QStringLiteral("Language"), name);
    });
}

void LoadCustomColors(QStringList& lines)
{
    lines.clear();
    TRegistry reg;
    if (!reg.OpenKey(CustomColorsKey, true)) return;
    for (const QString& name : reg.GetValueNames()) {
        const QString text = reg.ReadString(name);
        // Joins name and value into the form that splitColorLine takes apart again.
        if (!name.isEmpty() && !text.isEmpty()) lines.append(name + '=' + text);
    }
}

void SaveCustomColors(const QStringList& lines)
{
    TRegistry reg;
    if (!reg.OpenKey(CustomColorsKey, true)) return;
    // Emptied first, so a colour that is no longer among the lines also leaves the registry.
    reg.DeleteAllValues();
    for (const QString& line : lines) {
        QString name, value;
        // When two lines bear the same name, the later one overwrites the earlier.
        if (splitColorLine(line, name, value)) reg.WriteString(name, value);
    }
}

QStringList CustomColorLinesFromDialog()
{
    QStringList lines;
    // The limit of 16 keeps the letters within A to P, the range the reading side accepts.
    const int count = std::min(QColorDialog::customCount(), 16);
    for (int i = 0; i < count; ++i) {
        const QColor c = QColorDialog::customColor(i);
        // Blue goes into the high byte and red into the low one. Red 255, green 128, blue 0 gives
        // 0080FF, padded to six digits, so the first line would be "ColorA=0080FF".
        const uint value = uint(c.blue()) << 16 | uint(c.green()) << 8 | uint(c.red());
        lines.append(QStringLiteral("Color%1=").arg(QChar('A' + i)) +
                     QStringLiteral("%1").arg(value, 6, 16, QChar('0')).toUpper());
    }
    return lines;
}

void ApplyCustomColorLinesToDialog(const QStringList& lines)
{
    for (const QString& line : lines) {
        QString name, value;
        if (!splitColorLine(line, name, value)) continue;
        // The length of six means "Color" and exactly one more character, which makes name[5]
        // below a valid access.
        if (name.size() != 6 || !name.startsWith(QStringLiteral("Color"), Qt::CaseInsensitive)) continue;
        // The letter gives the place in the dialog whatever its case: "ColorC" and "colorc" both
        // give 2. Characters outside the range are dropped by the next check.
        const int index = name[5].toUpper().unicode() - 'A';
        if (index < 0 || index >= std::min(QColorDialog::customCount(), 16)) continue;
        bool ok = false;
        const uint bgr = value.toUInt(&ok, 16);
        // Up to eight digits pass, but only the low 24 bits are used, so "000080FF" sets the same
        // colour as "0080FF".
        if (!ok || value.size() > 8) continue;
        // Reverses the packing of CustomColorLinesFromDialog: the low byte is red, so 0080FF
        // becomes red 255, green 128, blue 0.
        QColorDialog::setCustomColor(index, QColor(int(bgr & 0xFF), int(bgr >> 8 & 0xFF), int(bgr >> 16 & 0xFF)));
    }
}

/*
 * Moves the spell checker's settings between a TSpellChecker owned by the caller and two stores,
 * the registry and the files under "Dictionaries". Loading is lenient: a value that is missing or
 * of the wrong type falls back to a default or leaves the option alone. Saving throws on failure,
 * and RunSettingsSaver turns that into a message where it wraps the call. LoadDictionaries ties
 * most of it together: it rebuilds the dictionary list, consumes the request left by
 * RequestShippedRussianDictionary and calls SaveDictionaries once a default pair has joined.
 */
#include "app/settings/SpellCheckSettings.h"

#include "app/language/RowTexts.h"
#include "app/settings/RegistryFunctions.h"

#include "platform/core/ProgramFolder.h"
#include "platform/registry/Registry.h"
#include "platform/spell/SpellChecker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kOptionsKey = QStringLiteral("\\Software\\Velmora\\Morvanta\\Options");
const QString kSpellCheckKey = QStringLiteral("\\Software\\Velmora\\Morvanta\\SpellCheck");
const QString kDictionariesKey = QStringLiteral("\\Software\\Velmora\\Morvanta\\SpellCheck\\Dictionaries");

const QString kReplacementFile = QStringLiteral("User.lst");
const QString kFirstLetterFile = QStringLiteral("User.la");
const QString kInitialCapsFile = QStringLiteral("User.lc");

// Ties a registry value name to the option it fills. LoadSpellingOptions and SaveSpellingOptions
// both walk the one table of these, so a new row is loaded and saved without further code.
struct OptionValue
{
    const char* name;
    bool TSpellingOptions::*member;
};

// In the order they are read and written: auto-correct first, then spelling.
const OptionValue kOptionValues[] = {
    {"AutoCorrectionActive", &TSpellingOptions::AutoCorrectionActive},
    {"AutomaticallyUseSuggestions", &TSpellingOptions::AutomaticallyUseSuggestions},
    {"CorrectCapsLock", &TSpellingOptions::CorrectCapsLock},
    {"CorrectInitialCaps", &TSpellingOptions::CorrectInitialCaps},
    {"CorrectSentenceCaps", &TSpellingOptions::CorrectSentenceCaps},
    {"DisableCapsLock", &TSpellingOptions::DisableCapsLock},
    {"ReplaceTextAsYouType", &TSpellingOptions::ReplaceTextAsYouType},
    {"IgnoreEmails", &TSpellingOptions::IgnoreEmails},
    {"IgnoreMixedCaseWords", &TSpellingOptions::IgnoreMixedCaseWords},
    {"IgnoreRepeatedWords", &TSpellingOptions::IgnoreRepeatedWords},
    {"IgnoreUpperCaseWords", &TSpellingOptions::IgnoreUpperCaseWords},
    {"IgnoreUrls", &TSpellingOptions::IgnoreUrls},
    {"IgnoreWordsWithNumbers", &TSpellingOptions::IgnoreWordsWithNumbers},
};

// Values of another type than expected count as missing: a stray value written
// by hand must not stop the start-up.
bool hasNumber(TRegistry& reg, const QString& name) { return reg.GetDataType(name) == rdInteger; }

qint32 readTypedInteger(TRegistry& reg, const QString& name, qint32 fallback)
{
    return reg.TryReadInteger(name).value_or(fallback);
}

bool readTypedBool(TRegistry& reg, const QString& name, bool fallback)
{
    return reg.TryReadBool(name).value_or(fallback);
}

// A missing path becomes an empty text, which isUsableFile then refuses.
QString readTypedString(TRegistry& reg, const QString& name) { return reg.TryReadString(name).value_or(QString()); }

// Entries are numbered from 0: entryName(2, "Path") gives "Dictionary_2_Path".
QString entryName(int n, const char* suffix) { return QStringLiteral("Dictionary_%1_%2").arg(n).arg(QLatin1String(suffix)); }

// Only a full path to an existing regular file is handed on: never a folder,
// a device or a name that depends on the current folder.
bool isUsableFile(const QString& path)
{
    return !path.isEmpty() && QDir::isAbsolutePath(path) && QFileInfo(path).isFile();
}

// The exception type matters: RunSettingsSaver ends quietly on ESettingsKeyUnavailable, so the
// user does not get a second message for the same failure.
void openForWriting(TRegistry& reg, const QString& key)
{
    // The settings store has reported why the key cannot be made.
    if (!reg.OpenKey(key, true)) throw ESettingsKeyUnavailable{key};
}

// Adds a default pair of the "Dictionaries" folder when both files are there.
bool addDefault(TSpellChecker& checker, const QString& name, int language, QStringList& problems)
{
    // The result tells that both files were there, not that the checker took them. A pair it
    // refuses adds its reason to problems and still returns true.
    const TSpellDictionaryInfo info{DictionaryFilePath(name + ".aff"), DictionaryFilePath(name + ".dic"), language, true};
    if (!isUsableFile(info.GrammarPath) || !isUsableFile(info.DictionaryPath)) return false;
    if (const SpellResult r = checker.AddDictionary(info); !r) problems.append(r.message);
    return true;
}

// Moves a file that could not be read out of the way of the next save.
QString keepDamagedCopy(const QString& path)
{
    QString target = path + QStringLiteral(".damaged");
    // exists() follows links and is false for a dangling one, hence the extra isSymLink test. For
    // "User.lst" the names tried are "User.lst.damaged", then "User.lst.damaged.2",
    // "User.lst.damaged.3" and so on.
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = path + QStringLiteral(".damaged.%1").arg(n);
    return QFile::rename(path, target) ? target : QString();
}

// A list file that does not exist is no error and leaves the list as it was. A failure is
// collected instead of thrown, so the remaining lists still get their turn.
template <typename List>
void loadList(List& list, const QString& fileName, QStringList& errors)
{
    const QString path = DictionaryFilePath(fileName);
    if (!QFileInfo::exists(path)) return;
    const SpellResult r = list.LoadFromFile(path);
    if (r) return;
    // Only a regular file is moved aside, not a folder of that name. When the renaming fails too,
    // the load error is reported without a new name.
    const QString kept = QFileInfo(path).isFile() ? keepDamagedCopy(path) : QString();
    errors.append(kept.isEmpty() ? r.message
                                 : r.message + u' ' + TPlatformMessage(RowTexts::ListKeptAs, {kept}).Text());
}

template <typename List>
void saveList(const List& list, const QString& fileName, QStringList& errors)
{
    if (const SpellResult r = list.SaveToFile(DictionaryFilePath(fileName)); !r) errors.append(r.message);
}

} // namespace

QString DictionaryFilePath(const QString& name) { return ProgramFolder::FilePath(QStringLiteral("Dictionaries/") + name); }

bool LoadAutoSpellCheck(TSpellChecker& checker)
{
    TRegistry reg;
    reg.RootKey = HKEY_CURRENT_USER;
    // Stays true when the key cannot be opened, as well as when the value is missing.
    bool on = true;
    if (reg.OpenKey(kOptionsKey, true)) on = readTypedBool(reg, QStringLiteral("AutomaticSpellChecking"), true);
    checker.Options().CheckAsYouType = on;
    return on;
}

void SaveAutoSpellCheck(const TSpellChecker& checker)
{
    // The Tools menu's switch saves through here: a failed save is told, the
    // switch keeps its new state for this run.
    RunSettingsSaver([&checker] {
        TRegistry reg;
        reg.RootKey = HKEY_CURRENT_USER;
        openForWriting(reg, kOptionsKey);
        reg.WriteBool(QStringLiteral("AutomaticSpellChecking"), checker.Options().CheckAsYouType);
    });
}

QStringList LoadDictionaries(TSpellChecker& checker)
{
    QStringList problems;
    // Emptying the checker first makes a repeated call rebuild the list instead of adding the same
    // entries again.
    checker.ClearDictionaries();

    bool russianRequested = false;
    bool russianListed = false;
    {
        TRegistry reg;
        reg.RootKey = HKEY_CURRENT_USER;
        if (reg.OpenKey(kDictionariesKey, true)) {
            qint32 count = readTypedInteger(reg, QStringLiteral("DictionaryCount"), 0);
            // The presence of the value is the whole request; its content is not read. Deleting it
            // at once makes the request count for a single load.
            if (reg.ValueExists(QStringLiteral("AddDictionary"))) {
                russianRequested = true;
                reg.DeleteValue(QStringLiteral("AddDictionary"));
            }
            // An entry needs values of its own, so a count beyond the values
            // present is damage, not a reason to loop for long.
            count = qMin<qint32>(count, qint32(reg.GetValueNames().size()));
            // Two full entries are ten values plus the count, so 2 passes the limit unchanged,
            // while a count of 1000 beside those same eleven values is cut to 11. A negative count
            // runs no round.
            for (int n = 0; n < count; ++n) {
                const QString dic = readTypedString(reg, entryName(n, "Path"));
                const QString aff = readTypedString(reg, entryName(n, "GrammarPath"));
                const qint32 type = readTypedInteger(reg, entryName(n, "Type"), 0);
                const qint32 language = readTypedInteger(reg, entryName(n, "Language"), 0);
                const bool enabled = readTypedBool(reg, entryName(n, "Enabled"), true);
                // A skipped entry does not reach the checker, so the next SaveDictionaries drops
                // it and closes the gap: if entry 1 of 0, 1 and 2 is skipped, the old entry 2 is
                // saved as 1.
                if (type != 0 || !isUsableFile(dic) || !isUsableFile(aff)) continue;
                // Set before the pair is loaded, so a listed Russian entry that is disabled or
                // fails to load still keeps the default pair from being added beside it.
                if (language == LanguageRussian) russianListed = true;
                if (const SpellResult r = checker.AddDictionary({aff, dic, language, enabled}); !r)
                    problems.append(r.message);
            }
            reg.CloseKey();
        }
    }

    bool defaultAdded = false;
    // Decided before the Russian request is served, so an empty list with a pending request is
    // offered both default pairs.
    if (checker.DictionaryCount() == 0) defaultAdded = addDefault(checker, "en_US", LanguageEnglishUS, problems);

    if (const SpellResult r = checker.OpenUserDictionary(DictionaryFilePath("User.dic")); !r)
        problems.append(r.message);

    // addDefault stands left of the || on purpose: the other way round, an English pair already
    // added would short-circuit the call and the Russian pair would be skipped.
    if (russianRequested && !russianListed)
        defaultAdded = addDefault(checker, "ru_RU", LanguageRussian, problems) || defaultAdded;

    // The lists must be loaded before the save below, because SaveDictionaries writes all three
    // files from the checker and would otherwise overwrite them with lists not yet read.
    QStringList listErrors;
    loadList(checker.ReplacementList(), kReplacementFile, listErrors);
    loadList(checker.FirstLetterExceptions(), kFirstLetterFile, listErrors);
    loadList(checker.InitialCapsExceptions(), kInitialCapsFile, listErrors);

    // Saved like every other setting: when the settings cannot be written, the
    // store has told the user, and the dictionaries still serve this run.
    if (defaultAdded) RunSettingsSaver([&checker] { SaveDictionaries(checker); });
    // Thrown only after the save, so a damaged list file does not keep an added default from being
    // stored.
    if (!listErrors.isEmpty()) throw ESpellSettingsError(listErrors.join('\n'));
    return problems;
}

void RequestShippedRussianDictionary()
{
    if (!isUsableFile(DictionaryFilePath("ru_RU.aff")) || !isUsableFile(DictionaryFilePath("ru_RU.dic"))) return;
    RunSettingsSaver([] {
        TRegistry reg;
        reg.RootKey = HKEY_CURRENT_USER;
        openForWriting(reg, kDictionariesKey);
        reg.WriteString(QStringLiteral("AddDictionary"), QStringLiteral("1"));
    });
}

void SaveDictionaries(const TSpellChecker& checker)
{
    {
        TRegistry reg;
        reg.RootKey = HKEY_CURRENT_USER;
        openForWriting(reg, kDictionariesKey);
        // Clears entries beyond the new count as well: going from three dictionaries to two leaves
        // no "Dictionary_2_" values behind.
        reg.DeleteAllValues();
        int n = 0;
        for (int i = 0; i < checker.DictionaryCount(); ++i, ++n) {
            const TSpellDictionaryInfo& d = checker.Dictionary(i);
            reg.WriteString(entryName(n, "Path"), d.DictionaryPath);
            reg.WriteString(entryName(n, "GrammarPath"), d.GrammarPath);
            // LoadDictionaries skips an entry of any other type.
            reg.WriteInteger(entryName(n, "Type"), 0);
            reg.WriteInteger(entryName(n, "Language"), d.Language);
            reg.WriteBool(entryName(n, "Enabled"), d.Enabled);
        }
        // Written after the entries, so the count does not cover one that is still to be written.
        reg.WriteInteger(QStringLiteral("DictionaryCount"), n);
        reg.CloseKey();
    }

    // A refused registry write throws before this point and leaves the files alone. From here each
    // list is tried before the failures are thrown together.
    QStringList errors;
    saveList(checker.ReplacementList(), kReplacementFile, errors);
    saveList(checker.FirstLetterExceptions(), kFirstLetterFile, errors);
    saveList(checker.InitialCapsExceptions(), kInitialCapsFile, errors);
    if (!errors.isEmpty()) throw ESpellSettingsError(errors.join('\n'));
}

void LoadSpellingOptions(TSpellChecker& checker)
{
    TRegistry reg;
    reg.RootKey = HKEY_CURRENT_USER;
    if (!reg.OpenKey(kSpellCheckKey, true)) return;
    TSpellingOptions& options = checker.Options();
    for (const OptionValue& v : kOptionValues) {
        const QString name = QLatin1String(v.name);
        // The type is tested first, so ReadBool is asked only for a value stored as a number.
        if (hasNumber(reg, name)) options.*v.member = reg.ReadBool(name);
    }
}

void SaveSpellingOptions(const TSpellChecker& checker)
{
    TRegistry reg;
    reg.RootKey = HKEY_CURRENT_USER;
    // Throws to the caller when the key cannot be opened; nothing here catches it, so the call
    // belongs inside RunSettingsSaver.
    openForWriting(reg, kSpellCheckKey);
    const TSpellingOptions& options = checker.Options();
    for (const OptionValue& v : kOptionValues) reg.WriteBool(QLatin1String(v.name), options.*v.member);
}

#pragma once
// The spell checker's settings: checking as you type (key "Options"), the
// thirteen spelling and auto-correct options (key "SpellCheck"), the list of
// Hunspell dictionaries (key "SpellCheck\Dictionaries": DictionaryCount and the
// numbered "Dictionary_<n>_..." values) and the files of the program folder's
// "Dictionaries": the default pairs, "User.dic" and the auto-correct lists
// "User.lst", "User.la" and "User.lc".
//
// The checker belongs to the main window, which passes it in. Bringing the
// automatic-spelling button and the open editors in line with the checker is
// the main window's part.
#include <QString>
#include <QStringList>
#include <stdexcept>

class TSpellChecker;

// An auto-correct list file that could not be read or written. The routines do
// all they can first, then throw one of these naming every file that failed.
class ESpellSettingsError : public std::runtime_error
{
public:
    explicit ESpellSettingsError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

// "<program folder>/Dictionaries/<name>".
QString DictionaryFilePath(const QString& name);

// Reads AutomaticSpellChecking (true when missing) into the checker's
// check-as-you-type option and returns it.
[[nodiscard]] bool LoadAutoSpellCheck(TSpellChecker& checker);
// Writes AutomaticSpellChecking from the checker's check-as-you-type option;
// tells a failed save itself and never throws.
void SaveAutoSpellCheck(const TSpellChecker& checker);

// Rebuilds the checker's dictionaries from the registry, with the English pair
// of "Dictionaries" when none is listed and the Russian pair when an outside
// program asked for it (value AddDictionary, consumed here); opens "User.dic"
// and loads the auto-correct lists that exist. Only entries of type 0 whose two
// paths name existing regular files reach the checker. Dictionaries that fail
// to load are left out without a message; their reasons are returned. Saves the
// list when it added a default. A damaged auto-correct file is kept beside
// itself as "<name>.damaged" (".damaged.2" and so on when taken), so a later
// save cannot destroy it, and reported by ESpellSettingsError at the end.
QStringList LoadDictionaries(TSpellChecker& checker);

// Asks, as an installer that puts the Russian pair into "Dictionaries" does,
// for that pair to be listed at the next LoadDictionaries (value
// AddDictionary). Nothing is asked when the pair is not there. The first
// start, which fills the program folder in the installer's stead, calls it.
void RequestShippedRussianDictionary();

// Rewrites "SpellCheck\Dictionaries" from the checker's dictionary list (every
// old value goes, AddDictionary included) and writes the three auto-correct
// files anew. Throws ERegistryException or ESpellSettingsError.
void SaveDictionaries(const TSpellChecker& checker);

// The thirteen values of "SpellCheck"; a value that is missing (or not a
// number) leaves its option as it is.
void LoadSpellingOptions(TSpellChecker& checker);
void SaveSpellingOptions(const TSpellChecker& checker);

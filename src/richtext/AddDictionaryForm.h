#pragma once
// The Add Dictionary window: one Hunspell pair (affix and word file) and the
// language it checks, added to the program's spell checker, loaded at once
// and saved with the dictionary list. The files stay where they are. It also
// points the user to the web page of free dictionaries.
#include "app/frame/GlobalPointer.h"

#include <QDialog>
#include <QLocale>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TSpellChecker;

// The languages offered, each with its Windows locale identifier.
struct TDictionaryLanguage
{
    const char* locale; // BCP 47 name, e.g. "en-US"
    int lcid;
};
const QList<TDictionaryLanguage>& DictionaryLanguages();
// The index in DictionaryLanguages the Language box starts at: the system's
// language (in its territory, else any), else the interface's, else English.
int DefaultDictionaryLanguage(const QLocale& system, const QLocale& interfaceLocale);

// The web page of free dictionaries: the Russian one for the interface
// language "Russian" exactly, else the default one.
QString DictionariesPageUrl(const QString& languageName);

class TAddDictionaryFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TAddDictionaryFrm(QWidget* parent = nullptr); // runs FormCreate
    ~TAddDictionaryFrm() override;

    // Set by the opener; not owned.
    TSpellChecker* SpellChecker = nullptr;

    void Localize();
    // The file dialog's result for a box: an empty path is a cancelled dialog.
    void ChooseFile(QLineEdit* box, const QString& chosen);

    QLabel* downloadLabel = nullptr;
    QLabel* pageLinkLabel = nullptr; // the web page of free dictionaries; a click opens it
    QLabel* affixFileLabel = nullptr;
    QLabel* dictionaryFileLabel = nullptr;
    QLabel* languageLabel = nullptr;
    QLineEdit* affixFileEdit = nullptr;
    QLineEdit* dictionaryFileEdit = nullptr;
    QPushButton* affixBrowseButton = nullptr; // the boxes' ellipsis buttons
    QPushButton* dictionaryBrowseButton = nullptr;
    QComboBox* languageCombo = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* cancelButton = nullptr;

public Q_SLOTS:
    void updateAddButton();
    void addDictionary();
    void openDictionariesPage();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TGlobalPointer<TAddDictionaryFrm> m_global;
};

extern TAddDictionaryFrm* AddDictionaryFrm;

// The main window's Add Dictionary command: ModalActive set around a modal
// dialog centred over centreOver when it is visible.
void ShowAddDictionary(TSpellChecker& checker, QWidget* centreOver);

#include "richtext/AddDictionaryForm.h"

#include "app/frame/ModalActive.h"
#include "app/helpers/ProgramInfo.h"
#include "app/helpers/SharedFunctions.h"
#include "app/helpers/WindowPlacement.h"
#include "app/language/LocalizationFunctions.h"
#include "app/settings/SpellCheckSettings.h"
#include "platform/spell/SpellChecker.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QUrl>

TAddDictionaryFrm* AddDictionaryFrm = nullptr;

namespace {

constexpr int DictionaryHelpTopic = 24;
// The maker's web server; where the dictionaries pages live is ours to set.
const QString& DictionariesSite = MakerHomePage;

QString raw(const char* section, const char* key, const char* english)
{
    return TranslateRaw(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(english));
}

bool existingFile(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

} // namespace

const QList<TDictionaryLanguage>& DictionaryLanguages()
{
    // The languages Debian ships Hunspell pairs for, with their identifiers.
    static const QList<TDictionaryLanguage> languages = {
        {"bg-BG", 1026}, {"ca-ES", 1027}, {"cs-CZ", 1029}, {"da-DK", 1030}, {"de-DE", 1031}, {"el-GR", 1032},
        {"en-US", 1033}, {"fi-FI", 1035}, {"fr-FR", 1036}, {"he-IL", 1037}, {"hu-HU", 1038}, {"it-IT", 1040},
        {"nl-NL", 1043}, {"nb-NO", 1044}, {"pl-PL", 1045}, {"pt-BR", 1046}, {"ro-RO", 1048}, {"ru-RU", 1049},
        {"hr-HR", 1050}, {"sk-SK", 1051}, {"sv-SE", 1053}, {"tr-TR", 1055}, {"uk-UA", 1058}, {"sl-SI", 1060},
        {"et-EE", 1061}, {"lv-LV", 1062}, {"lt-LT", 1063}, {"de-CH", 2055}, {"en-GB", 2057}, {"pt-PT", 2070},
        {"sr-Latn-RS", 2074}, {"de-AT", 3079}, {"en-AU", 3081}, {"es-ES", 3082}, {"fr-CA", 3084},
        {"en-CA", 4105},
    };
    return languages;
}

int DefaultDictionaryLanguage(const QLocale& system, const QLocale& interfaceLocale)
{
    const QList<TDictionaryLanguage>& languages = DictionaryLanguages();
    const auto find = [&](const QLocale& wanted, bool sameTerritory) {
        for (int i = 0; i < languages.size(); ++i) {
            const QLocale locale(QString::fromLatin1(languages[i].locale));
            if (locale.language() == wanted.language() && (!sameTerritory || locale.territory() == wanted.territory()))
                return i;
        }
        return -1;
    };
    // The system's language where it is spoken (ru_RU), else the language
    // anywhere (ru_UA), else the interface's, else English: never none.
    for (const QLocale& wanted : {system, interfaceLocale, QLocale(QLocale::English, QLocale::UnitedStates)})
        for (const bool sameTerritory : {true, false})
            if (const int index = find(wanted, sameTerritory); index >= 0) return index;
    return 0;
}

QString DictionariesPageUrl(const QString& languageName)
{
    return DictionariesSite + (languageName == QLatin1String("Russian") ? QStringLiteral("/ru/new_dictionaries")
                                                                        : QStringLiteral("/new_dictionaries"));
}

TAddDictionaryFrm::TAddDictionaryFrm(QWidget* parent) : QDialog(parent), m_global(AddDictionaryFrm, this)
{
    setObjectName(QStringLiteral("AddDictionaryFrm"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* grid = new QGridLayout(this);
    auto* picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(36, 36));
    picture->setEnabled(false);
    grid->addWidget(picture, 0, 0, 2, 1, Qt::AlignTop);
    downloadLabel = new QLabel(this);
    pageLinkLabel = new QLabel(DictionariesPageUrl(QString()), this);
    pageLinkLabel->setStyleSheet(QStringLiteral("color: #2B5EC4; text-decoration: underline;"));
    pageLinkLabel->setCursor(Qt::PointingHandCursor);
    pageLinkLabel->installEventFilter(this);
    grid->addWidget(downloadLabel, 0, 1, 1, 3);
    grid->addWidget(pageLinkLabel, 1, 1, 1, 3);
    affixFileLabel = new QLabel(this);
    dictionaryFileLabel = new QLabel(this);
    languageLabel = new QLabel(this);
    affixFileEdit = new QLineEdit(this);
    dictionaryFileEdit = new QLineEdit(this);
    affixBrowseButton = new QPushButton(QStringLiteral("..."), this);
    dictionaryBrowseButton = new QPushButton(QStringLiteral("..."), this);
    for (QPushButton* b : {affixBrowseButton, dictionaryBrowseButton}) {
        b->setAutoDefault(false);
    }
    languageCombo = new QComboBox(this);
    affixFileLabel->setBuddy(affixFileEdit);
    dictionaryFileLabel->setBuddy(dictionaryFileEdit);
    languageLabel->setBuddy(languageCombo);
    grid->addWidget(affixFileLabel, 2, 1);
    grid->addWidget(affixFileEdit, 2, 2);
    grid->addWidget(affixBrowseButton, 2, 3);
    grid->addWidget(dictionaryFileLabel, 3, 1);
    grid->addWidget(dictionaryFileEdit, 3, 2);
    grid->addWidget(dictionaryBrowseButton, 3, 3);
    grid->addWidget(languageLabel, 4, 1);
    grid->addWidget(languageCombo, 4, 2, 1, 2);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    grid->addWidget(line, 5, 0, 1, 4);
    auto* buttons = new QDialogButtonBox(this);
    addButton = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    addButton->setDefault(true);
    addButton->setEnabled(false);
    cancelButton = buttons->addButton(QDialogButtonBox::Cancel);
    cancelButton->setAutoDefault(false);
    grid->addWidget(buttons, 6, 0, 1, 4);
    grid->setColumnMinimumWidth(2, 317);
    // The design size is the least; longer texts make the window larger.
    setMinimumSize(453, 221);

    connect(affixFileEdit, &QLineEdit::textChanged, this, &TAddDictionaryFrm::updateAddButton);
    connect(dictionaryFileEdit, &QLineEdit::textChanged, this, &TAddDictionaryFrm::updateAddButton);
    connect(affixBrowseButton, &QPushButton::clicked, this, [this] {
        ChooseFile(affixFileEdit, PromptOpenFileName(this, QString(), QString(),
                                              FilterText("Affix files") + QStringLiteral(" (*.aff);;")
                                                  + FilterText("All files") + QStringLiteral(" (*)")));
    });
    connect(dictionaryBrowseButton, &QPushButton::clicked, this, [this] {
        ChooseFile(dictionaryFileEdit, PromptOpenFileName(this, QString(), QString(),
                                              FilterText("Dictionary files") + QStringLiteral(" (*.dic);;")
                                                  + FilterText("All files") + QStringLiteral(" (*)")));
    });
    connect(addButton, &QPushButton::clicked, this, &TAddDictionaryFrm::addDictionary);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // FormCreate: the languages, the system's own selected.
    for (const TDictionaryLanguage& language : DictionaryLanguages()) {
        const QLocale locale(QString::fromLatin1(language.locale));
        languageCombo->addItem(LocaleTitle(locale), language.lcid);
    }
    languageCombo->setCurrentIndex(DefaultDictionaryLanguage(QLocale::system(), QLocale()));
    Localize();
}

TAddDictionaryFrm::~TAddDictionaryFrm() = default;

void TAddDictionaryFrm::Localize()
{
    setWindowTitle(raw("Spelling", "Add Dictionary", "Add Dictionary"));
    addButton->setText(raw("Buttons", "OK", "OK"));
    cancelButton->setText(raw("Buttons", "Cancel", "Cancel"));
    downloadLabel->setText(EnsureColon(raw("Spelling", "Download dictionaries text",
                                    "You can download free dictionaries at the following URL")));
    affixFileLabel->setText(EnsureColon(raw("Spelling", "Affix file", "Affix file") + QStringLiteral(" (.aff)")));
    dictionaryFileLabel->setText(EnsureColon(raw("Spelling", "Dictionary file", "Dictionary file") + QStringLiteral(" (.dic)")));
    languageLabel->setText(EnsureColon(raw("Toolbars", "Language", "Language")));
}

void TAddDictionaryFrm::ChooseFile(QLineEdit* box, const QString& chosen)
{
    if (!chosen.isEmpty()) box->setText(chosen);
}

void TAddDictionaryFrm::updateAddButton()
{
    addButton->setEnabled(existingFile(affixFileEdit->text()) && existingFile(dictionaryFileEdit->text()));
}

void TAddDictionaryFrm::addDictionary()
{
    if (!SpellChecker || !addButton->isEnabled()) return;
    TSpellDictionaryInfo info;
    info.GrammarPath = affixFileEdit->text();
    info.DictionaryPath = dictionaryFileEdit->text();
    info.Language = languageCombo->currentIndex() >= 0 ? languageCombo->currentData().toInt() : 0;
    info.Enabled = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const SpellResult loaded = SpellChecker->AddDictionary(info);
    QApplication::restoreOverrideCursor();
    // A pair that does not load is not kept: say why and let the user correct it.
    if (!loaded) {
        ShowMessage(loaded.message, QString(), TMsgIcon::Warning, mbOK, this);
        return;
    }
    try {
        SaveDictionaries(*SpellChecker);
    } catch (const std::exception& e) {
        ShowMessage(QString::fromUtf8(e.what()), QString(), TMsgIcon::Warning, mbOK, this);
    }
    accept();
}

void TAddDictionaryFrm::openDictionariesPage() { OpenUrlExternally(QUrl(DictionariesPageUrl(LanguageName()))); }

void TAddDictionaryFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Localize();
}

void TAddDictionaryFrm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        OpenHelp(DictionaryHelpTopic);
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TAddDictionaryFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == pageLinkLabel && event->type() == QEvent::MouseButtonRelease) {
        openDictionariesPage();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ShowAddDictionary(TSpellChecker& checker, QWidget* centreOver)
{
    GuardedModal modal; // given back only by its taker, as around every box
    auto* dialog = AddDictionaryFrm ? AddDictionaryFrm : new TAddDictionaryFrm(centreOver);
    dialog->SpellChecker = &checker;
    dialog->adjustSize();
    CentreWindowOver(dialog, centreOver);
    dialog->exec();
}

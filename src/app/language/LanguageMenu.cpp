#include "app/language/LanguageMenu.h"

#include "app/settings/DialogSettings.h"
#include "app/language/LanguageCodePage.h"
#include "app/language/LanguageLocale.h"
#include "app/language/LocalizationFunctions.h"
#include "app/language/LocalizeWindows.h"
#include "app/frame/ModalActive.h"
#include "app/frame/SplashScreenForm.h"
#include "platform/core/ProgramFolder.h"
#include "platform/registry/RegistryError.h"
#include "platform/ui/CommandGuard.h"
#include "platform/ui/MessageBox.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>

#include <algorithm>

namespace {

const QString English = QStringLiteral("English");
const QString Extension = QStringLiteral(".mrln");

QPointer<QMenu> g_languageMenu;

// Never translated: the language file may be the very thing that is missing.
void ShowMissingLanguageFile(const QString& path)
{
    PlainModal modal;
    ShowMessage(QStringLiteral("Cannot find the ") + path + QStringLiteral(" file."), ProductName, TMsgIcon::Warning,
                mbOK);
}

QString itemName(const QAction* item) { return item->data().toString(); }

void checkOnly(QMenu* menu, const QString& name)
{
    for (QAction* item : menu->actions())
        if (item->isCheckable()) item->setChecked(itemName(item) == name);
}

} // namespace

QString LanguageFolder() { return ProgramFolder::FilePath(QStringLiteral("Language")); }

QStringList ListLanguageNames()
{
    QStringList names;
    const QDir dir(LanguageFolder());
    for (const QString& file : dir.entryList({QStringLiteral("*") + Extension}, QDir::Files | QDir::Hidden)) {
        if (!file.endsWith(Extension)) continue; // the filter ignores case; the file name must not
        // The filter also lets through links to FIFOs and devices: reading
        // one would wait for a writer or never end. Only regular files count.
        if (!QFileInfo(dir.filePath(file)).isFile()) continue;
        names.append(file.chopped(Extension.size()));
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

QString LanguageFilePath(const QString& name) { return LanguageFolder() + '/' + name + Extension; }

QMenu* LanguageMenu() { return g_languageMenu.data(); }

void BuildLanguageMenu(QMenu* menu, bool apply)
{
    if (!menu) return;
    const QStringList names = ListLanguageNames();

    for (QAction* old : menu->actions()) {
        menu->removeAction(old);
        delete old;
    }
    for (QActionGroup* group : menu->findChildren<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly)) delete group;
    auto* group = new QActionGroup(menu);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const QString& name : names) {
        QString caption = name;
        auto* item = new QAction(caption.replace('&', QStringLiteral("&&")), menu);
        item->setData(name);
        item->setCheckable(true);
        item->setActionGroup(group);
        OnCommand(item, item, [menu]() -> QWidget* { return menu; }, [item] { LanguageItemClick(item); });
        menu->addAction(item);
    }
    g_languageMenu = menu;

    QString name;
    try {
        name = LoadLanguageName();
    } catch (const ERegistryException&) {
        name.clear(); // a stored value of another type: as if none were saved
    }
    if (name.isEmpty()) name = English;
    QString path = LanguageFilePath(name);
    // Only a listed file is ever opened: a stored name such as "../x" names none.
    if (!names.contains(name) && name != English) {
        HideSplashScreen();
        ShowMissingLanguageFile(path);
        name = English;
        path = LanguageFilePath(English);
        SaveLanguageName(English);
    }
    checkOnly(menu, name);
    if (apply) {
        SetLanguageName(name);
        LoadLanguage(path);
    }
}

void LanguageItemClick(QAction* item)
{
    if (!item) return;
    QMenu* menu = LanguageMenu();
    QString name = itemName(item);
    QString path = LanguageFilePath(name);
    // The name came from the folder's listing; a name with a separator never did.
    if (!name.contains('/') && QFileInfo(path).isFile()) {
        if (menu) checkOnly(menu, name);
        else item->setChecked(true);
    } else {
        ShowMissingLanguageFile(path);
        name = English;
        path = LanguageFilePath(English);
        if (menu) checkOnly(menu, English);
    }
    // The choice takes effect before it is saved, so a save that fails is
    // told in the language just chosen.
    SetLanguageName(name);
    LoadLanguage(path);
    SaveLanguageName(name);
}

void LoadLanguage(const QString& path)
{
    // The reader opens without waiting and reads only a regular file: a FIFO
    // or device under the name reads as an empty file.
    // Files without Unicode are in the code page of the user's own locale,
    // whichever language was chosen before.
    SetLanguageFile(std::make_unique<TIniFile>(path, LanguageFileCodePage(UserLocale())));
    // Message boxes name their buttons as the program's own buttons do.
    MessageBoxTexts() = {TranslateRaw(TText::ButtonOK), TranslateRaw(TText::ButtonCancel)};
    // Dates and Qt's own texts take the language before the windows take its texts.
    UseLanguageLocale(QFileInfo(path).completeBaseName());
    // The menu names each language in the chosen one where the file knows
    // the name; a file of the user's own keeps its file name.
    if (QMenu* menu = LanguageMenu())
        for (QAction* item : menu->actions()) {
            const QString name = itemName(item);
            item->setText(TranslateRaw(QStringLiteral("Languages"), name, name).replace('&', QStringLiteral("&&")));
        }
    LocalizeOpenWindows();
}

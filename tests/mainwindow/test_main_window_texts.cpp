// The main window's texts: every row of its text table read from the language
// file and shown on its target, the English text where a key is missing, the
// finishing of the read texts, a language change re-applying all of them, and
// the menu accelerators given after the texts.
#include "MainWindowTestSupport.h"

#include "app/language/LanguageLocale.h"
#include "app/language/LanguageMenu.h"
#include "app/language/LocalizationFunctions.h"
#include "app/language/LocalizeWindows.h"
#include "mainwindow/MainWindowTexts.h"
#include "mainwindow/RecordsGrid.h"
#include "platform/ui/DateNavigator.h"
#include "platform/ui/DateNavigatorAccessible.h"
#include "platform/ui/DateRangeBox.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PaintBox.h"
#include "platform/ui/RibbonBar.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QToolButton>

#include <functional>
#include <memory>
#include <optional>

using namespace mainwindowtest;

namespace {

QString latin1(const char* text) { return QString::fromLatin1(text); }

// What the window shows for a row's target, read back through the target's
// own accessors; nothing when the target does not exist. Menu accelerators
// are left out.
std::optional<QString> shownText(TMainFrm& main, const TMainWindowText& row)
{
    const QString name = latin1(row.Name);
    auto withoutAccelerator = [](QString text) { return text.remove(QLatin1Char('&')); };
    switch (row.Target) {
    case TMainTextTarget::Action:
        if (auto* action = main.findChild<QAction*>(name)) return withoutAccelerator(action->text());
        return std::nullopt;
    case TMainTextTarget::Menu:
        if (auto* menu = main.findChild<QMenu*>(name)) return withoutAccelerator(menu->title());
        return std::nullopt;
    case TMainTextTarget::RibbonTab: {
        const QList<TRibbonTab*> tabs = main.ribbon->Tabs();
        for (qsizetype i = 0; i < tabs.size(); ++i)
            if (tabs[i]->objectName() == name) return main.ribbon->TabBar()->tabText(int(i));
        return std::nullopt;
    }
    case TMainTextTarget::RibbonGroup:
        if (auto* group = main.findChild<TRibbonGroup*>(name)) return group->Caption();
        return std::nullopt;
    case TMainTextTarget::GridColumn: {
        const int column = TRecordsGridModel::ColumnOfName(name);
        if (column < 0) return std::nullopt;
        return main.recordsGrid->Model().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    case TMainTextTarget::Window:
        break;
    }
    if (name == "PanelTitleText") return main.PanelTitleText;
    if (name == "DateLabelText") {
        // The date label shows it before today's date.
        if (!main.dateLabel->text().startsWith(main.DateLabelText + ' ')) return QStringLiteral("(label differs)");
        return main.DateLabelText;
    }
    if (name == "TimeLabelText") {
        if (!main.timeLabel->text().startsWith(main.TimeLabelText + ' ')) return QStringLiteral("(label differs)");
        return main.TimeLabelText;
    }
    if (name == "dxDockPanel2") {
        // The caption strip's hint and the auto-hide strip follow the caption.
        const QString caption = main.sidePanelDock->windowTitle();
        if (main.captionPaintBox->Hint() != caption) return QStringLiteral("(hint differs)");
        auto* strip = main.findChild<QDockWidget*>(QStringLiteral("dxDockPanel2AutoHide"));
        if (!strip || strip->windowTitle() != caption) return QStringLiteral("(strip differs)");
        return caption;
    }
    if (name == "NewItemRow") return main.recordsGrid->Model().NewItemRowText();
    if (name == "RibbonApplicationButton") return main.ribbon->ApplicationButton()->text();
    if (name == "RibbonHelp") {
        auto* help = main.ribbon->findChild<QToolButton*>(QStringLiteral("RibbonHelpButton"));
        if (!help) return std::nullopt;
        return help->toolTip();
    }
    // The tab row's scroll arrows, by the names a screen reader reads.
    if (name == "RibbonScrollLeft" || name == "RibbonScrollRight") {
        auto* arrow = main.ribbon->TabBar()->findChild<QToolButton*>(name == "RibbonScrollLeft" ? "ScrollLeftButton"
                                                                                                : "ScrollRightButton");
        if (!arrow) return std::nullopt;
        return arrow->accessibleName();
    }
    if (name == "NavigatorHasEntries") return DateNavigatorTexts().HasEntries;
    // The quick access menu offers the other position, and minimising where
    // the style allows it.
    const bool above = main.ribbon->QuickAccessAbove();
    if (name == "RibbonShowBelow" || name == "RibbonShowAbove") {
        main.ribbon->SetQuickAccessAbove(name == "RibbonShowBelow");
        const std::unique_ptr<QMenu> menu(main.ribbon->CreatePopupMenu(nullptr));
        main.ribbon->SetQuickAccessAbove(above);
        auto* position = menu->findChild<QAction*>(QStringLiteral("RibbonQuickAccessPosition"));
        if (!position) return std::nullopt;
        return position->text();
    }
    if (name == "RibbonMinimized") {
        main.ribbon->SetMinimizeOffered(true);
        const std::unique_ptr<QMenu> menu(main.ribbon->CreatePopupMenu(nullptr));
        auto* minimized = menu->findChild<QAction*>(QStringLiteral("RibbonMinimized"));
        if (!minimized) return std::nullopt;
        return minimized->text();
    }
    return std::nullopt;
}

// The text a row shows for a value read from the file, finished as the row says.
QString finished(const TMainWindowText& row, QString value)
{
    switch (row.Form) {
    case TMainTextForm::Ellipsis: return value.endsWith("...") ? value : value + "...";
    case TMainTextForm::Colon: return value.endsWith(':') ? value : value + ':';
    case TMainTextForm::ProductName: {
        const qsizetype at = value.indexOf("%s");
        if (at >= 0) value.replace(at, 2, "Morvanta");
        return value;
    }
    case TMainTextForm::Plain: break;
    }
    return value;
}

class WindowTexts : public MainWindowTest
{
protected:
    void SetUp() override { Open(); }
    void TearDown() override
    {
        UseLanguageLocale(QStringLiteral("English"));
        SetLanguageFile(nullptr);
    }

    // Writes a language file into the program folder and loads it, as the
    // Language menu does.
    void Load(const QString& name, const QByteArray& utf8)
    {
        QDir().mkpath(home.path("Language"));
        const QString path = home.path("Language/" + name + ".mrln");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(utf8);
        file.close();
        LoadLanguage(path);
    }

    // A language file giving every key of the table a text of its own.
    static QByteArray MarkedFile(const QString& mark)
    {
        QMap<QString, QMap<QString, QString>> sections;
        for (const TMainWindowText& row : MainWindowTexts())
            sections[latin1(row.Section)][latin1(row.Key)] = MarkedText(row, mark);
        QByteArray bytes;
        for (auto s = sections.cbegin(); s != sections.cend(); ++s) {
            bytes += '[' + s.key().toUtf8() + "]\n";
            for (auto k = s.value().cbegin(); k != s.value().cend(); ++k)
                bytes += k.key().toUtf8() + '=' + k.value().toUtf8() + '\n';
        }
        return bytes;
    }
    // "<key> <mark>" in Cyrillic-marked form, keeping a "%s" where the English has one.
    static QString MarkedText(const TMainWindowText& row, const QString& mark)
    {
        QString text = latin1(row.Key) + QStringLiteral(" \u0436") + mark;
        if (QString::fromUtf8(row.English).contains("%s")) text += QStringLiteral(" %s");
        return text;
    }

    void ExpectEveryRowShows(const std::function<QString(const TMainWindowText&)>& expected)
    {
        for (const TMainWindowText& row : MainWindowTexts()) {
            SCOPED_TRACE(row.Name);
            const std::optional<QString> shown = shownText(*main, row);
            ASSERT_TRUE(shown.has_value()) << "the window has no such target";
            EXPECT_EQ(*shown, expected(row));
        }
    }
};

TEST_F(WindowTexts, EveryRowTakesItsKeyAndEachLanguageChangeAppliesThemAgain)
{
    // Two languages one after the other, then one that has none of the keys.
    for (const QString& mark : {QStringLiteral("one"), QStringLiteral("two")}) {
        SCOPED_TRACE(mark.toStdString());
        Load("Marked " + mark, MarkedFile(mark));
        ExpectEveryRowShows([&](const TMainWindowText& row) { return finished(row, MarkedText(row, mark)); });
    }
    Load("Other", "[Toolbars]\nUnrelated=x\n[Common]\n");
    ExpectEveryRowShows([](const TMainWindowText& row) { return finished(row, QString::fromUtf8(row.English)); });
    EXPECT_EQ(main->aboutAction->text().remove('&'), "About Morvanta");
    EXPECT_EQ(main->goToDateAction->text().remove('&'), "Go To Date...");
    EXPECT_EQ(main->DateLabelText, "Today:");
}

TEST_F(WindowTexts, WithoutLanguageFileEveryTextIsEnglish)
{
    // The moment of creation, before the Language menu loads a file.
    SetLanguageFile(nullptr);
    LocalizeOpenWindows();
    ExpectEveryRowShows([](const TMainWindowText& row) { return finished(row, QString::fromUtf8(row.English)); });
    EXPECT_EQ(main->dateLabel->text(), "Today: " + QLocale().toString(QDate(2024, 5, 15), QLocale::ShortFormat));
    EXPECT_EQ(main->sidePanelDock->windowTitle(), "Calendar");
    // Nothing is given an accelerator while no language is loaded.
    EXPECT_EQ(main->fileMenu->title(), "File");
}

TEST_F(WindowTexts, ReadTextsAreFinishedAsTheirRowsSay)
{
    const struct
    {
        const char* file;   // one key's line in its section
        QAction* TMainFrm::*action;
        const char* shown;
    } cases[] = {
        // The product name goes in for the first "%s" only; a text without one stays.
        {"[Toolbars]\nAbout=\xc3\x9c" "ber %s und %s\n", &TMainFrm::aboutAction, "\xc3\x9c" "ber Morvanta und %s"},
        {"[Toolbars]\nAbout=Info\n", &TMainFrm::aboutAction, "Info"},
        {"[Toolbars]\nVisit Homepage=%s im Netz\n", &TMainFrm::homepageAction, "Morvanta im Netz"},
        {"[Toolbars]\nOpen Program=%s#n#r\xc3\xb6" "ffnen\n", &TMainFrm::openProgramAction,
         "Morvanta\r\n\xc3\xb6" "ffnen"},
        // An ellipsis is added once; plain texts keep "#n#r" as the file has it.
        {"[Toolbars]\nBackup=Sichern...\n", &TMainFrm::backupAction, "Sichern..."},
        {"[Toolbars]\nBackup=Sichern\n", &TMainFrm::backupAction, "Sichern..."},
        {"[Toolbars]\nFind=Suchen\n", &TMainFrm::findAction, "Suchen"},
        {"[Toolbars]\nExit=Be#n#renden\n", &TMainFrm::exitAction, "Be#n#renden"},
        {"[Spelling]\nAdd Dictionary=W\xc3\xb6rterbuch\n", &TMainFrm::addDictionaryAction,
         "W\xc3\xb6rterbuch..."},
        {"[Text Editor Toolbars]\nCut=Ausschneiden\n", &TMainFrm::cutAction, "Ausschneiden"},
        // The key is read from its own section only.
        {"[Common]\nCut=Ausschneiden\n", &TMainFrm::cutAction, "Cut"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Load(QStringLiteral("Case %1").arg(++n), c.file);
        EXPECT_EQ(((*main).*c.action)->text().remove('&'), QString::fromUtf8(c.shown));
    }

    // A colon is added once to the date and time labels.
    Load("Colons", "[Toolbars]\nToday=Heute:\n[Text Editor Toolbars]\nTime=Zeit\n");
    EXPECT_EQ(main->DateLabelText, "Heute:");
    EXPECT_EQ(main->TimeLabelText, "Zeit:");
    EXPECT_TRUE(main->timeLabel->text().startsWith("Zeit: "));
}

// The date under the side panel's heading and the navigator take the chosen
// language's names, in the system's order (here C's "d MMM yyyy"), and
// English takes its own back.
TEST_F(WindowTexts, TheDateShownFollowsTheLanguage)
{
    EXPECT_EQ(main->dateLabel->text(), "Today: 15 May 2024");
    const QLocale userLocale = main->dateNavigator->locale();
    Load("Russian", QString::fromUtf8("[Toolbars]\nToday=Сегодня\n").toUtf8());
    EXPECT_EQ(main->dateLabel->text(), QString::fromUtf8("Сегодня: 15 мая 2024"));
    EXPECT_EQ(main->dateNavigator->locale().language(), QLocale::Russian);
    Load("English", "[Toolbars]\n");
    EXPECT_EQ(main->dateLabel->text(), "Today: 15 May 2024");
    EXPECT_EQ(main->dateNavigator->locale(), userLocale);
}

TEST_F(WindowTexts, MenuItemsGetTheirAcceleratorsAfterTheirTexts)
{
    Load("Marked", MarkedFile("one"));
    // Every item of the menu bar, on every level, carries a letter of its new
    // text; the Language menu keeps the language names as they are.
    QList<QMenu*> menus;
    for (QAction* top : main->menuBar()->actions()) {
        EXPECT_TRUE(top->text().contains('&')) << top->text().toStdString();
        EXPECT_TRUE(top->text().remove('&').endsWith(QStringLiteral("\u0436one"))) << top->text().toStdString();
        menus << top->menu();
    }
    while (!menus.isEmpty()) {
        QMenu* menu = menus.takeFirst();
        if (menu == LanguageMenu()) continue;
        QSet<QChar> letters;
        for (QAction* item : menu->actions()) {
            if (item->isSeparator()) continue;
            if (item->menu()) menus << item->menu();
            const QString text = item->text();
            SCOPED_TRACE(text.toStdString());
            const qsizetype amp = text.indexOf('&');
            ASSERT_GE(amp, 0);
            ASSERT_LT(amp + 1, text.size());
            EXPECT_FALSE(letters.contains(text.at(amp + 1).toLower())) << "a letter given twice on one level";
            letters.insert(text.at(amp + 1).toLower());
        }
    }
    for (QAction* item : LanguageMenu()->actions()) EXPECT_FALSE(item->text().contains('&'));
}

// The shipped Russian file: the texts a screen reader reads (the ribbon's
// scroll arrows, what a navigator day with entries says) and the message
// boxes' OK in Cyrillic letters, all in Russian; back in English after.
TEST_F(WindowTexts, TheShippedRussianFileNamesWhatScreenReadersReadAndTheBoxesButtons)
{
    const auto arrowNames = [&] {
        QStringList names;
        for (const char* name : {"ScrollLeftButton", "ScrollRightButton"}) {
            auto* arrow = main->ribbon->TabBar()->findChild<QToolButton*>(QLatin1String(name));
            names << (arrow ? arrow->accessibleName() : QStringLiteral("(none)"));
        }
        return names;
    };
    // The records grid's picture columns, as a screen reader names them.
    const auto pictureHeaders = [&] {
        QStringList names;
        for (const int column :
             {TRecordsGridModel::IconColumn, TRecordsGridModel::CompletionColumn, TRecordsGridModel::InfoColumn})
            names << main->recordsGrid->Model().headerData(column, Qt::Horizontal, Qt::AccessibleTextRole).toString();
        return names;
    };
    QFile russian(QStringLiteral(MORVANTA_SOURCE_ROOT "/resources/Language/Russian.mrln"));
    ASSERT_TRUE(russian.open(QIODevice::ReadOnly));
    Load("Russian", russian.readAll());
    EXPECT_EQ(arrowNames(), (QStringList{QString::fromUtf8("Прокрутить влево"), QString::fromUtf8("Прокрутить вправо")}));
    EXPECT_EQ(DateNavigatorTexts().HasEntries, QString::fromUtf8("Есть записи"));
    EXPECT_EQ(pictureHeaders(), (QStringList{QString::fromUtf8("Повторение"), QString::fromUtf8("Выполнение"),
                                             QString::fromUtf8("Заметка")}));
    EXPECT_EQ(MessageBoxTexts().Ok, QString::fromUtf8("ОК"));
    EXPECT_EQ(MessageBoxTexts().Cancel, QString::fromUtf8("Отмена"));

    Load("English", "[Toolbars]\n");
    EXPECT_EQ(arrowNames(), (QStringList{"Scroll Left", "Scroll Right"}));
    EXPECT_EQ(DateNavigatorTexts().HasEntries, "Has entries");
    EXPECT_EQ(pictureHeaders(), (QStringList{"Recurrence", "Completion", "Note"}));
    EXPECT_EQ(MessageBoxTexts().Ok, "OK");
}

TEST(MainWindowTextTable, AgreesWithTheProgramTextsAndNamesEachTargetOnce)
{
    // A key that the program's text table also lists has the same English
    // there, so the shipped English file and the window never disagree.
    QSet<QString> targets;
    for (const TMainWindowText& row : MainWindowTexts()) {
        SCOPED_TRACE(row.Name);
        const QString target = QString::number(int(row.Target)) + '/' + latin1(row.Name);
        EXPECT_FALSE(targets.contains(target)) << "two rows set one target";
        targets.insert(target);
        for (const TProgramText& text : ProgramTexts())
            if (latin1(text.section) == latin1(row.Section) && latin1(text.key) == latin1(row.Key))
                EXPECT_EQ(QString::fromUtf8(text.english), QString::fromUtf8(row.English)) << row.Key;
        // Keys carry no accelerator, ellipsis or colon; those come from the row.
        const QString key = latin1(row.Key);
        EXPECT_FALSE(key.contains('&') || key.endsWith("...") || key.endsWith(':')) << row.Key;
    }
}

} // namespace

// The date boxes' drop-down buttons take the loaded language when they are
// made, in every kind of date box, and go back to English with it.
TEST_F(WindowTexts, DateBoxesMadeAfterALanguageChangeShowItsNowAndToday)
{
    const auto buttonTexts = [] {
        TDateBox box;
        TDateTimeEdit edit;
        return QStringList {box.NowButton()->text(), box.TodayButton()->text(), edit.NowButton()->text(),
                            edit.TodayButton()->text()};
    };
    Load("Dates", QStringLiteral("[Buttons]\nNow=\u0421\u0435\u0439\u0447\u0430\u0441\n[Toolbars]\nToday="
                                 "\u0421\u0435\u0433\u043e\u0434\u043d\u044f\n")
                      .toUtf8());
    const QString now = QStringLiteral("\u0421\u0435\u0439\u0447\u0430\u0441");
    const QString today = QStringLiteral("\u0421\u0435\u0433\u043e\u0434\u043d\u044f");
    EXPECT_EQ(buttonTexts(), (QStringList {now, today, now, today}));

    SetLanguageFile(nullptr);
    LocalizeOpenWindows();
    EXPECT_EQ(buttonTexts(), (QStringList {"Now", "Today", "Now", "Today"}));
}

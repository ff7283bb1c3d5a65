// The fit check itself: it must find what it is there to find, or every
// window test would pass for nothing.
#include "support/WindowFit.h"

#include <QApplication>
#include <QDialog>
#include <QCheckBox>
#include <QComboBox>
#include <QMainWindow>
#include <QMenuBar>
#include <QScrollArea>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

bool mentions(const QStringList& problems, const QString& text)
{
    for (const QString& problem : problems)
        if (problem.contains(text)) return true;
    return false;
}

TEST(WindowFitCheck, RunsOnTheScreenOfItsEnvironment)
{
    // The runs under ctest give the offscreen platform a 1600x1000 screen in
    // logical pixels (3200x2000 at scale 2).
    if (!qEnvironmentVariable("QT_QPA_PLATFORM").contains(QStringLiteral("configfile")))
        GTEST_SKIP() << "not started with a screen configuration";
    EXPECT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1600, 1000));
}

TEST(WindowFitCheck, FindsTextsCutByFixedGeometry)
{
    QDialog dialog;
    dialog.resize(400, 300);
    auto* label = new QLabel(QStringLiteral("A label whose text is far too long"), &dialog);
    label->setGeometry(10, 10, 40, 20);
    auto* button = new QPushButton(QStringLiteral("&Apply everything"), &dialog);
    button->setGeometry(10, 40, 30, 25);
    auto* wrapped = new QLabel(QStringLiteral("words that wrap over many lines in a narrow box"), &dialog);
    wrapped->setWordWrap(true);
    wrapped->setGeometry(10, 70, 60, 16);
    auto* tabs = new QTabWidget(&dialog);
    tabs->setGeometry(10, 100, 380, 150);
    auto* second = new QWidget;
    tabs->addTab(new QWidget, QStringLiteral("First"));
    tabs->addTab(second, QStringLiteral("Second"));
    auto* onSecondPage = new QLabel(QStringLiteral("Only on the second page, and cut"), second);
    onSecondPage->setGeometry(0, 0, 30, 20);

    const QStringList problems = testsupport::WindowFitProblems(&dialog);
    EXPECT_TRUE(mentions(problems, QStringLiteral("far too long"))) << qPrintable(problems.join('\n'));
    EXPECT_TRUE(mentions(problems, QStringLiteral("Apply everything")));
    EXPECT_TRUE(mentions(problems, QStringLiteral("words that wrap")));
    EXPECT_TRUE(mentions(problems, QStringLiteral("Only on the second page")));
    EXPECT_EQ(tabs->currentIndex(), 0) << "the page shown before the check is shown again";
}

TEST(WindowFitCheck, FindsHeadersAndGroupTitlesTooNarrow)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* group = new QGroupBox(QStringLiteral("A group title wider than its group"));
    group->setFixedWidth(40);
    layout->addWidget(group);
    QStandardItemModel model(1, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Title of the entry"), QStringLiteral("Start")});
    auto* view = new QTableView;
    view->setModel(&model);
    view->horizontalHeader()->resizeSection(0, 20);
    layout->addWidget(view);
    auto* list = new QListWidget;
    list->addItems({QStringLiteral("Short"), QStringLiteral("A command name wider than its list")});
    list->setFixedWidth(80);
    layout->addWidget(list);
    dialog.resize(500, 300);

    const QStringList problems = testsupport::WindowFitProblems(&dialog);
    EXPECT_TRUE(mentions(problems, QStringLiteral("A group title"))) << qPrintable(problems.join('\n'));
    EXPECT_TRUE(mentions(problems, QStringLiteral("A command name wider")));
    EXPECT_FALSE(mentions(problems, QStringLiteral("\"Short\"")));
    EXPECT_TRUE(mentions(problems, QStringLiteral("Title of the entry")));
    EXPECT_FALSE(mentions(problems, QStringLiteral("\"Start\"")));
}

TEST(WindowFitCheck, FindsAWindowPastTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QDialog dialog;
    dialog.setGeometry(area.left(), area.top(), area.width() + 200, 100);
    dialog.show();
    EXPECT_FALSE(testsupport::ScreenFitProblem(&dialog).isEmpty());
    dialog.setGeometry(area.left() + 50, area.top() + 50, 300, 200);
    EXPECT_TRUE(testsupport::ScreenFitProblem(&dialog).isEmpty()) << qPrintable(testsupport::ScreenFitProblem(&dialog));
}

TEST(WindowFitCheck, FindsScrollBarsTheScreenHasNoNeedOf)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("pages"));
    scroll->setWidgetResizable(true);
    auto* page = new QWidget;
    page->setMinimumSize(500, 400);
    scroll->setWidget(page);
    layout->addWidget(scroll);
    dialog.resize(300, 200);
    dialog.show();
    QApplication::processEvents();
    QStringList problems = testsupport::ScrollBarProblems(&dialog);
    EXPECT_TRUE(mentions(problems, QStringLiteral("pages scrolls sideways"))) << qPrintable(problems.join('\n'));
    EXPECT_TRUE(mentions(problems, QStringLiteral("pages scrolls though the screen has room below")));
    // Grown to its contents, it passes.
    dialog.resize(dialog.sizeHint().expandedTo(QSize(560, 460)));
    QApplication::processEvents();
    problems = testsupport::ScrollBarProblems(&dialog);
    EXPECT_TRUE(problems.isEmpty()) << qPrintable(problems.join('\n'));
}

TEST(WindowFitCheck, FindsLatinWordsInEveryKindOfShownText)
{
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Morvanta - Календарь"));
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("&Файл"));
    file->addAction(QStringLiteral("Export to CSV"));
    file->addAction(QStringLiteral("Экспорт в RTF"))->setToolTip(QStringLiteral("Saves a copy"));
    auto* centre = new QWidget;
    auto* layout = new QVBoxLayout(centre);
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("Все"), QStringLiteral("All")});
    layout->addWidget(combo);
    const QString family = QApplication::font().family();
    auto* label = new QLabel(QStringLiteral("<b>Шрифт</b> %1, путь /tmp/Some/Folder, Ctrl+S").arg(family));
    label->setToolTip(QStringLiteral("Preview"));
    layout->addWidget(label);
    auto* tabs = new QTabWidget;
    tabs->addTab(new QWidget, QStringLiteral("Основные"));
    auto* second = new QWidget;
    (new QVBoxLayout(second))->addWidget(new QPushButton(QStringLiteral("Folder")));
    tabs->addTab(second, QStringLiteral("Дополнительно"));
    layout->addWidget(tabs);
    window.setCentralWidget(centre);

    const QStringList problems = testsupport::LatinWordProblems(&window, {QStringLiteral("morvanta"), QStringLiteral("CSV"), QStringLiteral("RTF"), QStringLiteral("Ctrl")});
    const QString all = problems.join('\n');
    for (const char* word : {"\"Export\"", "\"Saves\"", "\"All\"", "\"Preview\"", "\"Folder\""})
        EXPECT_TRUE(all.contains(QLatin1String(word))) << word << "\n" << qPrintable(all);
    // Names, codes, font families, paths and Russian words pass.
    for (const QString& word : {QStringLiteral("Morvanta"), QStringLiteral("RTF"), family.section(u' ', 0, 0),
                                QStringLiteral("Some"), QStringLiteral("Ctrl"), QStringLiteral("Шрифт")})
        EXPECT_FALSE(all.contains(QStringLiteral(": \"%1\"").arg(word))) << qPrintable(word);
    EXPECT_EQ(problems.size(), 5) << qPrintable(all);
}

TEST(WindowFitCheck, AWindowLaidOutByItsLayoutPasses)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Every text of this window is shown whole")));
    layout->addWidget(new QPushButton(QStringLiteral("A button with a long caption")));
    EXPECT_TRUE(testsupport::WindowFitProblems(&dialog).isEmpty())
        << qPrintable(testsupport::WindowFitProblems(&dialog).join('\n'));
}

TEST(WindowFitCheck, FindsATabOrderAgainstReadingOrder)
{
    // Two rows of two fields, made column by column: Tab would go down the
    // left column, then up to the right one.
    QDialog dialog;
    auto* grid = new QGridLayout(&dialog);
    QLineEdit* fields[4];
    for (int i = 0; i < 4; ++i) {
        fields[i] = new QLineEdit(&dialog);
        fields[i]->setObjectName(QStringLiteral("field%1").arg(i));
        grid->addWidget(fields[i], i % 2, i / 2);
    }
    QStringList problems = testsupport::KeyboardProblems(&dialog);
    EXPECT_TRUE(mentions(problems, QStringLiteral("from QLineEdit field1 at")))
        << qPrintable(problems.join('\n'));

    // Row by row, it passes.
    QWidget::setTabOrder(fields[0], fields[2]);
    QWidget::setTabOrder(fields[2], fields[1]);
    QWidget::setTabOrder(fields[1], fields[3]);
    problems = testsupport::KeyboardProblems(&dialog);
    EXPECT_TRUE(problems.isEmpty()) << qPrintable(problems.join('\n'));
    const QList<QWidget*> chain = testsupport::TabChain(&dialog);
    EXPECT_EQ(chain, (QList<QWidget*>{fields[0], fields[2], fields[1], fields[3]}));
}

TEST(WindowFitCheck, ReadsCheckBoxColumnsAndAButtonColumnWhole)
{
    // A list of choices set in two columns, read down each column; fields
    // with the dialog's buttons in a column beside them, read after them.
    QDialog dialog;
    auto* grid = new QGridLayout(&dialog);
    for (int i = 0; i < 4; ++i) grid->addWidget(new QCheckBox(QStringLiteral("Day %1").arg(i)), i % 2, i / 2);
    for (int i = 0; i < 2; ++i) grid->addWidget(new QLineEdit, 2 + i, 0, 1, 2);
    for (int i = 0; i < 2; ++i) grid->addWidget(new QPushButton(QStringLiteral("Command %1").arg(i)), 2 + i, 2);
    QStringList problems = testsupport::KeyboardProblems(&dialog);
    EXPECT_TRUE(problems.isEmpty()) << qPrintable(problems.join('\n'));

    // Line edits in columns are no list of choices: read by rows, unless the
    // window is read by columns.
    QDialog columns;
    auto* byColumns = new QGridLayout(&columns);
    for (int i = 0; i < 4; ++i) byColumns->addWidget(new QLineEdit, i % 2, i / 2);
    EXPECT_FALSE(testsupport::KeyboardProblems(&columns).isEmpty());
    problems = testsupport::KeyboardProblems(&columns, testsupport::TReadingOrder::Columns);
    EXPECT_TRUE(problems.isEmpty()) << qPrintable(problems.join('\n'));
}

TEST(WindowFitCheck, ReadsABoxWholeBeforeTheBoxBesideIt)
{
    // Two group boxes side by side, each a column of two boxes: the left box
    // whole, then the right one, is reading order.
    QDialog dialog;
    auto* row = new QHBoxLayout(&dialog);
    for (int b = 0; b < 2; ++b) {
        auto* box = new QGroupBox(QStringLiteral("Box %1").arg(b));
        auto* column = new QVBoxLayout(box);
        column->addWidget(new QCheckBox(QStringLiteral("First in %1").arg(b)));
        column->addWidget(new QCheckBox(QStringLiteral("Second in %1").arg(b)));
        row->addWidget(box);
    }
    const QStringList problems = testsupport::KeyboardProblems(&dialog);
    EXPECT_TRUE(problems.isEmpty()) << qPrintable(problems.join('\n'));
}

TEST(WindowFitCheck, FindsMnemonicClashesAndLabelsWithoutBuddies)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* name = new QLabel(QStringLiteral("&Name:"));
    auto* nameEdit = new QLineEdit;
    name->setBuddy(nameEdit);
    layout->addWidget(name);
    layout->addWidget(nameEdit);
    layout->addWidget(new QCheckBox(QStringLiteral("&Notify me")));
    layout->addWidget(new QLabel(QStringLiteral("&Lonely label")));
    // Plain text on purpose: the ampersands are characters.
    auto* codes = new QLabel(QStringLiteral("&p - page number"));
    codes->setTextFormat(Qt::PlainText);
    layout->addWidget(codes);
    auto* tabs = new QTabWidget;
    auto* second = new QWidget;
    tabs->addTab(new QWidget, QStringLiteral("&Main"));
    tabs->addTab(second, QStringLiteral("&Other"));
    (new QVBoxLayout(second))->addWidget(new QPushButton(QStringLiteral("&Open")));
    layout->addWidget(tabs);

    const QStringList problems = testsupport::KeyboardProblems(&dialog);
    EXPECT_TRUE(mentions(problems, QStringLiteral("\"&Name:\" and QCheckBox"))) << qPrintable(problems.join('\n'));
    EXPECT_TRUE(mentions(problems, QStringLiteral("\"&Lonely label\" shows a mnemonic but has no buddy")));
    EXPECT_FALSE(mentions(problems, QStringLiteral("&p - page number")));
    // "&Open" clashes with the tab "&Other" only while its page shows, and
    // it does show in turn.
    EXPECT_TRUE(mentions(problems, QStringLiteral("\"&Open\"")));
    EXPECT_EQ(problems.size(), 3) << qPrintable(problems.join('\n'));
}

// A box that keeps the focus when Tab is pressed in it, as a view that
// offers the key to contents that take no focus does.
class KeepsTheFocus : public QLineEdit
{
protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) return true;
        return QLineEdit::event(event);
    }
};

TEST(WindowFitCheck, FindsAControlThatKeepsTheFocusOnTab)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLineEdit);
    auto* trap = new KeepsTheFocus;
    trap->setObjectName(QStringLiteral("trap"));
    layout->addWidget(trap);
    layout->addWidget(new QPushButton(QStringLiteral("Close")));
    const QStringList problems = testsupport::KeyboardProblems(&dialog);
    EXPECT_TRUE(mentions(problems, QStringLiteral("Tab stays in QLineEdit trap"))) << qPrintable(problems.join('\n'));
}

TEST(WindowFitCheck, FindsControlsThatOnlyAClickFocuses)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* button = new QPushButton(QStringLiteral("Reached by the mouse only"));
    button->setObjectName(QStringLiteral("mouseOnly"));
    button->setFocusPolicy(Qt::ClickFocus);
    layout->addWidget(new QLineEdit);
    layout->addWidget(button);
    const QStringList problems = testsupport::KeyboardProblems(&dialog);
    EXPECT_TRUE(mentions(problems, QStringLiteral("mouseOnly takes focus by a click but not by Tab")))
        << qPrintable(problems.join('\n'));
}

} // namespace

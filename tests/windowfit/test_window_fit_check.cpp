// The fit check itself: it must find what it is there to find, or every
// window test would pass for nothing.
#include "support/WindowFit.h"

#include <QDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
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
    dialog.resize(500, 300);

    const QStringList problems = testsupport::WindowFitProblems(&dialog);
    EXPECT_TRUE(mentions(problems, QStringLiteral("A group title"))) << qPrintable(problems.join('\n'));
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

TEST(WindowFitCheck, AWindowLaidOutByItsLayoutPasses)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Every text of this window is shown whole")));
    layout->addWidget(new QPushButton(QStringLiteral("A button with a long caption")));
    EXPECT_TRUE(testsupport::WindowFitProblems(&dialog).isEmpty())
        << qPrintable(testsupport::WindowFitProblems(&dialog).join('\n'));
}

} // namespace

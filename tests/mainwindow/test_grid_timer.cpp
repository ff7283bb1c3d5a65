// The grid's deferred column fit: what a resize does in each window state,
// and the timer's one run, driven directly instead of waiting for it.
#include "mainwindow/RecordsGrid.h"
#include "mainwindow/RecordsGridTestSupport.h"

#include <QHeaderView>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using gridtest::GridWindowTest;
using C = TRecordsGridModel;
using Step = TGridResizeStep;

TEST(GridResizeStep, WhatAResizeDoes)
{
    struct TRow
    {
        bool pending, minimisedOrMaximised, deferredRunning, armed;
        Step expected;
    };
    const TRow rows[] = {
        {true, false, false, false, Step::Nothing}, // before the first show
        {true, true, true, true, Step::Nothing},
        {false, false, false, false, Step::Fit},
        {false, false, false, true, Step::Fit}, // restored while the timer waits
        {false, true, false, false, Step::BackgroundAndArmTimer},
        {false, true, false, true, Step::BackgroundOnly}, // never armed twice
        {false, true, true, true, Step::Fit},           // the timer's own run, or a resize while it waits
        {false, true, true, false, Step::Fit},
    };
    for (const TRow& r : rows)
        EXPECT_EQ(GridResizeStep(r.pending, r.minimisedOrMaximised, r.deferredRunning, r.armed), r.expected)
            << r.pending << r.minimisedOrMaximised << r.deferredRunning << r.armed;
}

TEST_F(GridWindowTest, TheDeferredFitRunsOnceAndNotWhileMinimised)
{
    grid->fitColumnsToWidth();
    const int fitted = grid->columnWidth(C::TitleColumn);
    window->setWindowState(Qt::WindowMaximized);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->GridClientWidth() > 700; }, 2000));
    // The resize of the state change armed the timer; its run is not waited for.
    grid->GridTimerTimer();
    ASSERT_FALSE(grid->DeferredFitRunning());
    ASSERT_FALSE(grid->GridTimer().isActive());

    // Maximised: the resize only arms the timer.
    grid->horizontalHeader()->resizeSection(C::TitleColumn, 90);
    grid->fitColumnsToWidth();
    EXPECT_EQ(grid->columnWidth(C::TitleColumn), 90);
    EXPECT_TRUE(grid->GridTimer().isActive());
    EXPECT_TRUE(grid->DeferredFitRunning());
    // The run fits even though the window is still maximised, and ends the deferral.
    grid->GridTimerTimer();
    EXPECT_FALSE(grid->GridTimer().isActive());
    EXPECT_FALSE(grid->DeferredFitRunning());
    EXPECT_EQ(grid->columnWidth(C::TitleColumn), grid->GridClientWidth() - 320);
    EXPECT_NE(grid->columnWidth(C::TitleColumn), fitted);

    // Minimised when the run comes: no fit, and the deferral still ends.
    grid->horizontalHeader()->resizeSection(C::TitleColumn, 90);
    grid->fitColumnsToWidth();
    ASSERT_TRUE(grid->GridTimer().isActive());
    window->setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMinimized(); }, 2000));
    grid->GridTimerTimer();
    EXPECT_EQ(grid->columnWidth(C::TitleColumn), 90);
    EXPECT_FALSE(grid->DeferredFitRunning());
    EXPECT_FALSE(grid->GridTimer().isActive());
}

} // namespace

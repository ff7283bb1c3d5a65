#pragma once
// The records grid in a window of its own on the offscreen platform, with the
// clock pinned, a navigator the painter asks for the selected days, and rows
// written straight into the grid.
#include "mainwindow/RecordsGrid.h"
#include "platform/core/TDateTime.h"
#include "store/EntryStoreContext.h"
#include "support/TestEnv.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace gridtest {

TDateTime At(int y, int mo, int d, int h = 0, int mi = 0);

// A grid row of a plain entry from begin to end.
TEntryGridRow Row(const QString& title, TDateTime begin, TDateTime end, int completion = 0,
                  const QString& info = QStringLiteral("N"), int icon = 0);

class DaysSelection : public IDateSelection
{
public:
    QList<TDateTime> SelectedDays() const override { return days; }
    QList<TDateTime> days;
};

// The number of pixels of a colour inside a rectangle of an image.
int CountColor(const QImage& image, const QRect& rect, QRgb color);
// The longest horizontal run of a colour inside a rectangle.
int LongestRun(const QImage& image, const QRect& rect, QRgb color);

class GridWindowTest : public ::testing::Test
{
protected:
    GridWindowTest();
    ~GridWindowTest() override;

    // Appends and writes a record; returns its index.
    int Add(const TEntryGridRow& values);
    // The model row of a record's cell in a column, and its rectangle in the viewport.
    QModelIndex Cell(int record, int column) const;
    QRect CellRect(int record, int column) const;
    // The viewport as painted now.
    QImage Viewport() const;
    // Resizes the window (and so the grid) and lets the resize arrive.
    void ResizeWindow(int width, int height);

    testsupport::ScopedTestHome home;
    ScopedClock clock{TDateTime::FromDateTime(2024, 5, 15, 11, 0)};
    DaysSelection navigator;
    std::unique_ptr<QWidget> window;
    TRecordsGrid* grid = nullptr;
};

} // namespace gridtest

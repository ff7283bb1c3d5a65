#include "RecordsGridTestSupport.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

namespace gridtest {

TDateTime At(int y, int mo, int d, int h, int mi) { return TDateTime::FromDateTime(y, mo, d, h, mi); }

TEntryGridRow Row(const QString& title, TDateTime begin, TDateTime end, int completion, const QString& info, int icon)
{
    TEntryGridRow row;
    row.Icon = icon;
    row.Title = title;
    row.Begin = begin;
    row.End = end;
    row.Completion = completion;
    row.Info = info;
    row.DatabaseID = title;
    return row;
}

int CountColor(const QImage& image, const QRect& rect, QRgb color)
{
    int count = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF)) ++count;
    return count;
}

int LongestRun(const QImage& image, const QRect& rect, QRgb color)
{
    int best = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        int run = 0;
        for (int x = r.left(); x <= r.right(); ++x) {
            run = (image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF) ? run + 1 : 0;
            best = std::max(best, run);
        }
    }
    return best;
}

GridWindowTest::GridWindowTest()
{
    EntryViews().Navigator = &navigator;
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    grid = new TRecordsGrid(window.get());
    layout->addWidget(grid);
    // Unsmoothed text, so the painter's colours show as they are.
    QFont font(QStringLiteral("DejaVu Sans"), 9);
    font.setStyleStrategy(QFont::NoAntialias);
    grid->SetRowFont(font);
    window->resize(640, 300);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) ADD_FAILURE() << "the grid's window is not shown";
}

GridWindowTest::~GridWindowTest()
{
    window.reset();
    EntryViews() = {};
}

int GridWindowTest::Add(const TEntryGridRow& values)
{
    const int record = grid->AppendRecord();
    grid->SetRecord(record, values);
    return record;
}

QModelIndex GridWindowTest::Cell(int record, int column) const
{
    return grid->Model().index(grid->Model().RowOfRecord(record), column);
}

QRect GridWindowTest::CellRect(int record, int column) const { return grid->visualRect(Cell(record, column)); }

QImage GridWindowTest::Viewport() const
{
    return grid->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void GridWindowTest::ResizeWindow(int width, int height)
{
    window->resize(width, height);
    QApplication::processEvents();
}

} // namespace gridtest

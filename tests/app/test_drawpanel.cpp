// The drawing panel: its fill and border pixels, the OnDraw hook over the
// fill, and repainting only on a real change.
#include "app/look/DrawPanel.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

TEST(DrawPanel, Defaults)
{
    TMyDrawPanel panel;
    EXPECT_EQ(panel.Color(), clBtnFace);
    EXPECT_EQ(panel.BorderColor(), clBtnShadow);
    EXPECT_TRUE(panel.Borders());
    EXPECT_EQ(panel.size(), QSize(100, 100));
    EXPECT_EQ(panel.focusPolicy(), Qt::NoFocus);
    auto* child = new QWidget(&panel); // holds child controls
    EXPECT_EQ(child->parentWidget(), &panel);
}

TEST(DrawPanel, FillAndBorderPixels)
{
    struct Case
    {
        bool borders;
        TColor edge;
    };
    for (const Case& c : {Case{true, 0x0000FF}, Case{false, 0x00FF00}}) {
        TMyDrawPanel panel;
        panel.resize(10, 8);
        panel.SetColor(0x00FF00);
        panel.SetBorderColor(0x0000FF);
        panel.SetBorders(c.borders);
        QImage img(10, 8, QImage::Format_RGB32);
        img.fill(Qt::black);
        panel.render(&img);
        const QRgb edge = ToQColor(c.edge).rgb(), fill = qRgb(0, 255, 0);
        for (int x = 0; x < 10; ++x) {
            EXPECT_EQ(img.pixel(x, 0), edge);
            EXPECT_EQ(img.pixel(x, 7), edge);
        }
        for (int y = 0; y < 8; ++y) {
            EXPECT_EQ(img.pixel(0, y), edge);
            EXPECT_EQ(img.pixel(9, y), edge);
        }
        for (int y = 1; y < 7; ++y)
            for (int x = 1; x < 9; ++x) ASSERT_EQ(img.pixel(x, y), fill);
    }
}

TEST(DrawPanel, OnDrawPaintsOverTheFill)
{
    TMyDrawPanel panel;
    panel.resize(6, 6);
    panel.SetColor(0xFFFFFF);
    panel.SetBorders(false);
    TMyDrawPanel* sender = nullptr;
    panel.OnDraw = [&](TMyDrawPanel& s, QPainter& canvas) {
        sender = &s;
        canvas.fillRect(QRect(2, 2, 2, 2), Qt::red);
    };
    QImage img(6, 6, QImage::Format_RGB32);
    img.fill(Qt::black);
    panel.render(&img);
    EXPECT_EQ(sender, &panel);
    EXPECT_EQ(img.pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(3, 3), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(0, 0), qRgb(255, 255, 255));
}

TEST(DrawPanel, RepaintsAtOnceOnlyWhenAValueChanges)
{
    TMyDrawPanel panel;
    int draws = 0;
    panel.OnDraw = [&](TMyDrawPanel&, QPainter&) { ++draws; };
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QCoreApplication::processEvents();
    int before = draws;

    panel.SetColor(panel.Color());
    panel.SetBorderColor(panel.BorderColor());
    panel.SetBorders(panel.Borders());
    EXPECT_EQ(draws, before);

    panel.SetColor(0x123456);
    EXPECT_EQ(draws, before + 1); // synchronously, before any event runs
    panel.SetBorderColor(0x654321);
    EXPECT_EQ(draws, before + 2);
    panel.SetBorders(false);
    EXPECT_EQ(draws, before + 3);
    EXPECT_EQ(panel.Color(), 0x123456);
    EXPECT_EQ(panel.BorderColor(), 0x654321);
    EXPECT_FALSE(panel.Borders());
}

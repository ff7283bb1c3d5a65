#pragma once
// TMyDrawPanel: a flat panel that fills itself with Color, draws a one-pixel
// border in BorderColor on its outermost pixels while Borders is on, can hold
// child controls, and then lets its owner paint on top through OnDraw.
// The windows use it as the plain background of their content areas; the
// look routines recolour it with the window colour.
#include "platform/core/TColor.h"

#include <QWidget>
#include <functional>

class TMyDrawPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TMyDrawPanel(QWidget* parent = nullptr);

    TColor Color() const { return m_color; }
    TColor BorderColor() const { return m_borderColor; }
    bool Borders() const { return m_borders; }

    // Each stores the value and repaints at once, only when it changed.
    void SetColor(TColor value);
    void SetBorderColor(TColor value);
    void SetBorders(bool value);

    // Called at the end of every paint, over the fill.
    std::function<void(TMyDrawPanel& sender, QPainter& canvas)> OnDraw;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void repaintNow();

    TColor m_color = clBtnFace;
    TColor m_borderColor = clBtnShadow;
    bool m_borders = true;
};

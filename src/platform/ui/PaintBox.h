#pragma once
// A paint box: a plain control that its owner paints through OnPaint. It
// carries a Hint (the text most painters draw, so translating the hint
// retitles the box) and a Tag (a small number the owner keeps state in).
// The hint is not shown as a tool tip.
#include <QWidget>
#include <functional>

class TPaintBox : public QWidget
{
    Q_OBJECT
public:
    explicit TPaintBox(QWidget* parent = nullptr);

    QString Hint() const { return m_hint; }
    void SetHint(const QString& hint) { m_hint = hint; }
    int Tag = 0;

    std::function<void(TPaintBox& box, QPainter& canvas)> OnPaint;
    std::function<void(TPaintBox& box)> OnMouseEnter;
    std::function<void(TPaintBox& box)> OnMouseLeave;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_hint;
};

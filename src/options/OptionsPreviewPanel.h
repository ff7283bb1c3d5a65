#pragma once
// The options dialog's desktop preview: the framed picture that the desktop
// renderer draws (previewPaintBox with PreviewImage) and, over it on the Desktop
// tab, the calendar area (CalendarAreaPB) that the user moves by its inside
// and sizes by its eight handles. The area edits the option values' area box
// directly.
#include "options/CalendarAreaRules.h"

#include <QFrame>
#include <QImage>

class TOptionValues;

class TCalendarAreaBox : public QWidget
{
    Q_OBJECT
public:
    TCalendarAreaBox(TOptionValues& values, QWidget* parent);
    // Takes the position and size of the values' area box.
    void SyncFromValues();
    void SetTint(const QImage& tinted) { m_tint = tinted; update(); }
    void SetCaption(const QString& caption) { m_caption = caption; update(); }
    QString Caption() const { return m_caption; }
    void SetMaxSize(QSize size) { m_maxSize = size; }
    TAreaCursor HoverCursor() const { return m_cursor; }
    const TAreaPress& Press() const { return m_press; }

Q_SIGNALS:
    // A move with the left button held, whether or not the area changed.
    void Dragged();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    TOptionValues& m_values;
    QImage m_tint;
    QString m_caption = QStringLiteral("Calendar Area");
    TAreaPress m_press;
    TAreaCursor m_cursor = TAreaCursor::Move;
    QSize m_maxSize;
};

class TOptionsPreviewPanel : public QFrame
{
    Q_OBJECT
public:
    TOptionsPreviewPanel(TOptionValues& values, QWidget* parent);
    // The rendered picture and its yellow-tinted copy (for the area).
    void SetPictures(const QImage& preview, const QImage& tinted);
    // The preview's size (the picture's); the area is kept to it at most.
    void SetPreviewSize(QSize size);
    QSize PreviewSize() const;
    QImage Picture() const { return m_picture; }
    TCalendarAreaBox* CalendarAreaPB;
    QWidget* previewPaintBox;

private:
    QImage m_picture;
};

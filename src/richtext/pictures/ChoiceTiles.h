#pragma once
// Choice tiles: a row of pictures offering one choice (a background position,
// a picture's alignment). Each picture keeps its selection in its Tag (1
// selected, 0 not); a click on the selected picture is ignored; the frame is
// drawn into each picture's own bitmap, in the highlight colour around the
// selected one and white around the others.
#include <QImage>
#include <QList>
#include <QObject>
#include <QWidget>

// Draws the 2-pixel frame from (3, 3) to (width - 2, height - 2) into bitmap.
void DrawTileFrame(QImage& bitmap, bool selected);

class TChoiceTile : public QWidget
{
    Q_OBJECT
public:
    TChoiceTile(const QImage& picture, int value, QWidget* parent = nullptr);
    QImage Bitmap; // the picture with its frame
    int Tag = 0;
    const int Value;
    QSize sizeHint() const override { return Bitmap.size(); }

Q_SIGNALS:
    void Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

class TChoiceTiles : public QObject
{
    Q_OBJECT
public:
    explicit TChoiceTiles(QObject* parent = nullptr) : QObject(parent) {}
    void Add(TChoiceTile* tile);
    const QList<TChoiceTile*>& Tiles() const { return m_tiles; }
    // Selects the tile of value (none for a value no tile has) and draws all
    // frames.
    void Select(int value);
    // The value of the selected tile, or -1.
    int Selected() const;
    void DrawFrames();
    // The shared click handler: nothing when the tile is selected already;
    // else it becomes the one selected, the frames are drawn and Chosen
    // reports its value.
    void chooseTile(TChoiceTile* tile);

Q_SIGNALS:
    void Chosen(int value);

private:
    QList<TChoiceTile*> m_tiles;
};

#pragma once
// Small controls of the options pages: a text box with an ellipsis button
// (paths and fonts) and the current-picture box whose drop-down lists the
// pictures of the background folder with their thumbnails.
#include <QWidget>

class QLineEdit;
class QListWidget;
class QToolButton;

// A text box (named after its control) with an ellipsis button beside it
// (named control + "Button").
class TButtonEdit : public QWidget
{
    Q_OBJECT
public:
    TButtonEdit(const QString& control, bool readOnly, QWidget* parent);
    QLineEdit* Edit;
    QToolButton* Button;
};

// The read-only current-picture box and its drop-down list of the folder's
// pictures. A pick in the list while it is open is reported through Chosen;
// the list is filled by the window.
class TFolderPictureBox : public QWidget
{
    Q_OBJECT
public:
    explicit TFolderPictureBox(QWidget* parent);
    QLineEdit* Edit;
    QToolButton* Button;
    QListWidget* List; // the drop-down
    void SetItems(const QStringList& names);
    void SetThumbnail(int index, const QImage& thumbnail);
    void OpenList();
    void CloseList();
    bool ListOpen() const { return m_open; }

Q_SIGNALS:
    void Chosen(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_open = false;
};

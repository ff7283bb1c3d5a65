/*
 * Builds two compound inputs, each a line edit with a small button beside it. TButtonEdit only
 * arranges its parts, while TFolderPictureBox adds a popup list of pictures, opened by the button
 * or by keys that eventFilter catches in the edit. A pick closes the list and then emits Chosen
 * with the row. m_open tells whether the list is up, and picks count only while it is set.
 */
#include "options/OptionsWidgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

TButtonEdit::TButtonEdit(const QString& control, bool readOnly, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    Edit = new QLineEdit(this);
    // The edit, not this wrapper, carries the control's name, so a search by that name finds the
    // line edit.
    Edit->setObjectName(control);
    Edit->setReadOnly(readOnly);
    Button = new QToolButton(this);
    Button->setObjectName(control + QStringLiteral("Button"));
    Button->setText(QStringLiteral("..."));
    Button->setFocusPolicy(Qt::TabFocus);
    layout->addWidget(Edit, 1);
    layout->addWidget(Button);
    setFocusProxy(Edit);
}

TFolderPictureBox::TFolderPictureBox(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("cxPopupEdit1"));
    Edit->setReadOnly(true);
    Button = new QToolButton(this);
    Button->setArrowType(Qt::DownArrow);
    Button->setFocusPolicy(Qt::TabFocus);
    layout->addWidget(Edit, 1);
    layout->addWidget(Button);
    setFocusProxy(Edit);

    List = new QListWidget(this);
    // As a popup the list is a window of its own, which Qt closes on a click outside it. It is
    // therefore placed in screen coordinates.
    List->setWindowFlags(Qt::Popup);
    List->setObjectName(QStringLiteral("cxTreeViewFolderImages"));
    List->setIconSize(QSize(50, 50));
    List->setUniformItemSizes(true);
    List->installEventFilter(this);
    Edit->installEventFilter(this);
    connect(Button, &QToolButton::clicked, this, &TFolderPictureBox::OpenList);
    // Only a pick while the list is open counts as the user's choice.
    connect(List, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        if (!m_open || !item) return;
        const int index = List->row(item);
        List->scrollToItem(item, QAbstractItemView::PositionAtTop);
        // Closed before the signal, so receivers of Chosen find the list already hidden.
        CloseList();
        Q_EMIT Chosen(index);
    });
    // Makes a single click pick. Where the style also activates on that click, the second signal
    // finds m_open false and is dropped.
    connect(List, &QListWidget::itemClicked, List, &QListWidget::itemActivated);
}

void TFolderPictureBox::SetItems(const QStringList& names)
{
    List->clear();
    for (const QString& name : names) List->addItem(new QListWidgetItem(name));
}

void TFolderPictureBox::SetThumbnail(int index, const QImage& thumbnail)
{
    // A row that does not exist gives null and the thumbnail is ignored, for example when the list
    // has since become shorter.
    if (QListWidgetItem* item = List->item(index)) item->setIcon(QIcon(QPixmap::fromImage(thumbnail)));
}

void TFolderPictureBox::OpenList()
{
    if (!isEnabled()) return;
    m_open = true;
    // At least 260 wide: a box of 180 opens a list of 260, a box of 400 one of 400.
    List->resize(std::max(width(), 260), 300);
    List->move(mapToGlobal(QPoint(0, height())));
    const int current = List->currentRow();
    List->show();
    if (current >= 0) List->scrollToItem(List->item(current), QAbstractItemView::PositionAtTop);
    List->setFocus();
}

void TFolderPictureBox::CloseList()
{
    m_open = false;
    List->hide();
}

bool TFolderPictureBox::eventFilter(QObject* watched, QEvent* event)
{
    // Catches closings that bypass CloseList, such as a click outside. The event is still passed
    // on.
    if (watched == List && event->type() == QEvent::Hide) m_open = false;
    if (watched == List && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            CloseList();
            return true;
        }
    }
    // Alt+Down or F4 opens the list from the keyboard.
    if (watched == Edit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier))) {
            OpenList();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

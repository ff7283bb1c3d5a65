// The shared dialog rows: the OK/Cancel buttons as the keyboard reaches them,
// and the file box with its "..." button.
#include "app/helpers/DialogRows.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A dialog with a text box above its buttons; it counts the runs of OK and
// its own rejects, so a window that overrides reject() (to put things back)
// is reached by Cancel.
class CountingDialog : public QDialog
{
public:
    CountingDialog()
    {
        Layout = new QVBoxLayout(this);
        Edit = new QLineEdit(this);
        Layout->addWidget(Edit);
    }
    void reject() override
    {
        ++Rejects;
        QDialog::reject();
    }
    void CountOk(QPushButton* ok)
    {
        connect(ok, &QPushButton::clicked, this, [this] {
            ++OkRuns;
            accept();
        });
    }
    QVBoxLayout* Layout = nullptr;
    QLineEdit* Edit = nullptr;
    int OkRuns = 0;
    int Rejects = 0;
};

// The OK/Cancel row under the text box.
class RowDialog : public CountingDialog
{
public:
    explicit RowDialog(TRowIcons icons = TRowIcons::Both)
    {
        Row = MakeOkCancelRow(this, QStringLiteral("Go"), icons, QStyle::SP_DialogSaveButton);
        Layout->addLayout(Row.Layout);
        CountOk(Row.Ok);
    }
    QPushButton* Cancel() const { return Row.Cancel; }
    TOkCancelRow Row;
};

// The line and the OK/Cancel button box under the text box.
class BoxDialog : public CountingDialog
{
public:
    BoxDialog()
    {
        Box = AddOkCancelBox(Layout, this, this);
        CountOk(Box.Ok);
    }
    QPushButton* Cancel() const { return Box.Cancel; }
    TOkCancelBox Box;
};

// Shows the dialog modally and presses a key on the focused control once it is up.
template <class Dialog>
int runWithKey(Dialog& dialog, QWidget* focus, Qt::Key key)
{
    QTimer::singleShot(0, &dialog, [&dialog, focus, key] {
        dialog.activateWindow();
        focus->setFocus(Qt::TabFocusReason);
        QTest::keyClick(focus, key);
        // A key that closed nothing must not leave the test waiting.
        if (dialog.isVisible()) QTimer::singleShot(0, &dialog, [&dialog] { dialog.done(-1); });
    });
    return dialog.exec();
}

// Keys pressed where the user has the focus, and what each must run.
struct KeyCase
{
    const char* name;
    bool focusCancel; // else the text box has the focus
    Qt::Key key;
    int result;
    int okRuns;
    int rejects;
};
const KeyCase keyCases[] = {
    {"Enter in a text box runs OK", false, Qt::Key_Return, QDialog::Accepted, 1, 0},
    {"Escape cancels", false, Qt::Key_Escape, QDialog::Rejected, 0, 1},
    // Cancel with the focus: Enter presses it, it never runs OK (a delete
    // confirmation must not delete).
    {"Enter on a focused Cancel cancels", true, Qt::Key_Return, QDialog::Rejected, 0, 1},
    {"Space on a focused Cancel cancels", true, Qt::Key_Space, QDialog::Rejected, 0, 1},
};

template <class Dialog>
void expectKeysReachTheButtonTheUserMeans()
{
    for (const KeyCase& c : keyCases) {
        SCOPED_TRACE(c.name);
        Dialog dialog;
        const int result = runWithKey(dialog, c.focusCancel ? static_cast<QWidget*>(dialog.Cancel()) : dialog.Edit, c.key);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(dialog.OkRuns, c.okRuns);
        EXPECT_EQ(dialog.Rejects, c.rejects);
    }
}

TEST(OkCancelRow, KeysReachTheButtonTheUserMeans) { expectKeysReachTheButtonTheUserMeans<RowDialog>(); }

TEST(OkCancelBox, KeysReachTheButtonTheUserMeansAndALineStandsAbove)
{
    expectKeysReachTheButtonTheUserMeans<BoxDialog>();
    BoxDialog dialog;
    EXPECT_TRUE(dialog.Box.Ok->isDefault());
    EXPECT_EQ(dialog.Box.Line->frameShape(), QFrame::HLine);
    EXPECT_EQ(dialog.Layout->indexOf(dialog.Box.Line), 1) << "right under the content";
}

TEST(GridRows, EachWidgetInItsRowAndColumnNullsLeftEmpty)
{
    QWidget page;
    auto* grid = new QGridLayout(&page);
    auto* a = new QLabel(&page);
    auto* b = new QLineEdit(&page);
    auto* c = new QLabel(&page);
    auto* d = new QLineEdit(&page);
    AddGridRows(grid, {{a, b}, {nullptr, c, d}}, 2);
    EXPECT_EQ(grid->itemAtPosition(2, 0)->widget(), a);
    EXPECT_EQ(grid->itemAtPosition(2, 1)->widget(), b);
    EXPECT_EQ(grid->itemAtPosition(3, 0), nullptr);
    EXPECT_EQ(grid->itemAtPosition(3, 1)->widget(), c);
    EXPECT_EQ(grid->itemAtPosition(3, 2)->widget(), d);
    EXPECT_EQ(grid->count(), 4);
}

TEST(OkCancelRow, ButtonsSitRightInOrderWithTheAskedIcons)
{
    struct Case
    {
        TRowIcons icons;
        bool okIcon;
        bool cancelIcon;
    };
    for (const Case& c : {Case{TRowIcons::Both, true, true}, Case{TRowIcons::CancelOnly, false, true},
                          Case{TRowIcons::None, false, false}}) {
        SCOPED_TRACE(int(c.icons));
        RowDialog dialog(c.icons);
        ASSERT_EQ(dialog.Row.Layout->count(), 3);
        EXPECT_NE(dialog.Row.Layout->itemAt(0)->spacerItem(), nullptr) << "a stretch pushes the buttons right";
        EXPECT_EQ(dialog.Row.Layout->itemAt(1)->widget(), dialog.Row.Ok);
        EXPECT_EQ(dialog.Row.Layout->itemAt(2)->widget(), dialog.Row.Cancel);
        EXPECT_EQ(dialog.Row.Ok->text(), QStringLiteral("Go"));
        EXPECT_EQ(dialog.Row.Cancel->text(), QStringLiteral("Cancel"));
        EXPECT_TRUE(dialog.Row.Ok->isDefault());
        EXPECT_EQ(!dialog.Row.Ok->icon().isNull(), c.okIcon);
        EXPECT_EQ(!dialog.Row.Cancel->icon().isNull(), c.cancelIcon);
        if (c.okIcon) {
            const QImage asked = dialog.style()->standardIcon(QStyle::SP_DialogSaveButton).pixmap(16).toImage();
            EXPECT_EQ(dialog.Row.Ok->icon().pixmap(16).toImage(), asked) << "the OK button shows the icon asked for";
        }
    }
}

TEST(FileBox, TabPassesTheBrowseButtonAndLongPathsFit)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    const TFileBox box = MakeFileBox(&dialog, 320);
    layout->addLayout(box.Layout);
    auto* after = new QLineEdit(&dialog);
    layout->addWidget(after);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    EXPECT_EQ(box.Button->text(), QStringLiteral("..."));
    EXPECT_EQ(box.Layout->spacing(), 0);
    EXPECT_GE(box.Edit->width(), 320);
    // The button hangs on the edit's right edge.
    EXPECT_GT(box.Button->geometry().left(), box.Edit->geometry().left());

    dialog.activateWindow();
    box.Edit->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(box.Edit, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after) << "Tab goes from the file name to the next field";

    // Deep folders give paths far beyond a classic 260-character limit.
    const QString deep = QStringLiteral("/a").repeated(40000);
    box.Edit->setText(deep);
    EXPECT_EQ(box.Edit->text(), deep);

    bool browsed = false;
    QObject::connect(box.Button, &QToolButton::clicked, [&] { browsed = true; });
    QTest::mouseClick(box.Button, Qt::LeftButton);
    EXPECT_TRUE(browsed);
}

} // namespace

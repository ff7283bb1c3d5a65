/*
 * Exercises ShowMessage along two paths. While a MessageAnswerer is alive, calls are answered from
 * its queue or with the box's default, recorded, and no window is needed. With none alive a real
 * QMessageBox opens and blocks the caller, so RealBox starts a timer beforehand that finds the box
 * from inside its modal loop, copies its looks and runs an action that closes it. The answerer and
 * the button texts are global state, so each test has to leave both as it found them.
 */
#include "platform/ui/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(MessageAnswerer, RecordsBoxesAndAnswersInOrder)
{
    MessageAnswerer answerer;
    // Answers are used up first in, first out: the first ShowMessage below takes mrNo, the second
    // mrCancel.
    answerer.Answer(mrNo);
    answerer.Answer(mrCancel);

    EXPECT_EQ(ShowMessage("Delete the entry?", "Confirm", TMsgIcon::Question, mbYesNo), mrNo);
    // The queued mrCancel wins over the default mrYes; the default counts only when the queue is
    // empty.
    EXPECT_EQ(ShowMessage("Save changes?", "Editor", TMsgIcon::Warning, mbYesNoCancel, nullptr, mrYes), mrCancel);
    EXPECT_EQ(answerer.PendingAnswers(), 0);
    EXPECT_EQ(answerer.UnansweredCount(), 0);

    // Asserted, not just expected, because the lines below index entries 0 and 1.
    ASSERT_EQ(answerer.Shown().size(), 2);
    // first and second are read only before the next ShowMessage, which adds a record to the list
    // they refer to.
    const MessageAnswerer::Record& first = answerer.Shown()[0];
    EXPECT_EQ(first.text, "Delete the entry?");
    EXPECT_EQ(first.caption, "Confirm");
    EXPECT_EQ(first.icon, TMsgIcon::Question);
    EXPECT_EQ(first.buttons, mbYesNo);
    EXPECT_EQ(first.result, mrNo);
    EXPECT_TRUE(first.answered);
    const MessageAnswerer::Record& second = answerer.Shown()[1];
    EXPECT_EQ(second.buttons, mbYesNoCancel);
    EXPECT_EQ(second.defaultButton, mrYes);
    EXPECT_EQ(second.result, mrCancel);

    // Nothing queued any more: the box is answered with its default and counted.
    EXPECT_EQ(ShowMessage("Database not found."), mrOk);
    EXPECT_EQ(answerer.UnansweredCount(), 1);
    const MessageAnswerer::Record& third = answerer.Shown()[2];
    EXPECT_FALSE(third.answered);
    EXPECT_EQ(third.caption, "Morvanta"); // an empty caption is the product name
    EXPECT_EQ(third.icon, TMsgIcon::Warning);
    EXPECT_EQ(third.buttons, mbOK);
}

TEST(MessageAnswerer, UnansweredBoxesGetTheirDefault)
{
    struct Case
    {
        TMsgButtons buttons;
        int defaultButton;
        int expected;
    };
    // mrNone means the caller names no default, and the first button of the set is then expected:
    // Yes for mbYesNo, Abort for mbAbortRetryIgnore. A named default wins if the box has that
    // button.
    const Case cases[] = {
        {mbOK, mrNone, mrOk},
        {mbOKCancel, mrNone, mrOk},
        {mbYesNo, mrNone, mrYes},
        {mbYesNoCancel, mrNone, mrYes},
        {mbRetryCancel, mrNone, mrRetry},
        {mbAbortRetryIgnore, mrNone, mrAbort},
        {mbYesNo, mrNo, mrNo},
        {mbYesNoCancel, mrCancel, mrCancel},
        {mbAbortRetryIgnore, mrIgnore, mrIgnore},
        {mbOKCancel, mrYes, mrOk}, // a default the box does not have is ignored
    };
    MessageAnswerer answerer;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "buttons " << c.buttons << " default " << c.defaultButton);
        EXPECT_EQ(ShowMessage("Text", QString(), TMsgIcon::Question, c.buttons, nullptr, c.defaultButton), c.expected);
    }
    // Nothing was queued, so every row must have raised the count by one.
    EXPECT_EQ(answerer.UnansweredCount(), int(std::size(cases)));
}

TEST(MessageAnswerer, OnlyOneAtATime)
{
    {
        // The inner scope ends this answerer's life, and its destructor must clear Active() for
        // the checks that follow.
        MessageAnswerer answerer;
        EXPECT_EQ(MessageAnswerer::Active(), &answerer);
        // No destructor runs for an object whose constructor threw, so the constructor has to
        // refuse before it touches the active pointer.
        EXPECT_THROW(MessageAnswerer(), std::logic_error);
        EXPECT_EQ(MessageAnswerer::Active(), &answerer); // the failed one changed nothing
    }
    EXPECT_EQ(MessageAnswerer::Active(), nullptr);
    MessageAnswerer again;
    EXPECT_EQ(MessageAnswerer::Active(), &again);
}

// Shows a real box and lets action answer it once it is up. What the box
// looked like is kept for the test to check.
struct RealBox
{
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::WindowModality modality = Qt::NonModal;
    Qt::TextFormat format = Qt::AutoText;
    QWidget* parent = nullptr;
    // Stays false if the box never came up; the other fields then still hold their initial values
    // and say nothing about a box.
    bool found = false;

    // Returns what ShowMessage returns. That call blocks until the box closes, so the timer is set
    // up and started first and does its work from the box's own event loop. It lives on the stack
    // and stops when show returns, which keeps the references captured by its handler valid.
    int show(const std::function<void(QMessageBox*)>& action, const QString& text, const QString& caption,
             TMsgIcon msgIcon, TMsgButtons msgButtons, QWidget* owner = nullptr, int defaultButton = mrNone)
    {
        QTimer timer;
        timer.setInterval(5);
        // Counts only ticks on which no box has been found yet. At 5 ms a tick the limit of 2000
        // gives up after about ten seconds.
        int ticks = 0;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box && box->isVisible() && !found) {
                // Set before the action runs, so a later tick neither overwrites the copied looks
                // nor answers a second time.
                found = true;
                title = box->windowTitle();
                // The parameter text hides the member of the same name, hence this->.
                this->text = box->text();
                icon = box->icon();
                buttons = box->standardButtons();
                modality = box->windowModality();
                format = box->textFormat();
                parent = box->parentWidget();
                action(box);
            } else if (!found && ++ticks > 2000) {
                // Never leave the test hanging on a box that was not found.
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* b = qobject_cast<QMessageBox*>(w))
                        b->done(0);
            }
        });
        timer.start();
        return ShowMessage(text, caption, msgIcon, msgButtons, owner, defaultButton);
    }
};

// Builds an action that presses one standard button. ASSERT_NE returns from the enclosing function
// without a value, so it can stand in the lambda only because that returns void.
std::function<void(QMessageBox*)> click(QMessageBox::StandardButton which)
{
    return [which](QMessageBox* box) {
        QAbstractButton* b = box->button(which);
        ASSERT_NE(b, nullptr);
        b->click();
    };
}

std::function<void(QMessageBox*)> key(Qt::Key k)
{
    return [k](QMessageBox* box) { QTest::keyClick(box, k); };
}

TEST(ShowMessage, RealBoxMapsButtons)
{
    // A leftover answerer would answer the calls itself, and no real box would open.
    ASSERT_EQ(MessageAnswerer::Active(), nullptr);
    using SB = QMessageBox;
    struct Case
    {
        const char* what;
        TMsgButtons buttons;
        QMessageBox::StandardButtons shown;
        std::function<void(QMessageBox*)> action;
        int defaultButton;
        int expected;
    };
    // Escape and closing must give the answer that declines: Cancel where there is one, otherwise
    // No or Abort, and OK when it is the only button. Enter takes the named default, or the first
    // button if there is none.
    const Case cases[] = {
        {"OK", mbOK, SB::Ok, click(SB::Ok), mrNone, mrOk},
        {"OK Cancel: Cancel", mbOKCancel, SB::Ok | SB::Cancel, click(SB::Cancel), mrNone, mrCancel},
        {"Yes No: Yes", mbYesNo, SB::Yes | SB::No, click(SB::Yes), mrNone, mrYes},
        {"Yes No Cancel: No", mbYesNoCancel, SB::Yes | SB::No | SB::Cancel, click(SB::No), mrNone, mrNo},
        {"Retry Cancel: Retry", mbRetryCancel, SB::Retry | SB::Cancel, click(SB::Retry), mrNone, mrRetry},
        {"Abort Retry Ignore: Ignore", mbAbortRetryIgnore, SB::Abort | SB::Retry | SB::Ignore, click(SB::Ignore),
         mrNone, mrIgnore},
        {"Escape on OK", mbOK, SB::Ok, key(Qt::Key_Escape), mrNone, mrOk},
        {"Escape on OK Cancel", mbOKCancel, SB::Ok | SB::Cancel, key(Qt::Key_Escape), mrNone, mrCancel},
        {"Escape on Yes No", mbYesNo, SB::Yes | SB::No, key(Qt::Key_Escape), mrNone, mrNo},
        {"Escape on Yes No Cancel", mbYesNoCancel, SB::Yes | SB::No | SB::Cancel, key(Qt::Key_Escape), mrNone,
         mrCancel},
        {"Escape on Retry Cancel", mbRetryCancel, SB::Retry | SB::Cancel, key(Qt::Key_Escape), mrNone, mrCancel},
        {"Escape on Abort Retry Ignore", mbAbortRetryIgnore, SB::Abort | SB::Retry | SB::Ignore, key(Qt::Key_Escape),
         mrNone, mrAbort},
        {"closing Yes No", mbYesNo, SB::Yes | SB::No, [](QMessageBox* b) { b->close(); }, mrNone, mrNo},
        {"Enter takes the first button", mbYesNo, SB::Yes | SB::No, key(Qt::Key_Return), mrNone, mrYes},
        {"Enter takes the default button", mbYesNoCancel, SB::Yes | SB::No | SB::Cancel, key(Qt::Key_Return), mrNo,
         mrNo},
        {"Enter on Retry Cancel with Cancel as default", mbRetryCancel, SB::Retry | SB::Cancel, key(Qt::Key_Return),
         mrCancel, mrCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RealBox box;
        const int result = box.show(c.action, "Some text", "Caption", TMsgIcon::Question, c.buttons, nullptr,
                                    c.defaultButton);
        // If no box was found the result comes from the timer's way out and is not worth
        // comparing.
        ASSERT_TRUE(box.found);
        EXPECT_EQ(box.buttons, c.shown);
        EXPECT_EQ(result, c.expected);
    }
}

TEST(ShowMessage, RealBoxLooksAsAsked)
{
    QWidget owner;
    owner.show();
    struct Case
    {
        TMsgIcon icon;
        QMessageBox::Icon qtIcon;
    };
    const Case cases[] = {{TMsgIcon::None, QMessageBox::NoIcon},
                          {TMsgIcon::Information, QMessageBox::Information},
                          {TMsgIcon::Warning, QMessageBox::Warning},
                          {TMsgIcon::Error, QMessageBox::Critical},
                          {TMsgIcon::Question, QMessageBox::Question}};
    for (const Case& c : cases) {
        RealBox box;
        // The null caption must turn into ProductName in the title. The text carries tags on
        // purpose: with Qt's automatic format it would be taken for rich text, while plain text
        // shows the tags as typed.
        EXPECT_EQ(box.show(click(QMessageBox::Ok), "<b>not bold</b>", QString(), c.icon, mbOK, &owner), mrOk);
        ASSERT_TRUE(box.found);
        EXPECT_EQ(box.icon, c.qtIcon);
        EXPECT_EQ(box.title, ProductName);
        EXPECT_EQ(box.text, "<b>not bold</b>");
        EXPECT_EQ(box.format, Qt::PlainText);
        EXPECT_EQ(box.modality, Qt::ApplicationModal);
        EXPECT_EQ(box.parent, &owner);
    }
}

// The boxes name OK and Cancel as the language says (Qt's own Russian keeps
// "OK" in Latin letters); without texts of the language Qt's own stay, and
// the other buttons are never touched.
TEST(ShowMessage, RealBoxNamesOkAndCancelInTheInterfaceLanguage)
{
    // Opens a box, collects the captions of its buttons and presses the first one to end the modal
    // loop.
    const auto buttonTexts = [](TMsgButtons buttons) {
        QStringList texts;
        RealBox box;
        box.show(
            [&](QMessageBox* shown) {
                for (QAbstractButton* button : shown->buttons()) texts << button->text();
                shown->buttons().first()->click();
            },
            "Some text", "Caption", TMsgIcon::Warning, buttons);
        // Button order depends on the platform's style, so the captions are sorted before
        // comparing.
        texts.sort();
        return texts;
    };
    // Qt's own captions are taken before the texts are replaced, to compare with afterwards.
    const QStringList qtOkCancel = buttonTexts(mbOKCancel);
    const QStringList qtYesNo = buttonTexts(mbYesNo);
    MessageBoxTexts() = {QStringLiteral("\u041e\u041a"), QStringLiteral("\u041e\u0442\u043c\u0435\u043d\u0430")};
    EXPECT_EQ(buttonTexts(mbOK), QStringList{"\u041e\u041a"});
    // The expected list is in sorted order too: both words start with the same letter, and U+041A
    // comes before U+0442.
    EXPECT_EQ(buttonTexts(mbOKCancel), (QStringList{"\u041e\u041a", "\u041e\u0442\u043c\u0435\u043d\u0430"}));
    EXPECT_EQ(buttonTexts(mbYesNo), qtYesNo);
    // The texts are global. Emptying them checks the way back to Qt's captions and also keeps them
    // out of later tests.
    MessageBoxTexts() = {};
    EXPECT_EQ(buttonTexts(mbOKCancel), qtOkCancel);
}

} // namespace

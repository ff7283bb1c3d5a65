// The password prompt, driven as a user would.
#include "DatabasesTestSupport.h"

#include "app/language/LocalizationFunctions.h"
#include "app/frame/ModalActive.h"
#include "app/look/SkinPalette.h"
#include "app/look/WindowLook.h"
#include "store/PasswordForm.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace storetest;
using Action = PasswordPrompts::Action;

class PasswordFormTest : public DatabasesTest
{
protected:
    // The language file and the modal flag are program-wide. Resetting them here covers a test
    // that a failed ASSERT ends early, so the next one starts with neither.
    ~PasswordFormTest() override
    {
        SetLanguageFile(nullptr);
        SetModalActive(false);
    }
};

TEST_F(PasswordFormTest, LayoutWithoutRibbonStrip)
{
    TPasswordFrm form;
    form.show();
    EXPECT_EQ(form.windowTitle(), "Morvanta");
    const QSize size = form.size();
    EXPECT_GE(size.width(), 280);
    EXPECT_GE(size.height(), 119) << "the design size without the 24 pixel strip, at the least";
    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "not resizable";
    EXPECT_EQ(form.passwordEdit->echoMode(), QLineEdit::Password);
    // The texts, the box and the buttons one below the other, right of the key.
    EXPECT_LT(form.explanationLabel->y(), form.passwordLabel->y());
    EXPECT_LT(form.passwordLabel->y(), form.passwordEdit->y());
    EXPECT_LT(form.passwordEdit->y(), form.okButton->y());
    // For integer rectangles right() is the last pixel column inside, so the box has to start
    // beyond the picture.
    EXPECT_GT(form.passwordEdit->x(), form.keyPicture->geometry().right());
    EXPECT_LT(form.okButton->x(), form.cancelButton->x());
    EXPECT_EQ(form.okButton->y(), form.cancelButton->y());
    EXPECT_TRUE(form.okButton->isDefault());
    EXPECT_EQ(form.explanationLabel->text(), "Database is password protected.");
    EXPECT_EQ(form.passwordLabel->text(), "Enter password:");
    EXPECT_EQ(form.okButton->text(), "OK");
    EXPECT_EQ(form.cancelButton->text(), "Cancel");
    EXPECT_FALSE(form.PasswordWrong);

    form.ApplyLook(); // again, as a skin change does: the size stays
    EXPECT_EQ(form.size(), size);
}

// The window's colour and its line, as painted.
struct Painted
{
    QColor form, line;
};
// Grabbing renders the window into an image without its having to be shown, so colours can be read
// from a form that was only constructed. The form colour is taken at a fixed point, (20, 100),
// which must stay bare background if the layout changes.
Painted painted(TPasswordFrm& form)
{
    const QImage image = form.grab().toImage();
    // The plain line is drawn across the middle of its frame.
    const QPoint line = form.buttonsLine->mapTo(&form, QPoint(10, form.buttonsLine->height() / 2));
    return {image.pixelColor(20, 100), image.pixelColor(line)};
}

TEST_F(PasswordFormTest, PaintsWithThePaletteAndFollowsSkinChanges)
{
    // The palette colours are globals. The members copy them on construction and the destructor
    // puts them back however the test is left.
    struct Restore
    {
        TColor form = PaletteFormColor, frame = PaletteFrameColor;
        ~Restore()
        {
            PaletteFormColor = form;
            PaletteFrameColor = frame;
        }
    } restore;
    // With blue in the high byte, this is red C8, green DC, blue E8, or 200, 220, 232.
    PaletteFormColor = 0x00E8DCC8; // $00BBGGRR
    PaletteFrameColor = 0x00304050;
    // Held by pointer so that the form can be destroyed halfway through the test, before the last
    // skin change.
    auto form = std::make_unique<TPasswordFrm>();
    const QSize size = form->size();
    EXPECT_EQ(painted(*form).form, ToQColor(0x00E8DCC8));
    EXPECT_EQ(painted(*form).line, ToQColor(0x00304050));

    // Another skin: every open window follows, the prompt among them.
    PaletteFormColor = 0x00F0F0F0;
    PaletteFrameColor = 0x00A0A0A0;
    ApplySkinToOpenForms();
    EXPECT_EQ(painted(*form).form, ToQColor(0x00F0F0F0));
    EXPECT_EQ(painted(*form).line, ToQColor(0x00A0A0A0));
    EXPECT_EQ(form->size(), size) << "a skin change keeps the size";

    form.reset();
    ApplySkinToOpenForms(); // a closed prompt is no longer in the list
}

TEST_F(PasswordFormTest, LocalizeTakesRawOrTranslatedTexts)
{
    // Set before the form is made, because the texts are checked straight after construction. The
    // same "#n#r" stays as typed on a button but becomes a line break in the explanation, and the
    // password label adds its own colon to "Kennwort".
    SetLanguageFile(std::make_unique<TIniFile>(TIniFile::FromBytes("[Buttons]\nOK=Gut#n#r\nCancel=Abbrechen\n"
                                                                   "[Passwords]\n"
                                                                   "Password protected text=Datenbank#n#rgeschützt\n"
                                                                   "Enter password=Kennwort\n",
                                                                   "UTF-8")));
    TPasswordFrm form;
    EXPECT_EQ(form.okButton->text(), "Gut#n#r") << "button captions are raw values";
    EXPECT_EQ(form.cancelButton->text(), "Abbrechen");
    EXPECT_EQ(form.explanationLabel->text(), "Datenbank\r\ngeschützt");
    EXPECT_EQ(form.passwordLabel->text(), "Kennwort:");
}

TEST_F(PasswordFormTest, AnswersReachTheCallerUnchanged)
{
    struct Case
    {
        const char* name;
        bool wrong;
        // The text to type, then how the prompt is left, then whether OK is first pressed on an
        // empty box. Rows that give only a text rely on the default action.
        PasswordPrompts::Answer answer;
        // Cancel, Escape and the close box give an empty string although "typed" was entered. An
        // empty result can only mean dismissal, because OK on an empty box keeps the prompt open.
        QString result;
        QStringList boxes;
    };
    const Case cases[] = {
        {"typed and OK", false, {"abc"}, "abc", {}},
        {"blanks only", false, {"   "}, "   ", {}},
        {"Enter presses OK", false, {"x y", Action::Enter}, "x y", {}},
        {"empty OK keeps the prompt", false, {"later", Action::Ok, true}, "later", {"Password box cannot be empty."}},
        {"Cancel", false, {"typed", Action::Cancel}, "", {}},
        {"Escape", false, {"typed", Action::Escape}, "", {}},
        {"close box", false, {"typed", Action::CloseBox}, "", {}},
        {"after a refused password", true, {"again"}, "again", {"The password is incorrect. Access denied."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes pile up over the cases; only those after this count belong to the current one.
        const qsizetype shownBefore = boxes.Shown().size();
        // Has to exist before the question is asked, since AskDatabasePassword returns only once
        // the prompt has been answered.
        PasswordPrompts prompts({c.answer});

        EXPECT_EQ(dm->AskDatabasePassword(c.wrong), c.result);

        ASSERT_EQ(prompts.SeenPrompts().size(), 1);
        EXPECT_EQ(prompts.SeenPrompts()[0].passwordWrong, c.wrong);
        // Also checked after a refused password: the earlier text is not offered again.
        EXPECT_TRUE(prompts.SeenPrompts()[0].editWasEmpty);
        EXPECT_TRUE(prompts.SeenPrompts()[0].modalActive);
        if (c.answer.emptyOkFirst) {
            EXPECT_TRUE(prompts.SeenPrompts()[0].stayedOpenOnEmpty);
        }
        const QList<MessageAnswerer::Record> shown = boxes.Shown().mid(shownBefore);
        EXPECT_EQ(Texts(boxes).mid(shownBefore), c.boxes);
        for (const MessageAnswerer::Record& box : shown) {
            EXPECT_EQ(box.icon, TMsgIcon::Warning);
            EXPECT_EQ(box.caption, "Morvanta");
        }
        // Whichever way the prompt was left, the flag is down again and the global pointer no
        // longer refers to a window.
        EXPECT_FALSE(ModalActive());
        EXPECT_EQ(PasswordFrm, nullptr);
    }
}

TEST_F(PasswordFormTest, ThePromptIsReleasedAndLeavesAHeldModalFlagAlone)
{
    SetModalActive(true); // another box is up
    PasswordPrompts prompts({{"pw"}});

    EXPECT_EQ(dm->AskDatabasePassword(false), "pw");

    ASSERT_EQ(prompts.Windows().size(), 1);
    EXPECT_TRUE(ModalActive()) << "the prompt did not take the flag, so it does not clear it";
    // The window still exists at this point, waiting for its deferred deletion, so its edit can be
    // read to see that the password was wiped rather than left until the release.
    EXPECT_TRUE(prompts.Windows()[0]->passwordEdit->text().isEmpty()) << "the typed text is gone at once";
    // Deferred deletions wait for an event loop, and none runs here, so they are delivered by
    // hand. The null receiver means those of all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(prompts.Windows()[0].isNull()) << "released";
}

} // namespace

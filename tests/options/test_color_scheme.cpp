// The colour scheme dialog: the live preview of each choice, what OK keeps
// and saves, and what Cancel, Esc and the close box put back.
#include "app/frame/ModalActive.h"
#include "options/ColorSchemeForm.h"
#include "platform/ui/LookAndFeel.h"
#include "platform/ui/Skins.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The look the main window was asked to apply, and whether to save it.
struct TApplied
{
    // The controller's skin name at the moment of the call, so a later change does not alter an
    // entry already listed.
    QString skin;
    bool native = false;
    // False for a preview and for putting the old look back, true for the call that OK makes.
    bool save = false;
    bool operator==(const TApplied&) const = default;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside TApplied. A
// preview of Caramel prints as {Caramel, skin}, a saved native look over Blue as {Blue, native,
// saved}.
void PrintTo(const TApplied& a, std::ostream* os)
{
    *os << "{" << a.skin.toStdString() << (a.native ? ", native" : ", skin") << (a.save ? ", saved}" : "}");
}

class ColorScheme : public ::testing::Test
{
protected:
    // The controller is shared by the whole process, so each test works on it directly and puts
    // the copy back afterwards.
    void SetUp() override { m_saved = LookAndFeelController(); }
    void TearDown() override { LookAndFeelController() = m_saved; }

    // Opens the dialog over the given look, runs act while it is up (act
    // closes it) and lists what the main window was asked to apply.
    QList<TApplied> run(const QString& skin, bool native, bool standardStyle,
                        const std::function<void(TColorSchemeFrm&)>& act)
    {
        // The look has to be in place before the dialog opens: its opening choices and what Cancel
        // restores are both checked against these two values.
        LookAndFeelController().SkinName = skin;
        LookAndFeelController().NativeStyle = native;
        QList<TApplied> applied;
        // The first callback records the controller's look instead of applying it to a window; the
        // second answers whether the standard style is in use, which decides if native colours are
        // on offer.
        TColorSchemeHost host{[&applied](bool save) {
                                  applied.append({LookAndFeelController().SkinName,
                                                  LookAndFeelController().NativeStyle, save});
                              },
                              [standardStyle] { return standardStyle; }};
        bool acted = false;
        // ShowColorSchemeDialog returns after the dialog has closed, so the work is queued first
        // and runs inside the dialog's own event loop. An ASSERT in here leaves the lambda and not
        // the test, which is why acted is checked afterwards.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TColorSchemeFrm*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_TRUE(ModalActive());
            acted = true;
            act(*dialog);
        });
        ShowColorSchemeDialog(nullptr, host);
        // No event loop runs at this point, so a pending deferred delete is delivered by hand
        // before the global pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(acted);
        EXPECT_EQ(ColorSchemeFrm, nullptr);
        EXPECT_FALSE(ModalActive());
        return applied;
    }

private:
    TcxLookAndFeelController m_saved;
};

// findText gives -1 for a name that is not in the list, and that index clears the selection, so
// callers have to pass a listed skin.
void pick(TColorSchemeFrm& d, const char* skin) { d.skinCombo->setCurrentIndex(d.skinCombo->findText(skin)); }

TEST_F(ColorScheme, TheListAndTheChoicesOfTheOpening)
{
    run("Blue", false, true, [](TColorSchemeFrm& d) {
        QStringList names;
        for (int i = 0; i < d.skinCombo->count(); ++i) names << d.skinCombo->itemText(i);
        QStringList skins = SkinNames();
        skins.removeAll(QStringLiteral("UserSkin"));
        // Compares the order as well as the names; UserSkin is the one entry left out.
        EXPECT_EQ(names, skins);
        // Keeps the comparison above from passing on two empty lists.
        EXPECT_TRUE(names.contains("iMaginary"));
        EXPECT_EQ(d.skinCombo->currentText(), "Blue");
        EXPECT_TRUE(d.skinRadio->isChecked());
        EXPECT_TRUE(d.nativeColorsRadio->isEnabled());
        d.reject();
    });
    run("Caramel", true, true, [](TColorSchemeFrm& d) {
        EXPECT_TRUE(d.nativeColorsRadio->isChecked());
        EXPECT_EQ(d.skinCombo->currentText(), "Caramel") << "the last skin stays selected";
        d.reject();
    });
    run("Blue", false, false, [](TColorSchemeFrm& d) {
        EXPECT_FALSE(d.nativeColorsRadio->isEnabled()) << "native colours only in the standard style";
        d.reject();
    });
}

TEST_F(ColorScheme, PreviewThenCloseWithoutOk)
{
    const std::pair<const char*, std::function<void(TColorSchemeFrm&)>> closings[] = {
        {"Cancel", [](TColorSchemeFrm& d) { d.cancelButton->click(); }},
        {"Esc", [](TColorSchemeFrm& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close box", [](TColorSchemeFrm& d) { d.close(); }},
    };
    for (const auto& [what, close] : closings) {
        SCOPED_TRACE(what);
        // The init-capture gives the structured binding a name of its own, since not all compilers
        // let a lambda capture such a binding directly.
        const QList<TApplied> applied = run("Blue", false, true, [&closeBy = close](TColorSchemeFrm& d) {
            pick(d, "Caramel");
            d.nativeColorsRadio->click();
            pick(d, "Coffee"); // leaves the native colours
            EXPECT_TRUE(d.skinRadio->isChecked());
            closeBy(d);
        });
        // Three previews, then the opening look put back. The fourth entry has save false, so
        // leaving without OK restores Blue without storing it.
        EXPECT_EQ(applied, (QList<TApplied>{{"Caramel", false, false},
                                            {"Caramel", true, false},
                                            {"Coffee", false, false},
                                            {"Blue", false, false}}));
        EXPECT_EQ(LookAndFeelController().SkinName, "Blue");
        EXPECT_FALSE(LookAndFeelController().NativeStyle);
    }
}

TEST_F(ColorScheme, OkKeepsAndSaves)
{
    struct Case
    {
        const char* what;
        QString skin;
        bool native;
        std::function<void(TColorSchemeFrm&)> act;
        QList<TApplied> applied;
    };
    const Case cases[] = {
        {"without a change", "Blue", false, [](TColorSchemeFrm& d) { d.okButton->click(); },
         {{"Blue", false, true}}},
        {"a skin", "Blue", false,
         [](TColorSchemeFrm& d) {
             pick(d, "Pumpkin");
             d.okButton->click();
         },
         {{"Pumpkin", false, false}, {"Pumpkin", false, true}}},
        {"native colours keep the list's skin", "Blue", false,
         [](TColorSchemeFrm& d) {
             d.nativeColorsRadio->click();
             // The key goes to the dialog rather than to a button; the saved entry expected below
             // shows that Return acts as OK.
             QTest::keyClick(&d, Qt::Key_Return);
         },
         {{"Blue", true, false}, {"Blue", true, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A changed look is applied twice, first as a preview and then with save set. Without a
        // change the saving call stands alone, as in {Blue, false, true}.
        EXPECT_EQ(run(c.skin, c.native, true, c.act), c.applied);
    }
}

TEST_F(ColorScheme, ASkinOfTheOpeningThatIsNotListed)
{
    struct Case
    {
        const char* what;
        QString skin;
        QString restored; // the controller's skin after Cancel
    };
    const Case cases[] = {
        {"unknown name: put back all the same", "NoSuchSkin", "NoSuchSkin"},
        {"empty name: not applied", "", "Coffee"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<TApplied> applied = run(c.skin, true, true, [](TColorSchemeFrm& d) {
            // A skin that is not in the list leaves the box without a selection instead of falling
            // back to the first entry.
            EXPECT_EQ(d.skinCombo->currentIndex(), -1);
            pick(d, "Coffee");
            d.reject();
        });
        // With the empty name the native style comes back but the skin does not: the controller
        // still holds Coffee from the preview, giving {Coffee, true, false}.
        EXPECT_EQ(applied, (QList<TApplied>{{"Coffee", false, false}, {c.restored, true, false}}));
    }
}

} // namespace

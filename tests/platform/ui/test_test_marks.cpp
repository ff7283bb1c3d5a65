// The marks the program writes on stderr for programs that watch it from
// outside: a mark is written, once, after the paint it follows, and only when
// MORVANTA_TEST_MARKS lists its name; otherwise nothing is written.
#include "platform/ui/TestMarks.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

namespace {

// Sets MORVANTA_TEST_MARKS (or removes it) for one case and puts back what it was.
class MarksVariable
{
public:
    explicit MarksVariable(const std::optional<QByteArray>& value)
        : m_had(qEnvironmentVariableIsSet(Name)), m_old(qgetenv(Name))
    {
        if (value)
            qputenv(Name, *value);
        else
            qunsetenv(Name);
    }
    ~MarksVariable()
    {
        if (m_had)
            qputenv(Name, m_old);
        else
            qunsetenv(Name);
    }

private:
    static constexpr const char* Name = "MORVANTA_TEST_MARKS";
    bool m_had;
    QByteArray m_old;
};

// What the widget's next paints (two of them) write on stderr with the mark
// asked for after its next paint.
std::string stderrOfTwoPaints(const char* mark)
{
    QLabel label(QStringLiteral("Found 3 record(s)"));
    label.resize(200, 30);
    label.show();
    QApplication::processEvents();
    testing::internal::CaptureStderr();
    testmarks::AfterNextPaint(&label, mark);
    for (int paint = 0; paint < 2; ++paint) {
        label.repaint();
        QApplication::processEvents(); // the mark follows the paint's return
    }
    std::fflush(stderr);
    return testing::internal::GetCapturedStderr();
}

TEST(TestMarks, AMarkIsWrittenOnceAfterThePaintOnlyWhenItsNameIsListed)
{
    struct Case
    {
        const char* what;
        std::optional<QByteArray> listed; // nullopt: the variable is not set
        bool written;
    };
    const Case cases[] = {
        {"not set", std::nullopt, false},
        {"set but empty", QByteArray(), false},
        {"listed alone", "find results painted", true},
        {"listed among others, spaced", "records grid painted, find results painted ,x", true},
        {"only other names", "records grid painted,note preview painted", false},
        {"only the start of the name", "find results", false},
        {"the name with more", "find results painted twice", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MarksVariable variable(c.listed);
        EXPECT_EQ(testmarks::Wanted("find results painted"), c.written);
        EXPECT_EQ(stderrOfTwoPaints("find results painted"), c.written ? "find results painted\n" : "");
    }
}

TEST(TestMarks, AWrittenMarkWaitsForTheEventBeingHandledToReturn)
{
    const MarksVariable variable(QByteArray("records grid painted"));
    testing::internal::CaptureStderr();
    testmarks::Write("records grid painted");
    std::fflush(stderr);
    const std::string before = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    QApplication::processEvents();
    std::fflush(stderr);
    EXPECT_EQ(before, "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "records grid painted\n");
}

} // namespace

/*
 * Checks, through the process environment, that request() sets an unset variable to "none" and
 * that keepFromChildren() then takes it out again, while a value that was there beforehand
 * survives both calls. The tests call request() first and keepFromChildren() after it, and a
 * SavedVariable made before either restores the value the test program had.
 */
#include "platform/linux/RasterWindows.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The variable as it was, put back when the test ends.
class SavedVariable {
public:
    SavedVariable()
        : m_value(qEnvironmentVariableIsSet(RasterWindows::kVariable) ? std::optional(qgetenv(RasterWindows::kVariable))
                                                                      : std::nullopt)
    {
    }
    ~SavedVariable()
    {
        // Unset and set-but-empty are different states, so an empty optional removes the variable
        // instead of writing an empty value.
        if (m_value) {
            qputenv(RasterWindows::kVariable, *m_value);
        } else {
            qunsetenv(RasterWindows::kVariable);
        }
    }

private:
    std::optional<QByteArray> m_value;
};

} // namespace

TEST(RasterWindowsTest, TheApplicationDrawsWithoutOpenGlButItsChildrenDoNotInheritThat)
{
    const SavedVariable saved;
    qunsetenv(RasterWindows::kVariable);

    RasterWindows::request();
    EXPECT_EQ(qgetenv(RasterWindows::kVariable), QByteArrayLiteral("none"));

    RasterWindows::keepFromChildren();
    EXPECT_FALSE(qEnvironmentVariableIsSet(RasterWindows::kVariable));
}

TEST(RasterWindowsTest, AUsersOwnChoiceIsKeptForTheApplicationAndItsChildren)
{
    const SavedVariable saved;
    qputenv(RasterWindows::kVariable, QByteArrayLiteral("xcb_egl"));

    RasterWindows::request();
    RasterWindows::keepFromChildren();

    EXPECT_EQ(qgetenv(RasterWindows::kVariable), QByteArrayLiteral("xcb_egl"));
}

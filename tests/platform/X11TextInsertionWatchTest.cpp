#include "platform/x11/X11TextInsertionWatch.h"

#include <atspi/atspi.h>
#include <gtest/gtest.h>
#include <initializer_list>

namespace {

struct StatesCase {
    const char* name;
    std::initializer_list<AtspiStateType> states;
    bool takesKeys;
};

// The library answers a state query that failed or ran out of time with "defunct" alone: a busy
// editor's own insertions must still count, or typing waits out its bound for every character.
TEST(X11TextInsertionWatch, CountsInsertionsIntoWhatKeysReachAndWhatCouldNotBeRead)
{
    const StatesCase cases[] = {
        {"editable text", {ATSPI_STATE_EDITABLE, ATSPI_STATE_SHOWING}, true},
        {"a terminal's focused screen", {ATSPI_STATE_FOCUSED, ATSPI_STATE_FOCUSABLE}, true},
        {"a label beside the text", {ATSPI_STATE_SHOWING, ATSPI_STATE_VISIBLE}, false},
        {"no states at all", {}, false},
        {"a query that failed", {ATSPI_STATE_DEFUNCT}, true},
    };
    for (const StatesCase& row : cases) {
        SCOPED_TRACE(row.name);
        AtspiStateSet* states = atspi_state_set_new(nullptr);
        for (AtspiStateType state : row.states) {
            atspi_state_set_add(states, state);
        }
        EXPECT_EQ(X11TextInsertionWatch::takesKeys(states), row.takesKeys);
        g_object_unref(states);
    }
}

} // namespace

/*
 * Checks how the set of picked files is carried over when the list of files changes, and how many
 * files are counted as added and removed.
 */
#include "popup/ContextSelection.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

TEST(ContextSelection, NewFilesArePickedAndUnpickedOnesStayUnpicked)
{
    struct Case {
        const char* name;
        QStringList oldPaths;
        QSet<QString> selected;
        QStringList newPaths;
        QSet<QString> expected;
        qsizetype added;
        qsizetype removed;
    };
    // In the first row a is gone, so its pick goes too; b was known and unpicked, so it stays
    // unpicked; c is new and gets picked.
    const Case cases[] = {
        {"b unpicked, then [b, c]", {"a", "b"}, {"a"}, {"b", "c"}, {"c"}, 1, 1},
        {"first files", {}, {}, {"a", "b"}, {"a", "b"}, 2, 0},
        {"a repeat is picked once", {}, {}, {"a", "a"}, {"a"}, 1, 0},
        {"all gone", {"a"}, {"a"}, {}, {}, 0, 1},
        {"unchanged keeps the picks", {"a", "b"}, {"b"}, {"b", "a"}, {"b"}, 0, 0},
    };
    for (const Case& c : cases) {
        const ContextSelection result = ContextSelection::updated(c.oldPaths, c.selected, c.newPaths);
        EXPECT_EQ(result.selected, c.expected) << c.name;
        EXPECT_EQ(result.added, c.added) << c.name;
        EXPECT_EQ(result.removed, c.removed) << c.name;
    }
}

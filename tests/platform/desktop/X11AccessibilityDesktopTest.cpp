#include "ContextTarget.h"
#include "TypingTarget.h"

#include "platform/x11/X11Accessibility.h"

#include <gtest/gtest.h>

namespace {

struct Focused {
    AccessibleElementPtr element;
    QString role;
};

Focused focusedElementOf(X11Accessibility& accessibility, qint64 pid)
{
    // The target publishes its tree a moment after its window appears.
    AccessibleElementPtr focused;
    waitUntil([&] {
        const AccessibleElementPtr app = accessibility.applicationElement(pid);
        focused = AccessibleElement::element(app->attribute(AccessibleAttribute::focusedElement));
        return focused != nullptr;
    });
    if (!focused) {
        return {};
    }
    return {focused, AccessibleElement::text(focused->attribute(AccessibleAttribute::role)).value_or(QString())};
}

} // namespace

TEST(X11Accessibility, ReadsTheFocusedFieldsOfAnotherApplication)
{
    X11Accessibility accessibility;
    ASSERT_TRUE(accessibility.isTrusted()) << "the test display switches the accessibility bus on";

    struct Case {
        const char* focus;
        QString role;
        QString value;
        QString title;
        QString description;
    };
    const Case cases[] = {
        {"field", AccessibleRole::textField, QStringLiteral("hello field"), QStringLiteral("Query"),
         QStringLiteral("Search here")},
        {"area", AccessibleRole::textArea, QStringLiteral("first line\nsecond line"), QStringLiteral("Notes"),
         QString()},
    };
    for (const Case& c : cases) {
        ContextTarget target({QStringLiteral("--focus"), QString::fromLatin1(c.focus), QStringLiteral("--caption"),
                              QStringLiteral("Form target")});
        ASSERT_TRUE(target.start());
        const Focused focused = focusedElementOf(accessibility, target.processIdentifier());
        ASSERT_TRUE(focused.element) << c.focus;
        EXPECT_EQ(focused.role, c.role) << c.focus;
        EXPECT_EQ(AccessibleElement::text(focused.element->attribute(AccessibleAttribute::value)), c.value);
        EXPECT_EQ(AccessibleElement::text(focused.element->attribute(AccessibleAttribute::title)), c.title);
        // Qt publishes a field's placeholder as its description, where no other is set.
        EXPECT_EQ(AccessibleElement::text(focused.element->attribute(AccessibleAttribute::description)), c.description);

        const AccessibleElementPtr app = accessibility.applicationElement(target.processIdentifier());
        const auto window = AccessibleElement::element(app->attribute(AccessibleAttribute::focusedWindow));
        ASSERT_TRUE(window);
        EXPECT_EQ(AccessibleElement::text(window->attribute(AccessibleAttribute::title)),
                  QStringLiteral("Form target"));
    }
}

TEST(X11Accessibility, NeverReadsAPasswordFieldsText)
{
    X11Accessibility accessibility;
    ContextTarget target({QStringLiteral("--focus"), QStringLiteral("password"), QStringLiteral("--select-all")});
    ASSERT_TRUE(target.start());

    const Focused focused = focusedElementOf(accessibility, target.processIdentifier());
    ASSERT_TRUE(focused.element);
    EXPECT_EQ(focused.role, AccessibleRole::secureTextField);
    EXPECT_FALSE(AccessibleElement::text(focused.element->attribute(AccessibleAttribute::value)));
    EXPECT_FALSE(AccessibleElement::text(focused.element->attribute(AccessibleAttribute::selectedText)));
}

TEST(X11Accessibility, SelectedTextOfTheFocusedField)
{
    X11Accessibility accessibility;
    ContextTarget target({QStringLiteral("--focus"), QStringLiteral("area"), QStringLiteral("--select-all")});
    ASSERT_TRUE(target.start());

    const Focused focused = focusedElementOf(accessibility, target.processIdentifier());
    ASSERT_TRUE(focused.element);
    EXPECT_EQ(AccessibleElement::text(focused.element->attribute(AccessibleAttribute::selectedText)),
              QStringLiteral("first line\nsecond line"));
}

TEST(X11Accessibility, AnElementWithCountlessChildrenIsReadInPart)
{
    X11Accessibility accessibility;
    ContextTarget target({QStringLiteral("--focus"), QStringLiteral("field"), QStringLiteral("--cell-sheet")});
    ASSERT_TRUE(target.start());

    // The sheet comes before the field, so a search for the focus meets it first.
    const Focused focused = focusedElementOf(accessibility, target.processIdentifier());
    ASSERT_TRUE(focused.element);
    EXPECT_EQ(focused.role, AccessibleRole::textField);

    const AccessibleElementPtr app = accessibility.applicationElement(target.processIdentifier());
    const auto window = AccessibleElement::element(app->attribute(AccessibleAttribute::focusedWindow));
    ASSERT_TRUE(window);
    const auto parts = AccessibleElement::elements(window->attribute(AccessibleAttribute::children));
    ASSERT_TRUE(parts && !parts->isEmpty() && parts->first());
    EXPECT_TRUE(AccessibleElement::elements(parts->first()->attribute(AccessibleAttribute::children)));
}

TEST(X11Accessibility, AProcessWithoutATreeFailsEveryRead)
{
    X11Accessibility accessibility;
    const AccessibleElementPtr app = accessibility.applicationElement(999999);
    const AccessibleValue window = app->attribute(AccessibleAttribute::focusedWindow);
    ASSERT_TRUE(std::holds_alternative<AccessibleError>(window));
    EXPECT_FALSE(std::get<AccessibleError>(window).message.isEmpty());
}

#pragma once

#include <gtest/gtest.h>

// Every desktop test shares one display. A key or button a test leaves down turns every later
// test's typing and clicks into chords, a key left typing another character types it in every
// later test, and a window manager gone leaves every later window without focus: one fault then
// fails dozens of tests that have nothing to do with it. After each test this fails the test that
// left the display so, by name, lets go of the keys and buttons and gives the keys back what they
// typed.
// It acts only on the display the tests' own script made, never on a developer's desktop.
class TestDisplayCheck : public ::testing::EmptyTestEventListener {
public:
    // Registers the check with GoogleTest when this process runs on the test display.
    static void installForEveryTest();

    void OnTestEnd(const ::testing::TestInfo& test) override;
};

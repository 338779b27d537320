#pragma once

// The application's windows are drawn by the processor, as widgets are anyway. A window that
// shows a video (the tutorial's clips) would otherwise load the display's OpenGL driver, and with
// it, where the machine has no graphics card, a whole shader compiler: over 100 MB of libraries
// and state that stay in the process for as long as it runs, long after the clip was closed. The
// clips are small; the processor paints them without trouble.
class RasterWindows {
public:
    // Before the application object is made, which reads it. A setting the user made is kept.
    static void request();

    // Once the application object is made: the programs we start (the web engine's helper draws
    // through OpenGL) do not inherit what request() set.
    static void keepFromChildren();

    static constexpr const char* kVariable = "QT_XCB_GL_INTEGRATION";
};

#include "RasterWindows.h"

#include <QByteArray>
#include <QOpenGLContext>
#include <QtGlobal>

namespace {

bool& requested()
{
    static bool set = false;
    return set;
}

} // namespace

void RasterWindows::request()
{
    if (qEnvironmentVariableIsSet(kVariable)) {
        return;
    }
    qputenv(kVariable, QByteArrayLiteral("none"));
    requested() = true;
}

void RasterWindows::keepFromChildren()
{
    if (requested()) {
        // The display's connection reads the setting at the first question about OpenGL, not
        // when it is made: asked now, before the setting goes.
        QOpenGLContext::supportsThreadedOpenGL();
        qunsetenv(kVariable);
        requested() = false;
    }
}

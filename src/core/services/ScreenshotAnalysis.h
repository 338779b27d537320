#pragma once

#include "core/Session.h"

#include <QString>

// The backend's answer to a capture upload: the capture's session as it is after the analysis,
// and the backend's identifier of the analysis.
struct ScreenshotAnalysis {
    Session session;
    QString requestId;
};

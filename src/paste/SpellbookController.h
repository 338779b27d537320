#pragma once

#include <QObject>

// The hint popup's controller as the spell list sees it: a cast from the list first closes the
// large preview and the popup the list sits in. The list holds it weakly; once it is gone a cast
// closes nothing.
class SpellbookController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void closeLargePreview() = 0;
    // Starts closing the popup; the cast does not wait for it.
    virtual void closePopup() = 0;
};

#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

// The hint popup's controller as the spell list sees it: a cast from the list first closes the
// large preview and the popup the list sits in. The list holds it weakly; once it is gone a cast
// closes nothing.
class SpellbookController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void closeLargePreview() = 0;
    // Closes the popup and waits (bounded) until the window it served has the keyboard again, as
    // the popup's own pastes do; false, with the user told, when that window did not come back.
    virtual QCoro::Task<bool> closePopupForPaste() = 0;
};

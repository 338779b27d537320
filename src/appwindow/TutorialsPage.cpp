/*
 * Extends the web application's address and gives the hand-off page its file name and failure
 * texts.
 */
#include "TutorialsPage.h"

#include "platform/PageHandOff.h"

void TutorialsPage::open(PageHandOff& handOff, const QUrl& webapp)
{
    QUrl page = webapp;
    // Added to the existing path: "/app" becomes "/app/tutorials".
    page.setPath(page.path() + QStringLiteral("/tutorials"));
    handOff.openPageWithPostForm(
        page.toString(), fileName,
        PageHandOff::Texts{
            .urlFailure = {}, .writeFailure = QStringLiteral("Failed to create tutorials redirect: "), .opened = {}});
}

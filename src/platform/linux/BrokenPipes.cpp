#include "BrokenPipes.h"

#include <csignal>

namespace {

void ignoreSignal(int) {}

} // namespace

// A handler, not SIG_IGN: an ignored signal stays ignored across exec, a handled one does not, so
// shell pipelines in the programs started from here keep ending as they should.
void BrokenPipes::survive()
{
    struct sigaction action {};
    action.sa_handler = ignoreSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &action, nullptr);
}

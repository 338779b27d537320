#pragma once

#include <QNetworkAccessManager>
#include <memory>

// The one network access manager of the process, on the main thread: every backend call and
// analytics event goes through it. Loopback hosts (the stand-in backend, tests) are reached
// without a proxy; other hosts use the system's proxy settings.
namespace NetworkSession {

QNetworkAccessManager& shared();

// A manager set up like the shared one, for tests.
std::unique_ptr<QNetworkAccessManager> make();

} // namespace NetworkSession

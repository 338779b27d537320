#include "UnwrittenPipe.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Far longer than a reading of what names the pipe takes.
constexpr auto kBound = 1s;

} // namespace

UnwrittenPipe::UnwrittenPipe()
    : m_previousFolder(QDir::currentPath())
{
    ::mkfifo(QFile::encodeName(path()).constData(), 0600);
    QDir::setCurrent(m_folder.path());
}

UnwrittenPipe::~UnwrittenPipe()
{
    QDir::setCurrent(m_previousFolder);
}

bool UnwrittenPipe::endsInTime(const std::function<void()>& read)
{
    std::atomic<bool> done = false;
    std::atomic<bool> letGo = false;
    std::thread watch([&] {
        const auto bound = std::chrono::steady_clock::now() + kBound;
        while (!done && std::chrono::steady_clock::now() < bound) {
            std::this_thread::sleep_for(5ms);
        }
        while (!done) {
            // Fails while no reader waits; a reader that waits sees the end of the pipe.
            const int writer = ::open(QFile::encodeName(path()).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) {
                letGo = true;
                ::close(writer);
            }
            std::this_thread::sleep_for(5ms);
        }
    });
    read();
    done = true;
    watch.join();
    return !letGo;
}

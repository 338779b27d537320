#pragma once

#include <QFuture>
#include <QRect>
#include <QTimer>
#include <chrono>
#include <cstddef>
#include <optional>
#include <xcb/shm.h>
#include <xcb/xcb.h>

// Pixels fetched from the X server through a shared-memory segment (MIT-SHM) instead of the
// socket. A whole-window image is megabytes: through the socket it is copied several times and
// travels in many small writes, each one waiting for both processes to be scheduled, which on a
// busy machine took hundreds of milliseconds. The segment is kept while captures follow one
// another (the two captures of a paste, the frames of a scrolled capture) and given back after a
// pause, so an idle application holds none.
class X11SharedImage {
public:
    struct Pixels {
        const uchar* data = nullptr;
        std::size_t length = 0;
        uint8_t depth = 0;
    };

    // A fetch asked for and not answered yet.
    struct Request {
        xcb_shm_get_image_cookie_t cookie{};
        int half = 0;
    };

    static constexpr std::chrono::milliseconds kKeptFor{3000};
    // The most a segment holds; larger areas are fetched in bands of rows, each into one half of
    // it, so that the server fills one half while the other is read. The server pays a fault
    // for each page of a fresh segment the first time it writes there, and on a loaded virtual
    // machine a whole screen's worth of them held up the capture that followed a shortcut's press.
    static constexpr std::size_t kMostBytes = std::size_t(2) << 20;

    // Rows of `width` pixels one fetch takes at most (half a segment): at least one.
    static int rowsPerFetch(int width);

    explicit X11SharedImage(xcb_connection_t* connection);
    ~X11SharedImage();
    X11SharedImage(const X11SharedImage&) = delete;
    X11SharedImage& operator=(const X11SharedImage&) = delete;

    // Asks for the Z-format pixels of `area` of `drawable` into half `half` (0 or 1) of a segment
    // whose halves hold `halfBytes` each (at most half of kMostBytes); none when the server cannot
    // share memory with us (a remote display, no extension). Every request is answered with
    // pixels(), in the order they were made.
    std::optional<Request> request(xcb_drawable_t drawable, const QRect& area, int half, std::size_t halfBytes);
    // The pixels a request asked for, valid until its half is asked for again; none when the
    // request failed.
    std::optional<Pixels> pixels(const Request& request);

    // Starts making a segment of `bytes` on a worker, for the fetch that follows. The worker also
    // has the server fetch `warmArea` of `warmFrom` into it once: the server's side of a fresh
    // segment is paged in only as it writes to it, which took the first fetch tens of
    // milliseconds. Then it reads every page once on our side, for the same reason.
    void prepare(std::size_t bytes, xcb_drawable_t warmFrom, const QRect& warmArea);

    bool hasSegment() const { return m_memory != nullptr; }

private:
    // Memory of a segment not in use yet.
    struct Memory {
        int id = -1;
        void* data = nullptr;
        std::size_t size = 0;
        // Set once the server has attached it.
        uint32_t segment = 0;
    };

    static std::optional<Memory> makeMemory(std::size_t bytes);
    static std::optional<Memory> makeWarmMemory(xcb_connection_t* connection, std::size_t bytes,
                                                xcb_drawable_t warmFrom, const QRect& warmArea);
    void discard(const Memory& memory);
    bool reserve(std::size_t bytes);
    std::optional<Memory> preparedMemory(std::size_t bytes);
    void adopt(const Memory& memory);
    void release();
    void dropPrepared();

    xcb_connection_t* m_connection;
    bool m_available = false;
    uint32_t m_segment = 0;
    void* m_memory = nullptr;
    std::size_t m_size = 0;
    std::size_t m_halfBytes = 0;
    QFuture<std::optional<Memory>> m_prepared;
    QTimer m_release;
};

#include "X11SharedImage.h"

#include "XcbReply.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>
#include <xcb/shm.h>

X11SharedImage::X11SharedImage(xcb_connection_t* connection)
    : m_connection(connection)
{
    m_release.setSingleShot(true);
    m_release.setInterval(kKeptFor);
    QObject::connect(&m_release, &QTimer::timeout, [this] {
        release();
        dropPrepared();
    });
    const xcb_query_extension_reply_t* extension =
        m_connection ? xcb_get_extension_data(m_connection, &xcb_shm_id) : nullptr;
    if (extension && extension->present) {
        XcbReply<xcb_shm_query_version_reply_t> version(
            xcb_shm_query_version_reply(m_connection, xcb_shm_query_version(m_connection), nullptr));
        m_available = version != nullptr;
    }
}

X11SharedImage::~X11SharedImage()
{
    release();
    dropPrepared();
}

int X11SharedImage::rowsPerFetch(int width)
{
    return int(std::max<std::size_t>(1, kMostBytes / 2 / (std::size_t(std::max(width, 1)) * 4)));
}

void X11SharedImage::prepare(std::size_t bytes, xcb_drawable_t warmFrom, const QRect& warmArea)
{
    if (!m_available) {
        return;
    }
    m_release.start();
    if ((m_memory && m_size >= bytes) || m_prepared.isValid()) {
        return;
    }
    m_prepared = QtConcurrent::run(makeWarmMemory, m_connection, bytes, warmFrom, warmArea);
}

std::optional<X11SharedImage::Request> X11SharedImage::request(xcb_drawable_t drawable, const QRect& area, int half,
                                                               std::size_t halfBytes)
{
    if (!m_available || (half != 0 && half != 1) || !reserve(2 * halfBytes)) {
        return std::nullopt;
    }
    m_halfBytes = halfBytes;
    m_release.start();
    const auto cookie = xcb_shm_get_image(
        m_connection, drawable, int16_t(area.x()), int16_t(area.y()), uint16_t(area.width()), uint16_t(area.height()),
        ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, m_segment, uint32_t(std::size_t(half) * halfBytes));
    return Request{cookie, half};
}

std::optional<X11SharedImage::Pixels> X11SharedImage::pixels(const Request& request)
{
    XcbReply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(m_connection, request.cookie, nullptr));
    if (!reply || !m_memory || reply->size > m_halfBytes) {
        return std::nullopt;
    }
    return Pixels{static_cast<const uchar*>(m_memory) + std::size_t(request.half) * m_halfBytes, reply->size,
                  reply->depth};
}

std::optional<X11SharedImage::Memory> X11SharedImage::makeMemory(std::size_t bytes)
{
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) {
        return std::nullopt;
    }
    void* data = shmat(id, nullptr, 0);
    if (data == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return std::nullopt;
    }
    // Page faults cost dearly on virtual machines: the pages are made present in one call rather
    // than one fault at a time while the pixels are copied out.
    madvise(data, bytes, MADV_POPULATE_WRITE);
    return Memory{id, data, bytes};
}

// Runs on a worker: xcb takes requests from any thread, and the fetch's reply is only waited for.
std::optional<X11SharedImage::Memory> X11SharedImage::makeWarmMemory(xcb_connection_t* connection, std::size_t bytes,
                                                                     xcb_drawable_t warmFrom, const QRect& warmArea)
{
    std::optional<Memory> memory = makeMemory(bytes);
    if (!memory) {
        return std::nullopt;
    }
    const uint32_t segment = xcb_generate_id(connection);
    XcbReply<xcb_generic_error_t> error(
        xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, uint32_t(memory->id), 0)));
    if (error) {
        // Left to the fetch, which finds out that the server cannot reach our memory.
        return memory;
    }
    // Marked for removal at once: the segment goes when both sides have let go, even after a crash.
    shmctl(memory->id, IPC_RMID, nullptr);
    memory->segment = segment;
    const QRect area = std::size_t(warmArea.width()) * std::size_t(warmArea.height()) * 4 <= bytes ? warmArea : QRect();
    if (!area.isEmpty()) {
        XcbReply<xcb_shm_get_image_reply_t> warmed(xcb_shm_get_image_reply(
            connection,
            xcb_shm_get_image(connection, warmFrom, int16_t(area.x()), int16_t(area.y()), uint16_t(area.width()),
                              uint16_t(area.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment, 0),
            nullptr));
    }
    // On a virtual machine the first access to each page through our own mapping may still trap
    // to the hypervisor, present or not: about 10 ms for a whole screen, paid here rather than in
    // the copy out of the first capture. Only after the server's fetch, which the shortcut's
    // release may already be waiting for.
    const auto* pages = static_cast<const volatile uchar*>(memory->data);
    const auto pageSize = std::size_t(sysconf(_SC_PAGESIZE));
    for (std::size_t offset = 0; offset < bytes; offset += pageSize) {
        (void)pages[offset];
    }
    return memory;
}

void X11SharedImage::discard(const Memory& memory)
{
    if (memory.segment != 0) {
        xcb_shm_detach(m_connection, memory.segment);
        xcb_flush(m_connection);
    }
    shmdt(memory.data);
    shmctl(memory.id, IPC_RMID, nullptr);
}

// The prepared memory when it is large enough; waits for it if it is still being made, which is
// no longer than making it here would take.
std::optional<X11SharedImage::Memory> X11SharedImage::preparedMemory(std::size_t bytes)
{
    if (!m_prepared.isValid()) {
        return std::nullopt;
    }
    const std::optional<Memory> memory = m_prepared.result();
    m_prepared = QFuture<std::optional<Memory>>();
    if (memory && memory->size < bytes) {
        discard(*memory);
        return std::nullopt;
    }
    return memory;
}

bool X11SharedImage::reserve(std::size_t bytes)
{
    if (m_memory && m_size >= bytes) {
        return true;
    }
    release();
    std::optional<Memory> memory = preparedMemory(bytes);
    if (!memory) {
        memory = makeMemory(bytes);
    }
    if (!memory) {
        return false;
    }
    if (memory->segment != 0) {
        adopt(*memory);
        return true;
    }
    const uint32_t segment = xcb_generate_id(m_connection);
    XcbReply<xcb_generic_error_t> error(
        xcb_request_check(m_connection, xcb_shm_attach_checked(m_connection, segment, uint32_t(memory->id), 0)));
    // Marked for removal at once: the segment goes when both sides have let go, even after a crash.
    shmctl(memory->id, IPC_RMID, nullptr);
    if (error) {
        // The server cannot reach our memory (another machine, another namespace): the socket it is.
        shmdt(memory->data);
        m_available = false;
        return false;
    }
    memory->segment = segment;
    adopt(*memory);
    return true;
}

void X11SharedImage::adopt(const Memory& memory)
{
    m_segment = memory.segment;
    m_memory = memory.data;
    m_size = memory.size;
}

void X11SharedImage::release()
{
    m_release.stop();
    if (!m_memory) {
        return;
    }
    xcb_shm_detach(m_connection, m_segment);
    xcb_flush(m_connection);
    shmdt(m_memory);
    m_memory = nullptr;
    m_size = 0;
}

// Memory still being made is waited for (it was begun seconds ago, or the application ends): the
// server may hold it already, and only this connection can let it go.
void X11SharedImage::dropPrepared()
{
    if (!m_prepared.isValid()) {
        return;
    }
    const std::optional<Memory> memory = m_prepared.result();
    m_prepared = QFuture<std::optional<Memory>>();
    if (memory) {
        discard(*memory);
    }
}

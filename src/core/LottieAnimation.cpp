/*
 * Loads rlottie's C functions at run time and wraps one parsed animation in an object that renders
 * frames into images. fromFile() first checks that the library is there, then parses the file and
 * lets the constructor read size, frame count and rate; unusable values are turned away before a
 * caller sees the object. The function table is filled once and shared by all animations, so a
 * failed load is remembered and not tried again while the process runs.
 */
#include "LottieAnimation.h"

#include <QFile>
#include <QLibrary>
#include <algorithm>
#include <cstdint>

namespace {

// The part of rlottie's C interface the animation uses, resolved at run time.
struct RlottieLibrary {
    using FromFile = Lottie_Animation_S* (*)(const char*);
    using Destroy = void (*)(Lottie_Animation_S*);
    using GetSize = void (*)(const Lottie_Animation_S*, size_t*, size_t*);
    using GetTotalFrame = size_t (*)(const Lottie_Animation_S*);
    using GetFrameRate = double (*)(const Lottie_Animation_S*);
    using Render = void (*)(Lottie_Animation_S*, size_t, uint32_t*, size_t, size_t, size_t);

    FromFile fromFile = nullptr;
    Destroy destroy = nullptr;
    GetSize getSize = nullptr;
    GetTotalFrame getTotalFrame = nullptr;
    GetFrameRate getFrameRate = nullptr;
    Render render = nullptr;
    QString error;

    // Once fromFile() has seen this hold, the other methods call through the pointers without null
    // checks.
    bool isLoaded() const { return fromFile && destroy && getSize && getTotalFrame && getFrameRate && render; }

    static const RlottieLibrary& shared()
    {
        static const RlottieLibrary library = load();
        return library;
    }

    static RlottieLibrary load()
    {
        RlottieLibrary symbols;
        // Debian names the library after its version "0-1"; other builds use the plain name.
        QLibrary library(QStringLiteral("rlottie"), QStringLiteral("0-1"));
        // When both names fail, the error kept is the one for the second, plain name.
        if (!library.load()) {
            library.setFileNameAndVersion(QStringLiteral("rlottie"), QString());
            if (!library.load()) {
                symbols.error = library.errorString();
                return symbols;
            }
        }
        // The pointers stay valid after `library` goes out of scope, because QLibrary's destructor
        // does not unload.
        symbols.fromFile = reinterpret_cast<FromFile>(library.resolve("lottie_animation_from_file"));
        symbols.destroy = reinterpret_cast<Destroy>(library.resolve("lottie_animation_destroy"));
        symbols.getSize = reinterpret_cast<GetSize>(library.resolve("lottie_animation_get_size"));
        symbols.getTotalFrame = reinterpret_cast<GetTotalFrame>(library.resolve("lottie_animation_get_totalframe"));
        symbols.getFrameRate = reinterpret_cast<GetFrameRate>(library.resolve("lottie_animation_get_framerate"));
        symbols.render = reinterpret_cast<Render>(library.resolve("lottie_animation_render"));
        if (!symbols.isLoaded()) {
            symbols.error = QStringLiteral("rlottie lacks a function of its C interface");
        }
        return symbols;
    }
};

} // namespace

std::shared_ptr<LottieAnimation> LottieAnimation::fromFile(const QString& path, QString* error)
{
    const RlottieLibrary& library = RlottieLibrary::shared();
    if (!library.isLoaded()) {
        if (error) {
            *error = library.error;
        }
        return nullptr;
    }
    Lottie_Animation_S* animation = library.fromFile(QFile::encodeName(path).constData());
    if (!animation) {
        if (error) {
            *error = QStringLiteral("not a Lottie animation");
        }
        return nullptr;
    }
    // The object owns the handle before the checks, so the early return below also destroys it.
    // The private constructor rules out std::make_shared.
    std::shared_ptr<LottieAnimation> loaded(new LottieAnimation(animation));
    // The negated comparison refuses a NaN frame rate too; frame() needs at least one frame for
    // its clamp.
    if (loaded->m_size.isEmpty() || loaded->m_frameCount <= 0 || !(loaded->m_frameRate > 0)) {
        if (error) {
            *error = QStringLiteral("an animation without size, frames or frame rate");
        }
        return nullptr;
    }
    return loaded;
}

LottieAnimation::LottieAnimation(Lottie_Animation_S* animation)
    : m_animation(animation)
{
    const RlottieLibrary& library = RlottieLibrary::shared();
    size_t width = 0;
    size_t height = 0;
    library.getSize(animation, &width, &height);
    // Capped while still size_t, so the narrowing to int cannot overflow: a width of 20000 is
    // stored as 16384.
    m_size = QSize(int(std::min<size_t>(width, 1 << 14)), int(std::min<size_t>(height, 1 << 14)));
    m_frameCount = int(std::min<size_t>(library.getTotalFrame(animation), 1 << 20));
    m_frameRate = library.getFrameRate(animation);
}

LottieAnimation::~LottieAnimation()
{
    RlottieLibrary::shared().destroy(m_animation);
}

QImage LottieAnimation::frame(int index, const QSize& size) const
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Null for an empty size or when the memory cannot be had; there are then no pixels to render
    // into.
    if (image.isNull()) {
        return image;
    }
    // A new QImage starts with uninitialised pixels.
    image.fill(Qt::transparent);
    // With 60 frames, index 75 draws frame 59 and -1 draws frame 0.
    const int frame = std::clamp(index, 0, m_frameCount - 1);
    RlottieLibrary::shared().render(m_animation, size_t(frame), reinterpret_cast<uint32_t*>(image.bits()),
                                    size_t(image.width()), size_t(image.height()), size_t(image.bytesPerLine()));
    return image;
}

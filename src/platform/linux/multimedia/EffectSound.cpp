#include "EffectSound.h"

#include "platform/linux/MultimediaSoundModule.h"

#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

extern "C" Q_DECL_EXPORT Sound* quorbelle_make_sound()
{
    return new EffectSound();
}

void EffectSound::play(const QString& path)
{
    if (path.isEmpty()) {
        return;
    }
    // One effect per sound, so that quick sounds overlap; each goes when it is done or cannot play,
    // and at the latest once no shipped sound could still be playing.
    auto* effect = new QSoundEffect(this);
    connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
        if (effect->status() == QSoundEffect::Ready) {
            effect->play();
        } else if (effect->status() == QSoundEffect::Error) {
            effect->deleteLater();
        }
    });
    connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
        if (!effect->isPlaying()) {
            effect->deleteLater();
        }
    });
    QTimer::singleShot(kLongestPlay, effect, &QObject::deleteLater);
    effect->setSource(QUrl::fromLocalFile(path));
}

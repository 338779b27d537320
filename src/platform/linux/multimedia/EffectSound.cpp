#include "EffectSound.h"

#include "platform/linux/MultimediaSoundModule.h"

#include <QSoundEffect>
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
    // One effect per sound, so that quick sounds overlap; each deletes itself when done.
    auto* effect = new QSoundEffect();
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
        if (effect->status() == QSoundEffect::Ready) {
            effect->play();
        } else if (effect->status() == QSoundEffect::Error) {
            effect->deleteLater();
        }
    });
    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
        if (!effect->isPlaying()) {
            effect->deleteLater();
        }
    });
    effect->setSource(QUrl::fromLocalFile(path));
}

#pragma once

class Sound;

// The entry point of the module that holds the Qt Multimedia player (linux/multimedia/): a new
// player, owned by the caller.
#define MULTIMEDIA_SOUND_MODULE_FILE "quorbelle-multimedia-sound.so"
#define MAKE_SOUND_SYMBOL "quorbelle_make_sound"
using MakeSoundFunction = Sound* (*)();

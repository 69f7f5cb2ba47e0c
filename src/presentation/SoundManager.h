#pragma once
// Background music and the six sound effects, each on its own source, under the player's settings.
#include <vector>

#include "model/Enums.h"
#include "platform/Audio.h"
#include "platform/Component.h"

namespace hh {

class SoundManager : public Component {
 public:
  using Component::Component;

  // Set up by the scene.
  AudioSource* BGM = nullptr;
  AudioSource* SFX = nullptr;
  std::vector<const AudioClip*> BGMMusics;
  const AudioClip* FailCase = nullptr;
  const AudioClip* IslandSinking = nullptr;
  const AudioClip* IslandSinkingWarning = nullptr;
  const AudioClip* Replace = nullptr;
  const AudioClip* ThrowSimit = nullptr;
  const AudioClip* WinCase = nullptr;

  bool SfxEnabled = true;
  bool MusicEnabled = true;

  // Throws std::out_of_range for an index outside BGMMusics (the scene holds at least three).
  void ChangeBGMMusic(int BGMMusicsListIndex);
  void UseSFX(SFXEnum whichEnum);
  void MusicEnabledControl(bool musicEnabled);

  const AudioClip* ClipOf(SFXEnum whichEnum) const;
};

}  // namespace hh

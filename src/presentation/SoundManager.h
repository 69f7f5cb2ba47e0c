#pragma once
// Background music and the six sound effects, each on its own source, under the player's settings.
#include <vector>

#include "model/Enums.h"
#include "platform/core/Component.h"
#include "platform/media/Audio.h"

namespace hh {

class SoundManager : public Component {
 public:
  using Component::Component;

  // Set up by the scene.
  SoundChannel* BGM = nullptr;
  SoundChannel* SFX = nullptr;
  std::vector<const Sound*> BGMMusics;
  const Sound* FailCase = nullptr;
  const Sound* IslandSinking = nullptr;
  const Sound* IslandSinkingWarning = nullptr;
  const Sound* Replace = nullptr;
  const Sound* ThrowSimit = nullptr;
  const Sound* WinCase = nullptr;

  bool SfxEnabled = true;
  bool MusicEnabled = true;

  // Throws std::out_of_range for an index outside BGMMusics (the scene holds at least three).
  void ChangeBGMMusic(int BGMMusicsListIndex);
  void UseSFX(SFXEnum whichEnum);
  void MusicEnabledControl(bool musicEnabled);

  const Sound* ClipOf(SFXEnum whichEnum) const;
};

}  // namespace hh

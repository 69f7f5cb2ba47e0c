#include "presentation/SoundManager.h"

namespace hh {

void SoundManager::ChangeBGMMusic(int BGMMusicsListIndex) {
  // With music off the source keeps its clip, which plays again when music is switched back on.
  if (!MusicEnabled) return;
  const Sound* track = BGMMusics.at(static_cast<size_t>(BGMMusicsListIndex));
  if (!BGM) return;
  BGM->clip = track;
  BGM->Play();
}

const Sound* SoundManager::ClipOf(SFXEnum whichEnum) const {
  switch (whichEnum) {
    case SFXEnum::FailCase:
      return FailCase;
    case SFXEnum::IslandSinking:
      return IslandSinking;
    case SFXEnum::IslandSinkingWarning:
      return IslandSinkingWarning;
    case SFXEnum::Replace:
      return Replace;
    case SFXEnum::ThrowSimit:
      return ThrowSimit;
    case SFXEnum::WinCase:
      return WinCase;
  }
  return nullptr;
}

// All effects share one source, so a new one cuts off the one still playing.
void SoundManager::UseSFX(SFXEnum whichEnum) {
  if (!SfxEnabled || !SFX) return;
  SFX->clip = ClipOf(whichEnum);
  SFX->Play();
}

void SoundManager::MusicEnabledControl(bool musicEnabled) {
  if (BGM) {
    if (musicEnabled) BGM->Play();
    else BGM->Stop();
  }
  MusicEnabled = musicEnabled;
}

}  // namespace hh

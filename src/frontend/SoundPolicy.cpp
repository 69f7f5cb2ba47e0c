/*
 * Classifies clip names: a prefix marks music, and membership in the synthesizer's name list marks
 * a clip as made.
 */
#include "frontend/SoundPolicy.h"

#include <algorithm>

#include "frontend/SoundSynth.h"

namespace hh::render {

bool IsMusicClip(const std::string& name) { return name.rfind("music_", 0) == 0; }

bool MadeClip(const std::string& name) {
  const std::vector<std::string>& names = SynthesizedClipNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace hh::render

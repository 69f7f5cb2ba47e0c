#pragma once
// The game's music and sound effects, synthesised by the program: three looping music tracks and
// six effects, made from small instruments (plucked strings, mallets, bells, a steel drum, pads,
// soft drums) and a little reverb. Music is rendered round a circle, so every note and echo that
// runs past the end of a track goes on at its start and the loop has no seam.
#include <cstdint>
#include <string>
#include <vector>

namespace hh::render {

constexpr int kSynthRate = 44100;

struct SoundBuffer {
  int sampleRate = kSynthRate;
  std::vector<float> left;
  std::vector<float> right;
  bool loops = false;
  size_t frames() const { return left.size(); }
  float seconds() const { return static_cast<float>(left.size()) / static_cast<float>(sampleRate); }
};

// The clip names of the scene: "music_0".."music_2" and "sfx_<effect>".
const std::vector<std::string>& SynthesizedClipNames();
// The clip of that name; an empty buffer for a name the game does not use.
SoundBuffer SynthesizeClip(const std::string& name);
// The clip as interleaved 16-bit stereo samples; the float channels are let go as it goes.
std::vector<int16_t> ToPcm16(SoundBuffer buffer);
// The clip as a 16-bit stereo WAV file in memory.
std::vector<uint8_t> EncodeWav(const SoundBuffer& buffer);
std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& interleaved, int sampleRate);

}  // namespace hh::render

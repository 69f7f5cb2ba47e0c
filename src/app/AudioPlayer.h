#pragma once
// Plays the scene's audio sources through SDL_mixer: each source gets its own mixer channel and the
// player follows its play and stop callbacks. One worker thread makes the clips: the short effects
// at start-up, and a music track only when a source asks for it. Only the track that plays is kept;
// the one before it goes when the new one is ready. When a clip waits and plays is the shared rule
// of frontend/SoundPolicy.h.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "frontend/SoundSynth.h"

struct Mix_Chunk;

namespace hh {
class World;
class SoundChannel;
}  // namespace hh

namespace hh::app {

using namespace hh::render;

class AudioPlayer {
 public:
  AudioPlayer() = default;
  ~AudioPlayer();
  AudioPlayer(const AudioPlayer&) = delete;
  AudioPlayer& operator=(const AudioPlayer&) = delete;

  // Opens the audio device and starts making the effects. False (with a reason) when there is no
  // device; the game then runs silent.
  bool Open(std::string& error);
  // Follows every audio source of the world. Call once, after the scene is built.
  void Follow(World& world);
  // Once a frame: picks up finished clips and starts what waited for them.
  void Pump();
  // Pauses or resumes every channel (the window was minimised or lost focus).
  void SetPaused(bool paused);
  bool open() const { return open_; }
  // What the device plays, for the log: "48000 Hz, 2 channels, pulseaudio".
  std::string Describe() const;
  // Nothing asked for is still being made.
  bool ready() const { return effectsMade_ && !musicAsked_; }
  // The mixer channel of a followed source is sounding.
  bool IsSounding(const SoundChannel* source) const;
  // The names of the clips held for the mixer, in name order.
  std::vector<std::string> HeldClips() const;

 private:
  struct Channel {
    SoundChannel* source = nullptr;
    int index = 0;
    bool waiting = false;  // told to play before its clip existed
  };
  struct Clip {
    std::vector<int16_t> samples;  // interleaved, in the mixer's format; empty when the mixer owns a copy
    Mix_Chunk* chunk = nullptr;
  };
  void Started(SoundChannel* source);
  void Stopped(SoundChannel* source);
  void Play(Channel& channel);
  Channel* ChannelOf(SoundChannel* source);
  void Ask(const std::string& music);
  void Work();
  void Keep(const std::string& name, std::vector<int16_t> samples);
  void Drop(const std::string& name);
  void DropMusicBut(const std::string& keep);

  bool open_ = false;
  bool paused_ = false;
  bool effectsMade_ = false;
  bool musicAsked_ = false;   // a track is being made
  std::string asked_;         // the track asked for last
  size_t effectsPending_ = 0;
  bool rawFormat_ = false;    // the device takes our 16-bit stereo at kSynthRate as it is
  std::map<std::string, Clip> clips_;
  std::vector<Channel> channels_;

  // Shared with the worker.
  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::vector<std::string> effectsToMake_;
  std::string musicToMake_;  // the latest track asked for; earlier asks that were not started are dropped
  std::deque<std::pair<std::string, std::vector<int16_t>>> made_;
};

}  // namespace hh::app

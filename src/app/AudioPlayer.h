#pragma once
// Plays the scene's audio sources through SDL_mixer: each source gets its own mixer channel and the
// player follows its play and stop callbacks. The clips are synthesised on a worker thread at
// start-up, so the first frame does not wait for them; a source that starts before its clip is
// ready begins as soon as it is (if it is still playing then).
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/SoundSynth.h"

struct Mix_Chunk;

namespace hh {
class World;
class SoundChannel;
}  // namespace hh

namespace hh::app {

class AudioPlayer {
 public:
  AudioPlayer() = default;
  ~AudioPlayer();
  AudioPlayer(const AudioPlayer&) = delete;
  AudioPlayer& operator=(const AudioPlayer&) = delete;

  // Opens the audio device and starts the synthesis. False (with a reason) when there is no device;
  // the game then runs silent.
  bool Open(std::string& error);
  // Follows every audio source of the world. Call once, after the scene is built.
  void Follow(World& world);
  // Once a frame: picks up finished synthesis and starts what waited for it.
  void Pump();
  // Pauses or resumes every channel (the window was minimised or lost focus).
  void SetPaused(bool paused);
  bool open() const { return open_; }
  bool ready() const { return ready_; }
  // The mixer channel of a followed source is sounding.
  bool IsSounding(const SoundChannel* source) const;

 private:
  struct Channel {
    SoundChannel* source = nullptr;
    int index = 0;
    bool waiting = false;  // told to play before its clip existed
  };
  void Started(SoundChannel* source);
  void Stopped(SoundChannel* source);
  void Play(Channel& channel);
  Channel* ChannelOf(SoundChannel* source);

  bool open_ = false;
  bool ready_ = false;
  bool paused_ = false;
  std::future<std::map<std::string, std::vector<uint8_t>>> synthesis_;
  std::map<std::string, Mix_Chunk*> chunks_;
  std::vector<Channel> channels_;
};

}  // namespace hh::app

#pragma once
// The game's sound in the browser, through the browser's OpenAL: each audio source of the scene gets
// an OpenAL source and follows its play and stop callbacks, as the desktop player does with its
// mixer. The browser lets sound start only after the player has touched the page, so the device
// opens on the first touch, click or key. There are no threads: the clips are synthesised one a
// frame, the music asked for first, then the effects; when a clip waits and plays is the shared
// rule of frontend/SoundPolicy.h.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace hh {
class World;
class SoundChannel;
}  // namespace hh

namespace hh::web {

class WebAudio {
 public:
  WebAudio() = default;
  ~WebAudio();
  WebAudio(const WebAudio&) = delete;
  WebAudio& operator=(const WebAudio&) = delete;

  // Follows every audio source of the world. Call once, after the scene is built.
  void Follow(World& world);
  // From a touch, click or key handler: opens the device (once) and wakes the browser's audio.
  void Unlock();
  // Once a frame: makes the next clip that is wanted and starts what waited for it.
  void Pump();
  // Stops or resumes every source (the page was hidden or shown again).
  void SetPaused(bool paused);
  bool open() const { return device_ != nullptr; }

 private:
  struct Channel {
    SoundChannel* source = nullptr;
    unsigned id = 0;        // OpenAL source; 0 until the device opens
    bool waiting = false;   // told to play before its clip existed
  };
  void Started(SoundChannel* source);
  void Stopped(SoundChannel* source);
  void Play(Channel& channel);
  void Halt(Channel& channel);
  Channel* ChannelOf(SoundChannel* source);
  void Keep(const std::string& name, const std::vector<int16_t>& samples);
  void DropMusicBut(const std::string& keep);

  void* device_ = nullptr;
  void* context_ = nullptr;
  bool paused_ = false;
  std::vector<std::string> toMake_;  // effects still to make
  std::string musicAsked_;           // the track wanted and not made yet
  std::map<std::string, unsigned> buffers_;
  std::vector<Channel> channels_;
};

}  // namespace hh::web

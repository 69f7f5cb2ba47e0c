#pragma once
// Audio in the game core: clips are names the front end turns into sound, and a source plays one
// clip at a time. The core never touches an audio device; each front end's sound player (and the
// recorder in tests) follows the sources through their play and stop callbacks.
#include <deque>
#include <string>
#include <vector>

#include "platform/core/Callback.h"
#include "platform/core/Component.h"

namespace hh {

struct Sound {
  std::string name;
  float length = 0;  // seconds; 0 when unknown (the clip then plays until stopped)
};

class SoundChannel : public Component {
 public:
  explicit SoundChannel(SceneObject* owner);

  const Sound* clip = nullptr;
  bool loop = false;
  float volume = 1.0f;

  // Starts the current clip from its beginning, cutting off whatever this source was playing.
  // Without a clip nothing plays.
  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  // Seconds played of the current clip, in real time (sound goes on while the game is paused).
  float playTime() const { return playTime_; }

  void EveryFrame() override;

  Callback<SoundChannel*> PlayStarted;
  Callback<SoundChannel*> PlayStopped;

 private:
  bool playing_ = false;
  float playTime_ = 0;
};

// Keeps the clips of a scene at stable addresses for the sources and players that point at them.
class SoundBank : public Component {
 public:
  using Component::Component;
  const Sound* Make(const std::string& name, float length = 0);
  const Sound* Find(const std::string& name) const;
  std::deque<Sound> clips;
};

// Follows audio sources and keeps what they were told, for tests and the scenario driver.
class SoundRecorder {
 public:
  struct Event {
    const SoundChannel* source = nullptr;
    bool play = false;  // false: stop
    std::string clip;   // the source's clip at that moment, "" when none
  };

  void Follow(SoundChannel* source);
  // Events of one source, e.g. {"play music_1", "stop music_1"}.
  std::vector<std::string> Of(const SoundChannel* source) const;
  int PlayCount(const SoundChannel* source) const;
  void Clear() { events.clear(); }

  std::vector<Event> events;

 private:
  void Record(SoundChannel* source, bool play);
};

}  // namespace hh

#include "app/AudioPlayer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/world/World.h"
#include "platform/media/Audio.h"
#include "frontend/SoundPolicy.h"

namespace hh::app {

AudioPlayer::~AudioPlayer() {
  if (worker_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
  }
  if (!open_) return;
  Mix_HaltChannel(-1);
  for (auto& [name, clip] : clips_) Mix_FreeChunk(clip.chunk);
  clips_.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioPlayer::Open(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("no audio: ") + SDL_GetError();
    return false;
  }
  if (Mix_OpenAudio(kSynthRate, AUDIO_S16SYS, 2, 1024) != 0) {
    error = std::string("no audio device: ") + Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  open_ = true;
  int rate = 0, channels = 0;
  Uint16 format = 0;
  rawFormat_ = Mix_QuerySpec(&rate, &format, &channels) != 0 && rate == kSynthRate && format == AUDIO_S16SYS &&
               channels == 2;
  for (const std::string& name : SynthesizedClipNames())
    if (!IsMusicClip(name)) effectsToMake_.push_back(name);
  effectsMade_ = effectsToMake_.empty();
  effectsPending_ = effectsToMake_.size();
  worker_ = std::thread([this] { Work(); });
  return true;
}

std::string AudioPlayer::Describe() const {
  if (!open_) return "none";
  int rate = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&rate, &format, &channels);
  const char* driver = SDL_GetCurrentAudioDriver();
  return std::to_string(rate) + " Hz, " + std::to_string(channels) + " channels, " + (driver ? driver : "?");
}

// One clip at a time, the music asked for before the effects: the player hears the track first and
// the freed buffers of one clip serve the next.
void AudioPlayer::Work() {
  for (;;) {
    std::string name;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !musicToMake_.empty() || !effectsToMake_.empty(); });
      if (stopping_) return;
      if (!musicToMake_.empty()) {
        name = std::move(musicToMake_);
        musicToMake_.clear();
      } else {
        name = effectsToMake_.front();
        effectsToMake_.erase(effectsToMake_.begin());
      }
    }
    std::vector<int16_t> samples = ToPcm16(SynthesizeClip(name));
#if defined(__GLIBC__)
    // The float working buffers of a track are several megabytes: give them back now.
    malloc_trim(0);
#endif
    std::lock_guard<std::mutex> lock(mutex_);
    made_.emplace_back(std::move(name), std::move(samples));
  }
}

void AudioPlayer::Ask(const std::string& music) {
  if (clips_.count(music) || (musicAsked_ && asked_ == music)) return;
  asked_ = music;
  musicAsked_ = true;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    musicToMake_ = music;
  }
  wake_.notify_one();
}

void AudioPlayer::Follow(World& world) {
  std::vector<SoundChannel*> sources = world.FindAll<SoundChannel>();
  if (open_) Mix_AllocateChannels(static_cast<int>(sources.size()));
  for (SoundChannel* s : sources) {
    channels_.push_back({s, static_cast<int>(channels_.size()), false});
    s->PlayStarted.Add([this](SoundChannel* src) { Started(src); });
    s->PlayStopped.Add([this](SoundChannel* src) { Stopped(src); });
  }
}

AudioPlayer::Channel* AudioPlayer::ChannelOf(SoundChannel* source) {
  for (Channel& c : channels_)
    if (c.source == source) return &c;
  return nullptr;
}

void AudioPlayer::Play(Channel& channel) {
  channel.waiting = false;
  const Sound* clip = channel.source->clip;
  if (!clip) return;
  auto it = clips_.find(clip->name);
  if (it == clips_.end() || !it->second.chunk) return;  // a clip the program does not make plays nothing
  Mix_Volume(channel.index, static_cast<int>(channel.source->volume * MIX_MAX_VOLUME));
  Mix_PlayChannel(channel.index, it->second.chunk, channel.source->loop ? -1 : 0);
  if (paused_) Mix_Pause(channel.index);
}

void AudioPlayer::Started(SoundChannel* source) {
  Channel* c = ChannelOf(source);
  if (!c || !open_) return;
  const Sound* clip = source->clip;
  if (clip && IsMusicClip(clip->name) && clips_.count(clip->name)) {
    // Back to a track still held: one being made for an earlier ask is not wanted any more.
    musicAsked_ = false;
    asked_ = clip->name;
  }
  if (clip && !clips_.count(clip->name)) {
    // Whatever the source played is cut off, as a start does; the new clip follows when it is made.
    Mix_HaltChannel(c->index);
    if (IsMusicClip(clip->name)) {
      // The track that played is cut off: it goes now, before the next one is made.
      DropMusicBut(clip->name);
      Ask(clip->name);
    }
    c->waiting = WaitsForClip(clip->name);
    return;
  }
  Play(*c);
}

void AudioPlayer::Stopped(SoundChannel* source) {
  Channel* c = ChannelOf(source);
  if (!c || !open_) return;
  c->waiting = false;
  Mix_HaltChannel(c->index);
}

void AudioPlayer::Keep(const std::string& name, std::vector<int16_t> samples) {
  Drop(name);
  Clip& clip = clips_[name];
  const auto bytes = static_cast<Uint32>(samples.size() * sizeof(int16_t));
  if (rawFormat_) {
    // The mixer plays straight from our samples, which stay with the clip.
    clip.samples = std::move(samples);
    clip.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(clip.samples.data()), bytes);
  } else {
    // The device wants another format: the mixer converts a copy.
    const std::vector<uint8_t> wav = EncodeWav(samples, kSynthRate);
    samples = {};
    SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
    clip.chunk = Mix_LoadWAV_RW(rw, 1);
  }
  if (!clip.chunk) clips_.erase(name);
}

void AudioPlayer::Drop(const std::string& name) {
  auto it = clips_.find(name);
  if (it == clips_.end()) return;
  Mix_FreeChunk(it->second.chunk);  // halts the channels that play it
  clips_.erase(it);
}

void AudioPlayer::DropMusicBut(const std::string& keep) {
  std::vector<std::string> others;
  for (const auto& [held, clip] : clips_)
    if (IsMusicClip(held) && held != keep) others.push_back(held);
  for (const std::string& old : others) Drop(old);
}

void AudioPlayer::Pump() {
  if (!open_) return;
  std::deque<std::pair<std::string, std::vector<int16_t>>> made;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    made.swap(made_);
  }
  for (auto& [name, samples] : made) {
    if (IsMusicClip(name)) {
      // A track asked for and then replaced before it was made is not kept.
      if (!musicAsked_ || name != asked_) continue;
      musicAsked_ = false;
      DropMusicBut(name);
    } else if (effectsPending_ > 0 && --effectsPending_ == 0) {
      effectsMade_ = true;
    }
    Keep(name, std::move(samples));
    for (Channel& c : channels_)
      if (c.waiting && c.source->isPlaying() && c.source->clip && c.source->clip->name == name) Play(c);
  }
  if (effectsMade_)
    for (Channel& c : channels_)
      if (c.waiting && c.source->clip && !IsMusicClip(c.source->clip->name)) c.waiting = false;
}

bool AudioPlayer::IsSounding(const SoundChannel* source) const {
  for (const Channel& c : channels_)
    if (c.source == source) return open_ && Mix_Playing(c.index) != 0;
  return false;
}

std::vector<std::string> AudioPlayer::HeldClips() const {
  std::vector<std::string> names;
  for (const auto& [name, clip] : clips_) names.push_back(name);
  return names;
}

void AudioPlayer::SetPaused(bool paused) {
  if (!open_ || paused == paused_) return;
  paused_ = paused;
  if (paused) Mix_Pause(-1);
  else Mix_Resume(-1);
}

}  // namespace hh::app

#include "app/AudioPlayer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>

#include "platform/core/World.h"
#include "platform/media/Audio.h"

namespace hh::app {

AudioPlayer::~AudioPlayer() {
  if (synthesis_.valid()) synthesis_.wait();
  if (!open_) return;
  Mix_HaltChannel(-1);
  for (auto& [name, chunk] : chunks_) Mix_FreeChunk(chunk);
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
  synthesis_ = std::async(std::launch::async, [] {
    // Each clip on its own thread: the music is heard within a fraction of a second.
    std::vector<std::future<std::vector<uint8_t>>> jobs;
    for (const std::string& name : SynthesizedClipNames())
      jobs.push_back(std::async(std::launch::async, [name] { return EncodeWav(SynthesizeClip(name)); }));
    std::map<std::string, std::vector<uint8_t>> wavs;
    for (size_t i = 0; i < jobs.size(); ++i) wavs[SynthesizedClipNames()[i]] = jobs[i].get();
    return wavs;
  });
  return true;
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
  auto it = chunks_.find(clip->name);
  if (it == chunks_.end()) return;  // a clip the program does not make plays nothing
  Mix_Volume(channel.index, static_cast<int>(channel.source->volume * MIX_MAX_VOLUME));
  Mix_PlayChannel(channel.index, it->second, channel.source->loop ? -1 : 0);
  if (paused_) Mix_Pause(channel.index);
}

void AudioPlayer::Started(SoundChannel* source) {
  Channel* c = ChannelOf(source);
  if (!c || !open_) return;
  if (!ready_) {
    c->waiting = true;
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

void AudioPlayer::Pump() {
  if (!open_ || ready_ || !synthesis_.valid()) return;
  if (synthesis_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  for (auto& [name, wav] : synthesis_.get()) {
    SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
    if (Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1)) chunks_[name] = chunk;
  }
  ready_ = true;
  for (Channel& c : channels_)
    if (c.waiting && c.source->isPlaying()) Play(c);
}

bool AudioPlayer::IsSounding(const SoundChannel* source) const {
  for (const Channel& c : channels_)
    if (c.source == source) return open_ && Mix_Playing(c.index) != 0;
  return false;
}

void AudioPlayer::SetPaused(bool paused) {
  if (!open_ || paused == paused_) return;
  paused_ = paused;
  if (paused) Mix_Pause(-1);
  else Mix_Resume(-1);
}

}  // namespace hh::app

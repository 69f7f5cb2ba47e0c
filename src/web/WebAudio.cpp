/*
 * Plays the sound channels of a world through OpenAL, with one source for each channel. Follow
 * hooks the channels' start and stop callbacks, which do nothing until Unlock has opened the
 * device; Unlock then starts whatever is still playing. A start plays at once when its clip is in
 * buffers_, otherwise Pump makes the clip later and starts the channels marked as waiting. Follow
 * has to run before the Unlock that opens the device, because sources are generated there only for
 * the channels already listed.
 */
#include "web/WebAudio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <emscripten.h>

#include "platform/world/World.h"
#include "platform/media/Audio.h"
#include "frontend/SoundPolicy.h"
#include "frontend/SoundSynth.h"

namespace hh::web {

namespace {

using render::IsMusicClip;
using render::WaitsForClip;

// The browser keeps a page's audio asleep until a gesture; OpenAL's contexts are woken here.
EM_JS(void, hh_wake_audio, (), {
  if (typeof AL === 'undefined' || !AL.contexts) return;
  for (var id in AL.contexts) {
    var c = AL.contexts[id];
    if (c && c.audioCtx && c.audioCtx.state !== 'running') c.audioCtx.resume();
  }
});
}  // namespace

// Sources go before buffers, since OpenAL refuses to delete a buffer that is still attached to a
// source.
WebAudio::~WebAudio() {
  for (Channel& c : channels_)
    if (c.id) {
      alSourceStop(c.id);
      alDeleteSources(1, &c.id);
    }
  for (auto& [name, buffer] : buffers_) alDeleteBuffers(1, &buffer);
  if (context_) {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context_));
  }
  if (device_) alcCloseDevice(static_cast<ALCdevice*>(device_));
}

void WebAudio::Follow(World& world) {
  for (SoundChannel* s : world.FindAll<SoundChannel>()) {
    channels_.push_back({s, 0, false});
    // The callbacks hold the SoundChannel and look its Channel up each time, because push_back may
    // move the elements of channels_.
    s->PlayStarted.Add([this](SoundChannel* src) { Started(src); });
    s->PlayStopped.Add([this](SoundChannel* src) { Stopped(src); });
  }
}

void WebAudio::Unlock() {
  if (!device_) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
      emscripten_log(EM_LOG_CONSOLE, "hexharbor: no audio device; playing without sound");
      return;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context) {
      alcCloseDevice(device);
      return;
    }
    alcMakeContextCurrent(context);
    // Set only once both calls have succeeded, so a failed attempt leaves device_ null and the
    // next gesture tries again.
    device_ = device;
    context_ = context;
    for (Channel& c : channels_) alGenSources(1, &c.id);
    for (const std::string& name : render::SynthesizedClipNames())
      if (!IsMusicClip(name)) toMake_.push_back(name);
    // What was asked for before the first touch starts now, if it still plays.
    for (Channel& c : channels_)
      if (c.source->isPlaying()) Started(c.source);
  }
  hh_wake_audio();
}

WebAudio::Channel* WebAudio::ChannelOf(SoundChannel* source) {
  for (Channel& c : channels_)
    if (c.source == source) return &c;
  return nullptr;
}

void WebAudio::Halt(Channel& channel) {
  // The source must be stopped first: OpenAL does not let the buffer of a playing source be
  // changed.
  if (channel.id) {
    alSourceStop(channel.id);
    alSourcei(channel.id, AL_BUFFER, 0);
  }
}

void WebAudio::Play(Channel& channel) {
  channel.waiting = false;
  const Sound* clip = channel.source->clip;
  if (!clip || !channel.id) return;
  auto it = buffers_.find(clip->name);
  if (it == buffers_.end()) return;  // a clip the program does not make plays nothing
  alSourceStop(channel.id);
  alSourcei(channel.id, AL_BUFFER, static_cast<ALint>(it->second));
  // Volume and loop are read only here, so a change during playback is heard from the next start.
  alSourcef(channel.id, AL_GAIN, channel.source->volume);
  alSourcei(channel.id, AL_LOOPING, channel.source->loop ? AL_TRUE : AL_FALSE);
  alSourcePlay(channel.id);
  // Leaves the source in AL_PAUSED, the state SetPaused(false) looks for when it resumes sources.
  if (paused_) alSourcePause(channel.id);
}

void WebAudio::Started(SoundChannel* source) {
  Channel* c = ChannelOf(source);
  if (!c || !device_) return;
  const Sound* clip = source->clip;
  if (!clip) return;
  if (!buffers_.count(clip->name)) {
    // Whatever the source played is cut off, as a start does; the new clip follows when it is made.
    Halt(*c);
    if (IsMusicClip(clip->name)) {
      // The old track is freed before the new one is made, so at most one music buffer is held.
      DropMusicBut(clip->name);
      musicAsked_ = clip->name;
    }
    c->waiting = WaitsForClip(clip->name);
    return;
  }
  if (IsMusicClip(clip->name)) musicAsked_.clear();  // back to a track still held
  Play(*c);
}

void WebAudio::Stopped(SoundChannel* source) {
  Channel* c = ChannelOf(source);
  if (!c || !device_) return;
  c->waiting = false;
  Halt(*c);
}

void WebAudio::Keep(const std::string& name, const std::vector<int16_t>& samples) {
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  // The size is in bytes: one stereo frame is two 16-bit samples, 4 bytes.
  alBufferData(buffer, AL_FORMAT_STEREO16, samples.data(), static_cast<ALsizei>(samples.size() * sizeof(int16_t)),
               render::kSynthRate);
  buffers_[name] = buffer;
}

void WebAudio::DropMusicBut(const std::string& keep) {
  for (auto it = buffers_.begin(); it != buffers_.end();) {
    if (!IsMusicClip(it->first) || it->first == keep) {
      ++it;
      continue;
    }
    for (Channel& c : channels_)
      if (c.source->clip && c.source->clip->name == it->first) Halt(c);
    alDeleteBuffers(1, &it->second);
    it = buffers_.erase(it);
  }
}

void WebAudio::Pump() {
  if (!device_) return;
  // One clip a frame, the music asked for before the effects: the player hears the track first.
  std::string name;
  if (!musicAsked_.empty()) {
    name = musicAsked_;
    musicAsked_.clear();
  } else if (!toMake_.empty()) {
    name = toMake_.front();
    toMake_.erase(toMake_.begin());
  } else {
    return;
  }
  Keep(name, render::ToPcm16(render::SynthesizeClip(name)));
  // The channel may have stopped or changed clip since it asked, so both are checked again.
  for (Channel& c : channels_)
    if (c.waiting && c.source->isPlaying() && c.source->clip && c.source->clip->name == name) Play(c);
}

void WebAudio::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  for (Channel& c : channels_) {
    if (!c.id) continue;
    ALint state = 0;
    alGetSourcei(c.id, AL_SOURCE_STATE, &state);
    // Only playing sources are paused and only paused ones resumed, so a sound that had ended does
    // not start again.
    if (paused && state == AL_PLAYING) alSourcePause(c.id);
    else if (!paused && state == AL_PAUSED) alSourcePlay(c.id);
  }
}

}  // namespace hh::web

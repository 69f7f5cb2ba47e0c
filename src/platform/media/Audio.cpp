#include "platform/media/Audio.h"

#include "platform/world/World.h"

namespace hh {

SoundChannel::SoundChannel(SceneObject* owner) : Component(owner) { wantsEveryFrame = true; }

void SoundChannel::Play() {
  if (!clip) return;
  playing_ = true;
  playTime_ = 0;
  PlayStarted(this);
}

// Sent even when nothing plays here, so a front end whose device still sounds stays in step.
void SoundChannel::Stop() {
  playing_ = false;
  playTime_ = 0;
  PlayStopped(this);
}

void SoundChannel::EveryFrame() {
  if (!playing_ || !clip) return;
  playTime_ += world().realFrameSeconds();
  if (clip->length <= 0) return;
  if (loop) {
    while (playTime_ >= clip->length) playTime_ -= clip->length;
  } else if (playTime_ >= clip->length) {
    // A clip that ran to its end is over; the front end hears it end on its own, so no stop is sent.
    playing_ = false;
    playTime_ = 0;
  }
}

const Sound* SoundBank::Make(const std::string& name, float length) {
  clips.push_back({name, length});
  return &clips.back();
}

const Sound* SoundBank::Find(const std::string& name) const {
  for (const auto& c : clips)
    if (c.name == name) return &c;
  return nullptr;
}

void SoundRecorder::Follow(SoundChannel* source) {
  source->PlayStarted.Add([this](SoundChannel* s) { Record(s, true); });
  source->PlayStopped.Add([this](SoundChannel* s) { Record(s, false); });
}

void SoundRecorder::Record(SoundChannel* source, bool play) {
  events.push_back({source, play, source->clip ? source->clip->name : std::string()});
}

std::vector<std::string> SoundRecorder::Of(const SoundChannel* source) const {
  std::vector<std::string> out;
  for (const auto& e : events)
    if (e.source == source) out.push_back(std::string(e.play ? "play " : "stop ") + e.clip);
  return out;
}

int SoundRecorder::PlayCount(const SoundChannel* source) const {
  int n = 0;
  for (const auto& e : events)
    if (e.source == source && e.play) ++n;
  return n;
}

}  // namespace hh

/*
 * Turns each level call into a PublisherEvent and appends its JSON to the shared file, which
 * numbers it in the order of the calls.
 */
#include "platform/outside/LocalPublisherSdk.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "platform/outside/AnalyticsEvents.h"

namespace hh {

// A null file is accepted: the three calls then do nothing.
LocalPublisherSdk::LocalPublisherSdk(std::shared_ptr<JsonLinesFile> file) : file_(std::move(file)) {}

void LocalPublisherSdk::LevelStarted(int level) {
  if (file_) file_->Append(ToJson(PublisherEvent{PublisherEvent::Kind::LevelStarted, level}));
}

void LocalPublisherSdk::LevelCompleted(int level) {
  if (file_) file_->Append(ToJson(PublisherEvent{PublisherEvent::Kind::LevelCompleted, level}));
}

void LocalPublisherSdk::LevelFailed(int level) {
  if (file_) file_->Append(ToJson(PublisherEvent{PublisherEvent::Kind::LevelFailed, level}));
}

}  // namespace hh

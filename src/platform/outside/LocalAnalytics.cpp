/*
 * Turns each analytics call into an AnalyticsEvent, then into JSON, and appends it to the shared
 * file; with a null file the calls do nothing.
 */
#include "platform/outside/LocalAnalytics.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "platform/outside/AnalyticsEvents.h"

namespace hh {

LocalAnalytics::LocalAnalytics(std::shared_ptr<JsonLinesFile> file) : file_(std::move(file)) {}

void LocalAnalytics::Initialize() {
  if (file_) file_->Append(ToJson(AnalyticsEvent{AnalyticsEvent::Kind::Initialize}));
}

void LocalAnalytics::ProgressionEvent(ProgressionStatus status, const std::string& name) {
  if (file_) file_->Append(ToJson(AnalyticsEvent{AnalyticsEvent::Kind::Progression, status, name}));
}

void LocalAnalytics::DesignEvent(const std::string& name, std::optional<float> value) {
  // The fields are filled by position, so the default status has to be given to reach name and
  // value.
  if (file_) file_->Append(ToJson(AnalyticsEvent{AnalyticsEvent::Kind::Design, ProgressionStatus::Start, name, value}));
}

}  // namespace hh

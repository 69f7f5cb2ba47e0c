#pragma once
// Plain records of the calls made to the analytics service and the publisher's SDK, and their JSON
// form. The recorders keep them; the local implementations and the tools write the JSON form.
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "platform/outside/Services.h"

namespace hh {

struct AnalyticsEvent {
  enum class Kind { Initialize, Progression, Design };
  Kind kind = Kind::Initialize;
  ProgressionStatus status = ProgressionStatus::Start;  // progression events only
  std::string name;                                     // progression and design events
  std::optional<float> value;                           // design events only
  bool operator==(const AnalyticsEvent&) const = default;
};

struct PublisherEvent {
  enum class Kind { LevelStarted, LevelCompleted, LevelFailed };
  Kind kind = Kind::LevelStarted;
  int level = 0;
  bool operator==(const PublisherEvent&) const = default;
};

// "initialize", "progression", "design"; "level_started", "level_completed", "level_failed".
const char* ToString(AnalyticsEvent::Kind k);
const char* ToString(PublisherEvent::Kind k);

// Only the fields that the kind uses; a design event without a value has "value": null.
nlohmann::json ToJson(const AnalyticsEvent& e);
nlohmann::json ToJson(const PublisherEvent& e);

// One line of compact JSON. Bytes that are not UTF-8 (names come from the game) are replaced
// instead of throwing.
std::string ToJsonLine(const nlohmann::json& j);

}  // namespace hh

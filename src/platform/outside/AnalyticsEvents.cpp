/*
 * Turns analytics and publisher events into JSON objects, and those into single lines of text.
 * Each ToJson writes the event's kind through ToString and then the fields that belong to it.
 */
#include "platform/outside/AnalyticsEvents.h"

#include <nlohmann/json.hpp>

namespace hh {

const char* ToString(AnalyticsEvent::Kind k) {
  switch (k) {
    case AnalyticsEvent::Kind::Initialize:
      return "initialize";
    case AnalyticsEvent::Kind::Progression:
      return "progression";
    case AnalyticsEvent::Kind::Design:
      return "design";
  }
  // Reached only by a value outside the cases above, which each return.
  return "?";
}

const char* ToString(PublisherEvent::Kind k) {
  switch (k) {
    case PublisherEvent::Kind::LevelStarted:
      return "level_started";
    case PublisherEvent::Kind::LevelCompleted:
      return "level_completed";
    case PublisherEvent::Kind::LevelFailed:
      return "level_failed";
  }
  return "?";
}

nlohmann::json ToJson(const AnalyticsEvent& e) {
  nlohmann::json j;
  j["kind"] = ToString(e.kind);
  switch (e.kind) {
    case AnalyticsEvent::Kind::Initialize:
      break;
    case AnalyticsEvent::Kind::Progression:
      j["status"] = ToString(e.status);
      j["name"] = e.name;
      break;
    case AnalyticsEvent::Kind::Design:
      j["name"] = e.name;
      // A missing value is written as null, so a design event has the "value" key either way.
      j["value"] = e.value ? nlohmann::json(*e.value) : nlohmann::json(nullptr);
      break;
  }
  return j;
}

nlohmann::json ToJson(const PublisherEvent& e) {
  nlohmann::json j;
  j["kind"] = ToString(e.kind);
  j["level"] = e.level;
  return j;
}

std::string ToJsonLine(const nlohmann::json& j) {
  // Indent -1 keeps the output on one line, and `replace` substitutes invalid UTF-8 where the
  // default handler would throw.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace hh

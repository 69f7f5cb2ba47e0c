/*
 * Each call becomes an AnalyticsEvent that passes through Record, which stores it and then tells
 * the listeners.
 */
#include "platform/outside/RecordingAnalytics.h"

#include <utility>

namespace hh {

void RecordingAnalytics::Initialize() { Record({AnalyticsEvent::Kind::Initialize}); }

void RecordingAnalytics::ProgressionEvent(ProgressionStatus status, const std::string& name) {
  Record({AnalyticsEvent::Kind::Progression, status, name});
}

void RecordingAnalytics::DesignEvent(const std::string& name, std::optional<float> value) {
  Record({AnalyticsEvent::Kind::Design, ProgressionStatus::Start, name, value});
}

void RecordingAnalytics::Record(AnalyticsEvent e) {
  events.push_back(std::move(e));
  // A copy: a handler may clear or grow the list.
  const AnalyticsEvent recorded = events.back();
  // Raised after the push, so a handler finds the event at the end of the list.
  Recorded(recorded);
}

}  // namespace hh

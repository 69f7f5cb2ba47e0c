#pragma once
// Analytics that keeps every call, for tests and the scenario driver.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Callback.h"
#include "platform/outside/AnalyticsEvents.h"
#include "platform/outside/Services.h"

namespace hh {

class RecordingAnalytics : public Analytics {
 public:
  void Initialize() override;
  void ProgressionEvent(ProgressionStatus status, const std::string& name) override;
  void DesignEvent(const std::string& name, std::optional<float> value = std::nullopt) override;

  std::vector<AnalyticsEvent> events;
  // Raised after each call is recorded.
  Callback<const AnalyticsEvent&> Recorded;

 private:
  void Record(AnalyticsEvent e);
};

}  // namespace hh

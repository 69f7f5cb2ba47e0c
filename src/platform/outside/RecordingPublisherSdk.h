#pragma once
// Publisher's SDK that keeps every call, for tests and the scenario driver.
#include <vector>

#include "platform/core/Callback.h"
#include "platform/outside/AnalyticsEvents.h"
#include "platform/outside/Services.h"

namespace hh {

class RecordingPublisherSdk : public PublisherSdk {
 public:
  void LevelStarted(int level) override;
  void LevelCompleted(int level) override;
  void LevelFailed(int level) override;

  std::vector<PublisherEvent> events;
  // Raised after each call is recorded.
  Callback<const PublisherEvent&> Recorded;

 private:
  void Record(PublisherEvent e);
};

}  // namespace hh

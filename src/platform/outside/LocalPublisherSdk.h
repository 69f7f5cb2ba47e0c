#pragma once
// The desktop game's publisher SDK: level events become JSON lines in the data folder's analytics file.
#include <memory>

#include "platform/outside/JsonLinesFile.h"
#include "platform/outside/Services.h"

namespace hh {

class LocalPublisherSdk : public PublisherSdk {
 public:
  // Share the file with LocalAnalytics (see OpenAnalyticsFile).
  explicit LocalPublisherSdk(std::shared_ptr<JsonLinesFile> file);

  void LevelStarted(int level) override;
  void LevelCompleted(int level) override;
  void LevelFailed(int level) override;

 private:
  std::shared_ptr<JsonLinesFile> file_;
};

}  // namespace hh

#pragma once
// The desktop game's analytics: each event becomes a JSON line in the data folder's analytics file.
#include <memory>
#include <optional>
#include <string>

#include "platform/outside/JsonLinesFile.h"
#include "platform/outside/Services.h"

namespace hh {

class LocalAnalytics : public Analytics {
 public:
  // Share the file with LocalPublisherSdk (see OpenAnalyticsFile).
  explicit LocalAnalytics(std::shared_ptr<JsonLinesFile> file);

  void Initialize() override;
  void ProgressionEvent(ProgressionStatus status, const std::string& name) override;
  void DesignEvent(const std::string& name, std::optional<float> value = std::nullopt) override;

 private:
  std::shared_ptr<JsonLinesFile> file_;
};

}  // namespace hh

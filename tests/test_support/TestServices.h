/*
 * Bundles the services a World needs, so a test can build one without files and then look at what
 * was recorded.
 */
#pragma once
// In-memory services for a World built by hand in a test.
#include <optional>
#include <string>

#include "platform/world/World.h"
#include "platform/outside/MemorySettingsStore.h"
#include "platform/outside/RecordingAnalytics.h"
#include "platform/outside/RecordingPublisherSdk.h"
#include "platform/outside/Services.h"

namespace hh::test {

class NoResources : public Resources {
 public:
  std::optional<std::string> LoadText(const std::string&) const override { return std::nullopt; }
  std::string Describe(const std::string& name) const override { return name; }
};

struct TestServices {
  MemorySettingsStore settings;
  RecordingAnalytics analytics;
  RecordingPublisherSdk publisher;
  NoResources resources;
  Log log;
  // Hands out pointers to this object's own members, so it must outlive whatever uses them.
  WorldServices Get() { return {&settings, &analytics, &publisher, &resources, &log}; }
};

}  // namespace hh::test

#pragma once
// The one-line rule reminders of the play screen. Each comes in at its level and stays until the
// player wins a level while it is shown (the tutorial's win is not the player's); the store
// remembers that under the hint's key.
#include <string>
#include <vector>

namespace hh {

class SettingsStore;

struct RuleHint {
  const char* key;   // stored as 1 once learned
  int firstLevel;    // level number shown to the player
  const char* text;
};

// In the order they come in.
const std::vector<RuleHint>& RuleHintList();
// The hints the play screen of `level` shows, in order.
std::vector<const RuleHint*> RuleHintsFor(int level, const SettingsStore& store);
// A level was won: every hint it showed is learned.
void LearnRuleHints(int level, SettingsStore& store);

}  // namespace hh

#include "presentation/RuleHints.h"

#include "platform/outside/Services.h"

namespace hh {

const std::vector<RuleHint>& RuleHintList() {
  static const std::vector<RuleHint> hints = {
      // The boat's number and its colour's symbol are always on show (the path arrows only now
      // and then).
      {"RuleHintFillBoatsLearned", 1, "Fill each boat exactly: the rings between its base and it add up to its number"},
      // Level 3 brings the first ring that belongs on no path.
      {"RuleHintEveryRingLearned", 3, "Every ring must be placed"},
  };
  return hints;
}

std::vector<const RuleHint*> RuleHintsFor(int level, const SettingsStore& store) {
  std::vector<const RuleHint*> out;
  for (const RuleHint& h : RuleHintList())
    if (level >= h.firstLevel && store.GetInt(h.key, 0) == 0) out.push_back(&h);
  return out;
}

void LearnRuleHints(int level, SettingsStore& store) {
  // An unlearned hint from an earlier level counts too, so winning level 3 can store both keys.
  for (const RuleHint* h : RuleHintsFor(level, store)) store.SetInt(h->key, 1);
}

}  // namespace hh

/*
 * Gives enum values readable names, mostly by using the value as an index into a table, with "?"
 * for a value outside the checked range.
 */
#include "model/Enums.h"

namespace hh {

const char* ToString(HexagonTypeEnum v) {
  // The entries must follow the order of the enumerators, and kHexagonTypeCount must not exceed
  // the 11 names here.
  static const char* names[] = {"Sand",      "Wood",      "Stone",   "Black",      "GreenBase", "RedBase",
                                "PurpleBase", "GreenBoat", "RedBoat", "PurpleBoat", "none"};
  const int i = static_cast<int>(v);
  return i >= 0 && i < kHexagonTypeCount ? names[i] : "?";
}

const char* ToString(WhoIsThisCharacterEnum v) {
  static const char* names[] = {"ShellCharacter",  "GreenCharacter",  "BaseGreenCharacter", "RedCharacter",
                                "BaseRedCharacter", "PurpleCharacter", "BasePurpleCharacter"};
  const int i = static_cast<int>(v);
  // The bound is written out, so a new enumerator needs both a name and a higher limit.
  return i >= 0 && i < 7 ? names[i] : "?";
}

const char* ToString(ButtonEnum v) {
  static const char* names[] = {"PlayButton", "RestartButton", "NextLevelButton", "SettingsButton",
                                "ResumeButton"};
  const int i = static_cast<int>(v);
  return i >= 0 && i < 5 ? names[i] : "?";
}

// No range check here: whatever is not Run reads "Win".
const char* ToString(AnimatorParametersEnum v) { return v == AnimatorParametersEnum::Run ? "Run" : "Win"; }

const char* ToString(SFXEnum v) {
  static const char* names[] = {"FailCase", "IslandSinking", "IslandSinkingWarning", "Replace", "ThrowSimit",
                                "WinCase"};
  const int i = static_cast<int>(v);
  return i >= 0 && i < 6 ? names[i] : "?";
}

}  // namespace hh

#pragma once
// The game's shared enumerations, members in declaration order (a member's value is its position;
// for HexagonTypeEnum it is also the kind code of the level files).
namespace hh {

enum class HexagonTypeEnum {
  Sand,
  Wood,
  Stone,
  Black,
  GreenBase,
  RedBase,
  PurpleBase,
  GreenBoat,
  RedBoat,
  PurpleBoat,
  none
};
constexpr int kHexagonTypeCount = 11;

enum class WhoIsThisCharacterEnum {
  ShellCharacter,
  GreenCharacter,
  BaseGreenCharacter,
  RedCharacter,
  BaseRedCharacter,
  PurpleCharacter,
  BasePurpleCharacter
};

enum class ButtonEnum { PlayButton, RestartButton, NextLevelButton, SettingsButton, ResumeButton };

enum class AnimatorParametersEnum { Run, Win };

// The game's five screens. A member's value is the screen's index in UIManager::UIFrameControllers,
// the number FrameChanger takes and the "screen" the scenario driver and the checker report.
enum class ScreenEnum { Start, Play, Settings, Win, Fail };
constexpr int ScreenIndex(ScreenEnum screen) { return static_cast<int>(screen); }

enum class SFXEnum { FailCase, IslandSinking, IslandSinkingWarning, Replace, ThrowSimit, WinCase };

const char* ToString(HexagonTypeEnum v);
const char* ToString(WhoIsThisCharacterEnum v);
const char* ToString(ButtonEnum v);
// The animation parameter's name is the member's name: "Run", "Win".
const char* ToString(AnimatorParametersEnum v);
const char* ToString(SFXEnum v);

inline bool IsGround(HexagonTypeEnum t) {
  return t == HexagonTypeEnum::Sand || t == HexagonTypeEnum::Wood || t == HexagonTypeEnum::Stone;
}
inline bool IsBase(HexagonTypeEnum t) {
  return t == HexagonTypeEnum::GreenBase || t == HexagonTypeEnum::RedBase || t == HexagonTypeEnum::PurpleBase;
}
inline bool IsBoat(HexagonTypeEnum t) {
  return t == HexagonTypeEnum::GreenBoat || t == HexagonTypeEnum::RedBoat || t == HexagonTypeEnum::PurpleBoat;
}

}  // namespace hh

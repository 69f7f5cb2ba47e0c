#pragma once
// The daily puzzle: the start screen's Daily button plays today's level of the daily pack through
// the game flow as a level beside the progression. It keeps its own record (DailyRecord), sends its
// own analytics events and writes its own result text; the progression's level, numbers and events
// stay as they are. Coins: the first win of a day pays what a level's win pays (a coin a passenger,
// ten a main character standing); playing a solved day again pays nothing.
//
// Analytics: progression events named "Daily" + YYYYMMDD (start at each build, complete on the win
// screen, fail on the fail screen) and, on a win, the design event "Daily:YYYYMMDD:Streak" with the
// streak. Nothing goes to the publisher's SDK, which counts the progression's levels.
#include <optional>
#include <string>

#include "daily/CivilDate.h"
#include "game_flow/SideLevel.h"
#include "platform/core/Component.h"

namespace hh {

class DailyPack;
class GameManager;
class UIManager;

class DailyPuzzle : public Component, public SideLevel {
 public:
  explicit DailyPuzzle(SceneObject* owner);

  // Set up by the scene.
  GameManager* gameManager = nullptr;
  UIManager* uiManager = nullptr;
  const DailyPack* pack = nullptr;
  // Today where the player is, set by the front end (the game has no clock); none: unknown.
  std::optional<CivilDate> today;

  void WakeUp() override;
  void StartUp() override;
  void EveryFrame() override;

  void DailyButtonClicked();
  // The day being played, while it is.
  std::optional<CivilDate> playing() const { return playing_; }
  // "Day 214": the pack's first day is day 1.
  std::string DayCaption(CivilDate day) const;
  // The start screen's line for today.
  std::string StatusLine() const;

  static std::string EventName(CivilDate day) { return "Daily" + std::to_string(day.Compact()); }

  // SideLevel.
  std::string Describe() const override;
  std::optional<std::string> LevelText() const override;
  int RandomSeed() const override;
  void Started() override;
  int Won(int award) override;
  void Lost() override;
  void Left() override;

 private:
  void RefreshStatus();
  std::optional<CivilDate> playing_;
  std::optional<CivilDate> shownFor_;  // the day the start screen's line was made for
  bool statusShown_ = false;
};

}  // namespace hh

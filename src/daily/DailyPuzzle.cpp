/*
 * Runs one day's puzzle as a side level, from the button click to the return. The click fixes the
 * day in playing_, and the level text, seed, events and record all use that day until Left clears
 * it. The status line follows today instead, so the two can differ when midnight passes during
 * play. Results are kept through DailyRecord, built afresh on the world's settings at each use.
 */
#include "daily/DailyPuzzle.h"

#include "daily/DailyPack.h"
#include "daily/DailyRecord.h"
#include "game_flow/GameManager.h"
#include "platform/world/World.h"
#include "presentation/UIManager.h"

namespace hh {

DailyPuzzle::DailyPuzzle(SceneObject* owner) : Component(owner) { wantsEveryFrame = true; }

void DailyPuzzle::WakeUp() { uiManager->DailyButtonClickedAction.Add(this, &DailyPuzzle::DailyButtonClicked); }

void DailyPuzzle::StartUp() { RefreshStatus(); }

// The front end moves `today` on at midnight; the start screen's line follows.
void DailyPuzzle::EveryFrame() {
  // Compares days so that the record is read and the line rebuilt only on a change, not every
  // frame.
  if (!statusShown_ || today != shownFor_) RefreshStatus();
}

std::string DailyPuzzle::DayCaption(CivilDate day) const {
  // Without a pack the caption reads "Day 0".
  return "Day " + std::to_string(pack ? pack->DayIndex(day) : 0);
}

std::string DailyPuzzle::StatusLine() const {
  if (!today) return "";
  const DailyRecord record(world().settings());
  const int streak = record.CurrentStreak(*today);
  if (record.IsSolved(*today)) return "Today's daily solved, streak " + std::to_string(streak);
  // Not solved today but still counting: a streak of 4 that ended yesterday shows as 4 here and
  // drops to 0 tomorrow if today is missed.
  if (streak > 0) return "Daily streak " + std::to_string(streak) + ": keep it going today";
  return "";
}

void DailyPuzzle::RefreshStatus() {
  shownFor_ = today;
  statusShown_ = true;
  uiManager->ShowDailyStatus(StatusLine());
}

void DailyPuzzle::DailyButtonClicked() {
  // A further click while a day is being played must not replace that day.
  if (playing_) return;
  if (!today) {
    uiManager->ShowNotice("The daily puzzle needs today's date, and this device does not tell it.");
    return;
  }
  if (!pack || !pack->LevelText(*today)) {
    const std::string message = pack ? pack->MissingMessage(*today) : "This copy of the game has no daily puzzles.";
    world().log().Write("daily: " + message);
    uiManager->ShowNotice(message);
    return;
  }
  // Set before PlaySideLevel, because LevelText, RandomSeed and Started answer from it.
  playing_ = today;
  uiManager->SideLevelCaption = DayCaption(*playing_);
  uiManager->SideLevelResult.clear();
  gameManager->PlaySideLevel(this);
}

std::string DailyPuzzle::Describe() const {
  return "daily puzzle " + (playing_ ? playing_->ToString() : std::string("(none)"));
}

std::optional<std::string> DailyPuzzle::LevelText() const {
  if (!playing_ || !pack) return std::nullopt;
  const auto text = pack->LevelText(*playing_);
  if (!text) return std::nullopt;
  return std::string(*text);
}

// The seed comes from the date alone, so 2027-01-01 gives 20270101 on every attempt.
int DailyPuzzle::RandomSeed() const { return playing_ ? playing_->Compact() : 0; }

void DailyPuzzle::Started() {
  if (playing_) world().analytics().ProgressionEvent(ProgressionStatus::Start, EventName(*playing_));
}

int DailyPuzzle::Won(int award) {
  if (!playing_) return 0;
  DailyRecord record(world().settings());
  // Solve both reads and updates the record, so it is called once and its outcome serves the
  // event, the result text and the award.
  const DailyRecord::Outcome outcome = record.Solve(*playing_);
  world().analytics().ProgressionEvent(ProgressionStatus::Complete, EventName(*playing_));
  // Position 5 is just after "Daily", turning "Daily20270101" into "Daily:20270101:Streak".
  world().analytics().DesignEvent(EventName(*playing_).insert(5, ":") + ":Streak", static_cast<float>(outcome.streak));
  uiManager->SideLevelResult = DayCaption(*playing_) + " solved, streak " + std::to_string(outcome.streak);
  // The award is passed through only on the day's first solve; a repeat win still sends its events
  // and sets the result text.
  return outcome.firstSolve ? award : 0;
}

void DailyPuzzle::Lost() {
  if (playing_) world().analytics().ProgressionEvent(ProgressionStatus::Fail, EventName(*playing_));
}

void DailyPuzzle::Left() {
  playing_.reset();
  uiManager->SideLevelCaption.clear();
  uiManager->SideLevelResult.clear();
  // A win changes the line without changing today, which EveryFrame would not notice, so it is
  // rebuilt here.
  RefreshStatus();
}

}  // namespace hh

#pragma once
// Runs a scenario script on a headless game and reports everything observable as JSON objects
// through a callback; where they go is the caller's business (hexharbor-script prints one a line,
// the page prints them on its console, the desktop game runs `--script FILE` through the same runner).
//
// Script: one command a line, '#' starts a comment.
//   set KEY VALUE   before start: stores the integer VALUE under KEY
//   today DATE      the day the daily puzzle takes for today (YYYY-MM-DD), at any time
//   start           runs the first frame (the scene is built and awake already)
//   frames N        runs N frames
//   wait S          runs frames for S seconds of real time, 60 frames a second (at most 3600)
//   click NAME      a button of the current screen: Play Settings Resume Restart NextLevel Music
//                   Haptic Sound Daily Continue Back
//   press I         pointer down on ring I of the level (SimitController::createdSimits)
//   drag T          moves the held pointer until the ring floats over tile T, then 3 more frames
//   release         pointer up
//   throw I T       press I, drag T, release, one frame
//   tap T           pointer down and up on tile T
//   dump            a "state" object
//
// Every object starts with "frame" (frames run so far: 1 during and after the first frame), "time"
// (game seconds) and "event". A command that cannot run gives an "error" object with "line" and
// "message" and the run goes on.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Callback.h"

namespace hh {

class GameHost;
class GameScene;
class GameDriver;
class ObservedAdsNetwork;
class HexagonScript;
class ScreenWatch;

class ScriptRunner {
 public:
  using Json = nlohmann::ordered_json;
  using Emit = std::function<void(const Json&)>;

  // Watches `host` from now on, so make it before the first frame. `ads`: the network the host was
  // built with, when it is an observed one (its events become "ad" objects). Log lines written
  // before the runner existed (a damaged settings file, say) are reported at once.
  ScriptRunner(GameHost& host, Emit emit, ObservedAdsNetwork* ads = nullptr);
  ~ScriptRunner();
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  // Runs every line of a script; returns the number of errors reported so far.
  int Run(const std::string& scriptText);
  // Runs one line (a command, a comment or nothing); false if it reported an error.
  bool RunLine(int lineNumber, const std::string& line);
  // Reports an error that is not a command's (an unreadable script, say).
  void ReportError(int lineNumber, const std::string& message);

  int errorCount() const { return errors_; }
  // 2 when any error was reported, 0 otherwise.
  int ExitStatus() const { return errors_ > 0 ? 2 : 0; }
  bool started() const { return started_; }
  GameDriver& driver() { return *driver_; }
  // The "state" object that `dump` reports.
  Json State() const;

  // Called after every frame, once the runner has looked at it (a front end can draw here).
  std::function<void()> afterFrame;

 private:
  // One script line as its command sees it: words[0] is the command, the rest its arguments.
  struct Call {
    int line;
    const std::vector<std::string>& words;
    const std::string& name() const { return words[0]; }
  };
  struct Command;
  static const Command* FindCommand(const std::string& name);

  // The commands, their arguments counted already; false when they reported an error.
  bool RunSet(const Call& c);
  bool RunToday(const Call& c);
  bool RunDump(const Call& c);
  bool RunDigest(const Call& c);
  bool RunStart(const Call& c);
  bool RunFrames(const Call& c);
  bool RunWait(const Call& c);
  bool RunClick(const Call& c);
  bool RunPress(const Call& c);
  bool RunDrag(const Call& c);
  bool RunRelease(const Call& c);
  bool RunThrow(const Call& c);
  bool RunTap(const Call& c);
  // Arguments of the game commands; false after reporting what is wrong.
  bool TileArg(const Call& c, const std::string& text, int& tile);
  bool RingArg(const Call& c, const std::string& text, int& ring);
  bool DragTo(const Call& c, int tile);
  // Where a game command ends once it has acted on the game.
  bool AfterAction(bool ok = true);

  // What the constructor subscribes to, each turned into the objects it reports: the log and the
  // settings' writes ("log", "store", "coins"); the analytics and publisher recorders; the sound
  // channels ("sfx", "music"); each screen shown ("screen"); the game's decision, the island, the
  // boats and the ads network.
  void WatchLogAndStore();
  void WatchRecorders();
  void WatchSounds(GameScene& scene);
  void WatchScreens(GameScene& scene);
  void WatchGame(GameScene& scene);

  Json Line(const char* event) const;
  void Send(const Json& j) { emit_(j); }
  bool Fail(int lineNumber, const std::string& message);
  void CheckBoats();
  void ReportDecision(bool won);

  GameHost& host_;
  Emit emit_;
  ObservedAdsNetwork* ads_;
  std::unique_ptr<GameDriver> driver_;
  bool started_ = false;
  int errors_ = 0;
  int lastCoins_ = 0;
  // Per colour, the boat whose outcome has been reported.
  HexagonScript* reportedBoat_[3] = {nullptr, nullptr, nullptr};
  std::vector<ScreenWatch*> screenWatches_;
  // Undo of every subscription, run by the destructor (the host may outlive the runner).
  std::vector<std::function<void()>> unsubscribe_;
};

}  // namespace hh

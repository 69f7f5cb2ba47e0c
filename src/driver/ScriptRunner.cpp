/*
 * Plays a text script against a headless game and sends what happens as JSON events. The
 * constructor subscribes to the log, store, recorders, sounds, screens and game flow before any
 * command runs. Run then splits the text into lines, RunLine looks up and checks each command, and
 * its handler drives the game through GameDriver while the subscriptions send events as they
 * occur. A bad line becomes an error event and a higher error count, and the script goes on. Boat
 * outcomes are found by comparing state, so CheckBoats is called from callbacks, after frames and
 * after actions.
 */
#include "driver/ScriptRunner.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "board/BoardLayout.h"
#include "board/HexagonController.h"
#include "board/HexagonScript.h"
#include "characters/CharactersController.h"
#include "daily/DailyPuzzle.h"
#include "driver/GameDriver.h"
#include "driver/ObservedAdsNetwork.h"
#include "game_flow/GameManager.h"
#include "model/GameConstants.h"
#include "platform/core/SceneObject.h"
#include "platform/world/World.h"
#include "platform/media/Audio.h"
#include "platform/outside/AnalyticsEvents.h"
#include "platform/outside/RecordingAnalytics.h"
#include "platform/outside/RecordingPublisherSdk.h"
#include "presentation/CameraController.h"
#include "presentation/SoundManager.h"
#include "presentation/UIFrameController.h"
#include "presentation/UIManager.h"
#include "rings/DragDrop.h"
#include "rings/SimitController.h"
#include "rings/SimitScript.h"
#include "scene/GameHost.h"

namespace hh {

// Sits on a screen object and reports each time the screen is shown, at the moment it happens, so
// the "screen" object comes in order with the sounds and coins of the same frame.
class ScreenWatch : public Component {
 public:
  ScreenWatch(SceneObject* owner, int index) : Component(owner), screenIndex(index) {}
  void OnShown() override {
    // The runner empties this callback in its destructor, because the component stays on the
    // screen object afterwards.
    if (shown) shown(screenIndex);
  }
  int screenIndex;
  std::function<void(int)> shown;
};

namespace {

// The tutorial's flight starts 1 s after Play and takes 2 s.
constexpr double kTutorialFlightWait = 3.5;
// An hour of game time: longer than any level's water, and still a run of seconds.
constexpr double kLongestWaitSeconds = 3600;

// The names click accepts. They are checked before the current screen is looked at, so a misspelt
// name gets this list in its error, while a known name gets an error about the screen.
const char* const kButtonNames[] = {"Play",  "Settings", "Resume", "Restart",  "NextLevel", "Music",
                                    "Haptic", "Sound",   "Daily",  "Continue", "Back"};
// Indexed by colour in the order of HexagonController's Bases() and Boats(): entry c names the
// base and the boat at c.
const char* const kColours[] = {"green", "red", "purple"};

// Cuts the line at the first '#', even inside a word, and splits the rest at white space: "throw 0
// 12 # first" gives "throw", "0", "12". Without a '#', find returns npos and substr keeps the
// whole line. A carriage return counts as white space, so CRLF scripts work too.
std::vector<std::string> Words(const std::string& line) {
  const std::string text = line.substr(0, line.find('#'));
  std::vector<std::string> words;
  for (size_t i = 0; i < text.size();) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    size_t j = i;
    while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
    if (j > i) words.push_back(text.substr(i, j - i));
    i = j;
  }
  return words;
}

// The whole text must be the number: "12x" stops at the x and fails the end test. Empty text, a
// leading '+' or blank, and values beyond the range of int are refused as well.
bool ParseInt(const std::string& text, int& out) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// Accepts what strtod reads to the very end, so "1.5" passes and "2s" does not. The finite test
// refuses "inf", "nan" and an overflowing "1e400"; zero is allowed, negative numbers are not.
bool ParseSeconds(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(out) && out >= 0;
}

// Adds a handler and stores the step that removes it. That step holds the callback by reference,
// so the callback's owner has to live until the undo list has been run.
template <class F>
void Subscribe(std::vector<std::function<void()>>& undo, F& callback, typename F::Fn fn) {
  const HandlerKey key = callback.Add(std::move(fn));
  undo.push_back([&callback, key] { callback.Remove(key); });
}

}  // namespace

ScriptRunner::ScriptRunner(GameHost& host, Emit emit, ObservedAdsNetwork* ads)
    : host_(host), emit_(std::move(emit)), ads_(ads), driver_(std::make_unique<GameDriver>(host)) {
  GameScene& scene = *host_.scene;
  // Read before the store is watched, so that the first coin change has a total to be compared
  // with.
  lastCoins_ = host_.settings->GetInt("CoinCount", 0);
  WatchLogAndStore();
  WatchRecorders();
  WatchSounds(scene);
  WatchScreens(scene);
  WatchGame(scene);
  // Boats are checked before the outer hook runs, so a front end drawing from that hook comes
  // after the frame's boat events.
  driver_->afterFrame = [this] {
    CheckBoats();
    if (afterFrame) afterFrame();
  };
}

// Lines logged before the runner existed are sent first and later ones as they come, so the output
// holds the whole log. The earlier lines carry the frame and time of this replay, not of their
// writing.
void ScriptRunner::WatchLogAndStore() {
  for (const std::string& line : host_.log.lines) {
    Json j = Line("log");
    j["message"] = line;
    Send(j);
  }
  Subscribe(unsubscribe_, host_.log.Line, [this](const std::string& message) {
    Json j = Line("log");
    j["message"] = message;
    Send(j);
  });

  Subscribe(unsubscribe_, host_.settings->Written, [this](const std::string& key, int value) {
    Json j = Line("store");
    j["key"] = key;
    j["value"] = value;
    Send(j);
    // Only the coin label's own write changes the coins once the game runs.
    if (key == "CoinCount") {
      // Before start, a write to CoinCount only moves the baseline, so giving the player coins
      // with set does not show up as coins earned.
      if (started_) {
        Json c = Line("coins");
        // The difference from the last total: from 120 to 150 it is 30, and spending gives a
        // negative number. The widening to long long comes before the subtraction, so two
        // far-apart int values cannot overflow.
        c["added"] = static_cast<long long>(value) - lastCoins_;
        c["total"] = value;
        Send(c);
      }
      lastCoins_ = value;
    }
  });
}

void ScriptRunner::WatchRecorders() {
  if (host_.recordedAnalytics)
    Subscribe(unsubscribe_, host_.recordedAnalytics->Recorded, [this](const AnalyticsEvent& e) {
      if (e.kind == AnalyticsEvent::Kind::Initialize) return;
      Json j = Line("analytics");
      if (e.kind == AnalyticsEvent::Kind::Progression) {
        j["kind"] = "progression";
        j["status"] = ToString(e.status);
        j["name"] = e.name;
      } else {
        j["kind"] = "design";
        j["name"] = e.name;
        // An event without a value still gets the key, as null, so readers can tell "no value"
        // from 0.
        if (e.value) j["value"] = *e.value;
        else j["value"] = nullptr;
      }
      Send(j);
    });
  if (host_.recordedPublisher)
    Subscribe(unsubscribe_, host_.recordedPublisher->Recorded, [this](const PublisherEvent& e) {
      Json j = Line("publisher");
      switch (e.kind) {
        case PublisherEvent::Kind::LevelStarted:
          j["kind"] = "started";
          break;
        case PublisherEvent::Kind::LevelCompleted:
          j["kind"] = "completed";
          break;
        case PublisherEvent::Kind::LevelFailed:
          j["kind"] = "failed";
          break;
      }
      j["level"] = e.level;
      Send(j);
    });
}

void ScriptRunner::WatchSounds(GameScene& scene) {
  SoundManager* sound = scene.soundManager;
  if (!sound) return;
  if (sound->SFX)
    Subscribe(unsubscribe_, sound->SFX->PlayStarted, [this, sound](SoundChannel* s) {
      Json j = Line("sfx");
      j["name"] = s->clip ? s->clip->name : "";
      // A clip bound to a known effect is reported by the effect's name, not the clip's. The loop
      // does not stop at a match, so if two effects share a clip, the later one in this list gives
      // the name.
      for (SFXEnum e : {SFXEnum::FailCase, SFXEnum::IslandSinking, SFXEnum::IslandSinkingWarning, SFXEnum::Replace,
                        SFXEnum::ThrowSimit, SFXEnum::WinCase})
        if (s->clip && sound->ClipOf(e) == s->clip) j["name"] = ToString(e);
      Send(j);
    });
  if (sound->BGM) {
    Subscribe(unsubscribe_, sound->BGM->PlayStarted, [this, sound](SoundChannel* s) {
      Json j = Line("music");
      const auto& tracks = sound->BGMMusics;
      const auto it = std::find(tracks.begin(), tracks.end(), s->clip);
      // The position in the track list, or -1 for a clip that is not one of the listed tracks.
      j["index"] = it == tracks.end() ? -1 : static_cast<int>(it - tracks.begin());
      Send(j);
    });
    Subscribe(unsubscribe_, sound->BGM->PlayStopped, [this](SoundChannel*) { Send(Line("music_stop")); });
  }
}

void ScriptRunner::WatchScreens(GameScene& scene) {
  const auto& screens = scene.uiManager->UIFrameControllers;
  for (size_t i = 0; i < screens.size(); ++i) {
    // An empty slot gets no watch but still counts, so the reported index stays the position in
    // UIFrameControllers.
    if (!screens[i]) continue;
    auto* watch = screens[i]->object->Add<ScreenWatch>(static_cast<int>(i));
    watch->shown = [this](int index) {
      Json j = Line("screen");
      j["index"] = index;
      Send(j);
    };
    screenWatches_.push_back(watch);
  }
}

void ScriptRunner::WatchGame(GameScene& scene) {
  Subscribe(unsubscribe_, scene.gameManager->DecisionTaken, [this](bool won) { ReportDecision(won); });
  Subscribe(unsubscribe_, scene.cameraController->IslandSankAction, [this] {
    // The game flow has handled it first: only a timer end before the decision sinks the island.
    if (host_.scene->gameManager->islandSankThisLevel) Send(Line("island_sank"));
  });
  // These two callbacks report a boat at the moment it changes, in order with the other events.
  // The check after the frame then finds it reported already and stays silent.
  Subscribe(unsubscribe_, scene.charactersController->BoatFullAction, [this](HexagonScript*, bool) { CheckBoats(); });
  Subscribe(unsubscribe_, scene.hexagonController->TheBoatHasMoved, [this] { CheckBoats(); });

  if (ads_)
    Subscribe(unsubscribe_, ads_->Event,
              [this](const std::string& format, const std::string& what, const std::string& detail) {
                Json j = Line("ad");
                j["format"] = format;
                j["what"] = what;
                if (!detail.empty()) j["message"] = detail;
                Send(j);
              });
}

// The handlers capture this runner, so they must be gone before it is, and the host must still be
// alive here. ScenarioRun ensures that by declaring the runner after the host and the ads
// networks, since members are destroyed in reverse order.
ScriptRunner::~ScriptRunner() {
  for (ScreenWatch* w : screenWatches_) w->shown = nullptr;
  for (auto it = unsubscribe_.rbegin(); it != unsubscribe_.rend(); ++it) (*it)();
}

ScriptRunner::Json ScriptRunner::Line(const char* event) const {
  Json j;
  // Frames are numbered from 1: while frameCount is 0, events carry frame 1.
  j["frame"] = host_.world->frameCount() + 1;
  j["time"] = host_.world->time();
  j["event"] = event;
  return j;
}

// Returns false whatever the message, so a handler can report and leave with a single return
// statement.
bool ScriptRunner::Fail(int lineNumber, const std::string& message) {
  ReportError(lineNumber, message);
  return false;
}

void ScriptRunner::ReportError(int lineNumber, const std::string& message) {
  // The count is never reset here, so a second Run on the same runner returns the errors of both
  // scripts.
  ++errors_;
  Json j = Line("error");
  j["line"] = lineNumber;
  j["message"] = message;
  Send(j);
}

void ScriptRunner::ReportDecision(bool won) {
  GameManager& gm = *host_.scene->gameManager;
  const hh::HexagonController& hc = *host_.scene->hexagonController;
  const auto bases = hc.Bases();
  const auto boats = hc.Boats();
  Json j = Line("decision");
  j["won"] = won;
  for (int c = 0; c < 3; ++c) {
    // A colour the level does not use counts 0 against 0, as the game counts it.
    const int count = bases[c] ? gm.CharactersCountOnTheRoad(bases[c]) : 0;
    // Capacity needs both a base and a boat; a base without a boat shows its count against 0.
    const int capacity = bases[c] && boats[c] ? boats[c]->BoatMaximumCapacity : 0;
    j[kColours[c]] = Json{{"count", count}, {"capacity", capacity}};
  }
  Send(j);
}

// Turns lasting boat states into single events. reportedBoat_ remembers, per colour, the boat
// already announced, so calling this several times in a frame sends nothing twice. It is compared
// by pointer, so a different boat object of the same colour is announced afresh.
void ScriptRunner::CheckBoats() {
  const hh::HexagonController& hc = *host_.scene->hexagonController;
  const auto boats = hc.Boats();
  for (int c = 0; c < 3; ++c) {
    HexagonScript* boat = boats[c];
    const bool sank = boat && boat->IsTheBroken;
    // A broken boat counts as sunk even if it has a move sequence, so one check never yields both
    // outcomes.
    const bool sailed = boat && !sank && boat->BoatMoveSequence;
    if (!sank && !sailed) {
      // A fresh level (or none): the next outcome of this colour is news again.
      reportedBoat_[c] = nullptr;
      continue;
    }
    if (reportedBoat_[c] == boat) continue;
    reportedBoat_[c] = boat;
    Json j = Line("boat");
    j["colour"] = kColours[c];
    j["outcome"] = sank ? "sink" : "sail";
    Send(j);
  }
}

// Returns the number of errors so far, 0 when each line went well. Blank and comment lines are
// counted too, so the numbers in error events match a text editor's.
int ScriptRunner::Run(const std::string& scriptText) {
  int number = 0;
  // Line by line, as std::getline splits them (a last line needs no line break); no C++ stream, so
  // that the browser build, which runs scripts for its tests, carries no locale machinery.
  for (size_t start = 0; start < scriptText.size();) {
    size_t end = scriptText.find('\n', start);
    if (end == std::string::npos) end = scriptText.size();
    // The result is not looked at: a failed line has been reported already, and the following
    // lines still run.
    RunLine(++number, scriptText.substr(start, end - start));
    // Steps over the line break. On a last line without one, this lands past the end of the text
    // and ends the loop.
    start = end + 1;
  }
  return errors_;
}

// One row of the command table. args is the exact number of words after the name, and usage is the
// text shown when that number is wrong, so the two must be changed together.
struct ScriptRunner::Command {
  const char* name;
  size_t args;
  const char* usage;
  // Needs a started game; that is checked before the argument count.
  bool inGame;
  bool (ScriptRunner::*run)(const Call&);
};

const ScriptRunner::Command* ScriptRunner::FindCommand(const std::string& name) {
  // The table is static, so the pointer handed out stays valid after the return. A new command
  // needs a row here and a handler of the same signature; RunLine does the shared checks.
  static const Command kCommands[] = {
      {"set", 2, "set KEY VALUE", false, &ScriptRunner::RunSet},
      {"today", 1, "today YYYY-MM-DD", false, &ScriptRunner::RunToday},
      {"dump", 0, "dump", false, &ScriptRunner::RunDump},
      {"digest", 0, "digest", true, &ScriptRunner::RunDigest},
      {"start", 0, "start", false, &ScriptRunner::RunStart},
      {"frames", 1, "frames N", true, &ScriptRunner::RunFrames},
      {"wait", 1, "wait SECONDS", true, &ScriptRunner::RunWait},
      {"click", 1, "click NAME", true, &ScriptRunner::RunClick},
      {"press", 1, "press RING", true, &ScriptRunner::RunPress},
      {"drag", 1, "drag TILE", true, &ScriptRunner::RunDrag},
      {"release", 0, "release", true, &ScriptRunner::RunRelease},
      {"throw", 2, "throw RING TILE", true, &ScriptRunner::RunThrow},
      {"tap", 1, "tap TILE", true, &ScriptRunner::RunTap},
  };
  for (const Command& c : kCommands)
    if (name == c.name) return &c;
  return nullptr;
}

bool ScriptRunner::RunLine(int lineNumber, const std::string& line) {
  const std::vector<std::string> w = Words(line);
  // A blank line or one holding only a comment is no error.
  if (w.empty()) return true;
  const std::string& name = w[0];
  const Command* command = FindCommand(name);
  if (!command) return Fail(lineNumber, "unknown command \"" + name + "\"");
  // "throw 1" before start is therefore told that the game has not started, not that an argument
  // is missing.
  if (command->inGame && !started_) return Fail(lineNumber, name + ": the game has not started (start comes first)");
  // The command name is not an argument: "throw 0 12" has three words and passes as two.
  if (w.size() - 1 != command->args) return Fail(lineNumber, std::string("usage: ") + command->usage);
  return (this->*command->run)(Call{lineNumber, w});
}

bool ScriptRunner::RunSet(const Call& c) {
  int value = 0;
  if (!ParseInt(c.words[2], value)) return Fail(c.line, "set: \"" + c.words[2] + "\" is not a 32-bit integer");
  // The value is parsed first, so after start a malformed number gets the number error and not
  // this one.
  if (started_) return Fail(c.line, "set comes before start: the game has read its settings already");
  host_.settings->SetInt(c.words[1], value);
  return true;
}

// Unlike set, this is also accepted after start, so a script can move on to another day in the
// middle of a run.
bool ScriptRunner::RunToday(const Call& c) {
  const auto day = CivilDate::Parse(c.words[1]);
  if (!day) return Fail(c.line, "today: \"" + c.words[1] + "\" is not a day (YYYY-MM-DD)");
  host_.scene->dailyPuzzle->today = *day;
  return true;
}

bool ScriptRunner::RunDump(const Call&) {
  Send(State());
  return true;
}

bool ScriptRunner::RunDigest(const Call&) {
  // Sixteen hex digits and the terminator. Leading zeros are kept, so 255 is printed as
  // 00000000000000ff. It goes out as a string because JSON readers that hold numbers as doubles
  // would lose digits of a 64-bit value.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(driver_->Digest()));
  Json j = Line("digest");
  j["value"] = hex;
  Send(j);
  return true;
}

bool ScriptRunner::RunStart(const Call& c) {
  if (started_) return Fail(c.line, "the game has started already");
  // Set before the first frame runs, so coins written during that frame are already reported as
  // coin events.
  started_ = true;
  driver_->Start();
  return true;
}

bool ScriptRunner::RunFrames(const Call& c) {
  int n = 0;
  // Zero is a valid count: no frame runs, but the boats are still checked.
  if (!ParseInt(c.words[1], n) || n < 0) return Fail(c.line, "frames: \"" + c.words[1] + "\" is not a frame count");
  driver_->Frames(n);
  return AfterAction();
}

bool ScriptRunner::RunWait(const Call& c) {
  double s = 0;
  if (!ParseSeconds(c.words[1], s)) return Fail(c.line, "wait: \"" + c.words[1] + "\" is not a number of seconds");
  // Beyond this a wait would run for hours, or its frame count would not fit: refused, not run.
  if (s > kLongestWaitSeconds)
    return Fail(c.line, "wait: " + c.words[1] + " s is longer than the longest wait, " +
                            std::to_string(static_cast<int>(kLongestWaitSeconds)) + " s");
  // The limit itself is allowed: 3600 s at 60 frames a second is 216000 frames.
  driver_->Seconds(s);
  return AfterAction();
}

// Checks in steps so that each failure has its own message: a name no screen knows, no screen at
// all, no such button on this screen, and a button that refuses the click. The click itself runs
// no frame, so a script needs frames or wait after it to see what the game does next.
bool ScriptRunner::RunClick(const Call& c) {
  const std::string& name = c.words[1];
  if (std::find_if(std::begin(kButtonNames), std::end(kButtonNames), [&](const char* b) { return name == b; }) ==
      std::end(kButtonNames)) {
    std::string all;
    for (const char* b : kButtonNames) all += std::string(all.empty() ? "" : ", ") + b;
    return Fail(c.line, "click: unknown button \"" + name + "\" (one of " + all + ")");
  }
  const int screen = driver_->CurrentScreen();
  if (screen < 0) return Fail(c.line, "click " + name + ": no screen is shown");
  if (!driver_->FindButton(name))
    return Fail(c.line, "click " + name + ": screen " + std::to_string(screen) + " has no " + name + " button");
  if (!driver_->Click(name))
    return Fail(c.line, "click " + name + ": the button on screen " + std::to_string(screen) + " cannot be clicked");
  return AfterAction();
}

bool ScriptRunner::RunPress(const Call& c) {
  int ring = 0;
  if (!RingArg(c, c.words[1], ring)) return false;
  // The result can be ignored, because RingArg has made sure that the ring exists.
  driver_->Press(ring);
  return AfterAction();
}

bool ScriptRunner::RunDrag(const Call& c) {
  int tile = 0;
  if (!TileArg(c, c.words[1], tile)) return false;
  if (!driver_->held()) return Fail(c.line, "drag: no ring is held (press one first)");
  // The ring stays held whether or not it arrived, so the script may drag again and has to release
  // it in the end.
  return AfterAction(DragTo(c, tile));
}

bool ScriptRunner::RunRelease(const Call& c) {
  if (!driver_->held()) return Fail(c.line, "release: no ring is held");
  driver_->Release();
  return AfterAction();
}

bool ScriptRunner::RunThrow(const Call& c) {
  int ring = 0, tile = 0;
  // The tile is checked before the ring because the tutorial case below depends on it.
  if (!TileArg(c, c.words[2], tile)) return false;
  // A throw to where the tutorial is flying the ring anyway waits for it to land there.
  if (ParseInt(c.words[1], ring) && tile == kTutorialTile && driver_->InTutorialFlight(ring)) {
    // The ring number is only parsed here and not passed to RingArg, which refuses a ring in
    // tutorial flight. A number outside the level finds no ring, counts as not flying, and gets
    // its error from RingArg further down.
    if (!driver_->WaitTutorialFlight(ring, kTutorialFlightWait))
      return Fail(c.line, c.name() + ": ring " + c.words[1] + " is still flying to tile " + c.words[2]);
    // One more frame after the landing, just as a throw by hand runs one after its release.
    driver_->Frames(1);
    return AfterAction();
  }
  if (!RingArg(c, c.words[1], ring)) return false;
  driver_->Press(ring);
  const bool ok = DragTo(c, tile);
  // Released also when DragTo failed; otherwise the next press or throw would be refused because a
  // ring is still held.
  driver_->Release();
  driver_->Frames(1);
  return AfterAction(ok);
}

bool ScriptRunner::RunTap(const Call& c) {
  int tile = 0;
  if (!TileArg(c, c.words[1], tile)) return false;
  driver_->Tap(tile);
  return AfterAction();
}

bool ScriptRunner::TileArg(const Call& c, const std::string& text, int& tile) {
  if (!ParseInt(text, tile) || tile < 0 || tile >= board::kTileCount)
    return Fail(c.line, c.name() + ": tile \"" + text + "\" is not a tile index from 0 to " +
                            std::to_string(board::kTileCount - 1));
  return true;
}

// Checks that ring `text` can be pressed now.
bool ScriptRunner::RingArg(const Call& c, const std::string& text, int& ring) {
  // Counted at each call, since the rings belong to the current level. The index test comes first
  // because the tests after it use the ring that index finds.
  const int count = static_cast<int>(host_.scene->simitController->createdSimits.size());
  if (!ParseInt(text, ring) || ring < 0 || ring >= count)
    return Fail(c.line, c.name() + ": no ring \"" + text + "\" (the level has " + std::to_string(count) +
                            (count == 1 ? " ring)" : " rings)"));
  if (driver_->held()) return Fail(c.line, c.name() + ": a ring is held already (release it first)");
  if (!driver_->Ring(ring)->object->shownInTree())
    return Fail(c.line, c.name() + ": ring " + text + " is not on the screen (it has been placed)");
  if (driver_->InTutorialFlight(ring))
    return Fail(c.line, c.name() + ": ring " + text + " is flying to tile " + std::to_string(kTutorialTile) +
                            " by itself (the tutorial); throw it there or wait until it lands");
  return true;
}

// Needs a held ring, which RunDrag checks and RunThrow provides by pressing. The ring's index is
// looked up only for the error message, since drag itself names no ring.
bool ScriptRunner::DragTo(const Call& c, int tile) {
  const SimitController& rings = *host_.scene->simitController;
  SimitScript* ring = driver_->held();
  const int index = static_cast<int>(std::find(rings.createdSimits.begin(), rings.createdSimits.end(), ring) -
                                     rings.createdSimits.begin());
  if (driver_->Drag(tile)) return true;
  std::string why = ring->dragDrop->isDragable ? "" : " (rings cannot be dragged now)";
  return Fail(c.line, c.name() + ": ring " + std::to_string(index) + " did not get over tile " +
                          std::to_string(tile) + why);
}

bool ScriptRunner::AfterAction(bool ok) {
  // A click decides outside any frame (a reset, say).
  CheckBoats();
  return ok;
}

// Builds a snapshot for dump from the live scene and changes nothing in it. It also works before
// start, when it shows the scene as built.
ScriptRunner::Json ScriptRunner::State() const {
  const GameScene& scene = *host_.scene;
  const GameManager& gm = *scene.gameManager;
  const UIManager& ui = *scene.uiManager;
  const hh::HexagonController& hc = *scene.hexagonController;
  const SimitController& rings = *scene.simitController;

  Json j = Line("state");
  j["screen"] = driver_->CurrentScreen();
  j["level_data"] = gm.levelDataCount;
  j["shown_level"] = ui.LevelDataCount;
  j["coins"] = ui.NumberOfCoin;
  j["time_scale"] = host_.world->timeScale;
  j["startedGame"] = gm.startedGame;
  const DailyPuzzle& daily = *scene.dailyPuzzle;
  // A day that is not set is written as an empty string, so the keys are there in each dump.
  j["daily"] = Json{{"today", daily.today ? daily.today->ToString() : ""},
                    {"playing", daily.playing() ? daily.playing()->ToString() : ""},
                    {"caption", ui.SideLevelCaption},
                    {"result", ui.SideLevelResult},
                    {"status", ui.DailyStatus},
                    {"notice", ui.Notice}};

  Json ringList = Json::array();
  for (size_t i = 0; i < rings.createdSimits.size(); ++i) {
    SimitScript* r = rings.createdSimits[i];
    Json o;
    o["index"] = static_cast<int>(i);
    o["count"] = r->NumberOfShellCharacterInSimit;
    const bool waiting = std::find(rings.thrownSimits.begin(), rings.thrownSimits.end(), r) != rings.thrownSimits.end();
    // Held wins over waiting: a ring being dragged is "held" even if it is still in thrownSimits.
    // One that is neither is "placed".
    o["state"] = r == rings.dragingSimit ? "held" : waiting ? "waiting" : "placed";
    // The tile that took the ring holds its shell characters; one that gave it back holds none.
    const auto count = static_cast<size_t>(r->NumberOfShellCharacterInSimit);
    // A waiting ring gets no "tile" key, and neither does one whose tile is not found.
    if (!waiting)
      for (size_t t = 0; t < hc.Hexagons.size(); ++t)
        if (hc.Hexagons[t]->ThrownSimit == r && hc.Hexagons[t]->ShellCharactersThatTheHexagonHas.size() == count)
          o["tile"] = static_cast<int>(t);
    ringList.push_back(o);
  }
  j["rings"] = Json{{"count", static_cast<int>(rings.createdSimits.size())}, {"list", ringList}};

  Json tiles = Json::array();
  for (HexagonScript* h : hc.createdHexagons) {
    Json o;
    const auto it = std::find(hc.Hexagons.begin(), hc.Hexagons.end(), h);
    // The loop goes over the tiles of this level, but the index is the place in Hexagons, the same
    // numbering that throw, drag and tap take.
    o["index"] = static_cast<int>(it - hc.Hexagons.begin());
    o["kind"] = ToString(h->ThisHexagonType);
    o["shell"] = static_cast<int>(h->ShellCharactersThatTheHexagonHas.size());
    // A label that is hidden or absent is null, which keeps it apart from a visible one with empty
    // text.
    if (h->HexagonTextOfNumber && h->HexagonTextOfNumber->object->shownInTree())
      o["label"] = h->HexagonTextOfNumber->text;
    else
      o["label"] = nullptr;
    tiles.push_back(o);
  }
  j["tiles"] = tiles;

  Json boats = Json::array();
  const auto boatTiles = hc.Boats();
  for (int c = 0; c < 3; ++c) {
    HexagonScript* b = boatTiles[c];
    // A colour without a boat is left out, so the list can be shorter than three and must be read
    // by its "colour" key, not by position.
    if (!b) continue;
    const auto it = std::find(hc.Hexagons.begin(), hc.Hexagons.end(), b);
    boats.push_back(Json{{"colour", kColours[c]},
                         {"tile", static_cast<int>(it - hc.Hexagons.begin())},
                         {"free", b->NumberOfCharactersBoatHexagonHas},
                         {"capacity", b->BoatMaximumCapacity}});
  }
  j["boats"] = boats;

  Json store = Json::object();
  // Copies the settings as they stand, including keys the script wrote with set.
  for (const auto& [key, value] : host_.settings->All()) store[key] = value;
  j["store"] = store;
  return j;
}

}  // namespace hh

// Playing a winning layout through the whole game.
#include "tools/checker/LevelChecker.h"

#include <algorithm>

#include "board/HexagonController.h"
#include "board/HexagonScript.h"
#include "characters/CharactersController.h"
#include "game_flow/GameManager.h"
#include "platform/world/World.h"
#include "presentation/UIManager.h"
#include "tools/checker/DesignRules.h"
#include "tools/checker/LevelGame.h"
#include "model/Enums.h"

namespace hh::levels {

namespace {

// The boat's tile comes from the checked report, not from the running game. A colour the report
// does not list gives -1.
int BoatTile(const LevelReport& r, int colour) {
  for (const ColourInfo& c : r.colours)
    if (c.colour == colour) return c.boat;
  return -1;
}

// The layout to play: the solution, or on level 1 (the tutorial places its ring on tile 31) the
// winning layout with that ring there.
std::vector<int> LayoutToPlay(const LevelReport& checked, bool tutorial) {
  if (!tutorial) return checked.solution.layout;
  Puzzle p = MakePuzzle(checked);
  p.pinned = {{0, kTutorialTile}};
  return Solve(p).layout;
}

// Throws every ring of `layout` on its tile with the pointer (the tutorial flies the first one
// itself) and checks that the tile took it.
void PlaceRings(GameDriver& d, const HexagonController& hc, const LevelReport& checked, const std::vector<int>& layout,
                bool tutorial, const Add& add) {
  for (size_t i = 0; i < layout.size(); ++i) {
    const int tile = layout[i];
    const HexagonScript* h = hc.Hexagons[static_cast<size_t>(tile)];
    const size_t count = static_cast<size_t>(checked.rings[i].count);
    const std::string what = "ring " + std::to_string(i) + " (" + std::to_string(count) + ") on " + TileName(tile, &checked);
    if (tutorial && i == 0) {
      for (int f = 0; f < 6 * 60 && h->ShellCharactersThatTheHexagonHas.size() != count; ++f) d.Frames(1);
      if (h->ShellCharactersThatTheHexagonHas.size() != count) add("play", "the tutorial did not place " + what);
      continue;
    }
    if (!d.Throw(static_cast<int>(i), tile)) add("play", "the pointer could not carry " + what);
    if (h->ShellCharactersThatTheHexagonHas.size() != count)
      add("play", "the game did not take " + what + ": the tile holds " +
                      std::to_string(h->ShellCharactersThatTheHexagonHas.size()) + " shell characters");
  }
}

// A colour's boat, where it started and what became of it: waiting, sailed or sank.
struct BoatWatch {
  int colour;
  HexagonScript* boat;
  Vec3 from;
  std::string outcome = "waiting";
};

// Notes each boat that has sailed or sunk since; true once none is waiting.
bool Resolved(std::vector<BoatWatch>& watches) {
  for (BoatWatch& wa : watches) {
    if (wa.outcome != "waiting") continue;
    if (wa.boat->IsTheBroken) wa.outcome = "sank";
    else if (wa.boat->BoatMoveSequence) wa.outcome = "sailed";
  }
  return std::all_of(watches.begin(), watches.end(), [](const BoatWatch& wa) { return wa.outcome != "waiting"; });
}

// Plays on until every boat has sailed or sunk and a result screen has come, for at most 150 s,
// noting in `out` when each happened (seconds from `start`).
void PlayToTheEnd(GameDriver& d, const World& w, double start, std::vector<BoatWatch>& watches, PlayReport& out) {
  const int limit = 150 * 60;
  for (int frame = 0; frame < limit; ++frame) {
    const bool boatsDone = Resolved(watches);
    if (boatsDone && out.settledAt < 0) out.settledAt = w.time() - start;
    const int screen = d.CurrentScreen();
    if (out.resultAt < 0 && (screen == ScreenIndex(ScreenEnum::Win) || screen == ScreenIndex(ScreenEnum::Fail)))
      out.resultAt = w.time() - start;
    if (boatsDone && out.resultAt >= 0) break;
    d.Frames(1);
  }
  d.Seconds(1.0);  // a sailing boat is on its way by now
  Resolved(watches);
}

// Each boat's outcome into `out`, and a problem for every boat that did not sail away.
void ReportBoats(const std::vector<BoatWatch>& watches, const CharactersController& cc, const LevelReport& checked,
                 PlayReport& out, const Add& add) {
  const std::vector<CharacterScript*>* groups[3] = {&cc.greenCharacters, &cc.redCharacters, &cc.purpleCharacters};
  const std::vector<CharacterScript*>* mains[3] = {&cc.MainGreenCharacters, &cc.MainRedCharacters,
                                                   &cc.MainPurpleCharacters};
  const int aboard[3] = {cc.numberOfCharactersInTheGreenBoat, cc.numberOfCharactersInTheRedBoat,
                         cc.numberOfCharactersInThePurpleBoat};
  for (const BoatWatch& wa : watches) {
    BoatOutcome b;
    b.colour = wa.colour;
    b.outcome = wa.outcome;
    b.moved = glm::length(wa.boat->placement().position() - wa.from);
    out.boats.push_back(b);
    const int picked = static_cast<int>(groups[wa.colour]->size() - mains[wa.colour]->size());
    const std::string detail = " (capacity " + std::to_string(wa.boat->BoatMaximumCapacity) + ", " +
                               std::to_string(picked) + " passengers picked up, " + std::to_string(aboard[wa.colour]) +
                               " aboard)";
    const std::string name = std::string("the ") + ColourName(wa.colour) + " boat (" +
                             TileName(BoatTile(checked, wa.colour)) + ")";
    if (wa.outcome == "sank") add("play", name + " sank" + detail);
    else if (wa.outcome == "waiting") add("play", name + " neither sailed nor sank within 150 s" + detail);
    else if (b.moved < 0.5f) add("play", name + " set sail but did not move away" + detail);
  }
}

}  // namespace

PlayReport PlayLevel(const LevelSource& source, const LevelReport& checked) {
  PlayReport out;
  out.name = source.name;
  out.number = source.number;
  const Add add = [&out](const char* check, std::string message) { out.problems.push_back({check, std::move(message)}); };
  if (!checked.built || !source.text) {
    add("play", "the level could not be built, so it cannot be played");
    return out;
  }
  // Level 1 is played as a new player meets it, with the tutorial.
  const bool tutorial = source.BuildNumber() == 1;
  out.layout = LayoutToPlay(checked, tutorial);
  if (out.layout.empty()) {
    add("play", "the level has no winning layout to play");
    return out;
  }

  auto game = StartGame(source, tutorial);
  if (!game->error.empty()) {
    add("play", game->error);
    return out;
  }
  GameDriver& d = *game->driver;
  World& w = game->world();
  GameScene& scene = game->scene();
  const GameManager& gm = *scene.gameManager;
  const HexagonController& hc = *scene.hexagonController;
  if (!d.Click("Play")) {
    add("play", "the start screen shows no Play button (screen " + std::to_string(d.CurrentScreen()) + ")");
    return out;
  }
  d.Frames(1);
  const int coinsBefore = scene.uiManager->NumberOfCoin;
  const double start = w.time();

  PlaceRings(d, hc, checked, out.layout, tutorial, add);
  for (int f = 0; f < 120 && !gm.startedGame; ++f) d.Frames(1);
  if (gm.startedGame) {
    out.decidedAt = w.time() - start;
    out.waterLeft = checked.water - out.decidedAt;
  } else {
    add("play", "every ring was thrown but the game took no decision");
  }

  std::vector<BoatWatch> watches;
  for (int c = 0; c < 3; ++c)
    if (HexagonScript* boat = BoatOf(hc, c)) watches.push_back({c, boat, boat->placement().position()});
  PlayToTheEnd(d, w, start, watches, out);
  out.screen = d.CurrentScreen();
  out.coins = scene.uiManager->NumberOfCoin - coinsBefore;
  ReportBoats(watches, *scene.charactersController, checked, out, add);
  if (out.screen != ScreenIndex(ScreenEnum::Win))
    add("play", out.screen == ScreenIndex(ScreenEnum::Fail) ? std::string("the fail screen came instead of the win screen")
                                : "no result screen came (screen " + std::to_string(out.screen) + ")");
  return out;
}

}  // namespace hh::levels

#pragma once
// Bookkeeping checks of the whole game for the long-running tests: where every character and ring
// is, who listens to which callback, and how large every pool and list has grown.
#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "board/HexagonController.h"
#include "board/HexagonScript.h"
#include "characters/CharacterScript.h"
#include "characters/CharactersController.h"
#include "game_flow/GameManager.h"
#include "platform/world/World.h"
#include "platform/media/Audio.h"
#include "platform/media/UI.h"
#include "platform/navigation/Navigation.h"
#include "presentation/CameraController.h"
#include "presentation/SoundManager.h"
#include "presentation/UIFrameController.h"
#include "presentation/UIManager.h"
#include "rings/DragDrop.h"
#include "rings/SimitController.h"
#include "rings/SimitScript.h"
#include "scene/GameHost.h"

namespace hh::test {

template <class List, class T>
long Occurrences(const List& list, const T* item) {
  return static_cast<long>(std::count(list.begin(), list.end(), item));
}

// Every character is in the pool or in exactly one role (shell character, main character of one
// colour, passenger of one colour), every list holds only real characters, and pooled characters
// are hidden. One message per fault; empty when all is well.
inline std::vector<std::string> CharacterFaults(const GameHost& host) {
  std::vector<std::string> faults;
  const CharactersController& cc = *host.scene->charactersController;
  const std::vector<CharacterScript*> all = host.world->FindAll<CharacterScript>();
  const std::set<const CharacterScript*> known(all.begin(), all.end());
  const struct {
    const char* name;
    const std::vector<CharacterScript*>* list;
  } lists[] = {{"shellCharacters", &cc.shellCharacters},       {"mainCharacters", &cc.mainCharacters},
               {"MainGreenCharacters", &cc.MainGreenCharacters}, {"MainRedCharacters", &cc.MainRedCharacters},
               {"MainPurpleCharacters", &cc.MainPurpleCharacters}, {"greenCharacters", &cc.greenCharacters},
               {"redCharacters", &cc.redCharacters},             {"purpleCharacters", &cc.purpleCharacters}};
  for (const auto& l : lists)
    for (const CharacterScript* c : *l.list)
      if (!known.count(c)) faults.push_back(std::string(l.name) + " holds something that is not a character");
  for (const CharacterScript* c : cc.availableCharacters)
    if (!known.count(c)) faults.push_back("the pool holds something that is not a character");

  for (const CharacterScript* c : all) {
    const long pool = Occurrences(cc.availableCharacters, c);
    const long shell = Occurrences(cc.shellCharacters, c);
    const long mains[3] = {Occurrences(cc.MainGreenCharacters, c), Occurrences(cc.MainRedCharacters, c),
                           Occurrences(cc.MainPurpleCharacters, c)};
    const long groups[3] = {Occurrences(cc.greenCharacters, c), Occurrences(cc.redCharacters, c),
                            Occurrences(cc.purpleCharacters, c)};
    long roles = pool + shell;
    for (int k = 0; k < 3; ++k) {
      roles += mains[k];
      // A main character is also in its colour's group; every other member is a passenger.
      if (mains[k] > 0 && groups[k] != mains[k])
        faults.push_back(c->object->name + ": a main character not exactly once in its group");
      roles += std::max(0L, groups[k] - mains[k]);
    }
    if (roles != 1)
      faults.push_back(c->object->name + " has " + std::to_string(roles) + " places (pool " + std::to_string(pool) +
                       ", shell " + std::to_string(shell) + ")");
    if (pool > 0 && c->object->shown()) faults.push_back(c->object->name + " is in the pool but shown");
    if (Occurrences(cc.mainCharacters, c) > 0 && mains[0] + mains[1] + mains[2] == 0)
      faults.push_back(c->object->name + " is in mainCharacters without a colour");
  }
  return faults;
}

// Every ring object is either one of this level's rings or pooled, never both and never twice; the
// level has one ring per ring record; the rings still to place are rings of this level.
inline std::vector<std::string> RingFaults(const GameHost& host) {
  std::vector<std::string> faults;
  const SimitController& rc = *host.scene->simitController;
  const GameManager& gm = *host.scene->gameManager;
  const std::vector<SimitScript*> all = host.world->FindAll<SimitScript>();
  for (const SimitScript* r : all) {
    const long places = Occurrences(rc.createdSimits, r) + Occurrences(rc.availableSimits, r);
    if (places != 1) faults.push_back(r->object->name + " is in " + std::to_string(places) + " ring lists");
    if (Occurrences(rc.availableSimits, r) > 0 && r->object->shown())
      faults.push_back(r->object->name + " is pooled but shown");
  }
  if (rc.createdSimits.size() + rc.availableSimits.size() != all.size())
    faults.push_back("the ring lists hold " + std::to_string(rc.createdSimits.size() + rc.availableSimits.size()) +
                     " entries for " + std::to_string(all.size()) + " rings");
  if (gm.jsonProperties && rc.createdSimits.size() != gm.jsonProperties->ListOfSimitProperties.size())
    faults.push_back("the level has " + std::to_string(rc.createdSimits.size()) + " rings for " +
                     std::to_string(gm.jsonProperties->ListOfSimitProperties.size()) + " ring records");
  for (const SimitScript* r : rc.thrownSimits) {
    if (Occurrences(rc.createdSimits, r) != 1) faults.push_back("a ring to place is not a ring of this level");
    if (Occurrences(rc.thrownSimits, r) != 1) faults.push_back("a ring is listed twice among the rings to place");
  }
  return faults;
}

// What must hold on a result screen: the path highlights have stopped (the decision or the sinking
// ended them), and once the island has gone under no ring can be dragged again.
inline std::vector<std::string> ResultScreenFaults(const GameHost& host) {
  std::vector<std::string> faults;
  const GameManager& gm = *host.scene->gameManager;
  if (gm.highlightEnable) faults.push_back("the path highlights still cycle on the result screen");
  if (gm.islandSankThisLevel)
    for (const SimitScript* r : host.scene->simitController->createdSimits)
      if (r->dragDrop->isDragable) faults.push_back(r->object->name + " can be dragged after the island sank");
  return faults;
}

// Subscriber counts by callback. Objects of one kind in the same state are folded together: the key
// names the kind and state, the value is the set of counts seen (so one odd object shows up as a
// second count).
using Subscribers = std::map<std::string, std::set<size_t>>;

inline Subscribers SubscriberCounts(const GameHost& host) {
  Subscribers s;
  const GameScene& scene = *host.scene;
  const HexagonController& hc = *scene.hexagonController;
  const CharactersController& cc = *scene.charactersController;
  const SimitController& rc = *scene.simitController;
  const UIManager& ui = *scene.uiManager;
  const auto put = [&s](const std::string& key, size_t n) { s[key].insert(n); };

  put("HexagonController.TheLifeSimitHasBeenThrownAction", hc.TheLifeSimitHasBeenThrownAction.Count());
  put("HexagonController.TheLifeSimitwasNotThrownAction", hc.TheLifeSimitwasNotThrownAction.Count());
  put("HexagonController.TheHexagonIsBrokenAction", hc.TheHexagonIsBrokenAction.Count());
  put("HexagonController.TheBoatHasMoved", hc.TheBoatHasMoved.Count());
  put("HexagonController.BoatHexagonsCreated", hc.BoatHexagonsCreated.Count());
  put("HexagonController.HexagonReplacementAction", hc.HexagonReplacementAction.Count());
  put("HexagonController.HexagonToBeIntroducedAction", hc.HexagonToBeIntroducedAction.Count());
  put("CharactersController.BoatFullAction", cc.BoatFullAction.Count());
  put("CharactersController.QueryIfCharactersCanGetCharactersFromThisHexagonAction",
      cc.QueryIfCharactersCanGetCharactersFromThisHexagonAction.Count());
  put("CharactersController.FallingCharacterAction", cc.FallingCharacterAction.Count());
  put("CharactersController.TheBoatWillSinkAction", cc.TheBoatWillSinkAction.Count());
  put("SimitController.LifeSimitHitResultAction", rc.LifeSimitHitResultAction.Count());
  put("SimitController.TheLifeSimitHasBeenThrownAction", rc.TheLifeSimitHasBeenThrownAction.Count());
  put("SimitController.AllSimitsUsed", rc.AllSimitsUsed.Count());
  put("SimitController.TutorialHandDeactivatorAction", rc.TutorialHandDeactivatorAction.Count());
  put("UIManager.ButtonClickedAction", ui.ButtonClickedAction.Count());
  put("UIManager.MusicEnable", ui.MusicEnable.Count());
  put("UIManager.SfxEnable", ui.SfxEnable.Count());
  put("CameraController.IslandSankAction", scene.cameraController->IslandSankAction.Count());
  put("GameManager.LevelLoadFailed", scene.gameManager->LevelLoadFailed.Count());
  put("GameManager.DecisionTaken", scene.gameManager->DecisionTaken.Count());
  if (scene.soundManager->BGM) {
    put("BGM.PlayStarted", scene.soundManager->BGM->PlayStarted.Count());
    put("BGM.PlayStopped", scene.soundManager->BGM->PlayStopped.Count());
  }
  if (scene.soundManager->SFX) {
    put("SFX.PlayStarted", scene.soundManager->SFX->PlayStarted.Count());
    put("SFX.PlayStopped", scene.soundManager->SFX->PlayStopped.Count());
  }

  for (const HexagonScript* h : hc.Hexagons) {
    const bool inLevel = std::find(hc.createdHexagons.begin(), hc.createdHexagons.end(), h) != hc.createdHexagons.end();
    const std::string kind = inLevel ? "level tile." : "unused tile.";
    put(kind + "TheHexagonIsBrokenAction", h->TheHexagonIsBrokenAction.Count());
    put(kind + "HexagonReplacementAction", h->HexagonReplacementAction.Count());
  }
  for (const SimitScript* r : host.world->FindAll<SimitScript>()) {
    const bool inLevel = std::find(rc.createdSimits.begin(), rc.createdSimits.end(), r) != rc.createdSimits.end();
    const std::string kind = inLevel ? "level ring." : "pooled ring.";
    put(kind + "LifeSimitHitResultAction", r->LifeSimitHitResultAction.Count());
    put(kind + "TheLifeSimitHasBeenThrownAction", r->TheLifeSimitHasBeenThrownAction.Count());
    put(kind + "TutorialHandDeactivatorAction", r->TutorialHandDeactivatorAction.Count());
    put(kind + "DragingAction", r->DragingAction.Count());
    put(kind + "DraggingEndAction", r->DraggingEndAction.Count());
    if (r->dragDrop) {
      put(kind + "DragDrop.LifeSimitHitResultAction", r->dragDrop->LifeSimitHitResultAction.Count());
      put(kind + "DragDrop.TheLifeSimitHasBeenThrownAction", r->dragDrop->TheLifeSimitHasBeenThrownAction.Count());
      put(kind + "DragDrop.DragingAction", r->dragDrop->DragingAction.Count());
    }
  }
  for (const CharacterScript* c : host.world->FindAll<CharacterScript>()) {
    put("character.DetectedHexagonWithShellCharacterAction", c->DetectedHexagonWithShellCharacterAction.Count());
    put("character.EnteredTheBoatAction", c->EnteredTheBoatAction.Count());
    put("character.FallingCharacterAction", c->FallingCharacterAction.Count());
    put("character.TheBoatWillSinkAction", c->TheBoatWillSinkAction.Count());
    put("character.MainCharacterReachedTheBoatAction", c->MainCharacterReachedTheBoatAction.Count());
  }
  for (size_t i = 0; i < ui.UIFrameControllers.size(); ++i) {
    const UIFrameController* f = ui.UIFrameControllers[i];
    for (int slot = 1; slot <= 5; ++slot)
      if (const Button* b = f->ButtonAt(slot))
        put("screen " + std::to_string(i) + " Button" + std::to_string(slot), b->clicked.Count());
  }
  return s;
}

// Sizes of every pool and list of the game, and of the world's objects, live sequences, tweens and
// contacts. The recorders of analytics and publisher calls are left out: keeping every call is what
// they are for.
using Sizes = std::map<std::string, long>;

inline Sizes PoolAndListSizes(const GameHost& host) {
  Sizes s;
  const GameScene& scene = *host.scene;
  const HexagonController& hc = *scene.hexagonController;
  const CharactersController& cc = *scene.charactersController;
  const SimitController& rc = *scene.simitController;
  const GameManager& gm = *scene.gameManager;
  const auto n = [](const auto& list) { return static_cast<long>(list.size()); };

  s["characters (objects)"] = n(host.world->FindAll<CharacterScript>());
  s["rings (objects)"] = n(host.world->FindAll<SimitScript>());
  s["world objects"] = n(host.world->objects());
  s["live sequences"] = host.world->sequences().Count();
  s["live tweens"] = host.world->tweens().ActiveCount();
  s["contacts"] = static_cast<long>(host.world->physics().ContactCount());

  s["CharactersController.availableCharacters"] = n(cc.availableCharacters);
  s["CharactersController.createdAllCharacters"] = n(cc.createdAllCharacters);
  s["CharactersController.shellCharacters"] = n(cc.shellCharacters);
  s["CharactersController.mainCharacters"] = n(cc.mainCharacters);
  s["CharactersController.MainGreenCharacters"] = n(cc.MainGreenCharacters);
  s["CharactersController.MainRedCharacters"] = n(cc.MainRedCharacters);
  s["CharactersController.MainPurpleCharacters"] = n(cc.MainPurpleCharacters);
  s["CharactersController.greenCharacters"] = n(cc.greenCharacters);
  s["CharactersController.redCharacters"] = n(cc.redCharacters);
  s["CharactersController.purpleCharacters"] = n(cc.purpleCharacters);
  s["CharactersController.boatsSettledWithoutPassengers"] = n(cc.boatsSettledWithoutPassengers);
  s["CharactersController.startedGroups"] = n(cc.startedGroups);
  s["SimitController.createdSimits"] = n(rc.createdSimits);
  s["SimitController.thrownSimits"] = n(rc.thrownSimits);
  s["SimitController.availableSimits"] = n(rc.availableSimits);
  s["HexagonController.Hexagons"] = n(hc.Hexagons);
  s["HexagonController.createdHexagons"] = n(hc.createdHexagons);
  s["GameManager.baseHexagons"] = n(gm.baseHexagons);
  s["GameManager.listOfHexagonProperties"] = n(gm.listOfHexagonProperties);
  s["GameManager.listOfSimitProperties"] = n(gm.listOfSimitProperties);
  s["GameManager.convertedTiles"] = n(gm.convertedTiles);
  s["GameManager.Highlights"] = n(gm.Highlights);
  s["GameManager.listHexagonTypeEnum"] = n(gm.listHexagonTypeEnum);

  long shells = 0, paths = 0, groups = 0, hits = 0, addedHits = 0, spawns = 0;
  for (const HexagonScript* h : hc.Hexagons) {
    shells += n(h->ShellCharactersThatTheHexagonHas);
    paths += n(h->TheHexagonsAboveThePathsOfTheMainCharacters);
    groups += n(h->CharacterGroupToPass);
    hits += n(h->hits);
    addedHits += n(h->addedHits);
    spawns += n(h->CharacterSpawnPositions);
  }
  s["tiles.ShellCharactersThatTheHexagonHas"] = shells;
  s["tiles.TheHexagonsAboveThePathsOfTheMainCharacters"] = paths;
  s["tiles.CharacterGroupToPass"] = groups;
  s["tiles.hits"] = hits;
  s["tiles.addedHits"] = addedHits;
  s["tiles.CharacterSpawnPositions"] = spawns;
  long touching = 0;
  for (const CharacterScript* c : host.world->FindAll<CharacterScript>()) touching += n(c->touchingHexagons);
  s["characters.touchingHexagons"] = touching;
  return s;
}

// The sizes without what is in motion (contacts, touched tiles, running sequences and tweens): in
// the middle of a walk these depend on the crowd's agent order, which differs from play to play.
inline Sizes Settled(Sizes s) {
  for (const char* key : {"contacts", "characters.touchingHexagons", "live sequences", "live tweens"}) s.erase(key);
  return s;
}

// The keys whose values differ between two maps, one line each ("" when they are equal).
template <class Map>
std::string Differences(const Map& now, const Map& before) {
  const auto text = [](const auto& v) {
    if constexpr (std::is_integral_v<std::decay_t<decltype(v)>>) {
      return std::to_string(v);
    } else {
      std::string t = "{";
      for (const auto& x : v) t += (t.size() > 1 ? "," : "") + std::to_string(x);
      return t + "}";
    }
  };
  std::string out;
  for (const auto& [key, value] : now) {
    const auto it = before.find(key);
    if (it == before.end()) out += key + ": " + text(value) + " (new)\n";
    else if (!(it->second == value)) out += key + ": " + text(value) + " (was " + text(it->second) + ")\n";
  }
  for (const auto& [key, value] : before)
    if (!now.count(key)) out += key + ": gone (was " + text(value) + ")\n";
  return out;
}

// Compares the subscriber counts of a level start with those of earlier level starts: a kind of
// object or state seen for the first time (the first pooled ring, say) joins the reference.
inline std::string DifferencesFromReference(const Subscribers& now, Subscribers& reference) {
  Subscribers common;
  for (const auto& [key, counts] : now) {
    if (reference.count(key)) common[key] = counts;
    else reference[key] = counts;
  }
  Subscribers seen;
  for (const auto& [key, counts] : reference)
    if (common.count(key)) seen[key] = counts;
  return Differences(common, seen);
}

}  // namespace hh::test

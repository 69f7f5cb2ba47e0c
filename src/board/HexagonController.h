#pragma once
// The board: configures the level's tiles, records bases and boats, starts each base's path analysis,
// decides whether a thrown ring is taken, sends boats off and lets the island fall apart.
#include <array>
#include <vector>

#include "board/HexagonScript.h"
#include "model/Enums.h"
#include "platform/core/Callback.h"
#include "platform/core/Component.h"
#include "platform/core/Sequence.h"

namespace hh {

class HexagonController : public Component {
 public:
  using Component::Component;

  std::vector<HexagonScript*> Hexagons;
  HexagonScript* GreenBoat = nullptr;
  HexagonScript* RedBoat = nullptr;
  HexagonScript* PurpleBoat = nullptr;
  HexagonScript* GreenBase = nullptr;
  HexagonScript* RedBase = nullptr;
  HexagonScript* PurpleBase = nullptr;
  std::vector<HexagonScript*> createdHexagons;
  Callback<HexagonScript*, int> TheLifeSimitHasBeenThrownAction;
  Callback<HexagonScript*, SimitScript*> TheLifeSimitwasNotThrownAction;
  Callback<> TheHexagonIsBrokenAction;
  Callback<> TheBoatHasMoved;
  Callback<> BoatHexagonsCreated;
  Callback<HexagonScript*, SimitScript*> HexagonReplacementAction;
  Callback<HexagonScript*> HexagonToBeIntroducedAction;
  HexagonScript* editedHexagon = nullptr;
  // Our own addition: off while a level beside the progression is built (the daily puzzle), whose
  // ground kinds are neither introduced nor recorded as met.
  bool IntroducesKinds = true;

  // The three colours' bases and boats in colour order (green, red, purple); null where the level
  // has no such tile.
  std::array<HexagonScript*, 3> Bases() const { return {GreenBase, RedBase, PurpleBase}; }
  std::array<HexagonScript*, 3> Boats() const { return {GreenBoat, RedBoat, PurpleBoat}; }

  // Makes the tile at (row, column) of the given kind; records a base or boat, starts a base's path
  // analysis, and raises HexagonToBeIntroducedAction the first time a ground kind is seen.
  void HexagonCreator(int row, int column, HexagonTypeEnum hexagonType, int boattMaximumCapacity,
                      int numberOfBaseCharacters);
  // Lights the tile under a held ring: blue where it takes that many characters, red where not.
  void HexagonHighlightActivator(HexagonScript* hexgonUnderneathTheLifeSimit, int theNumberOfCharactersInLifeSimit);
  // A ring was let go over the tile: it is taken (the tile's old ring goes back) or sent back.
  void TheLifeSimitHasBeenThrown(HexagonScript* hexgonUnderneathTheLifeSimit, SimitScript* thrownSimit,
                                 int theNumberOfCharactersInLifeSimit);
  // Whether the tile takes a ring of that many characters (a ground tile within its capacity).
  bool SimitIsReadyForBreakthrough(HexagonScript* hexgonUnderneathTheLifeSimit, int theNumberOfCharactersInLifeSimit);
  // Sends the boat off (unless it sank) and raises TheBoatHasMoved.
  void BoatEscape(HexagonScript* whichBoat);
  // The island falls apart: every tile but the boats falls after a short random delay.
  void SinkingOfBoats();
  // Clears the level's tiles, bases and boats for the next level.
  void ResetHexagons();
  // Passes a tile's break on as TheHexagonIsBrokenAction.
  void TheHexagonIsBroken();
  // Waits for the base's boat to be made, then works out the base's path tiles to it.
  Sequence CalculationOfHexagonsAboveThePathsOfTheMainCharactersWaitUntil(HexagonTypeEnum hexagonType,
                                                                         HexagonScript* baseHexagon);
};

}  // namespace hh

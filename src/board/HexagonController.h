#pragma once
// The board: configures the level's tiles, records bases and boats, starts each base's path analysis,
// decides whether a thrown ring is taken, sends boats off and lets the island fall apart.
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

  void HexagonCreator(int row, int column, HexagonTypeEnum hexagonType, int boattMaximumCapacity,
                      int numberOfBaseCharacters);
  void HexagonHighlightActivator(HexagonScript* hexgonUnderneathTheLifeSimit, int theNumberOfCharactersInLifeSimit);
  void TheLifeSimitHasBeenThrown(HexagonScript* hexgonUnderneathTheLifeSimit, SimitScript* thrownSimit,
                                 int theNumberOfCharactersInLifeSimit);
  bool SimitIsReadyForBreakthrough(HexagonScript* hexgonUnderneathTheLifeSimit, int theNumberOfCharactersInLifeSimit);
  void BoatEscape(HexagonScript* whichBoat);
  void SinkingOfBoats();
  void ResetHexagons();
  void TheHexagonIsBroken();
  Sequence CalculationOfHexagonsAboveThePathsOfTheMainCharactersWaitUntil(HexagonTypeEnum hexagonType,
                                                                         HexagonScript* baseHexagon);
};

}  // namespace hh

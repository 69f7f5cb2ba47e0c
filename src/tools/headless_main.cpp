// The headless game: builds the current level (level 1 on a fresh data folder) and prints the board.
#include <cstdio>
#include <cstring>
#include <string>

#include "board/BoardLayout.h"
#include "board/HexagonController.h"
#include "game_flow/GameManager.h"
#include "platform/world/World.h"
#include "rings/SimitController.h"
#include "rings/SimitScript.h"
#include "scene/GameHost.h"

using namespace hh;

namespace {

// Gives the fixed text of a cell. The ground kinds carry their capacity in that text and it is not
// read from the tile, while boats and bases get their number appended in main. A value outside the
// enumeration prints as a question mark.
const char* Glyph(HexagonTypeEnum t) {
  switch (t) {
    case HexagonTypeEnum::Sand: return "S8";
    case HexagonTypeEnum::Wood: return "W4";
    case HexagonTypeEnum::Stone: return "T12";
    case HexagonTypeEnum::Black: return "##";
    case HexagonTypeEnum::GreenBase: return "gB";
    case HexagonTypeEnum::RedBase: return "rB";
    case HexagonTypeEnum::PurpleBase: return "pB";
    case HexagonTypeEnum::GreenBoat: return "g>";
    case HexagonTypeEnum::RedBoat: return "r>";
    case HexagonTypeEnum::PurpleBoat: return "p>";
    case HexagonTypeEnum::none: return ".";
  }
  return "?";
}

void Usage() {
  std::puts(
      "usage: hexharbor-headless [--data-dir DIR] [--levels DIR]\n"
      "Builds the current level of the headless game and prints the board.");
}

}  // namespace

// Exits with 0 after printing the board or the help, 1 when the level did not load, and 2 on a bad
// argument. An option given last without its value also ends up as an unknown argument.
int main(int argc, char** argv) {
  GameHostOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--data-dir" || a == "--levels") && i + 1 < argc) {
      (a == "--data-dir" ? options.dataDir : options.levelsDir) = argv[++i];
    } else if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    } else {
      std::fprintf(stderr, "unknown argument: %s\n", a.c_str());
      Usage();
      return 2;
    }
  }
  GameHost host(options);
  host.world->RunFrames(2);
  GameManager& gm = *host.scene->gameManager;
  if (!gm.levelLoadError.empty()) {
    std::fprintf(stderr, "%s\n", gm.levelLoadError.c_str());
    return 1;
  }
  std::printf("Level file %d, water time %d s\n", gm.levelDataCount,
              gm.jsonProperties ? gm.jsonProperties->DurationOfWaterSinking : 0);
  const auto& tiles = host.scene->hexagonController->Hexagons;
  const auto& rings = host.scene->simitController->createdSimits;
  for (int row = 0; row < board::kRows; ++row) {
    // Odd rows start three spaces in, half of a six-character cell, to show the stagger of the
    // hexagons.
    std::string line = (row % 2) ? "   " : "";
    for (int col = 0; col < board::kColumns; ++col) {
      const int index = row * board::kColumns + col;
      HexagonScript* h = tiles[static_cast<size_t>(index)];
      std::string cell = Glyph(h->ThisHexagonType);
      if (IsBoat(h->ThisHexagonType)) cell += std::to_string(h->BoatMaximumCapacity);
      if (IsBase(h->ThisHexagonType)) cell += std::to_string(h->NumberOfBaseCharacters);
      // A ring is matched to a tile by position alone: x and z within 0.01 of the centre, the
      // height ignored. Its text replaces the tile's own, so the ground under a waiting ring is
      // not shown.
      for (SimitScript* r : rings) {
        const Vec3 p = r->placement().position();
        const Vec3 c = board::TileCentre(index);
        if (std::fabs(p.x - c.x) < 0.01f && std::fabs(p.z - c.z) < 0.01f)
          cell = "(" + std::to_string(r->NumberOfShellCharacterInSimit) + ")";
      }
      char buf[16];
      // Pads to six characters so that the columns line up: "W4" gets four spaces after it.
      std::snprintf(buf, sizeof buf, "%-6s", cell.c_str());
      line += buf;
    }
    std::printf("%s\n", line.c_str());
  }
  std::printf("S sand, W wood, T stone (capacity after the letter), ## black, B base (main characters),\n"
              "> boat (capacity), (n) a life ring of n shell characters waiting.\n");
  return 0;
}

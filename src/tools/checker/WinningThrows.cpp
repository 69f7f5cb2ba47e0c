/*
 * Turns the board and rings of a built scene into a puzzle for the exact solver and returns its
 * first winning layout as one throw per ring.
 */
#include "tools/checker/WinningThrows.h"

#include "rings/SimitController.h"
#include "rings/SimitScript.h"
#include "scene/GameScene.h"
#include "tools/checker/DesignRules.h"
#include "tools/checker/LevelGame.h"

namespace hh {

std::optional<std::vector<RingThrow>> FindWinningThrows(const GameScene& scene) {
  levels::LevelReport board;
  levels::ReadBoard(scene, board);
  const auto& rings = scene.simitController->createdSimits;
  for (size_t i = 0; i < rings.size(); ++i)
    board.rings.push_back({static_cast<int>(i), 0, 0, -1, rings[i]->NumberOfShellCharacterInSimit});
  // An empty layout means no win was found, which includes a search that ran out of nodes.
  const levels::Solution s = levels::Solve(levels::MakePuzzle(board), {.stopAfter = 1});
  if (s.layout.empty()) return std::nullopt;
  std::vector<RingThrow> out;
  for (size_t i = 0; i < s.layout.size(); ++i) out.push_back({static_cast<int>(i), s.layout[i]});
  return out;
}

}  // namespace hh

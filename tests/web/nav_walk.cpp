// Walks navigation agents over a level's hexagons and prints what the surface says, the same on the
// native surface and on the browser one, so tests/web/nav_check.sh can hold the two side by side.
// Arguments: the level's tiles as "row,column" (every tile of a level is walkable at the start).
// Output lines: "polygons N", "at STEP ID x y z onSurface hasPath", "corners STEP ID N",
// "nearest x y z | none", "log LINE".
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "board/BoardLayout.h"
#include "platform/navigation/NavSurface.h"
#include "platform/outside/Services.h"

#ifdef __EMSCRIPTEN__
#include "platform/navigation/WebNavSurface.h"
#else
#include "platform/navigation/DetourNavSurface.h"
#include "scene/CharacterTemplate.h"
#endif

namespace {

using namespace hh;

// The characters' agent (scene/CharacterTemplate.h; checked there in the native build).
constexpr float kRadius = 0.06f;
constexpr float kHeight = 0.6f;
constexpr float kSpeed = 1.6f;
#ifndef __EMSCRIPTEN__
static_assert(kRadius == kCharacterAgentRadius && kHeight == kCharacterBoxHeight && kSpeed == kCharacterSpeed);
#endif

std::unique_ptr<NavSurface> MakeSurface(Log* log) {
#ifdef __EMSCRIPTEN__
  return MakeWebNavSurface(log);
#else
  return std::make_unique<DetourNavSurface>(log);
#endif
}

glm::vec3 Spot(const std::vector<glm::vec2>& centres, int tile, int place) {
  const glm::vec2 c = centres[tile % centres.size()];
  return glm::vec3(c.x, 0.0f, c.y) + board::SpawnOffset(place % 11);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<glm::vec2> centres;
  for (int i = 1; i < argc; ++i) {
    int row, column;
    if (std::sscanf(argv[i], "%d,%d", &row, &column) != 2) {
      std::fprintf(stderr, "not a tile: %s\n", argv[i]);
      return 2;
    }
    const Vec3 c = board::TileCentre(row, column);
    centres.emplace_back(c.x, c.z);
  }
  if (centres.size() < 4) {
    std::fprintf(stderr, "give at least 4 tiles as row,column\n");
    return 2;
  }
  const int n = static_cast<int>(centres.size());

  Log log;
  log.Line.Add([](const std::string& line) { std::printf("log %s\n", line.c_str()); });
  std::unique_ptr<NavSurface> nav = MakeSurface(&log);
  nav->Build(centres, board::kCircumradius, board::kWalkableHeight);
  std::printf("polygons %d\n", nav->PolygonCount());

  // Groups that cross the island between spread-out tiles, some of them meeting head on.
  NavAgentParams params;
  params.radius = kRadius;
  params.height = kHeight;
  params.maxSpeed = kSpeed;
  std::vector<int> ids;
  const int agents = std::min(16, n);
  for (int i = 0; i < agents; ++i) {
    const int from = i * 5, to = i * 5 + n / 2;
    const int id = nav->AddAgent(Spot(centres, from, i), params);
    ids.push_back(id);
    if (id >= 0) nav->SetDestination(id, Spot(centres, to, i + 3));
  }

  auto print = [&](int step) {
    for (int id : ids) {
      const glm::vec3 p = nav->Position(id);
      std::printf("at %d %d %.6f %.6f %.6f %d %d\n", step, id, p.x, p.y, p.z, nav->OnSurface(id) ? 1 : 0,
                  nav->HasPath(id) ? 1 : 0);
    }
  };

  std::vector<glm::vec2> fewer(centres.begin(), centres.end() - 1);
  for (int step = 1; step <= 900; ++step) {
    // A slow frame now and then: the crowd catches up in fixed steps.
    nav->Step(step % 97 == 0 ? 3.0f / 60.0f : 1.0f / 60.0f);
    // New crossings while some are still under way.
    if (step == 200 || step == 450)
      for (int i = 0; i < agents; ++i)
        if (ids[i] >= 0) nav->SetDestination(ids[i], Spot(centres, i * 3 + step / 50, i + step / 90));
    if (step == 220) nav->SetStopped(ids[1], true);
    if (step == 320) nav->SetStopped(ids[1], false);
    if (step == 230) nav->SetSpeed(ids[4], kSpeed * 0.5f);
    // An obstacle comes back mid-walk: the agents are carried over to the smaller surface.
    if (step == 240) nav->Build(fewer, board::kCircumradius, board::kWalkableHeight);
    if (step == 250) nav->ClearPath(ids[3]);
    if (step == 260) {
      nav->Teleport(ids[2], Spot(centres, 0, 0));
      nav->SetDestination(ids[2], Spot(centres, n - 2, 5));
    }
    if (step == 480) nav->Build(centres, board::kCircumradius, board::kWalkableHeight);
    if (step % 15 == 0) print(step);
    if (step % 30 == 0)
      for (int id : ids)
        if (nav->HasPath(id)) std::printf("corners %d %d %zu\n", step, id, nav->Corners(id).size());
  }

  const glm::vec3 probes[] = {Spot(centres, 0, 0) + glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0.0f),
                              glm::vec3(100.0f, 0.0f, 100.0f)};
  for (const glm::vec3& q : probes) {
    if (auto p = nav->NearestPoint(q))
      std::printf("nearest %.6f %.6f %.6f\n", p->x, p->y, p->z);
    else
      std::printf("nearest none\n");
  }
  // Refused and empty builds leave no surface; the refusal says why.
  nav->Build(centres, std::nanf(""), board::kWalkableHeight);
  std::printf("polygons %d surface %d\n", nav->PolygonCount(), nav->HasSurface() ? 1 : 0);
  nav->Build({}, board::kCircumradius, board::kWalkableHeight);
  std::printf("polygons %d surface %d onSurface %d\n", nav->PolygonCount(), nav->HasSurface() ? 1 : 0,
              nav->OnSurface(ids[0]) ? 1 : 0);
  nav->Build(centres, board::kCircumradius, board::kWalkableHeight);
  std::printf("polygons %d surface %d onSurface %d\n", nav->PolygonCount(), nav->HasSurface() ? 1 : 0,
              nav->OnSurface(ids[0]) ? 1 : 0);
  return 0;
}

#include "platform/navigation/DetourNavSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/outside/Services.h"

namespace hh {
namespace {

// The half-width across flat sides is r * sqrt(3) / 2 = 0.5, which is where the 0.5 in many
// expectations comes from.
constexpr float kRadius = 0.57735027f;  // 1 / sqrt(3): neighbours one unit apart along a row
constexpr float kHeight = 0.25f;
constexpr float kFrame = 1.0f / 60.0f;

// The second component is world z, not height. Rows count towards negative z and odd rows shift
// right by half a tile: Centre(9, 0) is x = -3 + 0.5 = -2.5, z = -5 * 0.866 = -4.33.
glm::vec2 Centre(int row, int column) {
  return {static_cast<float>(column - 3) + ((row % 2) ? 0.5f : 0.0f), (4 - row) * 0.866f};
}
// The default height is 0 while the surface lies at kHeight, so callers rely on the surface
// snapping what they pass in.
glm::vec3 At(int row, int column, float y = 0.0f) {
  const glm::vec2 c = Centre(row, column);
  return {c.x, y, c.y};
}

// The 10 x 7 board, minus the tiles `skip` rejects.
std::vector<glm::vec2> Board(const std::function<bool(int, int)>& skip = nullptr) {
  std::vector<glm::vec2> out;
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 7; ++c)
      if (!skip || !skip(r, c)) out.push_back(Centre(r, c));
  return out;
}

// Height is left out because requested points and surface points usually differ in y; tests that
// care about height check it separately.
float Flat(glm::vec3 a, glm::vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The frame count is rounded, not truncated, so a quotient just under a whole number does not lose
// a frame: 0.5 s gives 30 steps.
void Simulate(NavSurface& nav, float seconds) {
  const int frames = static_cast<int>(std::lround(seconds / kFrame));
  for (int i = 0; i < frames; ++i) nav.Step(kFrame);
}

// True when p lies on the surface: the nearest walkable point is p itself.
bool OnMesh(const NavSurface& nav, glm::vec3 p) {
  // The height is compared with kHeight rather than with p.y, so p's own height is not checked
  // here.
  const auto q = nav.NearestPoint(p);
  return q && Flat(*q, p) < 1e-3f && std::fabs(q->y - kHeight) < 1e-3f;
}

// The framework makes a new fixture object for each test, so nav starts without a surface or
// agents every time. Both kinds of agent settings used below, params and {}, are defaults.
class NavSurfaceTest : public ::testing::Test {
 protected:
  DetourNavSurface nav;
  NavAgentParams params;
};

// ---- Building ----------------------------------------------------------------------------------

struct BuildCase {
  const char* name;
  std::vector<glm::vec2> centres;
  float radius;
  // Expected polygon count; zero also means that HasSurface must be false.
  int polygons;
};

TEST(NavSurfaceBuild, PolygonsPerDistinctHexagon) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The repeated-centre row holds four centres but two places: 1.0f + 1e-6f is a different float
  // from 1, so duplicates have to be matched with a tolerance. A bad centre costs only itself,
  // while a bad size leaves nothing at all.
  const std::vector<BuildCase> cases = {
      {"full board", Board(), kRadius, 70},
      {"repeated centre counts once", {{0, 0}, {0, 0}, {1, 0}, {1.0f + 1e-6f, 0}}, kRadius, 2},
      {"centre that is not a number is skipped", {{0, 0}, {nan, 1}}, kRadius, 1},
      {"empty list", {}, kRadius, 0},
      {"zero size", {{0, 0}}, 0.0f, 0},
      {"size not a number", {{0, 0}}, nan, 0},
  };
  for (const BuildCase& c : cases) {
    DetourNavSurface nav;
    nav.Build(c.centres, c.radius, kHeight);
    EXPECT_EQ(nav.PolygonCount(), c.polygons) << c.name;
    EXPECT_EQ(nav.HasSurface(), c.polygons > 0) << c.name;
  }
}

// A refused build says why in exactly one line and takes down the surface that was there; a build
// that is not refused (an empty list included) says nothing.
TEST(NavSurfaceBuild, RefusedBuildWritesOneLineAndLeavesNoSurface) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Rows of 100 hexagons, tiled like the board.
  std::vector<glm::vec2> tooMany;
  // The <= is deliberate: it yields kMaxHexagons + 1 centres, one too many. Removing the last one
  // further down gives a list exactly at the cap.
  for (int i = 0; i <= NavSurface::kMaxHexagons; ++i) {
    const int row = i / 100;
    tooMany.push_back({static_cast<float>(i % 100) + ((row % 2) ? 0.5f : 0.0f), row * 0.866f});
  }
  struct Refused {
    const char* name;
    std::vector<glm::vec2> centres;
    float radius;
    float height;
  };
  const std::vector<Refused> cases = {
      {"one hexagon over the cap", tooMany, kRadius, kHeight},
      {"zero size", {{0, 0}}, 0.0f, kHeight},
      {"negative size", {{0, 0}}, -kRadius, kHeight},
      {"size not a number", {{0, 0}}, nan, kHeight},
      {"height not a number", {{0, 0}}, kRadius, nan},
      {"spread too far for one mesh", {{0, 0}, {5000, 0}}, kRadius, kHeight},
  };
  for (const Refused& c : cases) {
    // A new log for each case keeps the line count separate. It is declared before nav, which is
    // given its address, so it is destroyed after nav.
    Log log;
    DetourNavSurface nav(&log);
    nav.Build(Board(), kRadius, kHeight);
    ASSERT_TRUE(nav.HasSurface()) << c.name;
    // The good build must be silent, otherwise the single line counted below could not be put down
    // to the refused build.
    EXPECT_TRUE(log.lines.empty()) << c.name;
    const int id = nav.AddAgent(At(4, 3), {});
    nav.Build(c.centres, c.radius, c.height);
    EXPECT_EQ(log.lines.size(), 1u) << c.name;
    // EXPECT_EQ does not end the test, so the index needs its own guard against an empty log.
    if (!log.lines.empty()) {
      // rfind with position 0 can match only at the start, which makes this a prefix test.
      EXPECT_EQ(log.lines[0].rfind("walkable surface: ", 0), 0u) << log.lines[0];
    }
    EXPECT_FALSE(nav.HasSurface()) << c.name;
    EXPECT_EQ(nav.PolygonCount(), 0) << c.name;
    EXPECT_FALSE(nav.NearestPoint(At(4, 3))) << c.name;
    // The agent was added on the good surface; the refused build must take it off as well.
    EXPECT_FALSE(nav.OnSurface(id)) << c.name;
  }

  // At the cap the build goes through, in silence.
  Log log;
  DetourNavSurface nav(&log);
  tooMany.pop_back();
  nav.Build(tooMany, kRadius, kHeight);
  EXPECT_EQ(nav.PolygonCount(), NavSurface::kMaxHexagons);
  // An empty list clears the surface just as a refused build does, but must leave the log empty.
  nav.Build({}, kRadius, kHeight);
  EXPECT_FALSE(nav.HasSurface());
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(NavSurfaceTest, SurfaceIsTheHexagonsAtTheirHeight) {
  nav.Build({{0, 0}}, kRadius, kHeight);
  // Inside the hexagon: straight down onto it.
  const auto inside = nav.NearestPoint({0.45f, 3.0f, 0.0f});
  // NearestPoint returns an optional, so a missing result has to end the test before it is
  // dereferenced.
  ASSERT_TRUE(inside);
  // x = 0.45 lies just inside the flat side at 0.5, so only the height changes, from 3 down to
  // kHeight.
  EXPECT_NEAR(inside->x, 0.45f, 2e-3f);
  EXPECT_NEAR(inside->y, kHeight, 1e-4f);
  // Flat sides at x = +-0.5, tips at z = +-r.
  const auto side = nav.NearestPoint({2.0f, 0.0f, 0.0f});
  ASSERT_TRUE(side);
  EXPECT_NEAR(side->x, 0.5f, 2e-3f);
  const auto tip = nav.NearestPoint({0.0f, 0.0f, 2.0f});
  ASSERT_TRUE(tip);
  EXPECT_NEAR(tip->z, kRadius, 2e-3f);
  EXPECT_NEAR(tip->x, 0.0f, 2e-3f);
  // Beyond the search box there is nothing.
  EXPECT_FALSE(nav.NearestPoint({40.0f, 0.0f, 0.0f}));
}

// ---- Walking -----------------------------------------------------------------------------------

TEST_F(NavSurfaceTest, PathAcrossTheBoardArrivesAndStops) {
  nav.Build(Board(), kRadius, kHeight);
  // From (-2.5, -4.33) to (3, 3.46) is about 9.5 units, corner to corner; the loop below allows 15
  // seconds for it.
  const int id = nav.AddAgent(At(9, 0), params);
  ASSERT_GE(id, 0);
  const glm::vec3 target = At(0, 6);
  ASSERT_TRUE(nav.SetDestination(id, target));
  EXPECT_TRUE(nav.HasPath(id));
  float maxSpeed = 0.0f;
  for (int i = 0; i < 60 * 15 && nav.HasPath(id); ++i) {
    nav.Step(kFrame);
    // Checked on every frame, so a shortcut off the mesh is caught even if the agent comes back
    // onto it.
    ASSERT_TRUE(OnMesh(nav, nav.Position(id))) << "frame " << i;
    maxSpeed = std::max(maxSpeed, glm::length(nav.Velocity(id)));
  }
  // The loop also ends when its frames run out; this tells arrival from a timeout.
  EXPECT_FALSE(nav.HasPath(id));
  EXPECT_LT(Flat(nav.Position(id), target), 0.05f);
  EXPECT_NEAR(nav.Position(id).y, kHeight, 1e-3f);
  // Bounds the peak from both sides: the agent must get up to its full speed and must not go
  // beyond it.
  EXPECT_NEAR(maxSpeed, params.maxSpeed, 0.05f);
  // It stays where it arrived.
  const glm::vec3 arrived = nav.Position(id);
  Simulate(nav, 1.0f);
  EXPECT_LT(Flat(nav.Position(id), arrived), 1e-4f);
  EXPECT_LT(glm::length(nav.Velocity(id)), 1e-4f);
}

TEST_F(NavSurfaceTest, PathGoesRoundAWallThroughItsGap) {
  // Row 4 is water except its last tile: the only way from the bottom to the top.
  nav.Build(Board([](int r, int c) { return r == 4 && c != 6; }), kRadius, kHeight);
  // Start and target share x = -3, so without the wall the way would be a straight line along z.
  const int id = nav.AddAgent(At(8, 0), params);
  ASSERT_GE(id, 0);
  const glm::vec3 target = At(0, 0);
  ASSERT_TRUE(nav.SetDestination(id, target));
  nav.Step(kFrame);
  const std::vector<glm::vec3> corners = nav.Corners(id);
  // A straight path has two corners, the agent's position and the target; the detour needs at
  // least one more between them.
  ASSERT_GE(corners.size(), 3u) << "a turn at the gap";
  EXPECT_LT(Flat(corners.front(), nav.Position(id)), 1e-4f);
  // Starts below the board's smallest x, -3.5, so the first position read replaces it.
  float maxX = -10.0f;
  for (int i = 0; i < 60 * 20 && nav.HasPath(id); ++i) {
    nav.Step(kFrame);
    ASSERT_TRUE(OnMesh(nav, nav.Position(id))) << "frame " << i;
    maxX = std::max(maxX, nav.Position(id).x);
  }
  // The gap tile is centred on x = 3 and spans 2.5 to 3.5, so crossing row 4 on the mesh means
  // passing 2.5.
  EXPECT_GT(maxX, 2.5f) << "went through the gap at the right end";
  EXPECT_LT(Flat(nav.Position(id), target), 0.05f);
}

TEST_F(NavSurfaceTest, FarIslandIsUnreachable) {
  // One row, its middle tile missing: two islands.
  nav.Build(Board([](int r, int c) { return r != 4 || c == 3; }), kRadius, kHeight);
  const int id = nav.AddAgent(At(4, 0), params);
  ASSERT_GE(id, 0);
  // The call succeeds because the target itself is on a walkable tile; success does not promise
  // that a route leads there.
  ASSERT_TRUE(nav.SetDestination(id, At(4, 6)));
  // Runs the full ten seconds with no early exit, so drifting off after the agent has stopped
  // would also be noticed.
  for (int i = 0; i < 60 * 10; ++i) {
    nav.Step(kFrame);
    // The near island ends at x = -0.5; the other 0.05 is slack.
    ASSERT_LT(nav.Position(id).x, -0.45f) << "frame " << i;
  }
  // Stopped at the near island's edge closest to the target, as near as its radius lets it.
  EXPECT_GT(nav.Position(id).x, -0.5f - params.radius - 0.03f);
  // Reaching the closest point it can get to counts as the end of the path, so the agent does not
  // wait for ever.
  EXPECT_FALSE(nav.HasPath(id));
  EXPECT_LT(glm::length(nav.Velocity(id)), 1e-3f);
}

TEST_F(NavSurfaceTest, CrowdStepsInFixedIntervals) {
  nav.Build(Board(), kRadius, kHeight);
  const int id = nav.AddAgent(At(4, 0), params);
  ASSERT_TRUE(nav.SetDestination(id, At(4, 6)));
  // Gets the agent up to walking pace first, so that standing still over the half step means
  // something.
  Simulate(nav, 0.5f);
  const glm::vec3 before = nav.Position(id);
  nav.Step(kFrame * 0.5f);
  // Exact equality is meant: time short of a full interval is only saved up.
  EXPECT_EQ(nav.Position(id), before) << "half a step does not move the crowd";
  // The two halves add up to one interval, so the crowd now moves once. The 0.01 asked for below
  // needs a speed of just 0.6 units per second.
  nav.Step(kFrame * 0.5f);
  EXPECT_GT(Flat(nav.Position(id), before), 0.01f);
}

TEST_F(NavSurfaceTest, ManyAgentsReachOneBoatTile) {
  nav.Build(Board(), kRadius, kHeight);
  const glm::vec3 boat = At(0, 3);
  std::vector<int> ids;
  // Five rows of seven tiles with two agents each could give 70; the size test in the inner loop
  // stops at 40, part way through row 7.
  for (int r = 5; r < 10; ++r)
    for (int c = 0; c < 7; ++c)
      for (int k = 0; k < 2 && ids.size() < 40; ++k) {
        // The pair on a tile stands 0.4 apart, either side of its centre.
        const glm::vec3 p = At(r, c) + glm::vec3(k ? 0.2f : -0.2f, 0, 0);
        const int id = nav.AddAgent(p, params);
        ASSERT_GE(id, 0);
        ASSERT_TRUE(nav.SetDestination(id, boat));
        ids.push_back(id);
      }
  ASSERT_EQ(ids.size(), 40u);
  // Boarding takes an agent off the surface as soon as it stands on the boat's tile.
  int boarded = 0;
  for (int i = 0; i < 60 * 40 && boarded < 40; ++i) {
    nav.Step(kFrame);
    // Taken by reference so that the -1 marking a boarded agent is written back into ids and later
    // frames skip it.
    for (int& id : ids) {
      if (id < 0) continue;
      ASSERT_TRUE(OnMesh(nav, nav.Position(id)));
      // 0.45 is less than the tile's 0.5 half-width, so an agent this close stands on the boat's
      // tile whatever side it came from.
      if (Flat(nav.Position(id), boat) < 0.45f) {
        nav.RemoveAgent(id);
        id = -1;
        ++boarded;
      }
    }
  }
  EXPECT_EQ(boarded, 40);
}

// ---- Placing agents ----------------------------------------------------------------------------

struct SnapCase {
  const char* name;
  glm::vec3 at;
  // Where the agent should end up, height included; it is kHeight whatever height was asked for.
  glm::vec3 expected;
};

TEST_F(NavSurfaceTest, AgentsSnapOntoTheNearestHexagon) {
  // The tile at the world origin is water.
  nav.Build(Board([](int r, int c) { return r == 4 && c == 3; }), kRadius, kHeight);
  // Expected points come from the nearest tile edge. At z = 0.866 the row is 3, whose last centre
  // is x = 3.5, so its right side is 4. Below row 9 the nearest point is the bottom tip, one
  // radius under the centre.
  const std::vector<SnapCase> cases = {
      {"above a tile", {1.2f, 3.0f, 0.1f}, {1.2f, kHeight, 0.1f}},
      {"below a tile", {-1.0f, -2.0f, 0.0f}, {-1.0f, kHeight, 0.0f}},
      {"over the water tile, towards its right side", {0.3f, 0.0f, 0.0f}, {0.5f, kHeight, 0.0f}},
      {"far right of the board", {10.0f, 0.0f, 0.866f}, {4.0f, kHeight, 0.866f}},
      {"far below the bottom row", {-2.5f, 0.0f, -12.0f}, {-2.5f, kHeight, Centre(9, 0).y - kRadius}},
  };
  for (const SnapCase& c : cases) {
    const int id = nav.AddAgent(c.at, params);
    ASSERT_GE(id, 0) << c.name;
    EXPECT_TRUE(nav.OnSurface(id)) << c.name;
    const glm::vec3 p = nav.Position(id);
    EXPECT_NEAR(p.x, c.expected.x, 5e-3f) << c.name;
    EXPECT_NEAR(p.y, c.expected.y, 1e-3f) << c.name;
    EXPECT_NEAR(p.z, c.expected.z, 5e-3f) << c.name;
    // A new agent starts with neither a destination nor the stopped flag.
    EXPECT_FALSE(nav.HasPath(id)) << c.name;
    EXPECT_FALSE(nav.IsStopped(id)) << c.name;
    // Removed at once, so each case places its agent on an empty board and the id can be seen to
    // go invalid.
    nav.RemoveAgent(id);
    EXPECT_FALSE(nav.IsValid(id)) << c.name;
  }
  // The world origin lands on the edge of a neighbouring tile.
  const int id = nav.AddAgent(glm::vec3(0.0f), params);
  ASSERT_GE(id, 0);
  // All six neighbours have an edge 0.5 from the origin, so the test fixes the distance and not
  // which side is chosen.
  EXPECT_NEAR(Flat(nav.Position(id), glm::vec3(0.0f)), 0.5f, 5e-3f);
  EXPECT_TRUE(OnMesh(nav, nav.Position(id)));
}

TEST_F(NavSurfaceTest, DestinationIsSnappedToTheSurface) {
  nav.Build(Board(), kRadius, kHeight);
  const int id = nav.AddAgent(At(4, 0), params);
  // The game asks for height 0; the surface is at 0.25.
  ASSERT_TRUE(nav.SetDestination(id, At(4, 2, 0.0f)));
  Simulate(nav, 5.0f);
  EXPECT_LT(Flat(nav.Position(id), At(4, 2)), 0.05f);
  // Off the board: walks to the nearest edge.
  ASSERT_TRUE(nav.SetDestination(id, {8.0f, 0.0f, 0.866f}));
  Simulate(nav, 8.0f);
  // The edge is at x = 4, but the agent's centre may stop one radius short of it, hence the wider
  // tolerance.
  EXPECT_LT(Flat(nav.Position(id), {4.0f, 0.0f, 0.866f}), params.radius + 0.03f);
  EXPECT_FALSE(nav.HasPath(id));
  // Nothing walkable near: refused, the agent keeps standing.
  const glm::vec3 here = nav.Position(id);
  // The agent had already arrived, so HasPath below shows that the refused call did not start a
  // new path.
  EXPECT_FALSE(nav.SetDestination(id, {60.0f, 0.0f, 0.0f}));
  EXPECT_FALSE(nav.HasPath(id));
  Simulate(nav, 0.5f);
  EXPECT_LT(Flat(nav.Position(id), here), 1e-4f);
  // An id that was not handed out is refused by the return value.
  EXPECT_FALSE(nav.SetDestination(id + 1000, At(4, 2)));
}

// ---- Stop, reset, teleport ---------------------------------------------------------------------

TEST_F(NavSurfaceTest, StoppedAgentKeepsItsPathAndResumes) {
  nav.Build(Board(), kRadius, kHeight);
  const int id = nav.AddAgent(At(4, 0), params);
  const glm::vec3 target = At(4, 6);
  ASSERT_TRUE(nav.SetDestination(id, target));
  Simulate(nav, 1.0f);
  nav.SetStopped(id, true);
  EXPECT_TRUE(nav.IsStopped(id));
  const glm::vec3 stoppedAt = nav.Position(id);
  Simulate(nav, 2.0f);
  // Stopping takes hold at once: there is no room here for slowing down over a few frames.
  EXPECT_LT(Flat(nav.Position(id), stoppedAt), 1e-3f);
  EXPECT_LT(glm::length(nav.Velocity(id)), 1e-4f);
  // This is what sets stopping apart from ClearPath, which empties the path and its corners.
  EXPECT_TRUE(nav.HasPath(id));
  const std::vector<glm::vec3> corners = nav.Corners(id);
  ASSERT_GE(corners.size(), 2u);
  EXPECT_LT(Flat(corners.back(), target), 0.01f);
  // Speed changes while stopped apply once it walks again.
  nav.SetSpeed(id, 1.0f);
  // Half a second more shows that changing the speed does not by itself set a stopped agent
  // moving.
  Simulate(nav, 0.5f);
  EXPECT_LT(Flat(nav.Position(id), stoppedAt), 1e-3f);
  nav.SetStopped(id, false);
  EXPECT_FALSE(nav.IsStopped(id));
  // Measured only from the resume on, so the faster first second does not hide the new limit.
  float maxSpeed = 0.0f;
  for (int i = 0; i < 60 * 8 && nav.HasPath(id); ++i) {
    nav.Step(kFrame);
    maxSpeed = std::max(maxSpeed, glm::length(nav.Velocity(id)));
  }
  EXPECT_LT(Flat(nav.Position(id), target), 0.05f);
  EXPECT_NEAR(maxSpeed, 1.0f, 0.05f);
}

TEST_F(NavSurfaceTest, ResetPathStopsInPlace) {
  nav.Build(Board(), kRadius, kHeight);
  const int id = nav.AddAgent(At(4, 0), params);
  ASSERT_TRUE(nav.SetDestination(id, At(4, 6)));
  Simulate(nav, 1.0f);
  // Makes sure the agent is really under way; otherwise standing still after ClearPath would prove
  // nothing.
  ASSERT_GT(glm::length(nav.Velocity(id)), 1.0f);
  const glm::vec3 at = nav.Position(id);
  nav.ClearPath(id);
  EXPECT_FALSE(nav.HasPath(id));
  EXPECT_TRUE(nav.Corners(id).empty());
  Simulate(nav, 1.0f);
  EXPECT_LT(Flat(nav.Position(id), at), 1e-4f);
  // Clearing the path leaves the flag alone, so the next destination sets the agent walking
  // without a SetStopped call.
  EXPECT_FALSE(nav.IsStopped(id));
  // And it can be sent off again.
  ASSERT_TRUE(nav.SetDestination(id, At(4, 1)));
  Simulate(nav, 3.0f);
  EXPECT_LT(Flat(nav.Position(id), At(4, 1)), 0.05f);
}

TEST_F(NavSurfaceTest, TeleportMovesAndForgetsThePath) {
  nav.Build(Board(), kRadius, kHeight);
  const int id = nav.AddAgent(At(4, 0), params);
  // Lower than the default pace, which ResetPathStopsInPlace shows to be above 1, so losing this
  // setting in the teleport would show in the peak speed.
  nav.SetSpeed(id, 0.8f);
  ASSERT_TRUE(nav.SetDestination(id, At(4, 6)));
  Simulate(nav, 1.0f);
  // The requested height of 3 is dropped; the agent lands on the surface under that point.
  ASSERT_TRUE(nav.Teleport(id, At(8, 2, 3.0f)));
  EXPECT_TRUE(nav.IsValid(id));
  EXPECT_TRUE(nav.OnSurface(id));
  EXPECT_LT(Flat(nav.Position(id), At(8, 2)), 1e-3f);
  EXPECT_NEAR(nav.Position(id).y, kHeight, 1e-3f);
  EXPECT_FALSE(nav.HasPath(id));
  EXPECT_TRUE(nav.Corners(id).empty());
  EXPECT_EQ(nav.Velocity(id), glm::vec3(0.0f));
  Simulate(nav, 1.0f);
  EXPECT_LT(Flat(nav.Position(id), At(8, 2)), 1e-4f) << "the old destination is forgotten";
  // The speed set before the teleport still holds.
  ASSERT_TRUE(nav.SetDestination(id, At(8, 6)));
  float maxSpeed = 0.0f;
  // The way is 4 units, five seconds at 0.8, so after three seconds the agent is still walking and
  // no path check is needed.
  for (int i = 0; i < 60 * 3; ++i) {
    nav.Step(kFrame);
    maxSpeed = std::max(maxSpeed, glm::length(nav.Velocity(id)));
  }
  EXPECT_NEAR(maxSpeed, 0.8f, 0.05f);
  // Somewhere with nothing walkable near: refused, the agent stays.
  const glm::vec3 here = nav.Position(id);
  EXPECT_FALSE(nav.Teleport(id, {80.0f, 0.0f, 0.0f}));
  // Exact equality: a refused teleport must not even snap the agent again.
  EXPECT_EQ(nav.Position(id), here);
}

TEST_F(NavSurfaceTest, TeleportKeepsTheStoppedFlag) {
  nav.Build(Board(), kRadius, kHeight);
  const int id = nav.AddAgent(At(4, 0), params);
  nav.SetStopped(id, true);
  ASSERT_TRUE(nav.Teleport(id, At(6, 3)));
  EXPECT_TRUE(nav.IsStopped(id));
  // A stopped agent still accepts a destination; it just does not set off, as the unchanged
  // position below shows.
  ASSERT_TRUE(nav.SetDestination(id, At(6, 5)));
  Simulate(nav, 1.0f);
  EXPECT_LT(Flat(nav.Position(id), At(6, 3)), 1e-3f);
}

// ---- Rebuilding --------------------------------------------------------------------------------

TEST_F(NavSurfaceTest, RebuildCarriesAgentsOver) {
  nav.Build(Board(), kRadius, kHeight);
  // Three states to carry over: walking with a path, standing without one, and stopped while
  // holding a path.
  const int walker = nav.AddAgent(At(4, 0), params);
  const int stander = nav.AddAgent(At(8, 5), params);
  const int waiter = nav.AddAgent(At(1, 0), params);
  const glm::vec3 target = At(4, 6);
  ASSERT_TRUE(nav.SetDestination(walker, target));
  ASSERT_TRUE(nav.SetDestination(waiter, At(1, 6)));
  nav.SetStopped(waiter, true);
  Simulate(nav, 1.0f);
  const glm::vec3 walkerAt = nav.Position(walker);
  const glm::vec3 standerAt = nav.Position(stander);
  const glm::vec3 waiterAt = nav.Position(waiter);

  // A tile far from everyone breaks away.
  nav.Build(Board([](int r, int c) { return r == 9 && c == 0; }), kRadius, kHeight);
  EXPECT_EQ(nav.PolygonCount(), 69);
  for (int id : {walker, stander, waiter}) {
    EXPECT_TRUE(nav.IsValid(id));
    EXPECT_TRUE(nav.OnSurface(id));
  }
  // A small tolerance, not equality, since the agents are placed on the new mesh rather than left
  // untouched.
  EXPECT_LT(Flat(nav.Position(walker), walkerAt), 1e-3f);
  EXPECT_LT(Flat(nav.Position(stander), standerAt), 1e-3f);
  EXPECT_LT(Flat(nav.Position(waiter), waiterAt), 1e-3f);
  EXPECT_TRUE(nav.HasPath(walker));
  EXPECT_FALSE(nav.HasPath(stander));
  EXPECT_TRUE(nav.HasPath(waiter));
  EXPECT_TRUE(nav.IsStopped(waiter));

  Simulate(nav, 6.0f);
  EXPECT_LT(Flat(nav.Position(walker), target), 0.05f);
  EXPECT_LT(Flat(nav.Position(stander), standerAt), 1e-3f);
  // The waiter has a path again after the rebuild, so staying put here shows that its stopped flag
  // still works and is not merely reported.
  EXPECT_LT(Flat(nav.Position(waiter), waiterAt), 1e-3f);
  // Releasing it shows that the carried path still leads to the destination set before the
  // rebuild.
  nav.SetStopped(waiter, false);
  Simulate(nav, 6.0f);
  EXPECT_LT(Flat(nav.Position(waiter), At(1, 6)), 0.05f);
}

TEST_F(NavSurfaceTest, RebuildMovesAgentsOffVanishedTiles) {
  nav.Build(Board(), kRadius, kHeight);
  const int id = nav.AddAgent(At(4, 3), params);
  nav.Build(Board([](int r, int c) { return r == 4 && c == 3; }), kRadius, kHeight);
  EXPECT_TRUE(nav.OnSurface(id));
  // The agent stood at the centre of the lost tile, so the nearest ground is any neighbour's edge,
  // 0.5 away.
  EXPECT_NEAR(Flat(nav.Position(id), At(4, 3)), 0.5f, 5e-3f);
  EXPECT_TRUE(OnMesh(nav, nav.Position(id)));
}

TEST_F(NavSurfaceTest, NoSurfaceUntilTheNextBuild) {
  nav.Build(Board(), kRadius, kHeight);
  const int id = nav.AddAgent(At(4, 0), params);
  const glm::vec3 target = At(4, 6);
  ASSERT_TRUE(nav.SetDestination(id, target));
  Simulate(nav, 1.0f);
  const glm::vec3 at = nav.Position(id);

  nav.Build({}, kRadius, kHeight);
  EXPECT_FALSE(nav.HasSurface());
  EXPECT_EQ(nav.AddAgent(At(4, 0), params), -1);
  EXPECT_FALSE(nav.NearestPoint(At(4, 0)));
  // The id outlives the surface: the agent is kept with its last position, but is off the surface
  // until a build puts it back.
  EXPECT_TRUE(nav.IsValid(id));
  EXPECT_FALSE(nav.OnSurface(id));
  EXPECT_FALSE(nav.HasPath(id));
  // The refusal must not wipe the destination set earlier, since the agent goes on towards it
  // after the next build.
  EXPECT_FALSE(nav.SetDestination(id, target));
  Simulate(nav, 1.0f);
  EXPECT_EQ(nav.Position(id), at);

  // Back on the surface where it was, still heading for its destination.
  nav.Build(Board(), kRadius, kHeight);
  EXPECT_TRUE(nav.OnSurface(id));
  EXPECT_LT(Flat(nav.Position(id), at), 1e-3f);
  EXPECT_TRUE(nav.HasPath(id));
  Simulate(nav, 6.0f);
  EXPECT_LT(Flat(nav.Position(id), target), 0.05f);
}

TEST_F(NavSurfaceTest, CrowdIsFullAtItsCapacity) {
  nav.Build(Board(), kRadius, kHeight);
  std::vector<int> ids;
  // 128 agents fill the crowd. The board has 70 tiles, so from i = 70 on the indices repeat and 58
  // tiles get a second agent.
  for (int i = 0; i < 128; ++i) {
    const int id = nav.AddAgent(At(i % 10, (i / 10) % 7), params);
    ASSERT_GE(id, 0) << i;
    ids.push_back(id);
  }
  EXPECT_EQ(nav.AddAgent(At(0, 0), params), -1);
  // Frees one place in the full crowd, which the next AddAgent takes.
  nav.RemoveAgent(ids[5]);
  const int again = nav.AddAgent(At(0, 0), params);
  EXPECT_GE(again, 0);
  // The list still holds the removed ids[5], so its id must not come back either, even though its
  // place was reused.
  for (int id : ids) EXPECT_NE(again, id) << "ids are not handed out twice";
  // All of them survive a rebuild.
  nav.Build(Board(), kRadius, kHeight);
  int onSurface = 0;
  for (int id : ids)
    if (nav.OnSurface(id)) ++onSurface;
  // 127 and not 128, because the removed ids[5] is still in the list and counts as off the
  // surface; its replacement is checked on its own.
  EXPECT_EQ(onSurface, 127);
  EXPECT_TRUE(nav.OnSurface(again));
}

// ---- Resting agents sitting out the crowd's update ---------------------------------------------

// The same scene on two surfaces, one sparing the agents at rest and one running every agent: every
// position and velocity agrees to the bit after every step. The scene has resting agents in rows
// (near each other but not touching), walkers that pass through a row and push its agents aside,
// resting agents that set off later and walkers that arrive and come to rest, as in a level.
TEST(NavSurfaceResting, SparedAgentsEndEveryStepWhereTheFullUpdatePutsThem) {
  DetourNavSurface spared, full;
  full.SpareRestingAgents(false);
  std::vector<NavSurface*> both = {&spared, &full};
  NavAgentParams p;
  p.radius = 0.1f;
  p.maxSpeed = 1.6f;
  std::vector<int> resting, walkers;
  for (NavSurface* nav : both) {
    nav->Build(Board(), kRadius, kHeight);
    resting.clear();
    walkers.clear();
    // Three rows of resting agents 0.25 apart: the middle one lies across the walkers' way.
    for (const auto& [row, column] : {std::pair{0, 0}, std::pair{4, 3}, std::pair{9, 0}})
      for (int k = 0; k < 5; ++k) {
        const int id = nav->AddAgent(At(row, column) + glm::vec3(0.25f * static_cast<float>(k), 0, 0), p);
        nav->ClearPath(id);
        nav->SetStopped(id, true);
        resting.push_back(id);
      }
    for (int k = 0; k < 3; ++k) {
      const int id = nav->AddAgent(At(0, 6) + glm::vec3(0, 0, -0.3f * static_cast<float>(k)), p);
      // The first walks into the middle row and pushes its way to the agent in the middle.
      nav->SetDestination(id, k == 0 ? nav->Position(resting[7]) : At(9, 3 + k));
      walkers.push_back(id);
    }
  }
  const auto same = [](glm::vec3 a, glm::vec3 b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  bool pushed = false;
  std::vector<glm::vec3> middleRow;
  for (int k = 5; k < 10; ++k) middleRow.push_back(spared.Position(resting[k]));
  for (int step = 0; step < 900; ++step) {
    if (step == 300)  // two of the first row set off, as a group does when its boat is ready
      for (NavSurface* nav : both)
        for (int k : {0, 1}) {
          nav->SetStopped(resting[k], false);
          nav->SetDestination(resting[k], At(9, 6));
        }
    for (NavSurface* nav : both) nav->Step(kFrame);
    for (size_t i = 0; i < resting.size() + walkers.size(); ++i) {
      const int id = i < resting.size() ? resting[i] : walkers[i - resting.size()];
      ASSERT_TRUE(same(spared.Position(id), full.Position(id))) << "agent " << id << " at step " << step;
      ASSERT_TRUE(same(spared.Velocity(id), full.Velocity(id))) << "agent " << id << " at step " << step;
      ASSERT_EQ(spared.HasPath(id), full.HasPath(id)) << "agent " << id << " at step " << step;
    }
    for (int k = 5; k < 10; ++k) pushed |= !same(spared.Position(resting[k]), middleRow[k - 5]);
  }
  // The scene did what it is for: walkers arrived (the first keeps pushing), agents were spared, and the sparing had to stop
  // where a walker came by.
  for (int k : {1, 2}) EXPECT_FALSE(spared.HasPath(walkers[k])) << "walker " << k << " arrived";
  EXPECT_GT(spared.SparedAgentSteps(), spared.AgentSteps() / 4);
  EXPECT_LT(spared.SparedAgentSteps(), spared.AgentSteps());
  EXPECT_EQ(full.SparedAgentSteps(), 0);
  EXPECT_TRUE(pushed) << "no walker pushed a resting agent aside";
}

// Our own crowd step against the crowd's full update (and no agent spared), on a scene that uses
// every part of it: a throng of 40 walkers squeezing through one gap (more neighbours than an agent
// keeps, more agents in range than a search looks at), agents stacked on one spot, a destination
// beyond a hole (a path that stops short and is asked for again), stops and speed changes, a teleport
// and a rebuild of the surface mid-walk. Every position, velocity and corner agrees to the bit after
// every step, and most steps were our own.
TEST(NavSurfaceOwnStep, EveryAgentEndsEveryStepWhereTheCrowdsUpdatePutsIt) {
  DetourNavSurface own, library;
  library.UseOwnCrowdStep(false);
  library.SpareRestingAgents(false);
  std::vector<NavSurface*> both = {&own, &library};
  // A wall across row 5 with a gap at column 3, and a hole at row 8, column 5.
  const auto wall = [](int r, int c) { return (r == 5 && c != 3) || (r == 8 && c == 5); };
  const auto noHole = [](int r, int c) { return r == 5 && c != 3; };
  NavAgentParams p;
  p.radius = 0.06f;
  p.maxSpeed = 1.6f;
  std::vector<int> ids;
  for (NavSurface* nav : both) {
    nav->Build(Board(wall), kRadius, kHeight);
    ids.clear();
    for (int k = 0; k < 40; ++k) {
      const glm::vec3 start = At(1 + k % 3, k % 7) + glm::vec3(0.05f * static_cast<float>(k % 5), 0, 0.04f * (k / 7));
      const int id = nav->AddAgent(start, p);
      nav->SetDestination(id, At(9, k % 7));
      ids.push_back(id);
    }
    for (int k = 0; k < 3; ++k) ids.push_back(nav->AddAgent(At(3, 5), p));  // on one spot, standing
    const int far = nav->AddAgent(At(7, 6), p);  // to the far side of the hole
    nav->SetDestination(far, At(9, 5) + glm::vec3(0, 0, 0.0f));
    ids.push_back(far);
  }
  const auto same = [](glm::vec3 a, glm::vec3 b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  for (int step = 0; step < 1200; ++step) {
    for (NavSurface* nav : both) {
      if (step == 100) nav->SetStopped(ids[5], true);
      if (step == 160) nav->SetStopped(ids[5], false);
      if (step == 200) nav->SetSpeed(ids[6], 0.5f);
      if (step == 250) nav->SetDestination(ids[40], At(0, 0));  // the stacked ones set off
      if (step == 260) nav->SetDestination(ids[41], At(0, 6));
      if (step == 300) nav->Teleport(ids[7], At(6, 2));
      if (step == 420) nav->Build(Board(noHole), kRadius, kHeight);  // the hole fills in
      if (step == 500) nav->ClearPath(ids[8]);
      nav->Step(kFrame);
    }
    for (const int id : ids) {
      ASSERT_TRUE(same(own.Position(id), library.Position(id))) << "agent " << id << " at step " << step;
      ASSERT_TRUE(same(own.Velocity(id), library.Velocity(id))) << "agent " << id << " at step " << step;
      ASSERT_EQ(own.HasPath(id), library.HasPath(id)) << "agent " << id << " at step " << step;
      const std::vector<glm::vec3> a = own.Corners(id), b = library.Corners(id);
      ASSERT_EQ(a.size(), b.size()) << "agent " << id << " at step " << step;
      for (size_t i = 0; i < a.size(); ++i) ASSERT_TRUE(same(a[i], b[i])) << "agent " << id << " at step " << step;
    }
  }
  // The scene did what it is for: most walkers got through the gap, and most steps were our own.
  int through = 0;
  for (int k = 0; k < 40; ++k) through += own.Position(ids[static_cast<size_t>(k)]).z < At(6, 0).z;
  EXPECT_GT(through, 30);
  EXPECT_GT(own.OwnCrowdSteps(), 1000);
  EXPECT_EQ(library.OwnCrowdSteps(), 0);
}

}  // namespace
}  // namespace hh

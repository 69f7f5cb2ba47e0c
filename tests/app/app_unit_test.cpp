// Tests of the desktop front end's logic that needs no window: how the reference screen fits a
// window and agrees with the camera, the colour key, the pointer routing, the sound, the command
// line, the data folder, the settings worker, the meshes and the pictures.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/AppOptions.h"
#include "render/Artwork.h"
#include "app/AudioPlayer.h"
#include "render/ColourKey.h"
#include "app/DataFolder.h"
#include "app/FolderLock.h"
#include "render/FontAtlas.h"
#include "frontend/FrameStats.h"
#include "frontend/FrontEnd.h"
#include "frontend/PlayerControls.h"
#include "frontend/SoundPolicy.h"
#include "render/GameView.h"
#include "render/MeshBuilder.h"
#include "render/SceneList.h"
#include "render/ShoreMap.h"
#include "board/BoardLayout.h"
#include "frontend/PointerRouter.h"
#include "app/QueuedSettingsStore.h"
#include "render/SceneRenderer.h"
#include "render/ScreenFit.h"
#include "frontend/SoundSynth.h"
#include "app/WindowPlacement.h"
#include "board/HexagonController.h"
#include "board/HexagonScript.h"
#include "driver/GameDriver.h"
#include "platform/world/World.h"
#include "platform/media/Camera.h"
#include "platform/media/Render.h"
#include "platform/media/UI.h"
#include "platform/outside/MemorySettingsStore.h"
#include "platform/outside/SqliteSettingsStore.h"
#include "presentation/ScreenButtons.h"
#include "presentation/SoundManager.h"
#include "presentation/UIFrameController.h"
#include "presentation/UIManager.h"
#include "model/GameConstants.h"
#include "rings/SimitController.h"
#include "rings/SimitScript.h"
#include "scene/GameHost.h"

using namespace hh;
using namespace hh::app;
using namespace hh::render;

namespace {

// ---- Screen fit and projection -------------------------------------------------------------------

struct FitCase {
  int width, height;
};
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class ScreenFitTest : public ::testing::TestWithParam<FitCase> {};

// The picture and the picking must agree: the GL placement of a world point lands on the pixel that
// the core's camera mapping names, for windows of every shape.
TEST_P(ScreenFitTest, ProjectionLandsWhereTheCameraSays) {
  GameHost host;
  Camera& cam = *host.world->mainCamera();
  const ScreenFit fit(GetParam().width, GetParam().height, cam.screenWidth, cam.screenHeight);
  const glm::mat4 vp = fit.Projection(cam) * ScreenFit::View(cam);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> xz(-4.0f, 4.0f), y(-0.7f, 1.5f);
  for (int i = 0; i < 200; ++i) {
    const Vec3 p(xz(rng), y(rng), xz(rng));
    const glm::vec4 clip = vp * glm::vec4(p, 1.0f);
    ASSERT_GT(clip.w, 0.0f);
    const Vec2 pixel((clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(fit.pixelWidth()),
                     (clip.y / clip.w * 0.5f + 0.5f) * static_cast<float>(fit.pixelHeight()));
    const Vec3 screen = cam.ToScreen(p);
    const Vec2 expected = fit.ToPixel({screen.x, screen.y});
    EXPECT_NEAR(pixel.x, expected.x, 0.05f) << "point " << i;
    EXPECT_NEAR(pixel.y, expected.y, 0.05f) << "point " << i;
    // Depth is in front of the camera and inside the clip range.
    EXPECT_LT(std::fabs(clip.z / clip.w), 1.0f);
  }
}

// A click on a window pixel picks along the ray through the world point drawn there.
TEST_P(ScreenFitTest, WindowPointMapsBackToTheSameRay) {
  GameHost host;
  Camera& cam = *host.world->mainCamera();
  const ScreenFit fit(GetParam().width, GetParam().height, cam.screenWidth, cam.screenHeight);
  const Vec3 tile(1.5f, 0.25f, -0.866f);
  const Vec3 s = cam.ToScreen(tile);
  const Vec2 pixel = fit.ToPixel({s.x, s.y});
  // As a window event: origin top-left, in points of a window half the drawable's size (high DPI).
  const Vec2 windowPoint(pixel.x * 0.5f, (static_cast<float>(fit.pixelHeight()) - pixel.y) * 0.5f);
  const Vec2 back = fit.WindowToReference(windowPoint, fit.pixelWidth() / 2, fit.pixelHeight() / 2);
  const Ray ray = cam.RayThrough(back);
  const Vec3 toTile = glm::normalize(tile - ray.origin);
  EXPECT_GT(glm::dot(toTile, ray.direction), 0.99999f);
}

// The whole reference screen stays in sight; the window's extra room widens it one way only.
TEST_P(ScreenFitTest, ReferenceScreenAlwaysFits) {
  const ScreenFit fit(GetParam().width, GetParam().height);
  const glm::vec4 v = fit.VisibleReference();
  EXPECT_LE(v.x, 0.01f);
  EXPECT_LE(v.y, 0.01f);
  EXPECT_GE(v.z, 1079.99f);
  EXPECT_GE(v.w, 1919.99f);
  const bool tight = std::fabs(v.x) < 0.01f || std::fabs(v.y) < 0.01f;
  EXPECT_TRUE(tight) << "one side fits exactly";
  EXPECT_NEAR((v.x + v.z) * 0.5f, 540.0f, 0.01f);
  EXPECT_NEAR((v.y + v.w) * 0.5f, 960.0f, 0.01f);
}

// The core camera, told the window's shape, counts as visible exactly what the window shows.
TEST_P(ScreenFitTest, TheCameraKnowsWhatTheWindowShows) {
  GameHost host;
  Camera& cam = *host.world->mainCamera();
  cam.viewAspect = static_cast<float>(GetParam().width) / static_cast<float>(GetParam().height);
  const ScreenFit fit(GetParam().width, GetParam().height, cam.screenWidth, cam.screenHeight);
  const glm::vec4 v = fit.VisibleReference();
  const ScreenArea a = cam.VisibleArea();
  EXPECT_NEAR(a.min.x, v.x, 0.05f);
  EXPECT_NEAR(a.min.y, v.y, 0.05f);
  EXPECT_NEAR(a.max.x, v.z, 0.05f);
  EXPECT_NEAR(a.max.y, v.w, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Windows, ScreenFitTest,
                         ::testing::Values(FitCase{540, 960}, FitCase{1080, 1920}, FitCase{1920, 1080},
                                           FitCase{400, 1200}, FitCase{1000, 1000}, FitCase{333, 777}),
                         [](const ::testing::TestParamInfo<FitCase>& param) {
                           return std::to_string(param.param.width) + "x" + std::to_string(param.param.height);
                         });

// ---- Colour key ----------------------------------------------------------------------------------

TEST(ColourKey, NamesAndHuesGiveTheGroupColour) {
  struct Case {
    const char* name;
    KeyColour expected;
  } cases[] = {{"GreenBaseMat", KeyColour::Green}, {"BoatRedMat", KeyColour::Red},
               {"counter_Purple", KeyColour::Purple}, {"CharacterGreen", KeyColour::Green},
               {"SandMat", KeyColour::None},         {"counter_default", KeyColour::None}};
  for (const Case& c : cases) EXPECT_EQ(KeyColourFromName(c.name), c.expected) << c.name;
  // The scene's character colours, as the path highlights carry them.
  EXPECT_EQ(KeyColourFromColour({0.26f, 0.78f, 0.32f, 1}), KeyColour::Green);
  EXPECT_EQ(KeyColourFromColour({0.92f, 0.28f, 0.25f, 1}), KeyColour::Red);
  EXPECT_EQ(KeyColourFromColour({0.62f, 0.36f, 0.88f, 1}), KeyColour::Purple);
  EXPECT_EQ(KeyColourFromColour({0.9f, 0.9f, 0.9f, 1}), KeyColour::None);
}

TEST(ColourKey, EachColourHasItsOwnSymbol) {
  const KeySymbol g = SymbolOf(KeyColour::Green), r = SymbolOf(KeyColour::Red), p = SymbolOf(KeyColour::Purple);
  EXPECT_NE(g, KeySymbol::None);
  EXPECT_NE(g, r);
  EXPECT_NE(r, p);
  EXPECT_NE(g, p);
}

// Symbols differ in their pictures, not only in their codes.
TEST(Artwork, SymbolsAreDifferentShapes) {
  auto coverage = [](const Image& img) {
    std::vector<float> out;
    for (size_t i = 3; i < img.pixels.size(); i += 4) out.push_back(img.pixels[i] / 255.0f);
    return out;
  };
  const auto circle = coverage(DrawSymbol(KeySymbol::Circle, 64));
  const auto triangle = coverage(DrawSymbol(KeySymbol::Triangle, 64));
  const auto square = coverage(DrawSymbol(KeySymbol::Square, 64));
  auto differ = [](const std::vector<float>& a, const std::vector<float>& b) {
    float d = 0;
    for (size_t i = 0; i < a.size(); ++i) d += std::fabs(a[i] - b[i]);
    return d / static_cast<float>(a.size());
  };
  EXPECT_GT(differ(circle, triangle), 0.05f);
  EXPECT_GT(differ(circle, square), 0.05f);
  EXPECT_GT(differ(triangle, square), 0.05f);
  // A colour's symbol tab (drawn beside its badge's number) differs from another colour's in shape
  // too.
  const Image green = DrawSymbolTab(KeyColour::Green, 64), red = DrawSymbolTab(KeyColour::Red, 64);
  int whiteOnlyInOne = 0;
  for (size_t i = 0; i < green.pixels.size(); i += 4) {
    const bool gw = green.pixels[i] > 240 && green.pixels[i + 1] > 240 && green.pixels[i + 3] > 240;
    const bool rw = red.pixels[i] > 240 && red.pixels[i + 1] > 240 && red.pixels[i + 3] > 240;
    whiteOnlyInOne += gw != rw;
  }
  EXPECT_GT(whiteOnlyInOne, 20);
}

// The number in the middle of a badge must not hide the colour's symbol: the badge keeps its middle
// plain, and the symbol is a picture of its own.
TEST(Artwork, BadgeMiddleIsPlainAndTheOutlineIsARing) {
  const Image badge = DrawBadge(KeyColour::Green, 64);
  auto at = [](const Image& img, int x, int y) { return &img.pixels[(static_cast<size_t>(y) * img.width + x) * 4]; };
  const uint8_t* middle = at(badge, 32, 32);
  for (int y = 12; y < 52; y += 4)
    for (int x = 12; x < 52; x += 4) {
      if ((x - 32) * (x - 32) + (y - 32) * (y - 32) > 14 * 14) continue;
      const uint8_t* p = at(badge, x, y);
      EXPECT_LT(std::abs(p[0] - middle[0]) + std::abs(p[1] - middle[1]) + std::abs(p[2] - middle[2]), 60)
          << "badge pixel " << x << ", " << y;
    }
  // The path outline: opaque near the rim, clear in the middle.
  const Image outline = DrawTileOutline(112, 128);
  EXPECT_EQ(at(outline, 56, 64)[3], 0);
  int band = 0;
  for (int x = 0; x < 30; ++x) band += at(outline, x, 64)[3] > 200;
  EXPECT_GT(band, 2);
}

// Prepared pictures are handed over to their textures and not kept: each key gives its picture
// whether it is taken, taken again (drawn anew) or read and kept, and every picture samples as one
// kind of texture (no side a power of two), so the software renderer compiles the sprite shader once.
TEST(Artwork, PicturesAreHandedOverWholeAndOfOneTextureKind) {
  const std::vector<std::string> keys = {
      PictureBook::IconKey(Icon::Gear),          PictureBook::IconKey(Icon::Coin),
      PictureBook::IconKey(Icon::LifeRing),      PictureBook::BadgeKey(KeyColour::None),
      PictureBook::BadgeKey(KeyColour::Red),     PictureBook::TabKey(KeyColour::Green),
      PictureBook::ArrowKey(KeySymbol::None),    PictureBook::ArrowKey(KeySymbol::Square),
      PictureBook::SymbolKey(KeySymbol::Circle), PictureBook::ToggleKey(true),
      PictureBook::ToggleKey(false),             PictureBook::ShadowKey(),
      PictureBook::OutlineKey()};
  auto powerOfTwo = [](int n) { return n > 0 && (n & (n - 1)) == 0; };
  PictureBook book;
  book.Prepare();
  for (const std::string& key : keys) {
    const Image drawn = PictureBook::Draw(key);
    ASSERT_GT(drawn.width, 0) << key;
    EXPECT_FALSE(powerOfTwo(drawn.width) || powerOfTwo(drawn.height))
        << key << " is " << drawn.width << " x " << drawn.height;
    const Image taken = book.Take(key);
    EXPECT_EQ(taken.width, drawn.width) << key;
    EXPECT_EQ(taken.height, drawn.height) << key;
    EXPECT_TRUE(taken.pixels == drawn.pixels) << key << " taken";
    EXPECT_TRUE(book.Take(key).pixels == drawn.pixels) << key << " taken again";
    EXPECT_TRUE(book.Get(key).pixels == drawn.pixels) << key << " read after being taken";
  }
  // A key whose batch another key already brought in.
  PictureBook other;
  other.Prepare();
  other.Take(keys.front());
  for (const std::string& key : keys) EXPECT_TRUE(other.Get(key).pixels == PictureBook::Draw(key).pixels) << key;
}

TEST(Artwork, IconsForTheScenesPictureNames) {
  struct Case {
    const char* name;
    Icon icon;
  } cases[] = {{"tutorial_hand", Icon::HandPointing}, {"tutorial_hand_clicked", Icon::HandPressed},
               {"TutorialHandNotClicked", Icon::HandPointing}, {"SettingsButton", Icon::Gear},
               {"MusicToggle", Icon::MusicNote},      {"HapticToggle", Icon::Vibration},
               {"SoundToggle", Icon::Speaker},        {"coin", Icon::Coin},
               {"PlayButton", Icon::Play},            {"RestartButton", Icon::Restart},
               {"NextLevelButton", Icon::Next},       {"ResumeButton", Icon::Resume},
               {"AssistToggle", Icon::Check},         {"panel", Icon::None}};
  for (const Case& c : cases) EXPECT_EQ(IconForName(c.name), c.icon) << c.name;
  for (Icon icon : {Icon::Gear, Icon::Coin, Icon::HandPointing, Icon::Check, Icon::Drop}) {
    const Image img = DrawIcon(icon, 48);
    int opaque = 0;
    for (size_t i = 3; i < img.pixels.size(); i += 4) opaque += img.pixels[i] > 128;
    EXPECT_GT(opaque, 48 * 48 / 20) << "icon " << static_cast<int>(icon) << " is not blank";
    EXPECT_LT(opaque, 48 * 48) << "icon " << static_cast<int>(icon) << " is not a full square";
  }
}

// ---- Meshes --------------------------------------------------------------------------------------

// Every triangle's winding agrees with its normals (so back-face culling keeps the outside), and
// the normals are unit length.
void ExpectConsistent(const MeshData& m, const char* what) {
  ASSERT_FALSE(m.indices.empty()) << what;
  ASSERT_EQ(m.indices.size() % 3, 0u) << what;
  int bad = 0;
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    const MeshVertex& a = m.vertices[m.indices[i]];
    const MeshVertex& b = m.vertices[m.indices[i + 1]];
    const MeshVertex& c = m.vertices[m.indices[i + 2]];
    const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
    if (glm::dot(face, a.normal + b.normal + c.normal) < 0) ++bad;
  }
  EXPECT_EQ(bad, 0) << what << ": triangles wound against their normals";
  for (const MeshVertex& v : m.vertices) ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-3f) << what;
}

// The shore map kept between frames (the tiles' part kept, only where boats were and are made
// again) is texel for texel the map made from scratch, and says which rows changed.
TEST(ShoreMap, KeptBetweenFramesItIsTheMapMadeFromScratch) {
  using hh::render::Image;
  using hh::render::ShoreMap;
  std::vector<glm::vec2> tiles;
  for (int q = -3; q <= 3; ++q)
    for (int r = -3; r <= 3; ++r)
      if (std::abs(q + r) <= 3) tiles.push_back({1.5f * 0.58f * static_cast<float>(q), 1.0f * (static_cast<float>(r) + 0.5f * static_cast<float>(q))});
  ShoreMap map;
  Image before = map.image();
  int changes = 0;
  for (int frame = 0; frame < 90; ++frame) {
    const float t = static_cast<float>(frame) / 30.0f;
    // Three boats: one sailing off, one turning about, one at rest; a tile sinks away at frame 40
    // and one more comes at frame 60; at frame 75 the sailing boat has left the map.
    std::vector<glm::vec2> boats = {{2.0f + 3.0f * t, -4.0f}, {-4.5f + 0.7f * std::cos(t), 3.0f + 0.7f * std::sin(t)},
                                    {0.5f, 5.0f}};
    if (frame >= 75) boats.erase(boats.begin());
    if (frame == 40) tiles.erase(tiles.begin() + 5);
    if (frame == 60) tiles.push_back({-6.0f, -6.0f});
    const bool changed = map.Update(tiles, boats);
    const Image& now = map.image();
    const Image fresh = ShoreMap::FromScratch(tiles, boats);
    ASSERT_EQ(now.pixels, fresh.pixels) << "frame " << frame;
    int first = ShoreMap::kSide, last = -1;
    for (int y = 0; y < ShoreMap::kSide; ++y)
      for (int x = 0; x < ShoreMap::kSide; ++x) {
        const size_t i = static_cast<size_t>(y * ShoreMap::kSide + x);
        if (now.pixels[i] != before.pixels[i]) first = std::min(first, y), last = std::max(last, y);
      }
    if (last >= 0) {
      ASSERT_TRUE(changed) << "frame " << frame << " changed the map but says not";
      EXPECT_LE(map.firstRow(), first) << "frame " << frame;
      EXPECT_GE(map.lastRow(), last) << "frame " << frame;
      ++changes;
    }
    before = now;
  }
  EXPECT_GE(changes, 80);
  // Nothing moved: nothing to upload.
  const std::vector<glm::vec2> still = {{0.5f, 5.0f}};
  EXPECT_TRUE(map.Update(tiles, still));
  EXPECT_FALSE(map.Update(tiles, still));
}

// A renderer's list of the scene is made again from the first new object when only new objects
// came, from the start when an older object got a component or the world is another.
TEST(SceneList, ListsOnlyTheNewObjectsWhileNothingOlderChanged) {
  hh::World world{hh::WorldServices{}};
  hh::render::SceneList list;
  world.CreateObject("a")->Add<hh::TextLabel>();
  EXPECT_EQ(list.ListFrom(world), 0u);
  EXPECT_EQ(list.ListFrom(world), 1u) << "nothing changed";
  hh::SceneObject* b = world.CreateObject("b");
  b->Add<hh::TextLabel>();
  world.CreateObject("c");
  EXPECT_EQ(list.ListFrom(world), 1u) << "b and c are new";
  EXPECT_EQ(list.ListFrom(world), 3u);
  b->Add<hh::FlatPicture>();
  world.CreateObject("d")->Add<hh::TextLabel>();
  EXPECT_EQ(list.ListFrom(world), 0u) << "b, listed before, has a new component";
  hh::World other{hh::WorldServices{}};
  for (const char* name : {"a", "b", "c", "d", "e"}) other.CreateObject(name);
  EXPECT_EQ(list.ListFrom(other), 0u) << "another world";
}

TEST(Meshes, WindingAgreesWithNormals) {
  const ModelMeshes mm = BuildModelMeshes();
  ExpectConsistent(mm.tile, "tile");
  ExpectConsistent(mm.woodTile, "wood");
  ExpectConsistent(mm.blackTile, "black");
  ExpectConsistent(mm.baseTile, "base");
  ExpectConsistent(mm.boat, "boat");
  ExpectConsistent(mm.highlight, "highlight");
  ExpectConsistent(mm.ring, "ring");
  ExpectConsistent(mm.unitBox, "box");
  ExpectConsistent(mm.body, "body");
  ExpectConsistent(mm.head, "head");
  ExpectConsistent(mm.leg, "leg");
  ExpectConsistent(mm.arm, "arm");
  ExpectConsistent(WaterGrid(10, 4), "water");
}

// Every mesh the scene names has a model of its own in every level: nothing falls back to the box.
TEST(Meshes, EverySceneMeshHasAModel) {
  for (int level = 1; level <= 25; ++level) {
    GameHostOptions o;
    o.initialSettings = {{"LevelDataCount", level}, {"ShowingLevelDataCount", level}};
    GameHost host(o);
    GameDriver driver(host);
    driver.Start();
    ASSERT_TRUE(driver.Click("Play"));
    driver.Frames(2);
    int meshes = 0;
    for (const auto& object : host.world->objects()) {
      std::vector<ModelLook*> renderers;
      object->FindAll(renderers);
      for (const ModelLook* r : renderers) {
        ++meshes;
        EXPECT_TRUE(IsKnownMesh(r->mesh)) << "level " << level << ": " << object->name << " uses \"" << r->mesh << "\"";
      }
    }
    EXPECT_GT(meshes, 70) << "level " << level;
  }
  EXPECT_FALSE(IsKnownMesh("teapot"));
}

TEST(Meshes, TileMatchesTheBoardGeometry) {
  const MeshData tile = BuildModelMeshes().tile;
  const glm::vec3 lo = tile.Min(), hi = tile.Max();
  EXPECT_NEAR(hi.y, 0.25f, 1e-5f) << "walkable top";
  EXPECT_LT(lo.y, -0.5f) << "sides reach down into the water";
  // Pointy-top: the corners point along z, the flats face x; a little inset from 1.0 across.
  EXPECT_NEAR(hi.x, 0.5f * kTileInset, 1e-4f);
  EXPECT_NEAR(hi.z, 0.5f * kTileInset / std::cos(3.14159265f / 6), 1e-4f);
  EXPECT_GT(kTileInset, 0.9f);
}

// The level checker frames the board by how far its pictures reach; the models stay inside that.
TEST(Meshes, ModelsStayInsideTheLooksTheCheckerFrames) {
  const ModelMeshes mm = BuildModelMeshes();
  const glm::vec3 lo = mm.boat.Min(), hi = mm.boat.Max();
  EXPECT_GE(lo.z, -kBoatLookStern);
  EXPECT_LE(hi.z, kBoatLookBow);
  EXPECT_LE(std::max(-lo.x, hi.x), kBoatLookHalfWidth);
  EXPECT_LE(hi.y, kBoatLookTop);
  // The bow narrows to its tip from a little past the middle.
  const float widest = -kBoatLookStern + 0.55f * (kBoatLookBow + kBoatLookStern);
  for (const MeshVertex& v : mm.boat.vertices) {
    if (v.position.z <= widest) continue;
    const float b = (v.position.z - widest) / (kBoatLookBow - widest);
    EXPECT_LE(std::fabs(v.position.x), kBoatLookHalfWidth * std::sqrt(std::max(0.0f, 1.0f - b * b)) + 0.02f)
        << "at z " << v.position.z;
  }
  EXPECT_LE(std::max(-mm.ring.Min().x, mm.ring.Max().x), kRingLookRadius);
  EXPECT_LE(std::max(-mm.ring.Min().z, mm.ring.Max().z), kRingLookRadius);
  EXPECT_GE(mm.ring.Min().y, kRingLookBottom);
  EXPECT_LE(mm.character.Max().y, kCharacterLookHeight);
  // The ring's figures: characters at a third of their size, standing a little above its centre.
  GameHost host;
  SimitScript* ring = host.scene->simitController->SimitPref.Copy(*host.world, nullptr);
  for (const Placement* figure : ring->Lifesavers) {
    EXPECT_LE(figure->offset.y + figure->offsetScale.y * mm.character.Max().y, kRingLookTop);
    EXPECT_LE(glm::length(glm::vec2(figure->offset.x, figure->offset.z)) + 0.1f, kRingLookRadius);
  }
}

TEST(Meshes, CharacterIsAboutSixTenthsTallFeetOnTheGround) {
  const ModelMeshes mm = BuildModelMeshes();
  EXPECT_NEAR(mm.head.Max().y, 0.6f, 0.02f);
  // Legs hang from their pivot down to the feet.
  EXPECT_NEAR(mm.leg.Min().y + kLegPivotY, 0.0f, 1e-4f);
}

// ---- Pointer routing -----------------------------------------------------------------------------

class PointerRouting : public ::testing::Test {
 protected:
  PointerRouting() : driver(host) { driver.Start(); }
  GameHost host;
  GameDriver driver;
  PointerRouter router;

  Vec2 CentreOf(Button* b) { return b->object->Find<ScreenRect>()->position; }
};

TEST_F(PointerRouting, PressAndReleaseOnAButtonClicksIt) {
  ASSERT_EQ(driver.CurrentScreen(), 0);
  Button* play = driver.FindButton("Play");
  ASSERT_NE(play, nullptr);
  router.Down(*host.world, CentreOf(play), PointerKind::Mouse);
  EXPECT_EQ(router.pressed(), play);
  EXPECT_FALSE(router.worldHeld()) << "the world does not see a press on a button";
  driver.Frames(1);
  EXPECT_EQ(driver.CurrentScreen(), 0) << "no click before the release";
  router.Up(*host.world, CentreOf(play));
  driver.Frames(1);
  EXPECT_EQ(driver.CurrentScreen(), 1);
}

TEST_F(PointerRouting, ReleaseAwayFromTheButtonCancelsTheClick) {
  Button* play = driver.FindButton("Play");
  router.Down(*host.world, CentreOf(play), PointerKind::Mouse);
  router.Move(*host.world, CentreOf(play) + Vec2(0, 600));
  router.Up(*host.world, CentreOf(play) + Vec2(0, 600));
  driver.Frames(2);
  EXPECT_EQ(driver.CurrentScreen(), 0);
  EXPECT_EQ(router.pressed(), nullptr);
}

TEST_F(PointerRouting, PressesOffTheButtonsReachTheWorld) {
  ASSERT_TRUE(driver.Click("Play"));
  driver.Frames(200);  // past the tutorial's opening moves
  // A tile of the island that no button of the settings screen lies over.
  Vec2 tile(-1);
  for (HexagonScript* h : host.scene->hexagonController->Hexagons) {
    const Vec2 p = driver.ScreenPoint(h->placement().position());
    if (h->Hexagon->shown() && !PointerRouter::ButtonAt(*host.world, p)) tile = p;
  }
  ASSERT_GE(tile.x, 0.0f) << "some tile lies between the settings screen's buttons";
  router.Down(*host.world, tile, PointerKind::Mouse);
  EXPECT_TRUE(router.worldHeld());
  driver.Frames(1);
  EXPECT_TRUE(host.world->input().pointerHeld());
  router.Up(*host.world, tile);
  driver.Frames(1);
  EXPECT_FALSE(host.world->input().pointerHeld());
}

// Holds ring 0 of level 2 (no tutorial) over a ground tile that takes it, through the router.
class RingDrag : public ::testing::Test {
 protected:
  RingDrag() : host(Options()), driver(host) {
    driver.Start();
    EXPECT_TRUE(driver.Click("Play"));
    driver.Frames(10);
    ring = driver.Ring(0);
    const auto& tiles = host.scene->hexagonController->Hexagons;
    for (HexagonScript* t : tiles) {
      const bool ground = t->ThisHexagonType == HexagonTypeEnum::Sand || t->ThisHexagonType == HexagonTypeEnum::Wood ||
                          t->ThisHexagonType == HexagonTypeEnum::Stone;
      if (ground && t->ThisHexagonMaximumShellCharacterCapacity >= ring->NumberOfShellCharacterInSimit) {
        tile = t;
        break;
      }
    }
    Vec2 pointer = driver.ScreenPoint(ring->placement().position());
    router.Down(*host.world, pointer, PointerKind::Mouse);
    Step(1);
    // Steer by where the ring is drawn until it is seen over the middle of the tile's drawn top.
    const Vec3 c = tile->placement().position();
    const Vec3 target(c.x, board::kWalkableHeight, c.z);
    for (int i = 0; i < 40; ++i) {
      const Vec3 at = ring->placement().position();
      pointer += driver.ScreenPoint(target) - driver.ScreenPoint(at);
      router.Move(*host.world, pointer);
      Step(1);
    }
    Step(3);
  }
  static GameHostOptions Options() {
    GameHostOptions o;
    o.initialSettings = {{"LevelDataCount", 2}, {"ShowingLevelDataCount", 2}};
    return o;
  }
  void Step(int n) { driver.Frames(n); }
  GameHost host;
  GameDriver driver;
  PointerRouter router;
  SimitScript* ring = nullptr;
  HexagonScript* tile = nullptr;
};

TEST_F(RingDrag, ReleaseOverATileThrowsTheRing) {
  ASSERT_NE(tile, nullptr);
  ASSERT_TRUE(tile->HighlightRenderer->object->shownInTree()) << "the ring hovers over the tile";
  router.Up(*host.world, driver.ScreenPoint(tile->placement().position()));
  Step(5);
  EXPECT_EQ(static_cast<int>(tile->ShellCharactersThatTheHexagonHas.size()), ring->NumberOfShellCharacterInSimit);
}

TEST_F(RingDrag, LosingTheWindowPutsTheHeldRingBack) {
  ASSERT_NE(tile, nullptr);
  ASSERT_TRUE(tile->HighlightRenderer->object->shownInTree()) << "the ring hovers over the tile";
  router.Cancel(*host.world);
  // The player's own release, arriving late, changes nothing.
  router.Up(*host.world, driver.ScreenPoint(tile->placement().position()));
  Step(120);
  EXPECT_FALSE(router.worldHeld());
  EXPECT_TRUE(tile->ShellCharactersThatTheHexagonHas.empty());
  EXPECT_TRUE(ring->object->shownInTree()) << "the ring is still to be placed";
  const Vec3 at = ring->placement().position();
  EXPECT_LT(std::hypot(at.x - ring->StartPos.x, at.z - ring->StartPos.z), 0.05f) << "and back where it waited";
}

TEST_F(PointerRouting, DimmedScreenKeepsPressesFromTheIsland) {
  ASSERT_TRUE(driver.Click("Play"));
  driver.Frames(5);
  ASSERT_TRUE(driver.Click("Settings"));
  driver.Frames(1);
  // A tile of the island that no button of the settings screen lies over.
  Vec2 tile(-1);
  for (HexagonScript* h : host.scene->hexagonController->Hexagons) {
    const Vec2 p = driver.ScreenPoint(h->placement().position());
    if (h->Hexagon->shown() && !PointerRouter::ButtonAt(*host.world, p)) tile = p;
  }
  ASSERT_GE(tile.x, 0.0f) << "some tile lies between the settings screen's buttons";
  EXPECT_TRUE(PointerRouter::BlockedByModal(*host.world, tile));
  router.Down(*host.world, tile, PointerKind::Mouse);
  EXPECT_FALSE(router.worldHeld());
}

// World labels wait while a dimmed screen lies over the island (they read through it otherwise).
TEST_F(PointerRouting, DimmedScreensCoverTheWorldLabels) {
  ASSERT_TRUE(driver.Click("Play"));
  driver.Frames(5);
  EXPECT_FALSE(CoveredByPanel(*host.world)) << "the play screen leaves the island in view";
  ASSERT_TRUE(driver.Click("Settings"));
  driver.Frames(1);
  EXPECT_TRUE(CoveredByPanel(*host.world));
  ASSERT_TRUE(driver.Click("Resume"));
  driver.Frames(1);
  EXPECT_FALSE(CoveredByPanel(*host.world));
}

TEST_F(PointerRouting, EscapeOpensSettingsAndResumes) {
  Button* b = EscapeButton(*host.scene->uiManager);
  ASSERT_NE(b, nullptr);
  b->Click();
  driver.Frames(1);
  EXPECT_EQ(driver.CurrentScreen(), 2);
  Button* resume = EscapeButton(*host.scene->uiManager);
  ASSERT_EQ(resume, driver.FindButton("Resume"));
  resume->Click();
  driver.Frames(1);
  EXPECT_EQ(driver.CurrentScreen(), 0) << "back to the screen it came from";
  ASSERT_TRUE(driver.Click("Play"));
  driver.Frames(1);
  ASSERT_EQ(EscapeButton(*host.scene->uiManager), driver.FindButton("Settings"));
}

// Both front ends hand their fingers to the shared controls: the first finger is the pointer, and
// going out of sight forgets it, so a finger lifted while the game was away keeps no touch out.
TEST_F(PointerRouting, TheFirstFingerIsThePointerUntilItLiftsOrTheGameGoesAway) {
  PlayerControls controls(host, nullptr);
  const ScreenFit fit;
  Button* play = driver.FindButton("Play");
  controls.TouchDown(1, CentreOf(play));
  controls.TouchDown(2, CentreOf(play) + Vec2(0, 600));
  controls.TouchUp(2, CentreOf(play) + Vec2(0, 600), fit);  // the second finger changes nothing
  driver.Frames(1);
  EXPECT_EQ(controls.router().pressed(), play);
  controls.TouchUp(1, CentreOf(play), fit);
  driver.Frames(1);
  ASSERT_EQ(driver.CurrentScreen(), 1);

  Button* settings = driver.FindButton("Settings");
  ASSERT_NE(settings, nullptr);
  controls.TouchDown(1, CentreOf(settings) + Vec2(0, 600));
  controls.Away(false);  // the finger lifts while the game is out of sight: its release never comes
  driver.Frames(1);
  ASSERT_EQ(driver.CurrentScreen(), 2) << "going away opens the settings screen";
  Button* resume = driver.FindButton("Resume");
  ASSERT_NE(resume, nullptr);
  controls.TouchDown(2, CentreOf(resume));
  controls.TouchUp(2, CentreOf(resume), fit);
  driver.Frames(1);
  EXPECT_EQ(driver.CurrentScreen(), 1) << "a new finger is the pointer after the game was away";
}

TEST(FrameClock, RealFramesAreClampedAndAnEmptyOneIsOneFixedFrame) {
  const struct {
    float real, game;
  } cases[] = {{-0.5f, kFixedFrame}, {0.0f, kFixedFrame}, {0.004f, 0.004f}, {0.05f, 0.05f}, {0.1f, kMaxFrame},
               {3.0f, kMaxFrame}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(GameFrameSeconds(c.real), c.game) << c.real;
}

// ---- Sound ---------------------------------------------------------------------------------------

// Each clip is made once for all the sound tests.
const SoundBuffer& Clip(const std::string& name) {
  static std::map<std::string, SoundBuffer> cache;
  auto it = cache.find(name);
  if (it == cache.end()) it = cache.emplace(name, SynthesizeClip(name)).first;
  return it->second;
}

struct ClipStats {
  float peak = 0, rms = 0, maxStep = 0, seam = 0;
};

ClipStats Measure(const SoundBuffer& b) {
  ClipStats s;
  double sum = 0;
  for (size_t i = 0; i < b.frames(); ++i) {
    s.peak = std::max({s.peak, std::fabs(b.left[i]), std::fabs(b.right[i])});
    sum += b.left[i] * b.left[i] + b.right[i] * b.right[i];
    if (i > 0)
      s.maxStep = std::max({s.maxStep, std::fabs(b.left[i] - b.left[i - 1]), std::fabs(b.right[i] - b.right[i - 1])});
  }
  s.rms = static_cast<float>(std::sqrt(sum / (2.0 * static_cast<double>(b.frames()))));
  const size_t n = b.frames();
  s.seam = std::max(std::fabs(b.left[0] - b.left[n - 1]), std::fabs(b.right[0] - b.right[n - 1]));
  return s;
}

TEST(Sound, EveryClipOfTheSceneIsAudibleAndUnclipped) {
  for (const std::string& name : SynthesizedClipNames()) {
    const SoundBuffer& b = Clip(name);
    ASSERT_GT(b.frames(), 4410u) << name;
    const ClipStats s = Measure(b);
    EXPECT_LE(s.peak, 1.0f) << name;
    EXPECT_GT(s.peak, 0.5f) << name;
    EXPECT_GT(s.rms, 0.03f) << name << " is nearly silent";
    EXPECT_EQ(b.loops, name.rfind("music_", 0) == 0) << name;
  }
  EXPECT_EQ(SynthesizeClip("sfx_Unknown").frames(), 0u);
}

// The music loops without a click: the jump from the last sample to the first is no bigger than
// the steps inside the track, and the track is several bars long.
TEST(Sound, MusicLoopsWithoutASeam) {
  for (int i = 0; i < 3; ++i) {
    const SoundBuffer& b = Clip("music_" + std::to_string(i));
    const ClipStats s = Measure(b);
    EXPECT_GT(b.seconds(), 12.0f);
    EXPECT_LE(s.seam, s.maxStep * 0.5f) << "music_" << i;
    // Not a fade to silence at the ends either: the loop plays through.
    float edge = 0;
    for (size_t k = 0; k < 2205; ++k) edge = std::max(edge, std::fabs(b.left[k]));
    EXPECT_GT(edge, 0.02f) << "music_" << i << " starts from silence";
  }
}

TEST(Sound, EffectsStartAndEndAtRest) {
  for (const std::string& name : SynthesizedClipNames()) {
    if (name.rfind("sfx_", 0) != 0) continue;
    const SoundBuffer& b = Clip(name);
    EXPECT_EQ(b.left.front(), 0.0f) << name;
    EXPECT_LT(std::fabs(b.left.back()), 1e-3f) << name;
  }
}

// Each clip sounds different from every other: their loudness envelopes and spectra differ.
TEST(Sound, ClipsAreDistinct) {
  struct Print {
    std::string name;
    std::vector<float> bands;  // zero crossings and energy over time, a coarse fingerprint
  };
  std::vector<Print> prints;
  for (const std::string& name : SynthesizedClipNames()) {
    const SoundBuffer& b = Clip(name);
    Print p{name, {}};
    const size_t window = 2205;
    for (size_t w = 0; w < 16; ++w) {
      const size_t start = w * window;
      if (start + window > b.frames()) {
        p.bands.push_back(0);
        p.bands.push_back(0);
        continue;
      }
      double energy = 0;
      int crossings = 0;
      for (size_t k = start + 1; k < start + window; ++k) {
        energy += b.left[k] * b.left[k];
        crossings += (b.left[k] >= 0) != (b.left[k - 1] >= 0);
      }
      p.bands.push_back(static_cast<float>(std::sqrt(energy / window)));
      p.bands.push_back(static_cast<float>(crossings) / window);
    }
    prints.push_back(p);
  }
  for (size_t i = 0; i < prints.size(); ++i) {
    for (size_t j = i + 1; j < prints.size(); ++j) {
      float d = 0;
      for (size_t k = 0; k < prints[i].bands.size(); ++k) d += std::fabs(prints[i].bands[k] - prints[j].bands[k]);
      EXPECT_GT(d, 0.3f) << prints[i].name << " and " << prints[j].name << " sound alike";
    }
  }
}

TEST(Sound, AClipNotMadeYetWaitsOnlyWhenTheProgramMakesIt) {
  for (const std::string& name : SynthesizedClipNames()) EXPECT_TRUE(WaitsForClip(name)) << name;
  for (const char* name : {"", "music_9", "sfx_Nothing", "Music_0"}) EXPECT_FALSE(WaitsForClip(name)) << name;
  EXPECT_TRUE(IsMusicClip("music_2"));
  EXPECT_FALSE(IsMusicClip("sfx_WinCase"));
}

TEST(Sound, WavHeaderDescribesTheSamples) {
  const SoundBuffer& b = Clip("sfx_Replace");
  const std::vector<uint8_t> wav = EncodeWav(b);
  ASSERT_EQ(wav.size(), 44 + b.frames() * 4);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 12), "WAVE");
  const uint32_t rate = wav[24] | (wav[25] << 8) | (wav[26] << 16) | (static_cast<uint32_t>(wav[27]) << 24);
  EXPECT_EQ(rate, static_cast<uint32_t>(kSynthRate));
  EXPECT_EQ(wav[22], 2) << "stereo";
  EXPECT_EQ(wav[34], 16) << "16-bit";
}

// The mixer follows the scene's two sources: the level's music plays on its channel, the music
// toggle stops it, and a throw sounds on the effects channel. Runs on SDL's silent audio driver.
// A started game whose sound goes through the mixer, on SDL's silent audio driver.
class AudioOutput : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    ASSERT_TRUE(player.Open(error)) << error;
    player.Follow(*host.world);
    driver.Start();
  }
  // Pumps the mixer until every clip asked for is made; false after about 15 s.
  bool Settle() {
    for (int i = 0; i < 3000 && !player.ready(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      player.Pump();
    }
    return player.ready();
  }
  GameHost host;
  GameDriver driver{host};
  AudioPlayer player;
  SoundManager& sound = *host.scene->soundManager;
};

TEST_F(AudioOutput, ChannelsFollowTheSoundManagersSources) {
  ASSERT_TRUE(sound.BGM->isPlaying()) << "the level build starts its music";
  EXPECT_FALSE(player.IsSounding(sound.BGM)) << "nothing sounds before the clips exist";
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(player.IsSounding(sound.BGM)) << "music that waited for its clip starts when it is made";
  EXPECT_FALSE(player.IsSounding(sound.SFX));

  // Music off in the settings.
  ASSERT_TRUE(driver.Click("Settings"));
  ASSERT_TRUE(driver.Click("Music"));
  EXPECT_FALSE(player.IsSounding(sound.BGM));
  ASSERT_TRUE(driver.Click("Music"));
  EXPECT_TRUE(player.IsSounding(sound.BGM));
  ASSERT_TRUE(driver.Click("Resume"));

  // The tutorial's ring lands on its tile: the throw sound plays on the effects source.
  ASSERT_TRUE(driver.Click("Play"));
  for (int i = 0; i < 400 && !player.IsSounding(sound.SFX); ++i) driver.Frames(1);
  EXPECT_TRUE(player.IsSounding(sound.SFX));
  ASSERT_NE(sound.SFX->clip, nullptr);
  EXPECT_EQ(sound.SFX->clip->name, "sfx_ThrowSimit");
}

// Only the track that plays is kept: the level's music is made when asked for, and a change of
// track lets the old one go once the new one sounds. The effects are made once and stay.
TEST_F(AudioOutput, KeepsOnlyTheTrackThatPlays) {
  auto music = [&] {
    std::vector<std::string> held;
    for (const std::string& name : player.HeldClips())
      if (name.rfind("music_", 0) == 0) held.push_back(name);
    return held;
  };
  ASSERT_TRUE(Settle());
  ASSERT_NE(sound.BGM->clip, nullptr);
  const std::string first = sound.BGM->clip->name;
  EXPECT_EQ(music(), std::vector<std::string>{first});
  EXPECT_EQ(player.HeldClips().size(), 7u) << "six effects and one track";

  // Two changes in a row before anything is made: only the last track is kept and plays.
  const int other = first == "music_1" ? 2 : 1;
  const int last = first == "music_0" ? 2 : 0;
  sound.ChangeBGMMusic(other);
  sound.ChangeBGMMusic(last);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(music(), std::vector<std::string>{"music_" + std::to_string(last)});
  EXPECT_TRUE(player.IsSounding(sound.BGM));
  EXPECT_EQ(player.HeldClips().size(), 7u);

  // A sound effect started at once plays: effects are held.
  sound.UseSFX(SFXEnum::Replace);
  EXPECT_TRUE(player.IsSounding(sound.SFX));
}

// Multisampling is chosen by the GL renderer string: software rasterisers go without it.
TEST(Antialiasing, SoftwareRenderersGoWithoutMultisampling) {
  const struct {
    const char* renderer;
    int samples;
  } cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", 0},
               {"softpipe", 0},
               {"Google SwiftShader", 0},
               {"Mesa X11 Software Rasterizer", 0},
               {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", 4},
               {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", 4},
               {"NVIDIA GeForce GTX 1060/PCIe/SSE2", 4},
               {"", 4}};
  for (const auto& c : cases) EXPECT_EQ(AntialiasSamples(c.renderer), c.samples) << c.renderer;
}

// Pictures prepared ahead and collected a piece at a time (as the browser build does after its first
// frame) are the pictures drawn on demand, each collected once, and a picture already handed out
// stays where it was.
TEST(PictureBook, DrawingAheadCollectsEachPictureOnceAndTheSame) {
  PictureBook book;
  book.Prepare();
  const Image& coin = book.Get(PictureBook::IconKey(Icon::Coin));
  int collected = 0;
  while (book.DrawOneAhead()) ASSERT_LT(++collected, 200) << "drawing ahead never ends";
  EXPECT_GT(collected, 0);
  EXPECT_FALSE(book.DrawOneAhead());
  EXPECT_EQ(&book.Get(PictureBook::IconKey(Icon::Coin)), &coin);
  for (const std::string& key : {PictureBook::IconKey(Icon::Coin), PictureBook::IconKey(Icon::Gear),
                                 PictureBook::BadgeKey(KeyColour::Red), PictureBook::ArrowKey(KeySymbol::Triangle),
                                 PictureBook::TabKey(KeyColour::Purple), PictureBook::ToggleKey(false),
                                 PictureBook::ShadowKey(), PictureBook::OutlineKey()}) {
    const Image& got = book.Get(key);
    const Image drawn = PictureBook::Draw(key);
    EXPECT_GT(got.width, 0) << key;
    EXPECT_EQ(got.width, drawn.width) << key;
    EXPECT_EQ(got.height, drawn.height) << key;
    EXPECT_TRUE(got.pixels == drawn.pixels) << key;
  }
  // A book never prepared has nothing to draw ahead and still draws what is asked of it.
  PictureBook cold;
  EXPECT_FALSE(cold.DrawOneAhead());
  EXPECT_TRUE(cold.Get(PictureBook::ShadowKey()).pixels == PictureBook::Draw(PictureBook::ShadowKey()).pixels);
}

// The atlas baked ahead (the browser build carries one) reads back to the very font the game bakes
// at start: the same distance field, metrics, kerning and layout of every text.
TEST(BakedFont, ReadsBackAsTheFontItWasBakedFrom) {
  FontAtlas baked;
  std::string error;
  ASSERT_TRUE(baked.Load(FindGameFont(), error)) << error;
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("hexharbor-font-" + std::to_string(::getpid()) + ".atlas");
  const std::vector<unsigned char> bytes = baked.Baked();
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  FontAtlas read;
  ASSERT_TRUE(read.LoadBaked(file.string(), error)) << error;
  std::filesystem::remove(file);
  EXPECT_EQ(read.image().width, baked.image().width);
  EXPECT_EQ(read.image().height, baked.image().height);
  EXPECT_EQ(read.image().channels, 1);
  EXPECT_TRUE(read.image().pixels == baked.image().pixels);
  EXPECT_EQ(read.ascent(), baked.ascent());
  EXPECT_EQ(read.descent(), baked.descent());
  EXPECT_EQ(read.capHeight(), baked.capHeight());
  // Kerned pairs (AV, To), signs, and characters the atlas lacks (drawn as '?').
  for (const std::string text : {"LEVEL 12", "AVATAR To Wy", "+3 -2 x4 100% (9/9): OK!", "Caf\u00e9 \u2192 \u4e2d?"}) {
    EXPECT_EQ(read.Measure(text, 37.0f), baked.Measure(text, 37.0f)) << text;
    std::vector<GlyphQuad> a, b;
    baked.Layout(text, 21.0f, {3, 4}, a);
    read.Layout(text, 21.0f, {3, 4}, b);
    ASSERT_EQ(a.size(), b.size()) << text;
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].p0, b[i].p0) << text << " glyph " << i;
      EXPECT_EQ(a[i].p1, b[i].p1) << text << " glyph " << i;
      EXPECT_EQ(a[i].uv0, b[i].uv0) << text << " glyph " << i;
      EXPECT_EQ(a[i].uv1, b[i].uv1) << text << " glyph " << i;
    }
  }
  EXPECT_NE(baked.Measure("AV", 10.0f), baked.Measure("A", 10.0f) + baked.Measure("V", 10.0f)) << "no kerned pair tried";
}

// Every character of every text the game's sources write (string and character literals, escapes
// decoded; the level tools draw nothing) has its glyph in the atlas, which holds only the
// characters the texts are written in: a text with another one would show a '?'.
TEST(BakedFont, EveryTextTheGameWritesHasItsGlyphs) {
  FontAtlas font;
  std::string error;
  ASSERT_TRUE(font.Load(FindGameFont(), error)) << error;
  for (int cp : FontAtlas::Codepoints()) EXPECT_TRUE(font.HasGlyph(cp)) << "the font lacks " << cp;
  const std::filesystem::path src = std::filesystem::path(HH_SOURCE_DIR) / "src";
  std::map<int, std::string> missing;  // a character lacking its glyph, and where it was met first
  size_t literals = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    const std::filesystem::path& file = entry.path();
    if (!entry.is_regular_file() || (file.extension() != ".cpp" && file.extension() != ".h")) continue;
    if (std::filesystem::relative(file, src).begin()->string() == "tools") continue;
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto note = [&](int cp, size_t at) {
      if (!font.HasGlyph(cp) && !missing.count(cp))
        missing[cp] = file.filename().string() + " at byte " + std::to_string(at);
    };
    for (size_t i = 0; i < text.size(); ++i) {
      if (text.compare(i, 2, "//") == 0) {
        i = text.find('\n', i);
        if (i == std::string::npos) break;
      } else if (text.compare(i, 2, "/*") == 0) {
        i = text.find("*/", i + 2);
        if (i == std::string::npos) break;
        ++i;
      } else if (text.compare(i, 2, "R\"") == 0) {
        // A raw string (the shaders): R"delimiter( ... )delimiter", nothing escaped.
        const size_t open = text.find('(', i);
        ASSERT_NE(open, std::string::npos) << file;
        const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
        const size_t end = text.find(close, open);
        ASSERT_NE(end, std::string::npos) << file;
        for (int cp : FontAtlas::DecodeUtf8(text.substr(open + 1, end - open - 1)))
          if (cp != '\n' && cp != '\t') note(cp, open);
        ++literals;
        i = end + close.size() - 1;
      } else if (text[i] == '"' || (text[i] == '\'' && i > 0 && !std::isalnum(static_cast<unsigned char>(text[i - 1])))) {
        // A literal; a quote after a letter or digit is a digit separator (1'000).
        const char quote = text[i];
        std::string decoded;
        size_t j = i + 1;
        for (; j < text.size() && text[j] != quote; ++j) {
          if (text[j] != '\\') {
            decoded += text[j];
            continue;
          }
          const char e = text[++j];
          if (e == 'u' || e == 'U' || e == 'x') {
            const size_t digits = e == 'u' ? 4 : e == 'U' ? 8 : 2;
            const int cp = std::stoi(text.substr(j + 1, digits), nullptr, 16);
            j += digits;
            if (e == 'x' && cp >= 0x80) {
              decoded += static_cast<char>(cp);  // a byte of UTF-8 spelled out
            } else {
              note(cp, j);
            }
          } else if (e >= '0' && e <= '7') {
            if (e != '0') ADD_FAILURE() << file << ": an octal escape at byte " << j << " this test does not read";
          }  // \n, \t, \", \\ and the like: layout or the quote itself
        }
        for (int cp : FontAtlas::DecodeUtf8(decoded)) if (cp >= ' ') note(cp, i);
        ++literals;
        i = j;
      }
    }
  }
  EXPECT_GT(literals, 1000u) << "the sources were not read";
  for (const auto& [cp, where] : missing) ADD_FAILURE() << "no glyph for U+" << std::hex << cp << std::dec << " (" << where << ")";
}

// A damaged or foreign baked atlas is refused with a message and leaves the font as it was.
TEST(BakedFont, RefusesDamagedFiles) {
  FontAtlas source;
  std::string error;
  ASSERT_TRUE(source.Load(FindGameFont(), error)) << error;
  const std::vector<unsigned char> good = source.Baked();
  const auto changed = [&](size_t at, unsigned char value) {
    std::vector<unsigned char> b = good;
    b[at] = value;
    return b;
  };
  const struct {
    const char* what;
    std::vector<unsigned char> bytes;
    const char* says;
  } cases[] = {
      {"empty", {}, "not a baked font"},
      {"a font file, not an atlas", std::vector<unsigned char>(good.begin() + 100, good.begin() + 400), "not a baked font"},
      {"the layout before (pixels as they are)", changed(4, 1), "another version"},
      {"another bake size", changed(10, good[10] ^ 0x40), "another version"},
      {"cut in the glyphs", std::vector<unsigned char>(good.begin(), good.begin() + 200), "damaged"},
      {"cut in the pixels", std::vector<unsigned char>(good.begin(), good.end() - 1), "damaged (atlas)"},
      {"a byte too many", [&] { auto b = good; b.push_back(0); return b; }(), "damaged (atlas)"},
      {"no glyphs", [&] { auto b = good; std::fill(b.begin() + 28, b.begin() + 32, 0); return b; }(), "damaged (metrics)"},
      {"a glyph count past the end", changed(31, 0x7f), "damaged (metrics)"},
  };
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("hexharbor-damaged-" + std::to_string(::getpid()) + ".atlas");
  for (const auto& c : cases) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    FontAtlas font;
    error.clear();
    EXPECT_FALSE(font.LoadBaked(file.string(), error)) << c.what;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    EXPECT_FALSE(font.loaded()) << c.what;
  }
  std::filesystem::remove(file);
  FontAtlas none;
  EXPECT_FALSE(none.LoadBaked(file.string(), error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

// The browser draws at the device's pixel ratio on a GPU, at one pixel per window pixel in software.
TEST(DrawingPixelRatio, SoftwareRenderersDrawOnePixelPerWindowPixel) {
  const struct {
    const char* renderer;
    double device, drawn;
  } cases[] = {{"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)", 2, 1},
               {"Google SwiftShader", 3, 1},
               {"llvmpipe (LLVM 15.0.6, 256 bits)", 2, 1},
               {"softpipe", 1.5, 1},
               {"Apple GPU", 3, 3},
               {"Adreno (TM) 640", 2.75, 2.75},
               {"ANGLE (Intel, Mesa Intel(R) UHD Graphics 620 (KBL GT2), OpenGL 4.6)", 1.25, 1.25},
               {"Mali-G78", 0.5, 1},  // a zoomed-out page still draws every window pixel
               {"Mali-G78", 0, 1},
               {"", 2, 2}};
  for (const auto& c : cases) EXPECT_EQ(DrawingPixelRatio(c.renderer, c.device), c.drawn) << c.renderer << " at " << c.device;
}

// ---- Command line, data folder, figures ----------------------------------------------------------

TEST(Options, ParsesEveryOption) {
  EXPECT_FALSE(ParseAppOptions({}).options.sizeGiven);
  EXPECT_FALSE(ParseAppOptions({}).options.verbose);
  const ParsedOptions p = ParseAppOptions({"--data-dir", "/tmp/x", "--fullscreen", "--screenshot", "a.png",
                                           "--frames", "12", "--size", "300x500", "--script", "s.txt", "--verbose"});
  ASSERT_TRUE(p.error.empty()) << p.error;
  EXPECT_EQ(p.options.dataDir->string(), "/tmp/x");
  EXPECT_TRUE(p.options.fullscreen);
  EXPECT_EQ(p.options.screenshot->string(), "a.png");
  EXPECT_EQ(p.options.frames, 12);
  EXPECT_EQ(p.options.width, 300);
  EXPECT_EQ(p.options.height, 500);
  EXPECT_TRUE(p.options.sizeGiven);
  EXPECT_TRUE(p.options.verbose);
  EXPECT_EQ(p.options.script->string(), "s.txt");
  EXPECT_EQ(ParseAppOptions({"--benchmark-frames", "100"}).options.benchmarkFrames, 100);
  EXPECT_TRUE(ParseAppOptions({"--help"}).options.help);
  EXPECT_TRUE(ParseAppOptions({"--version"}).options.version);
}

TEST(Options, BadCommandLinesGiveOneClearMessage) {
  const std::vector<std::vector<std::string>> bad = {
      {"--frames"},          {"--frames", "0"},        {"--frames", "ten"},      {"--frames", "5x"},
      {"--size", "100"},     {"--size", "10x10"},      {"--levels", "/no/such/folder"},
      {"--bogus"},           {"--data-dir", ""},       {"--screenshot", "a.png", "--benchmark-frames", "3"},
      {"--script", "s.txt"}, {"--screenshot", "a.png", "--script"},
  };
  for (const auto& args : bad) {
    const ParsedOptions p = ParseAppOptions(args);
    EXPECT_FALSE(p.error.empty()) << args[0];
    EXPECT_EQ(p.error.find('\n'), std::string::npos) << p.error;
  }
}

// ---- Window place --------------------------------------------------------------------------------

TEST(WindowPlace, LargestPortraitFitsTheUsableAreaWithItsFrameCentred) {
  struct Case {
    const char* name;
    WindowRect usable;
    FrameBorders frame;
    WindowRect expected;
  } cases[] = {
      // A 1366 x 768 laptop with a 40 px panel and a 30 px title bar: 43 x (9, 16).
      {"laptop", {0, 0, 1366, 728}, {30, 1, 1, 1}, {489, 34, 387, 688}},
      {"full hd, no frame", {0, 0, 1920, 1080}, {}, {658, 4, 603, 1072}},
      {"panel on top", {0, 32, 1920, 1048}, {}, {667, 36, 585, 1040}},
      {"second display", {1920, 0, 1080, 1920}, {}, {1920, 0, 1080, 1920}},
      {"tiny", {0, 0, 200, 200}, {}, {10, -60, 180, 320}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowRect r = LargestPortrait(c.usable, c.frame);
    EXPECT_EQ(r, c.expected) << r.x << "," << r.y << " " << r.width << "x" << r.height;
    EXPECT_EQ(r.width * 16, r.height * 9);
    if (r.width > 180) {
      EXPECT_TRUE(FitsIn(r, c.frame, c.usable));
      // One more step of 9 x 16 would not fit.
      EXPECT_FALSE(FitsIn({c.usable.x + c.frame.left, c.usable.y + c.frame.top, r.width + 9, r.height + 16}, c.frame,
                          c.usable));
    }
  }
}

TEST(WindowPlace, TheSavedPlaceIsKeptWhileItStillFitsADisplay) {
  const std::vector<WindowRect> displays = {{0, 0, 1366, 728}, {1366, 0, 1920, 1080}};
  const FrameBorders frame{30, 0, 0, 0};
  const WindowRect laptopDefault = LargestPortrait(displays[0], frame);
  const WindowRect bigDefault = LargestPortrait(displays[1], frame);
  struct Case {
    const char* name;
    std::optional<WindowRect> saved;
    WindowRect expected;
  } cases[] = {
      {"nothing saved", std::nullopt, laptopDefault},
      {"on the laptop", WindowRect{100, 40, 300, 500}, WindowRect{100, 40, 300, 500}},
      {"on the second display", WindowRect{2000, 100, 540, 960}, WindowRect{2000, 100, 540, 960}},
      {"title bar above the screen", WindowRect{100, 10, 300, 500}, laptopDefault},
      {"too tall for the laptop now", WindowRect{100, 40, 540, 960}, laptopDefault},
      {"off the second display's edge", WindowRect{2900, 100, 540, 960}, bigDefault},
      {"on a display that is gone", WindowRect{5000, 4000, 300, 500}, laptopDefault},
      {"below the smallest size", WindowRect{100, 40, 100, 100}, laptopDefault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChooseWindowPlace(c.saved, displays, frame), c.expected);
  }
}

// Placing a window as large as an int can say neither wraps round nor keeps it.
TEST(WindowPlace, AHugeSavedPlaceGivesTheLargestPortrait) {
  const std::vector<WindowRect> displays{{0, 0, 1280, 1024}};
  const WindowRect huge{2147483647, 2147483647, 2147483647, 2147483647};
  EXPECT_FALSE(FitsIn(huge, FrameBorders{30, 2, 2, 2}, displays[0]));
  EXPECT_EQ(ChooseWindowPlace(huge, displays, FrameBorders{}), LargestPortrait(displays[0], FrameBorders{}));
  const WindowRect low{-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647};
  EXPECT_EQ(ChooseWindowPlace(low, displays, FrameBorders{30, 2, 2, 2}), LargestPortrait(displays[0], {30, 2, 2, 2}));
}

TEST(WindowPlace, TheFileKeepsOnePlaceAndIgnoresGarbage) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("hexharbor-window-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "window.txt";
  EXPECT_EQ(LoadWindowPlace(file), std::nullopt);
  ASSERT_TRUE(SaveWindowPlace(file, {-20, 35, 387, 688}));
  EXPECT_EQ(LoadWindowPlace(file), (WindowRect{-20, 35, 387, 688}));
  EXPECT_FALSE(std::filesystem::exists(dir / "window.txt.part"));
  std::string problem;
  EXPECT_EQ(LoadWindowPlace(dir / "none.txt", &problem), std::nullopt);
  EXPECT_EQ(problem, "") << "no file is nothing to say";
  // What no window was ever left at is one line naming the file, and no place.
  const char* damaged[] = {"wide and tall", "2147483647 2147483647 2147483647 2147483647", "0 0 -360 640",
                           "0 0 360 0", "-2000000 0 360 640", "0 0 360 640 12", "0 0 99999999999 640"};
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    std::ofstream(file) << text << "\n";
    problem.clear();
    EXPECT_EQ(LoadWindowPlace(file, &problem), std::nullopt);
    EXPECT_NE(problem.find(file.string()), std::string::npos) << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
  }
  // The largest place a file may give is still used.
  std::ofstream(file) << -kMaxWindowOffset << ' ' << kMaxWindowOffset << ' ' << kMaxWindowSide << ' ' << kMaxWindowSide;
  EXPECT_EQ(LoadWindowPlace(file), (WindowRect{-kMaxWindowOffset, kMaxWindowOffset, kMaxWindowSide, kMaxWindowSide}));
  std::filesystem::remove_all(dir);
}

TEST(DataFolder, EmptyXdgDataHomeFallsBackToTheHomeFolder) {
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "hh-app-home";
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";
  setenv("HOME", home.c_str(), 1);
  for (const char* xdg : {"", "relative/dir"}) {
    setenv("XDG_DATA_HOME", xdg, 1);
    std::string error;
    const auto folder = ResolveDataFolder(std::nullopt, error);
    ASSERT_TRUE(folder) << error;
    EXPECT_EQ(folder->string().rfind((home / ".local/share/hexharbor").string(), 0), 0u) << folder->string();
    EXPECT_TRUE(std::filesystem::is_directory(*folder));
  }
  setenv("XDG_DATA_HOME", (home / "xdg").c_str(), 1);
  std::string error;
  const auto folder = ResolveDataFolder(std::nullopt, error);
  ASSERT_TRUE(folder) << error;
  EXPECT_EQ(folder->string().rfind((home / "xdg/hexharbor").string(), 0), 0u) << folder->string();
  unsetenv("XDG_DATA_HOME");
  if (oldHome) setenv("HOME", savedHome.c_str(), 1);
  std::filesystem::remove_all(home);
}

TEST(DataFolder, GivenFolderIsMadeOrRefusedWithAMessage) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "hh-app-data" / "deeper";
  std::filesystem::remove_all(dir.parent_path());
  std::string error;
  ASSERT_TRUE(ResolveDataFolder(dir, error)) << error;
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  // A file in the way of the folder.
  const std::filesystem::path blocked = dir / "file";
  { std::ofstream(blocked) << "x"; }
  EXPECT_FALSE(ResolveDataFolder(blocked, error));
  EXPECT_NE(error.find("file"), std::string::npos);
  std::filesystem::remove_all(dir.parent_path());
}

// ---- Settings through the worker -------------------------------------------------------------------

using Pairs = std::vector<std::pair<std::string, int>>;

struct TempFolder {
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hh-app-settings-XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
    path = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

// Stands in for a store whose writes take long, as behind another program's lock: each write waits
// until the test lets it go, or 10 s.
class SlowStore : public MemorySettingsStore {
 public:
  using MemorySettingsStore::MemorySettingsStore;
  // The worker hands every write over as a batch, one write or several.
  void SetInts(const std::vector<std::pair<std::string, int>>& values) override {
    {
      std::unique_lock<std::mutex> lock(mutex);
      entered = true;
      changed.notify_all();
      timedOut = !changed.wait_for(lock, std::chrono::seconds(10), [this] { return released; });
      writer = std::this_thread::get_id();
    }
    MemorySettingsStore::SetInts(values);
  }
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool released = false;
  bool timedOut = false;
  std::thread::id writer;
};

TEST(QueuedSettings, AWriteNeverWaitsForTheStoreAndIsReportedOnTheMainLoopOnceLanded) {
  Log log;
  SlowStore* slow = nullptr;
  QueuedSettingsStore store(
      [&](Log&) {
        auto s = std::make_unique<SlowStore>(Pairs{{"CoinCount", 100}});
        slow = s.get();
        return s;
      },
      log);
  ASSERT_NE(slow, nullptr);
  EXPECT_EQ(store.GetInt("CoinCount"), 100);
  Pairs landed;
  std::thread::id reportedOn;
  store.Written.Add([&](const std::string& key, int value) {
    landed.emplace_back(key, value);
    reportedOn = std::this_thread::get_id();
  });

  store.SetInt("CoinCount", 150);  // back at once, though the store is still busy with it
  EXPECT_EQ(store.GetInt("CoinCount"), 150);
  {
    std::unique_lock<std::mutex> lock(slow->mutex);
    EXPECT_TRUE(slow->changed.wait_for(lock, std::chrono::seconds(10), [&] { return slow->entered; }));
  }
  store.Deliver();
  EXPECT_TRUE(landed.empty()) << "reported before it landed";
  {
    std::lock_guard<std::mutex> lock(slow->mutex);
    slow->released = true;
  }
  slow->changed.notify_all();
  store.WaitUntilIdle();
  EXPECT_FALSE(slow->timedOut) << "SetInt waited for the store to finish";
  EXPECT_NE(slow->writer, std::this_thread::get_id());
  EXPECT_TRUE(landed.empty()) << "Written comes from Deliver, on the main loop";
  store.Deliver();
  EXPECT_EQ(landed, (Pairs{{"CoinCount", 150}}));
  EXPECT_EQ(reportedOn, std::this_thread::get_id());
}

TEST(QueuedSettings, ALockedFileIsReadAndItsWritesLandOnceTheLockIsGone) {
  TempFolder dir;
  {
    Log setupLog;
    SqliteSettingsStore setup(dir.path, setupLog);
    setup.SetInt("LevelDataCount", 5);
    setup.SetInt("CoinCount", 100);
  }
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir.path / SqliteSettingsStore::kFileName).c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const auto linesWith = [](const Log& log, const std::string& text) {
    return std::count_if(log.lines.begin(), log.lines.end(),
                         [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  Log log;
  {
    QueuedSettingsStore store([&](Log& storeLog) { return OpenSettingsStore(dir.path, storeLog); }, log,
                              std::chrono::milliseconds(20));
    EXPECT_EQ(store.GetInt("LevelDataCount"), 5);
    EXPECT_EQ(store.GetInt("CoinCount"), 100);
    EXPECT_NE(store.SaveProblem().find("locked"), std::string::npos) << store.SaveProblem();
    EXPECT_EQ(linesWith(log, "progress cannot be saved"), 1);
    Pairs landed;
    store.Written.Add([&](const std::string& key, int value) { landed.emplace_back(key, value); });
    for (int i = 1; i <= 50; ++i) store.SetInt("CoinCount", 100 + i);
    store.WaitUntilIdle();
    store.Deliver();
    EXPECT_TRUE(landed.empty());
    EXPECT_EQ(linesWith(log, "progress cannot be saved"), 1);

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The worker tries again by itself.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (landed.empty() && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      store.Deliver();
    }
    EXPECT_EQ(landed, (Pairs{{"CoinCount", 150}}));
    store.WaitUntilIdle();
    EXPECT_EQ(store.SaveProblem(), "");
    EXPECT_EQ(linesWith(log, "saved again"), 1);
  }
  Log after;
  EXPECT_EQ(SqliteSettingsStore(dir.path, after).GetInt("CoinCount"), 150);
}

TEST(QueuedSettings, WritesHandedOverBeforeTheEndAreOnDiskAfterIt) {
  TempFolder dir;
  Log log;
  {
    QueuedSettingsStore store([&](Log& storeLog) { return OpenSettingsStore(dir.path, storeLog); }, log);
    for (int i = 0; i < 200; ++i) store.SetInt("k" + std::to_string(i % 10), i);
  }
  SqliteSettingsStore reopened(dir.path, log);
  ASSERT_EQ(reopened.All().size(), 10u);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(reopened.GetInt("k" + std::to_string(k)), 190 + k);
  EXPECT_TRUE(log.lines.empty());
}

// A store that notes how the writes reach it.
class BatchNotingStore : public MemorySettingsStore {
 public:
  void SetInts(const Pairs& values) override {
    {
      std::lock_guard<std::mutex> lock(mutex);
      batches.push_back(values);
    }
    MemorySettingsStore::SetInts(values);
  }
  std::mutex mutex;
  std::vector<Pairs> batches;
};

// A win's keys handed over together reach the store as one batch (one transaction there), never as
// writes one after another that a kill could part.
TEST(QueuedSettings, ABatchReachesTheStoreWhole) {
  Log log;
  BatchNotingStore* noting = nullptr;
  QueuedSettingsStore store(
      [&](Log&) {
        auto s = std::make_unique<BatchNotingStore>();
        noting = s.get();
        return s;
      },
      log);
  ASSERT_NE(noting, nullptr);
  const Pairs win{{"CoinCount", 40}, {"LevelDataCount", 3}, {"ShowingLevelDataCount", 3}};
  store.SetInts(win);
  EXPECT_EQ(store.GetInt("LevelDataCount"), 3) << "read back at once";
  store.SetInt("IsMusicEnabled", 0);
  store.WaitUntilIdle();
  Pairs landed;
  store.Written.Add([&](const std::string& key, int value) { landed.emplace_back(key, value); });
  store.Deliver();
  std::lock_guard<std::mutex> lock(noting->mutex);
  EXPECT_EQ(noting->batches, (std::vector<Pairs>{win, Pairs{{"IsMusicEnabled", 0}}}));
  EXPECT_EQ(landed, (Pairs{{"CoinCount", 40}, {"LevelDataCount", 3}, {"ShowingLevelDataCount", 3}, {"IsMusicEnabled", 0}}));
}

// Two processes on one data folder: while one holds the folder, the other is told so; once the first
// is gone (here killed, with no chance to let go) the folder is free again.
TEST(FolderLock, OneProcessAtATimeAndAKilledOneLetsGo) {
  TempFolder dir;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    FolderLock lock;
    std::string error;
    const char said = lock.Take(dir.path, error) ? 'y' : 'n';
    if (write(ready[1], &said, 1) != 1) _exit(3);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char said = 0;
  ASSERT_EQ(read(ready[0], &said, 1), 1);
  close(ready[0]);
  EXPECT_EQ(said, 'y');
  {
    FolderLock second;
    std::string error;
    EXPECT_FALSE(second.Take(dir.path, error));
    EXPECT_NE(error.find("another copy of the game"), std::string::npos) << error;
    EXPECT_NE(error.find(dir.path.string()), std::string::npos) << error;
    EXPECT_FALSE(second.held());
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  FolderLock after;
  std::string error;
  EXPECT_TRUE(after.Take(dir.path, error)) << error;
  EXPECT_TRUE(after.held());
}

TEST(FrameStats, MedianAndNearestRankPercentile) {
  std::vector<double> v;
  for (int i = 1; i <= 200; ++i) v.push_back(i);
  const FrameSummary s = Summarise(v);
  EXPECT_DOUBLE_EQ(s.median, 100.5);
  EXPECT_DOUBLE_EQ(s.p99, 198);
  EXPECT_DOUBLE_EQ(s.worst, 200);
  EXPECT_DOUBLE_EQ(Summarise({3, 1, 2}).median, 2);
  EXPECT_EQ(Summarise({}).count, 0u);
}

}  // namespace

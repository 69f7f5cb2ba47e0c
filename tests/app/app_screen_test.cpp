// Screen tests: the game draws offscreen (software OpenGL under a virtual X server) and the pictures
// are checked for what must be on them, with a tolerance rather than against a golden picture: the
// tile colours at the projected tile centres, the button areas, the labels not blank, the held ring's
// highlight. The same states are built headless alongside, so the test knows where things are.
//
//   hexharbor_screen_test [--out-dir DIR]   (run under xvfb-run; the pictures are kept in DIR)
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "app/GameApp.h"
#include "render/GameView.h"
#include "render/Gl.h"
#include "render/ScreenFit.h"
#include "render/Programs.h"
#include "board/HexagonController.h"
#include "board/HexagonScript.h"
#include "characters/CharacterScript.h"
#include "driver/GameDriver.h"
#include "game_flow/GameManager.h"
#include "platform/world/World.h"
#include "platform/media/Camera.h"
#include "platform/media/UI.h"
#include "platform/outside/SqliteSettingsStore.h"
#include "presentation/PathAssist.h"
#include "presentation/UIFrameController.h"
#include "presentation/UIManager.h"
#include "rings/SimitController.h"
#include "rings/SimitScript.h"
#include "scene/GameHost.h"
#include "scene/GameScene.h"
#include "scene/ScreensScene.h"

using namespace hh;
using namespace hh::app;
using namespace hh::render;

namespace {

std::filesystem::path g_outDir = std::filesystem::temp_directory_path() / "hexharbor-screens";

struct Rgb {
  float r = 0, g = 0, b = 0;
  float lum() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
};

class Picture {
 public:
  bool Load(const std::filesystem::path& file) {
    int n = 0;
    unsigned char* data = stbi_load(file.c_str(), &width, &height, &n, 4);
    if (!data) return false;
    pixels.assign(data, data + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    stbi_image_free(data);
    return true;
  }
  // Pixel at (x, y) with y up from the bottom, as the screen's reference space runs.
  Rgb At(int x, int y) const {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(height - 1 - y, 0, height - 1);
    const unsigned char* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    return {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
  }
  Rgb Mean(Vec2 centre, int radius) const {
    Rgb sum;
    int n = 0;
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx) {
        const Rgb c = At(static_cast<int>(centre.x) + dx, static_cast<int>(centre.y) + dy);
        sum.r += c.r;
        sum.g += c.g;
        sum.b += c.b;
        ++n;
      }
    return {sum.r / static_cast<float>(n), sum.g / static_cast<float>(n), sum.b / static_cast<float>(n)};
  }
  // Share of pixels in a box (pixel centre and half size) that are near white, and that are dark.
  void Ink(Vec2 centre, Vec2 half, float& bright, float& dark) const {
    int b = 0, d = 0, n = 0;
    for (int y = static_cast<int>(centre.y - half.y); y <= static_cast<int>(centre.y + half.y); ++y)
      for (int x = static_cast<int>(centre.x - half.x); x <= static_cast<int>(centre.x + half.x); ++x) {
        const Rgb c = At(x, y);
        b += c.r > 215 && c.g > 215 && c.b > 215;
        d += c.lum() < 70;
        ++n;
      }
    bright = static_cast<float>(b) / static_cast<float>(std::max(n, 1));
    dark = static_cast<float>(d) / static_cast<float>(std::max(n, 1));
  }
  // Share of pixels in a box (pixel centre and half size) within `reach` of a colour (0 to 255 a channel).
  float Share(Vec2 centre, Vec2 half, Rgb colour, float reach) const {
    int hits = 0, n = 0;
    for (int y = static_cast<int>(centre.y - half.y); y <= static_cast<int>(centre.y + half.y); ++y)
      for (int x = static_cast<int>(centre.x - half.x); x <= static_cast<int>(centre.x + half.x); ++x) {
        const Rgb c = At(x, y);
        hits += std::fabs(c.r - colour.r) < reach && std::fabs(c.g - colour.g) < reach && std::fabs(c.b - colour.b) < reach;
        ++n;
      }
    return static_cast<float>(hits) / static_cast<float>(std::max(n, 1));
  }
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;
};

std::string Describe(Rgb c) {
  char text[64];
  std::snprintf(text, sizeof text, "rgb(%.0f, %.0f, %.0f)", c.r, c.g, c.b);
  return text;
}

// What a ground tile's top looks like under the game's light, loosely.
bool LooksLike(HexagonTypeEnum kind, Rgb c) {
  const float spread = std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
  switch (kind) {
    case HexagonTypeEnum::Sand:
      return c.r > c.b + 35 && c.g > c.b + 15 && c.r > 120;
    case HexagonTypeEnum::Wood:
      return c.r > c.b + 25 && c.r > c.g && c.lum() < 170;
    case HexagonTypeEnum::Stone:
      return spread < 45 && c.lum() > 70 && c.lum() < 215;
    case HexagonTypeEnum::Black:
      return c.lum() < 75;
    default:
      return true;
  }
}

bool IsWater(Rgb c) { return c.b > c.r + 40; }

// The part of a level the picture must show: a headless copy of the game in the same state.
struct Scene {
  explicit Scene(std::vector<std::pair<std::string, int>> settings = {},
                 std::optional<std::filesystem::path> levels = std::nullopt)
      : host(Options(std::move(settings), std::move(levels))), driver(host) {}
  static GameHostOptions Options(std::vector<std::pair<std::string, int>> settings,
                                 std::optional<std::filesystem::path> levels) {
    GameHostOptions o;
    o.initialSettings = std::move(settings);
    o.levelsDir = std::move(levels);
    return o;
  }
  GameHost host;
  GameDriver driver;
  Camera& camera() { return *host.world->mainCamera(); }
  std::vector<HexagonScript*> Tiles() { return host.scene->hexagonController->Hexagons; }
  // A sliding path highlight lies over the point.
  bool NearPathHighlight(Vec3 p) {
    for (const FlatPicture* h : host.scene->gameManager->Highlights) {
      if (!h->object->shownInTree()) continue;
      const Vec3 q = h->placement().position();
      if (std::hypot(q.x - p.x, q.z - p.z) < 0.75f) return true;
    }
    return false;
  }
  // The shown UI rectangles that lie over the 3D picture.
  std::vector<const ScreenRect*> Overlays() {
    std::vector<const ScreenRect*> out;
    for (const auto& o : host.world->objects()) {
      const auto* rect = o->Find<ScreenRect>();
      if (!rect || !o->shownInTree()) continue;
      if (rect->size.x >= 1079 && rect->size.y >= 1919) continue;  // whole screens
      if (!o->Find<ScreenPicture>() && !o->Find<ScreenText>() && !o->Find<Button>()) continue;
      out.push_back(rect);
    }
    return out;
  }
};

bool UnderOverlay(const std::vector<const ScreenRect*>& overlays, Vec2 reference, float margin) {
  for (const ScreenRect* r : overlays)
    if (std::fabs(reference.x - r->position.x) <= r->size.x / 2 + margin &&
        std::fabs(reference.y - r->position.y) <= r->size.y / 2 + margin)
      return true;
  return false;
}

int RunGame(const std::string& arguments) {
  const std::string command = std::string("'") + HH_GAME_PATH + "' " + arguments;
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the game on a script of the scenario driver and takes the picture after `frames` more frames.
int RunScript(const std::filesystem::path& picture, const std::string& script, int frames) {
  const std::filesystem::path file = picture.string() + ".script";
  std::ofstream(file) << script;
  return RunGame("--screenshot '" + picture.string() + "' --script '" + file.string() + "' --frames " +
                 std::to_string(frames));
}

// Checks every ground tile of the level at its projected centre; returns how many were checked.
int CheckGroundTiles(const Picture& pic, Scene& scene, const ScreenFit& fit) {
  const auto overlays = scene.Overlays();
  int checked = 0;
  for (HexagonScript* tile : scene.Tiles()) {
    const HexagonTypeEnum kind = tile->ThisHexagonType;
    if (kind != HexagonTypeEnum::Sand && kind != HexagonTypeEnum::Wood && kind != HexagonTypeEnum::Stone &&
        kind != HexagonTypeEnum::Black)
      continue;
    if (!tile->ShellCharactersThatTheHexagonHas.empty()) continue;
    const Vec3 top = tile->placement().position() + Vec3(0, 0.25f, 0);
    if (scene.NearPathHighlight(top)) continue;
    const Vec3 s = scene.camera().ToScreen(top);
    if (UnderOverlay(overlays, {s.x, s.y}, 30)) continue;
    const Vec2 px = fit.ToPixel({s.x, s.y});
    const Rgb c = pic.Mean(px, 3);
    EXPECT_TRUE(LooksLike(kind, c)) << "tile " << tile->object->name << " of kind " << static_cast<int>(kind)
                                    << " at pixel (" << px.x << ", " << px.y << ") is " << Describe(c);
    ++checked;
  }
  return checked;
}

// The face of a button (away from its icon and caption) has the button's colour.
void CheckButton(const Picture& pic, const ScreenFit& fit, Button* button, const char* what) {
  ASSERT_NE(button, nullptr) << what;
  const auto* rect = button->object->Find<ScreenRect>();
  const auto* image = button->object->Find<ScreenPicture>();
  ASSERT_TRUE(rect && image) << what;
  const Vec2 probe = rect->position + Vec2(-rect->size.x * 0.4f, rect->size.y * 0.1f);
  const Rgb c = pic.Mean(fit.ToPixel(probe), 2);
  const Color want = image->color;
  // The face is a lit gradient of the colour: compare the direction of the colour, not its level.
  const glm::vec3 got = glm::normalize(glm::vec3(c.r, c.g, c.b) + 1.0f);
  const glm::vec3 expected = glm::normalize(glm::vec3(want.r, want.g, want.b) * 255.0f + 1.0f);
  EXPECT_GT(glm::dot(got, expected), 0.97f) << what << " face is " << Describe(c);
}

// A label is not blank: its box holds light letters and their dark rim.
void CheckLabel(const Picture& pic, const ScreenFit& fit, const ScreenText* text, const char* what) {
  ASSERT_NE(text, nullptr) << what;
  ASSERT_FALSE(text->text.empty()) << what;
  const ScreenRect* rect = nullptr;
  for (const Placement* t = &text->object->placement; t && !rect; t = t->parent())
    rect = t->object->Find<ScreenRect>();
  ASSERT_NE(rect, nullptr) << what;
  float bright = 0, dark = 0;
  const Vec2 half(std::min(rect->size.x, text->fontSize * 0.6f * static_cast<float>(text->text.size())) * 0.5f,
                  text->fontSize * 0.4f);
  pic.Ink(fit.ToPixel(rect->position), half * fit.scale(), bright, dark);
  EXPECT_GT(bright, 0.05f) << what << " '" << text->text << "' shows no letters";
  EXPECT_GT(dark, 0.01f) << what << " '" << text->text << "' has no rim";
}

// Plays on from the start screen (started), finds a ground tile that takes ring 0 and holds the
// ring over it.
void HoldRingOverGround(GameDriver& d, int& tileOut) {
  ASSERT_TRUE(d.Click("Play"));
  d.Frames(90);
  SimitScript* ring = d.Ring(0);
  ASSERT_NE(ring, nullptr);
  tileOut = -1;
  const auto& tiles = d.scene.hexagonController->Hexagons;
  for (size_t i = 0; i < tiles.size() && tileOut < 0; ++i) {
    const HexagonScript* t = tiles[i];
    const bool ground = t->ThisHexagonType == HexagonTypeEnum::Sand || t->ThisHexagonType == HexagonTypeEnum::Wood ||
                        t->ThisHexagonType == HexagonTypeEnum::Stone;
    if (ground && t->ThisHexagonMaximumShellCharacterCapacity >= ring->NumberOfShellCharacterInSimit)
      tileOut = static_cast<int>(i);
  }
  ASSERT_GE(tileOut, 0);
  ASSERT_TRUE(d.Press(0));
  ASSERT_TRUE(d.Drag(tileOut));
}

// ---- Tests ---------------------------------------------------------------------------------------

TEST(Screens, StartScreenShowsTheIslandButtonsAndLabels) {
  const std::filesystem::path file = g_outDir / "start.png";
  std::filesystem::remove(file);
  ASSERT_EQ(RunGame("--screenshot '" + file.string() + "' --frames 30 --size 540x960"), 0);
  Picture pic;
  ASSERT_TRUE(pic.Load(file));
  ASSERT_EQ(pic.width, 540);
  ASSERT_EQ(pic.height, 960);

  Scene scene;
  scene.driver.Frames(30);
  ASSERT_EQ(scene.driver.CurrentScreen(), 0);
  // The screenshot ran the same 30 frames from a fresh game.
  const ScreenFit fit(540, 960);
  EXPECT_GE(CheckGroundTiles(pic, scene, fit), 5);
  // Water all round the island.
  EXPECT_TRUE(IsWater(pic.Mean({40, 40}, 4))) << Describe(pic.Mean({40, 40}, 4));
  EXPECT_TRUE(IsWater(pic.Mean({500, 200}, 4))) << Describe(pic.Mean({500, 200}, 4));

  CheckButton(pic, fit, scene.driver.FindButton("Play"), "Play");
  CheckButton(pic, fit, scene.driver.FindButton("Settings"), "Settings");
  const UIFrameController* start = scene.host.scene->uiManager->currentUIFrameController;
  CheckLabel(pic, fit, start->LevelText, "level label");
  EXPECT_EQ(start->LevelText->text, "Level 1");
}

// A window of another shape shows the same island, widened, with the tiles where the camera puts them.
TEST(Screens, WideWindowKeepsTheIslandInSight) {
  const std::filesystem::path file = g_outDir / "start_wide.png";
  ASSERT_EQ(RunGame("--screenshot '" + file.string() + "' --frames 10 --size 960x540"), 0);
  Picture pic;
  ASSERT_TRUE(pic.Load(file));
  Scene scene;
  scene.driver.Frames(10);
  const ScreenFit fit(960, 540);
  EXPECT_GE(CheckGroundTiles(pic, scene, fit), 5);
  for (HexagonScript* tile : scene.Tiles()) {
    if (tile->ThisHexagonType == HexagonTypeEnum::none) continue;
    const Vec3 s = scene.camera().ToScreen(tile->placement().position());
    const Vec2 px = fit.ToPixel({s.x, s.y});
    EXPECT_TRUE(px.x > 0 && px.y > 0 && px.x < 960 && px.y < 540) << tile->object->name << " out of sight";
  }
  // The widened margins are water, not bars.
  EXPECT_TRUE(IsWater(pic.Mean({20, 270}, 4))) << Describe(pic.Mean({20, 270}, 4));
  EXPECT_TRUE(IsWater(pic.Mean({940, 270}, 4))) << Describe(pic.Mean({940, 270}, 4));
}

// The middle of a level: a ring held over a tile that takes it lights the tile blue; the HUD shows
// the level, the coins and the water bar.
TEST(Screens, HeldRingLightsItsTileAndTheHudShows) {
  const std::vector<std::pair<std::string, int>> settings = {{"LevelDataCount", 2}, {"ShowingLevelDataCount", 2}};
  Scene scene(settings);
  int tile = -1;
  scene.driver.Start();
  HoldRingOverGround(scene.driver, tile);
  scene.driver.Frames(20);

  // The same moves as a script of the scenario driver, played by the game itself.
  const std::filesystem::path file = g_outDir / "play_ring_held.png";
  ASSERT_EQ(RunScript(file,
                      "set LevelDataCount 2\nset ShowingLevelDataCount 2\nstart\nclick Play\nframes 90\n"
                      "press 0\ndrag " + std::to_string(tile) + "\n",
                      20),
            0);
  Picture pic;
  ASSERT_TRUE(pic.Load(file));
  const ScreenFit fit(540, 960);
  HexagonScript* lit = scene.Tiles()[static_cast<size_t>(tile)];
  ASSERT_TRUE(lit->HighlightRenderer->object->shownInTree()) << "the headless game lights the tile";

  // The ring is drawn over the tile it will land on and covers most of its top: the tile's light
  // rises from its edges, and the points of that light the ring does not hide are blue.
  SimitScript* ring = scene.driver.held();
  ASSERT_NE(ring, nullptr);
  const Vec3 rs = scene.camera().ToScreen(ring->placement().position());
  // The ring as drawn: a flat ring seen from above, an ellipse (with a margin for its figures).
  const Vec3 side = scene.camera().ToScreen(ring->placement().position() + Vec3(0.5f, 0, 0));
  const Vec3 back = scene.camera().ToScreen(ring->placement().position() + Vec3(0, 0, 0.5f));
  const float rx = std::fabs(side.x - rs.x) + 8, ry = std::fabs(back.y - rs.y) + 8;
  int blue = 0, seen = 0;
  for (int k = 0; k < 12; ++k) {
    const float a = static_cast<float>(k) * 3.14159265f / 6;
    for (float up : {0.15f, 0.25f}) {
      const Vec3 p = lit->placement().position() + Vec3(0.47f * std::cos(a), 0.26f + up, 0.47f * std::sin(a));
      const Vec3 s = scene.camera().ToScreen(p);
      const float ex = (s.x - rs.x) / rx, ey = (s.y - rs.y) / ry;
      if (ex * ex + ey * ey < 1.0f) continue;
      const Rgb c = pic.Mean(fit.ToPixel({s.x, s.y}), 1);
      ++seen;
      blue += c.b > c.r + 25 && c.b > c.g;
    }
  }
  ASSERT_GT(seen, 3) << "the ring hides the whole light";
  EXPECT_GE(blue * 10, seen * 7) << blue << " of " << seen << " points of the lit tile are blue";

  const auto* ui = scene.host.scene->uiManager;
  ASSERT_EQ(scene.driver.CurrentScreen(), 1);
  const UIFrameController* hud = ui->currentUIFrameController;
  CheckLabel(pic, fit, hud->LevelText, "level label");
  EXPECT_EQ(hud->LevelText->text, "Level 2");
  CheckLabel(pic, fit, hud->CoinText, "coin label");
  CheckButton(pic, fit, scene.driver.FindButton("Settings"), "Settings");
  // The water bar has begun to fill from its left end.
  const auto* bar = hud->RemaningTimeProgressBar->object->Find<ScreenRect>();
  ASSERT_GT(hud->RemaningTimeProgressBar->value, 0.0f);
  const Rgb fill = pic.Mean(fit.ToPixel(bar->position - Vec2(bar->size.x * 0.5f - 30, 0)), 1);
  EXPECT_TRUE(fill.b > fill.r + 40) << "bar fill " << Describe(fill);
  // The held ring's number is on it.
  const Vec3 label = scene.camera().ToScreen(ring->NumberOfShellCharacterInSimitText->placement().position());
  float bright = 0, dark = 0;
  pic.Ink(fit.ToPixel({label.x, label.y}), Vec2(12, 12), bright, dark);
  EXPECT_GT(bright, 0.05f) << "ring label";
}

// First run: the tutorial throws the ring, the group walks to its boat, and the win screen follows.
// Pictures of the walk and of the win screen are kept for the docs.
TEST(Screens, WalkAndWinScreens) {
  const std::filesystem::path walk = g_outDir / "walking.png";
  const std::filesystem::path win = g_outDir / "win.png";
  auto toWalk = [](GameDriver& d) {
    d.Start();
    ASSERT_TRUE(d.Click("Play"));
    d.Seconds(4.2);
  };
  ASSERT_EQ(RunScript(walk, "start\nclick Play\nwait 4.2\n", 1), 0);
  ASSERT_EQ(RunScript(win, "start\nclick Play\nwait 10\n", 40), 0);
  Scene scene;
  toWalk(scene.driver);
  scene.driver.Frames(1);
  // The walkers are drawn where the headless game has them: green bodies at their projected feet.
  const ScreenFit fit(540, 960);
  Picture pic;
  ASSERT_TRUE(pic.Load(walk));
  int walkers = 0, green = 0;
  for (const auto& o : scene.host.world->objects()) {
    const auto* c = o->Find<CharacterScript>();
    if (!c || !o->shownInTree() || c->whoIsThis == WhoIsThisCharacterEnum::ShellCharacter) continue;
    ++walkers;
    const Vec3 s = scene.camera().ToScreen(o->placement.position() + Vec3(0, 0.3f, 0));
    // A small figure seen from afar: any green pixel within a few pixels of its projected body.
    const Vec2 at = fit.ToPixel({s.x, s.y});
    bool seen = false;
    for (int dy = -3; dy <= 3 && !seen; ++dy)
      for (int dx = -3; dx <= 3 && !seen; ++dx) {
        const Rgb col = pic.Mean(at + Vec2(dx, dy), 0);
        seen = col.g > col.r + 30 && col.g > col.b + 20;
      }
    green += seen;
  }
  ASSERT_GT(walkers, 0);
  EXPECT_GE(green * 10, walkers * 6) << green << " of " << walkers << " walkers look green";

  Scene after;
  after.driver.Start();
  after.driver.Click("Play");
  after.driver.Seconds(10);
  after.driver.Frames(40);
  ASSERT_EQ(after.driver.CurrentScreen(), 3) << "the level is won";
  Picture winPic;
  ASSERT_TRUE(winPic.Load(win));
  CheckButton(winPic, fit, after.driver.FindButton("NextLevel"), "Next level");
  CheckLabel(winPic, fit, after.host.scene->uiManager->currentUIFrameController->CoinText, "coins won");
}

// The rule reminder of the play screen: the first rule on level 1, the decoy rule on level 3.
TEST(Screens, RuleLinesShowOnLevelsOneAndThree) {
  struct Case {
    const char* file;
    const char* script;
    std::vector<std::pair<std::string, int>> settings;
    const char* text;
  } cases[] = {
      {"rule_level1.png", "start\nclick Play\n", {}, "Fill each boat exactly: the rings between its base and it add up to its number"},
      {"rule_level3.png",
       "set LevelDataCount 3\nset ShowingLevelDataCount 3\nset RuleHintFillBoatsLearned 1\nstart\nclick Play\n",
       {{"LevelDataCount", 3}, {"ShowingLevelDataCount", 3}, {"RuleHintFillBoatsLearned", 1}},
       "Every ring must be placed"},
  };
  const ScreenFit fit(540, 960);
  for (const Case& c : cases) {
    const std::filesystem::path file = g_outDir / c.file;
    ASSERT_EQ(RunScript(file, c.script, 10), 0) << c.file;
    Picture pic;
    ASSERT_TRUE(pic.Load(file));
    Scene scene(c.settings);
    scene.driver.Start();
    ASSERT_TRUE(scene.driver.Click("Play"));
    scene.driver.Frames(10);
    const UIFrameController* play = scene.host.scene->uiManager->currentUIFrameController;
    ASSERT_FALSE(play->RuleTexts.empty());
    const ScreenText* line = play->RuleTexts[0];
    ASSERT_TRUE(line->object->shownInTree()) << c.file;
    EXPECT_EQ(line->text, c.text);
    // The line may be broken in two: look at the middle of its text, both rows.
    const auto* rect = line->object->Find<ScreenRect>();
    ASSERT_NE(rect, nullptr);
    float bright = 0, dark = 0;
    pic.Ink(fit.ToPixel(rect->position), Vec2(200, 30) * fit.scale(), bright, dark);
    EXPECT_GT(bright, 0.05f) << c.file << " shows no letters";
    // The rim is a pixel or so wide at this size: a few hundredths of the box at most.
    EXPECT_GT(dark, 0.002f) << c.file << " has no rim";
    if (play->RuleTexts.size() > 1) {
      EXPECT_FALSE(play->RuleTexts[1]->object->shownInTree()) << c.file;
    }
  }
}

// Relative luminance of a colour (0 to 255 a channel), and the contrast ratio of two of them.
float Luminance(Rgb c) {
  auto lin = [](float v) {
    v /= 255.0f;
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}
float Contrast(Rgb a, Rgb b) {
  const float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// What a white letter of the picture is seen against, inside a box (pixel corners): from each
// letter pixel at a letter's edge, the darkest pixel in the next three outward, the median of them
// all. Letter pixels are the near-white ones.
struct Edges {
  Rgb letters, rim;
  int count = 0;
};
Edges LetterEdges(const Picture& pic, Vec2 lo, Vec2 hi) {
  auto white = [](Rgb c) { return c.r > 225 && c.g > 225 && c.b > 225; };
  std::vector<Rgb> rims;
  Rgb sum;
  int letters = 0;
  for (int y = static_cast<int>(lo.y); y <= static_cast<int>(hi.y); ++y)
    for (int x = static_cast<int>(lo.x); x <= static_cast<int>(hi.x); ++x) {
      const Rgb c = pic.At(x, y);
      if (!white(c)) continue;
      sum.r += c.r, sum.g += c.g, sum.b += c.b;
      ++letters;
      for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
        if (white(pic.At(x + dx, y + dy))) continue;
        Rgb darkest = pic.At(x + dx, y + dy);
        for (int k = 2; k <= 3; ++k)
          if (const Rgb o = pic.At(x + k * dx, y + k * dy); o.lum() < darkest.lum()) darkest = o;
        rims.push_back(darkest);
      }
    }
  Edges e;
  e.count = static_cast<int>(rims.size());
  if (letters == 0 || rims.empty()) return e;
  e.letters = {sum.r / static_cast<float>(letters), sum.g / static_cast<float>(letters), sum.b / static_cast<float>(letters)};
  std::nth_element(rims.begin(), rims.begin() + static_cast<long>(rims.size() / 2), rims.end(),
                   [](Rgb a, Rgb b) { return a.lum() < b.lum(); });
  e.rim = rims[rims.size() / 2];
  return e;
}

// The top bar's words (the level and the coins) lie on the pale sky, on which white alone reads at
// under 2:1: their rim must set them off from it at 4.5:1 at least, on the smallest phone as on the
// desktop.
TEST(Screens, TopBarWordsStandOutFromThePaleSky) {
  struct Shape {
    int width, height;
  };
  for (const Shape shape : {Shape{390, 844}, Shape{360, 640}, Shape{540, 960}, Shape{1280, 720}}) {
    const std::string size = std::to_string(shape.width) + "x" + std::to_string(shape.height);
    const std::filesystem::path file = g_outDir / ("top_bar_" + size + ".png");
    const std::filesystem::path script = file.string() + ".script";
    std::ofstream(script) << "set LevelDataCount 12\nset ShowingLevelDataCount 12\nset CoinCount 480\nstart\nclick Play\n";
    ASSERT_EQ(RunGame("--screenshot '" + file.string() + "' --script '" + script.string() + "' --frames 10 --size " + size), 0);
    Picture pic;
    ASSERT_TRUE(pic.Load(file));
    const ScreenFit fit(shape.width, shape.height);
    struct Words {
      const char* what;
      Vec2 centre, size;
    };
    // The level text and the coin count, as the play screen lays them out.
    for (const Words w : {Words{"level", {540, kTopBarRow}, {420, 100}}, Words{"coins", {940, kTopBarRow}, {220, 90}}}) {
      const Vec2 lo = fit.ToPixel(w.centre - w.size * 0.5f), hi = fit.ToPixel(w.centre + w.size * 0.5f);
      const Vec2 a = glm::min(lo, hi), b = glm::max(lo, hi);
      const Edges e = LetterEdges(pic, a, b);
      ASSERT_GT(e.count, 20) << w.what << " at " << size << ": no white letters found";
      // The sky just above the words, for the record.
      const Rgb sky = pic.Mean({(a.x + b.x) * 0.5f, std::max(a.y, b.y) + 0.3f * (b.y - a.y)}, 2);
      const float rim = Contrast(e.letters, e.rim);
      EXPECT_GE(rim, 4.5f) << w.what << " at " << size << ": letters " << Describe(e.letters) << " against their rim "
                           << Describe(e.rim) << " (the sky behind is " << Describe(sky) << ", "
                           << Contrast(e.letters, sky) << ":1)";
      std::printf("%s at %s: %.1f:1 against the rim, %.1f:1 against the sky %s\n", w.what, size.c_str(), rim,
                  Contrast(e.letters, sky), Describe(sky).c_str());
    }
  }
}

// The assist's sum beside the boat's number is drawn only while the assist is on, in its path's
// colour. Level 2, ring 1 (3) on the path's sand tile 31: the boat on tile 32 reads "3 / 9".
TEST(Screens, AssistSumsShowOnlyWhenTurnedOn) {
  const ScreenFit fit(540, 960);
  Vec3 at{0};  // where the sum stands on the screen, from the run with the assist on
  Rgb colour;
  for (const bool on : {true, false}) {
    const std::string setting = on ? "1" : "0";
    const std::filesystem::path file = g_outDir / (on ? "assist_on.png" : "assist_off.png");
    ASSERT_EQ(RunScript(file,
                        "set LevelDataCount 2\nset ShowingLevelDataCount 2\nset IsAssistEnabled " + setting +
                            "\nstart\nclick Play\nframes 30\nthrow 1 31\nframes 5\n",
                        10),
              0);
    Picture pic;
    ASSERT_TRUE(pic.Load(file));
    Scene scene({{"LevelDataCount", 2}, {"ShowingLevelDataCount", 2}, {"IsAssistEnabled", on ? 1 : 0}});
    scene.driver.Start();
    ASSERT_TRUE(scene.driver.Click("Play"));
    scene.driver.Frames(30);
    ASSERT_TRUE(scene.driver.Throw(1, 31));
    scene.driver.Frames(15);
    const PathAssist& assist = *scene.host.scene->pathAssist;
    const TextLabel* sum = assist.SumLabels[0];
    EXPECT_EQ(sum->object->shownInTree(), on);
    if (on) {
      EXPECT_EQ(sum->text, "3 / 9");
      at = scene.camera().ToScreen(sum->placement().position());
      colour = {sum->color.r * 255, sum->color.g * 255, sum->color.b * 255};
    }
    const float inColour = pic.Share(fit.ToPixel({at.x, at.y}), Vec2(30, 6), colour, 40);
    if (on) {
      EXPECT_GT(inColour, 0.05f) << "the sum is drawn in its path's colour";
    } else {
      EXPECT_LT(inColour, 0.01f) << "no sum is drawn with the assist off";
    }
  }
}

// The fail screen says why and names the level: level 2 with ring 0 off the path.
TEST(Screens, FailScreenSaysWhy) {
  const std::filesystem::path file = g_outDir / "fail_reason.png";
  const std::string moves = "click Play\nframes 10\nthrow 1 31\nframes 5\nthrow 0 22\nwait 7\n";
  ASSERT_EQ(RunScript(file, "set LevelDataCount 2\nset ShowingLevelDataCount 2\nstart\n" + moves, 5), 0);
  Picture pic;
  ASSERT_TRUE(pic.Load(file));
  Scene scene({{"LevelDataCount", 2}, {"ShowingLevelDataCount", 2}});
  GameDriver& d = scene.driver;
  d.Start();
  ASSERT_TRUE(d.Click("Play"));
  d.Frames(10);
  ASSERT_TRUE(d.Throw(1, 31));
  d.Frames(5);
  ASSERT_TRUE(d.Throw(0, 22));
  d.Seconds(7);
  d.Frames(5);
  ASSERT_EQ(d.CurrentScreen(), 4);
  const UIFrameController* fail = scene.host.scene->uiManager->currentUIFrameController;
  const ScreenFit fit(540, 960);
  EXPECT_EQ(fail->ReasonText->text, "The green boat got 3 of 9");
  CheckLabel(pic, fit, fail->ReasonText, "fail reason");
  EXPECT_EQ(fail->LevelText->text, "Level 2");
  CheckLabel(pic, fit, fail->LevelText, "fail level");
}

// A level file the game refuses: the play screen shows why, over the empty sea, and the way out
// under it.
TEST(Screens, ARefusedLevelShowsItsMessageAndTryAgain) {
  const std::filesystem::path levels = g_outDir / "refused-levels";
  std::filesystem::create_directories(levels);
  // A base without its boat.
  std::ofstream(levels / "LevelData_2.json")
      << R"({"DurationOfWaterSinking": 60, "ListOfHexagonProperties": [{"Row": 4, "Column": 3, "HexagonType": 4,)"
      << R"( "NumberOfBaseCharacters": 1}], "ListOfSimitProperties": []})";
  const std::filesystem::path file = g_outDir / "refused_level.png";
  const std::filesystem::path script = g_outDir / "refused_level.script";
  std::ofstream(script) << "set LevelDataCount 2\nset ShowingLevelDataCount 2\nstart\nclick Play\nframes 10\n";
  ASSERT_EQ(RunGame("--screenshot '" + file.string() + "' --script '" + script.string() + "' --frames 5 --levels '" +
                    levels.string() + "'"),
            0);
  Picture pic;
  ASSERT_TRUE(pic.Load(file));
  Scene scene({{"LevelDataCount", 2}, {"ShowingLevelDataCount", 2}}, levels);
  GameDriver& d = scene.driver;
  d.Start();
  ASSERT_TRUE(d.Click("Play"));
  d.Frames(15);
  ASSERT_EQ(d.CurrentScreen(), 1);
  const UIFrameController* play = scene.host.scene->uiManager->currentUIFrameController;
  ASSERT_TRUE(play->MessagePanel->shownInTree());
  const ScreenFit fit(540, 960);
  CheckLabel(pic, fit, play->MessageLines.front(), "the message's first line");
  ASSERT_NE(play->TryAgainButton, nullptr);
  ASSERT_TRUE(play->TryAgainButton->object->shownInTree());
  CheckButton(pic, fit, play->TryAgainButton, "Try again");
  CheckLabel(pic, fit, play->TryAgainButton->object->Find<ScreenText>(), "Try again's caption");
  std::filesystem::remove_all(levels);
}

// The real window: mouse clicks at window positions reach the screen buttons and Esc resumes. The
// events come from another thread, as the window system would deliver them; the stored settings
// show what the clicks did.
TEST(Interactive, MouseAndKeysDriveTheScreens) {
  const std::filesystem::path data = g_outDir / "interactive-data";
  std::filesystem::remove_all(data);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  AppOptions o;
  o.dataDir = data;
  o.sizeGiven = true;  // the 540 x 960 window the clicks below are placed for
  std::thread player([&] {
    using namespace std::chrono_literals;
    // The first frame builds the level, which the analytics file records: the start screen is up.
    const std::filesystem::path analytics = data / "analytics.jsonl";
    std::error_code ec;
    for (int i = 0; i < 1200 && !(std::filesystem::exists(analytics, ec) && std::filesystem::file_size(analytics, ec) > 0);
         ++i)
      std::this_thread::sleep_for(25ms);
    std::this_thread::sleep_for(500ms);
    auto click = [](int x, int y) {
      SDL_Event e{};
      e.type = SDL_MOUSEBUTTONDOWN;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = SDL_PRESSED;
      e.button.x = x;
      e.button.y = y;
      SDL_PushEvent(&e);
      std::this_thread::sleep_for(100ms);
      e.type = SDL_MOUSEBUTTONUP;
      e.button.state = SDL_RELEASED;
      SDL_PushEvent(&e);
      std::this_thread::sleep_for(700ms);
    };
    // Window of 540 x 960: half the reference screen, y from the top.
    auto at = [&](Vec2 reference) { click(static_cast<int>(reference.x / 2), static_cast<int>(960 - reference.y / 2)); };
    at({130, 1810});  // Settings on the start screen
    at({540, 1260});  // the music toggle
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&key);
    std::this_thread::sleep_for(700ms);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });
  GameApp app(o, std::chrono::steady_clock::now());
  const int status = app.Run();
  player.join();
  ASSERT_EQ(status, 0);
  Log log;
  SqliteSettingsStore store(data, log);
  EXPECT_EQ(store.GetInt("IsMusicEnabled", -1), 0) << "the click on the music toggle reached it";
  EXPECT_EQ(store.GetInt("IsSoundEnabled", -1), 1);
  EXPECT_FALSE(store.HasKey("LevelDataCount")) << "no level was finished";
}

// A hidden window with a GL 3.3 core context, current while it lives.
struct GlWindow {
  GlWindow() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    window = SDL_CreateWindow("render test", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window) context = SDL_GL_CreateContext(window);
  }
  ~GlWindow() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
};

// The shaders would also build for GLES 3.0: compile each as GLSL ES 3.00 where the driver can.
TEST(Shaders, CompileAsGlslEs300) {
  GlWindow gl;
  ASSERT_NE(gl.context, nullptr) << SDL_GetError();
  // Every program the game builds, each lit pattern its own.
  std::vector<ProgramSource> pairs;
  for (int k = 0; k < kProgramCount; ++k) pairs.push_back(SourceOf(static_cast<Program>(k)));
  for (const ProgramSource& p : pairs) {
    ShaderProgram core;
    std::string error;
    EXPECT_TRUE(core.Build(p.vertex, p.fragment, GlslDialect::Core330, error)) << p.name << ": " << error;
  }
  if (!epoxy_has_gl_extension("GL_ARB_ES3_compatibility"))
    GTEST_SKIP() << "this driver cannot compile GLSL ES 3.00 in a desktop context";
  for (const ProgramSource& p : pairs) {
    ShaderProgram es;
    std::string error;
    EXPECT_TRUE(es.Build(p.vertex, p.fragment, GlslDialect::Es300, error)) << p.name << ": " << error;
  }
}

// A view with its graphics made and a 540 x 960 target to draw into, as the game has them once its
// window is up.
::testing::AssertionResult ReadyToDraw(GameView& view, Framebuffer& target) {
  view.StartPreparing();
  std::string error;
  if (!view.InitGraphics(error)) return ::testing::AssertionFailure() << error;
  if (!target.Create(540, 960, 0)) return ::testing::AssertionFailure() << "no 540 x 960 target";
  return ::testing::AssertionSuccess();
}

// The copies of a model are drawn together: every figure (the walkers and the passengers of the
// rings) is in the one batch of figures, where the game has it, and shows on the picture there,
// while the world takes a handful of draw calls rather than one per thing.
TEST(Batches, EveryFigureIsDrawnWhereItStandsAndTheWorldInFewCalls) {
  GlWindow gl;
  ASSERT_NE(gl.context, nullptr) << SDL_GetError();
  GameView view;
  Framebuffer target;
  ASSERT_TRUE(ReadyToDraw(view, target));

  Scene scene;
  scene.driver.Start();
  const ScreenFit fit(540, 960);
  for (const bool walking : {false, true}) {
    if (walking) {
      ASSERT_TRUE(scene.driver.Click("Play"));
      scene.driver.Seconds(4.2);
    }
    // Two frames, so the walkers have turned the way they go.
    for (int frame = 0; frame < 2; ++frame) {
      scene.driver.Frames(1);
      target.Bind();
      view.Draw(*scene.host.world, 540, 960, 0.0f, nullptr, nullptr);
    }
    const Image picture = target.Read();
    const SceneRenderer& drawn = view.scene();
    // Where the game has a figure: the walkers at their feet, the ring's passengers where placed.
    std::vector<glm::vec3> expected;
    for (const auto& o : scene.host.world->objects()) {
      const auto* look = o->Find<ModelLook>();
      if (!look || !look->enabled || !o->shownInTree()) continue;
      if (look->mesh == "character" || look->mesh == "figure")
        expected.push_back(glm::vec3(o->placement.WorldMatrix()[3]));
    }
    ASSERT_GE(expected.size(), 6u) << (walking ? "walking" : "start screen");
    const auto& figures = drawn.figures();
    ASSERT_EQ(figures.size(), expected.size()) << "one copy per figure, no more, no fewer";
    int seen = 0;
    for (const glm::vec3& at : expected) {
      const auto same = std::find_if(figures.begin(), figures.end(), [&](const MeshInstance& f) {
        return glm::length(glm::vec3(f.model[3]) - at) < 1e-4f && f.look.w > 0.5f;
      });
      EXPECT_NE(same, figures.end()) << "no posed figure drawn at " << at.x << ", " << at.y << ", " << at.z;
      // The figure shows: its own paint at its middle, not the sea or the sand.
      if (same == figures.end()) continue;
      const glm::vec3 middle(same->model * glm::vec4(0, 0.3f, 0, 1));
      const Vec3 s = scene.camera().ToScreen(Vec3(middle.x, middle.y, middle.z));
      const Vec2 px = fit.ToPixel({s.x, s.y});
      bool found = false;
      for (int dy = -3; dy <= 3 && !found; ++dy)
        for (int dx = -3; dx <= 3 && !found; ++dx) {
          const int x = static_cast<int>(px.x) + dx, y = picture.height - 1 - (static_cast<int>(px.y) + dy);
          if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) continue;
          const uint8_t* p = &picture.pixels[(static_cast<size_t>(y) * static_cast<size_t>(picture.width) +
                                              static_cast<size_t>(x)) * 4];
          const glm::vec3 c(p[0], p[1], p[2]);
          const glm::vec3 want = glm::vec3(same->tint) * 255.0f;
          found = glm::length(glm::normalize(c + 1.0f) - glm::normalize(want + 1.0f)) < 0.12f;
        }
      seen += found;
    }
    EXPECT_GE(seen * 10, static_cast<int>(expected.size()) * 6)
        << seen << " of " << expected.size() << " figures show in their colour";
    // At most one call per model, the water, the shadows, then each see-through thing.
    const int most = 10 + drawn.stats().seeThrough;
    EXPECT_LE(drawn.stats().drawCalls, most) << expected.size() << " figures";
  }
  view.ReleaseGraphics();
}

// A frame asks GL only for what changed since the frame before (bindings, uniforms, uploads kept
// from frame to frame): the picture is the same as with everything sent again, also after another
// view drew in the same context; and what the game adds to the scene after a frame is drawn in the
// next.
TEST(Batches, WhatAFrameKeepsFromTheOneBeforeChangesNothingOnThePicture) {
  GlWindow gl;
  ASSERT_NE(gl.context, nullptr) << SDL_GetError();
  GameView warm;
  Framebuffer target;
  ASSERT_TRUE(ReadyToDraw(warm, target));
  Scene scene;
  scene.driver.Start();
  auto draw = [&](GameView& view) {
    target.Bind();
    view.Draw(*scene.host.world, 540, 960, 1.0f, nullptr, nullptr);
    return target.Read();
  };
  auto differing = [](const Image& a, const Image& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.pixels.size(); i += 4)
      n += a.pixels[i] != b.pixels[i] || a.pixels[i + 1] != b.pixels[i + 1] || a.pixels[i + 2] != b.pixels[i + 2];
    return n;
  };
  for (int frame = 0; frame < 40; ++frame) {
    scene.driver.Frames(1);
    draw(warm);
  }
  const Image before = draw(warm);
  KeepGlState(false);
  const Image sent = draw(warm);
  KeepGlState(true);
  EXPECT_EQ(differing(before, sent), 0u) << "what a frame kept from the one before changed its picture";
  GameView cold;
  {
    std::string error;
    cold.StartPreparing();
    ASSERT_TRUE(cold.InitGraphics(error)) << error;
  }
  const Image first = draw(cold);
  const Image again = draw(warm);
  // The standing figures ease round towards the camera, a fresh view turns them at once: a few
  // pixels may differ, a wrong texture, uniform or buffer would change thousands.
  const size_t most = before.pixels.size() / 4 / 500;
  EXPECT_LE(differing(before, first), most) << "a fresh view draws another picture";
  EXPECT_LE(differing(before, again), most) << "drawing after another view changed the picture";
  EXPECT_EQ(differing(before, again), 0u) << "the same frame drawn again by the same view";

  const int meshes = warm.scene().stats().meshes;
  const int elements = warm.ui().drawnElements();
  SceneObject* tile = scene.host.world->CreateObject("an extra tile");
  tile->Add<ModelLook>("hex_plain");
  SceneObject* words = scene.host.world->CreateObject("an extra caption");
  words->Add<ScreenRect>()->position = {540, 300};
  words->Add<ScreenText>()->text = "Ahoy";
  draw(warm);
  EXPECT_EQ(warm.scene().stats().meshes, meshes + 1) << "a mesh added after a frame is not drawn";
  EXPECT_EQ(warm.ui().drawnElements(), elements + 1) << "a caption added after a frame is not drawn";
  // A component added to an object there from the start.
  scene.camera().object->Add<ModelLook>("hex_plain");
  draw(warm);
  EXPECT_EQ(warm.scene().stats().meshes, meshes + 2) << "a mesh added to an old object is not drawn";
  cold.ReleaseGraphics();
  warm.ReleaseGraphics();
}

// The start screen draws with all three programs; the frames after it prepare the pictures, until
// nothing is left, and the hover light of a ring held over a tile draws with the flat program, so
// no program is compiled in the middle of play.
TEST(Programs, TheStartScreenMakesThemAllAndTheHoverLightNeedsNoOther) {
  GlWindow gl;
  ASSERT_NE(gl.context, nullptr) << SDL_GetError();
  const std::vector<std::pair<std::string, int>> settings = {{"LevelDataCount", 2}, {"ShowingLevelDataCount", 2}};
  GameView view;
  Framebuffer target;
  ASSERT_TRUE(ReadyToDraw(view, target));
  Scene scene(settings);
  scene.driver.Start();
  scene.driver.Frames(1);
  target.Bind();
  view.Draw(*scene.host.world, 540, 960, 0.0f, nullptr, nullptr);
  for (const Program which : {Program::World, Program::Sea, Program::Flat}) {
    EXPECT_TRUE(view.programs().built(which)) << SourceOf(which).name;
    EXPECT_FALSE(view.programs().failed(which)) << SourceOf(which).name;
  }
  int frames = 0;
  while (view.PrepareAhead()) ASSERT_LT(++frames, 500) << "preparing ahead never ends";
  int tile = -1;
  HoldRingOverGround(scene.driver, tile);
  scene.driver.Frames(20);
  target.Bind();
  const long before = DrawCalls();
  view.Draw(*scene.host.world, 540, 960, 0.0f, nullptr, nullptr);
  EXPECT_GT(DrawCalls(), before);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // That the light is seen, in its colour, is Screens.HeldRingLightsItsTileAndTheHudShows's to check.
  for (const Program which : {Program::World, Program::Sea, Program::Flat})
    EXPECT_FALSE(view.programs().failed(which)) << SourceOf(which).name;
  view.ReleaseGraphics();
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--out-dir") g_outDir = argv[i + 1];
  std::filesystem::create_directories(g_outDir);
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "hexharbor_screen_test: no DISPLAY; run it under xvfb-run -a\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}

#include "scene/ScreensScene.h"

#include <string>

#include "model/Enums.h"
#include "platform/world/World.h"
#include "platform/media/Audio.h"
#include "platform/media/UI.h"
#include "platform/outside/Ads.h"
#include "platform/outside/AdUnitIds.h"
#include "platform/media/Camera.h"
#include "presentation/CameraController.h"
#include "presentation/PathAssist.h"
#include "presentation/SoundManager.h"
#include "presentation/UIFrameController.h"
#include "presentation/UIManager.h"
#include "services/AdBanner.h"
#include "services/AdInterstitial.h"
#include "services/AdRewarded.h"
#include "services/ServiceAdvertisement.h"

namespace hh {

namespace {

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kInk{0.12f, 0.18f, 0.26f, 1};
constexpr Color kDim{0.04f, 0.10f, 0.18f, 0.72f};
constexpr Color kButtonBlue{0.20f, 0.56f, 0.90f, 1};
constexpr Color kButtonGreen{0.26f, 0.72f, 0.36f, 1};
constexpr Color kButtonOrange{0.96f, 0.58f, 0.20f, 1};

struct Layout {
  World& world;
  SceneAssets& assets;
  const Sprite* button;
  const Sprite* panel;
  const Sprite* coin;
  const Sprite* timeBar;

  SceneObject* Rect(const std::string& name, Placement* parent, Vec2 position, Vec2 size) {
    SceneObject* g = world.CreateObject(name, parent);
    auto* rect = g->Add<ScreenRect>();
    rect->position = position;
    rect->size = size;
    return g;
  }
  ScreenText* Text(const std::string& name, Placement* parent, Vec2 position, Vec2 size, const std::string& text,
               float fontSize, Color color = kWhite) {
    auto* t = Rect(name, parent, position, size)->Add<ScreenText>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = color;
    return t;
  }
  Button* MakeButton(const std::string& name, Placement* parent, Vec2 position, Vec2 size, const std::string& caption,
                     Color color, const Sprite* picture = nullptr) {
    SceneObject* g = Rect(name, parent, position, size);
    auto* image = g->Add<ScreenPicture>();
    image->sprite = picture ? picture : button;
    image->color = color;
    auto* text = g->Add<ScreenText>();
    text->text = caption;
    text->fontSize = 56;
    return g->Add<Button>();
  }
  // A screen covers the whole reference screen; the dimmed ones lie over the island.
  UIFrameController* Screen(const std::string& name, Placement* parent, bool dimmed) {
    SceneObject* g = Rect(name, parent, {kScreenWidth / 2, kScreenHeight / 2}, {kScreenWidth, kScreenHeight});
    if (dimmed) {
      auto* image = g->Add<ScreenPicture>();
      image->sprite = panel;
      image->color = kDim;
    }
    auto* screen = g->Add<UIFrameController>();
    g->SetShown(false);
    return screen;
  }
  // Why a level file could not be built, over the empty sea in the middle of the screen; the
  // screen manager fills the lines and shows the panel only with a message. With `tryAgain` the
  // panel ends in a button that reads the level file again (the play screen's way out).
  void MessagePanel(UIFrameController* screen, Placement* parent, bool tryAgain) {
    constexpr int kLines = 6;
    constexpr float kLineHeight = 64;
    constexpr float kTextHeight = kLines * kLineHeight + 60;
    const Vec2 kButtonSize(480, 140);
    const float kButtonRow = kButtonSize.y + 50;  // the button and the margin under it
    const float height = kTextHeight + (tryAgain ? kButtonRow : 0.0f);
    const Vec2 centre(kScreenWidth / 2, 980);
    const float top = centre.y + height / 2;
    const float textCentre = top - kTextHeight / 2;
    SceneObject* g = Rect("LevelMessagePanel", parent, centre, {1000, height});
    auto* image = g->Add<ScreenPicture>();
    image->sprite = panel;
    image->color = kDim;
    for (int i = 0; i < kLines; ++i) {
      const float y = textCentre + (static_cast<float>(kLines - 1) / 2 - static_cast<float>(i)) * kLineHeight;
      screen->MessageLines.push_back(
          Text("LevelMessageLine" + std::to_string(i + 1), &g->placement, {centre.x, y}, {960, kLineHeight}, "", 40));
    }
    if (tryAgain) {
      screen->TryAgainButton = MakeButton("TryAgainButton", &g->placement,
                                          {centre.x, top - kTextHeight - kButtonSize.y / 2}, kButtonSize, "Try again",
                                          kButtonGreen);
    }
    g->SetShown(false);
    screen->MessagePanel = g;
  }
  // The coin count at the top right, with its coin picture.
  ScreenText* CoinCounter(Placement* parent, Vec2 position) {
    SceneObject* icon = Rect("CoinIcon", parent, position - Vec2(120, 0), {72, 72});
    icon->Add<ScreenPicture>()->sprite = coin;
    auto* text = Text("CoinText", parent, position + Vec2(40, 0), {220, 90}, "0", 56);
    return text;
  }
};

}  // namespace

// Each screen in its own function; they are made in the order they are drawn, later over earlier.
namespace {

UIFrameController* StartScreen(Layout& l, Placement* canvas) {
  UIFrameController* s = l.Screen("StartScreen", canvas, false);
  Placement* t = &s->placement();
  l.Text("Title", t, {540, 1660}, {960, 200}, "Hex Harbor", 120, kWhite);
  s->LevelText = l.Text("LevelText", t, {540, 1500}, {700, 110}, "Level 1", 72);
  s->CoinText = l.CoinCounter(t, {900, kTopBarRow});
  s->Button1 = l.MakeButton("PlayButton", t, {kPlayButtonX, kPlayButtonY}, {kPlayButtonWidth, kPlayButtonHeight},
                            "Play", kButtonGreen);
  s->Button2 = l.MakeButton("SettingsButton", t, {130, kTopBarRow}, kGearButtonSize, "Settings", kButtonBlue);
  // The daily puzzle, in the top bar between the settings and the coins, and its streak just
  // above the Play button.
  s->Button3 =
      l.MakeButton("DailyButton", t, {kDailyButtonX, kTopBarRow}, {kDailyButtonWidth, 110}, "Daily", kButtonOrange);
  s->DailyText = l.Text("DailyText", t, {540, kPlayButtonY + kPlayButtonHeight * 0.5f + 50}, {900, 70}, "", 44);
  l.MessagePanel(s, t, /*tryAgain=*/false);
  return s;
}

UIFrameController* PlayScreen(Layout& l, Placement* canvas) {
  UIFrameController* s = l.Screen("PlayScreen", canvas, false);
  Placement* t = &s->placement();
  s->LevelText = l.Text("LevelText", t, {540, kTopBarRow}, {420, 100}, "Level 1", 64);
  s->CoinText = l.CoinCounter(t, {900, kTopBarRow});
  s->Button1 = l.MakeButton("SettingsButton", t, {130, kTopBarRow}, kGearButtonSize, "Settings", kButtonBlue);
  SceneObject* bar = l.Rect("RemaningTimeProgressBar", t, {540, kWaterBarCentre}, {900, kWaterBarHeight});
  auto* barImage = bar->Add<ScreenPicture>();
  barImage->sprite = l.timeBar;
  barImage->color = {0.30f, 0.75f, 0.95f, 1};
  s->RemaningTimeProgressBar = bar->Add<Slider>();
  s->RemaningTimeProgressBar->maxValue = 0;
  l.MessagePanel(s, t, /*tryAgain=*/true);  // after a restart the game goes straight to this screen
  // The rule reminders, below the waiting rings; each line shows only while its hint does.
  for (int i = 0; i < 2; ++i) {
    ScreenText* line = l.Text("RuleText" + std::to_string(i + 1), t, {kScreenWidth * 0.5f, kRuleLineY[i]},
                              {kRuleLineWidth, kRuleLineHeight}, "", 40);
    line->object->SetShown(false);
    s->RuleTexts.push_back(line);
  }
  return s;
}

// The promotion panel is placed over a tile; its label has no rectangle of its own and so moves
// with the panel.
ScreenText* PromotionPanel(Layout& l, Placement* canvas) {
  SceneObject* panel = l.Rect("HexagonPromotionPanel", canvas, {540, 960}, {300, 110});
  auto* image = panel->Add<ScreenPicture>();
  image->sprite = l.panel;
  image->color = {1, 1, 1, 0.92f};
  SceneObject* label = l.world.CreateObject("HexagonPromotionLabel", &panel->placement);
  auto* text = label->Add<ScreenText>();
  text->fontSize = 60;
  text->color = kInk;
  panel->SetShown(false);
  return text;
}

// The toggles show their state by picture; the caption names the setting.
UIFrameController* SettingsScreen(Layout& l, Placement* canvas, const Sprite* toggleOn, const Sprite* toggleOff) {
  UIFrameController* s = l.Screen("SettingsScreen", canvas, true);
  Placement* t = &s->placement();
  l.Text("Title", t, {540, 1500}, {800, 150}, "Settings", 96);
  s->Button1 = l.MakeButton("MusicToggle", t, {540, 1260}, {640, 140}, "Music", kWhite, toggleOn);
  s->Button2 = l.MakeButton("HapticToggle", t, {540, 1080}, {640, 140}, "Vibration", kWhite, toggleOn);
  s->Button3 = l.MakeButton("SoundToggle", t, {540, 900}, {640, 140}, "Sound", kWhite, toggleOn);
  // Off by default; it only adds help to the picture.
  s->AssistToggle = l.MakeButton("AssistToggle", t, {540, 720}, {640, 140}, "Path sums", kWhite, toggleOff);
  s->Button4 = l.MakeButton("ResumeButton", t, {540, 500}, {520, 160}, "Resume", kButtonGreen);
  s->Button5 = l.MakeButton("RestartButton", t, {540, 310}, {520, 160}, "Restart", kButtonOrange);
  return s;
}

// The coin label shows the coins of this level (CoinChanger sets it).
UIFrameController* WinScreen(Layout& l, Placement* canvas) {
  UIFrameController* s = l.Screen("WinScreen", canvas, true);
  Placement* t = &s->placement();
  l.Text("Title", t, {540, 1420}, {900, 160}, "Well done!", 104);
  // Wide enough for the daily puzzle's line ("Day 214 solved, streak 5") in one row.
  s->LevelText = l.Text("LevelText", t, {540, 1560}, {1000, 100}, "Level 1", 64);
  l.Text("CoinsWonCaption", t, {540, 1210}, {700, 90}, "Coins won", 60);
  SceneObject* icon = l.Rect("CoinIcon", t, {420, 1080}, {96, 96});
  icon->Add<ScreenPicture>()->sprite = l.coin;
  s->CoinText = l.Text("CoinText", t, {590, 1080}, {260, 120}, "0", 88);
  s->Button1 = l.MakeButton("NextLevelButton", t, {540, 640}, {560, 180}, "Next level", kButtonGreen);
  return s;
}

UIFrameController* FailScreen(Layout& l, Placement* canvas) {
  UIFrameController* s = l.Screen("FailScreen", canvas, true);
  Placement* t = &s->placement();
  l.Text("Title", t, {540, 1380}, {900, 160}, "Level failed", 104);
  s->LevelText = l.Text("LevelText", t, {540, 1560}, {700, 100}, "Level 1", 64);
  s->ReasonText = l.Text("ReasonText", t, {540, 1180}, {960, 100}, "", 60);
  s->Button1 = l.MakeButton("RestartButton", t, {540, 640}, {560, 180}, "Restart", kButtonOrange);
  // Only the daily puzzle's fail screen shows it: back to the start screen without a win.
  s->Button2 = l.MakeButton("BackButton", t, {540, 440}, {420, 140}, "Back", kButtonBlue);
  s->Button2->object->SetShown(false);
  return s;
}

// Whether progress is saved: over every screen (made after them, so drawn on top), low down
// between the ad banner and the buttons; shown by the screen manager only when there is news.
void SaveStatus(Layout& l, Placement* canvas, UIManager* ui) {
  SceneObject* panel = l.Rect("SaveStatusPanel", canvas, {kScreenWidth / 2, kSaveLineY}, {960, kSaveLineHeight});
  auto* image = panel->Add<ScreenPicture>();
  image->sprite = l.panel;
  image->color = kDim;
  ui->SaveStatusText = l.Text("SaveStatusText", &panel->placement, {kScreenWidth / 2, kSaveLineY},
                              {920, kSaveLineHeight}, "", 34);
  panel->SetShown(false);
  ui->SaveStatusPanel = panel;
}

}  // namespace

UIManager* BuildScreens(World& world, SceneAssets& a) {
  Layout l{world, a, a.MakeSprite("button"), a.MakeSprite("panel"), a.MakeSprite("coin"), a.MakeSprite("time_bar")};
  const Sprite* toggleOn = a.MakeSprite("toggle_on");
  const Sprite* toggleOff = a.MakeSprite("toggle_off");
  const Sprite* handIdle = a.MakeSprite("tutorial_hand");
  const Sprite* handPressed = a.MakeSprite("tutorial_hand_clicked");

  SceneObject* root = l.Rect("UIManager", nullptr, {kScreenWidth / 2, kScreenHeight / 2}, {kScreenWidth, kScreenHeight});
  auto* ui = root->Add<UIManager>();
  ui->Toggle_On = toggleOn;
  ui->Toggle_Off = toggleOff;
  ui->TutorialHandClicked = handPressed;
  ui->TutorialHandNotClicked = handIdle;
  Placement* canvas = &root->placement;

  ui->UIFrameControllers.push_back(StartScreen(l, canvas));
  ui->UIFrameControllers.push_back(PlayScreen(l, canvas));
  ui->HexagonPromotionLabel = PromotionPanel(l, canvas);
  // The tutorial hand lies over the start and play screens; the settings, win and fail screens
  // cover it.
  {
    SceneObject* hand = l.Rect("TutorialHand", canvas, {540, 960}, {170, 170});
    auto* image = hand->Add<ScreenPicture>();
    image->sprite = handIdle;
    ui->TutorialHand = image;
    hand->SetShown(false);
  }
  ui->UIFrameControllers.push_back(SettingsScreen(l, canvas, toggleOn, toggleOff));
  ui->UIFrameControllers.push_back(WinScreen(l, canvas));
  ui->UIFrameControllers.push_back(FailScreen(l, canvas));
  SaveStatus(l, canvas, ui);
  return ui;
}

PathAssist* BuildPathAssist(World& world, SceneAssets& a, UIManager* ui, HexagonController* board,
                            const Color (&colours)[3]) {
  SceneObject* root = world.CreateObject("PathAssist");
  auto* assist = root->Add<PathAssist>();
  assist->ui = ui;
  assist->board = board;
  assist->viewTop = kTopBarBottom;
  if (const Camera* camera = world.mainCamera()) assist->startHeight = camera->placement().position().y;
  assist->sunkHeight = CameraController::kSunkHeight;
  const Sprite* outline = a.MakeSprite("tile_outline");
  // More than any level's paths hold together.
  for (int i = 0; i < 40; ++i) {
    SceneObject* o = world.CreateObject("Outline_" + std::to_string(i), &root->placement);
    auto* picture = o->Add<FlatPicture>();
    picture->sprite = outline;
    picture->size = {1.0f, 1.1547f};  // the hexagon's width across the flats and its height
    o->placement.SetAngles({90.0f, 0.0f, 0.0f});
    o->SetShown(false);
    assist->Outlines.push_back(picture);
  }
  for (int c = 0; c < 3; ++c) {
    assist->PathColours[c] = colours[c];
    SceneObject* o = world.CreateObject("PathSum_" + std::to_string(c), &root->placement);
    auto* label = o->Add<TextLabel>();
    label->size = PathAssist::kSumSize;
    label->color = colours[c];
    o->SetShown(false);
    assist->SumLabels[c] = label;
  }
  return assist;
}

// Music and effects get separate channels, so an effect does not take the place of the running
// music. The bank sits on the same object and makes the clips that SoundManager then points to.
SoundManager* BuildSound(World& world, SceneAssets&) {
  SceneObject* root = world.CreateObject("SoundManager");
  auto* bank = root->Add<SoundBank>();
  auto* sound = root->Add<SoundManager>();

  sound->BGM = world.CreateObject("BGM", &root->placement)->Add<SoundChannel>();
  sound->BGM->loop = true;
  sound->BGM->volume = 0.6f;
  sound->SFX = world.CreateObject("SFX", &root->placement)->Add<SoundChannel>();

  // Gives music_0, music_1 and music_2, stored under the same indices.
  for (int i = 0; i < 3; ++i) sound->BGMMusics.push_back(bank->Make("music_" + std::to_string(i)));
  // The clip name is built from the text that ToString gives for the enum value, so changing that
  // text also changes the name asked of the bank.
  auto effect = [&](SFXEnum which) { return bank->Make(std::string("sfx_") + ToString(which)); };
  sound->FailCase = effect(SFXEnum::FailCase);
  sound->IslandSinking = effect(SFXEnum::IslandSinking);
  sound->IslandSinkingWarning = effect(SFXEnum::IslandSinkingWarning);
  sound->Replace = effect(SFXEnum::Replace);
  sound->ThrowSimit = effect(SFXEnum::ThrowSimit);
  sound->WinCase = effect(SFXEnum::WinCase);
  return sound;
}

// Puts the service, its three ad kinds and the network pump on one object and gives each kind the
// same network and its own unit id. Only references and pointers to the network are passed on, so
// it must outlive the object built here.
ServiceAdvertisement* BuildAds(World& world, AdsNetwork& network, const AdUnitIds& units) {
  // A new game run in this process: the statics start as they do when the program starts.
  ServiceAdvertisement::ResetStatics();
  // These two belong to the class, not to a component, so they can be set before the
  // AdInterstitial below exists and would otherwise carry over from an earlier game in the same
  // process.
  AdInterstitial::interCooldown = 45;
  AdInterstitial::interTimer = 0;

  SceneObject* object = world.CreateObject("ServiceAdvertisement");
  auto* service = object->Add<ServiceAdvertisement>();
  object->Add<AdsNetworkPump>(&network);
  service->adBanner = object->Add<AdBanner>();
  service->adBanner->network = &network;
  service->adBanner->adUnitId = units.banner;
  service->adInterstitial = object->Add<AdInterstitial>();
  service->adInterstitial->network = &network;
  service->adInterstitial->adUnitId = units.interstitial;
  service->adRewarded = object->Add<AdRewarded>();
  service->adRewarded->network = &network;
  service->adRewarded->adUnitId = units.rewarded;
  return service;
}

}  // namespace hh

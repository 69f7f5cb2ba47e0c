#pragma once
// The presentation and services parts of the scene: screens with the screen manager, the sound
// player with its sources and clips, and the advertising service with its three ad components.
#include "scene/SceneAssets.h"

namespace hh {

class World;
class UIManager;
class SoundManager;
class ServiceAdvertisement;
class AdsNetwork;
class PathAssist;
class HexagonController;
struct AdUnitIds;

// Reference screen the layout is made for (pixels, origin bottom-left, y up).
constexpr float kScreenWidth = 1080.0f;
constexpr float kScreenHeight = 1920.0f;
// The top bar: the buttons, level and coins along one row, the water bar under them. The camera
// frames the island below it.
constexpr float kTopBarRow = kScreenHeight - 110.0f;
constexpr float kWaterBarCentre = kTopBarRow - 120.0f;
constexpr float kWaterBarHeight = 36.0f;
constexpr float kTopBarBottom = kWaterBarCentre - kWaterBarHeight * 0.5f;
// The gear (settings) button at the left of the top bar: 44 CSS px tall for a fingertip on a 360 x 640
// phone, where a screen pixel is a third of a CSS pixel.
constexpr Vec2 kGearButtonSize{220.0f, 140.0f};
// The start screen's Play button, below the waiting rings.
constexpr float kPlayButtonX = kScreenWidth * 0.5f, kPlayButtonY = 300.0f;
constexpr float kPlayButtonWidth = 560.0f, kPlayButtonHeight = 180.0f;
// The start screen's Daily button, in the top bar's middle.
constexpr float kDailyButtonX = kScreenWidth * 0.5f, kDailyButtonWidth = 300.0f;
// The play screen's rule reminders, two lines of at most two rows each, in the water below the
// waiting rings (the level checker keeps the island out of this band while the water rises).
constexpr float kRuleLineWidth = 1000.0f, kRuleLineHeight = 96.0f;
constexpr float kRuleLineY[2] = {kPlayButtonY + 50.0f, kPlayButtonY - 50.0f};
constexpr float kRuleBandBottom = kRuleLineY[1] - kRuleLineHeight * 0.5f;
constexpr float kRuleBandTop = kRuleLineY[0] + kRuleLineHeight * 0.5f;
// The line that says progress is not being saved, between the ad banner (the bottom 150) and the
// lowest buttons and reminders.
constexpr float kSaveLineY = 172.0f, kSaveLineHeight = 44.0f;

// The "UIManager" object with the five screens (hidden until the first FrameChanger), the tutorial
// hand and the promotion panel with its label. Sprites: "toggle_on", "toggle_off", "tutorial_hand",
// "tutorial_hand_clicked", "button", "panel", "coin", "time_bar".
UIManager* BuildScreens(World& world, SceneAssets& assets);

// The "PathAssist" object: a pool of "tile_outline" pictures laid flat and one sum label per colour,
// all hidden until the player turns the assist on. `colours`: green, red, purple.
PathAssist* BuildPathAssist(World& world, SceneAssets& assets, UIManager* ui, HexagonController* board,
                            const Color (&colours)[3]);

// The "SoundManager" object: sources "BGM" (looping) and "SFX", clips "music_0".."music_2" and
// "sfx_<effect>" for each SFXEnum member, kept by an SoundBank on the same object.
SoundManager* BuildSound(World& world, SceneAssets& assets);

// The "ServiceAdvertisement" object with AdBanner, AdInterstitial, AdRewarded and the network's
// event pump. Starts a fresh run of the single-instance base and the interstitial cooldown.
ServiceAdvertisement* BuildAds(World& world, AdsNetwork& network, const AdUnitIds& units);

}  // namespace hh

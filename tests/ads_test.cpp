// The single-instance base and the advertising components, against the recording ads network (the
// test decides when each ad loads, fails, opens and closes) and the offline network of the desktop
// game.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/world/World.h"
#include "platform/outside/Ads.h"
#include "platform/outside/AdUnitIds.h"
#include "platform/outside/MemorySettingsStore.h"
#include "platform/outside/OfflineAds.h"
#include "platform/outside/RecordingAds.h"
#include "platform/outside/RecordingAnalytics.h"
#include "platform/outside/RecordingPublisherSdk.h"
#include "scene/ScreensScene.h"
#include "services/AdBanner.h"
#include "services/AdInterstitial.h"
#include "services/AdRewarded.h"
#include "services/ServiceAdvertisement.h"
#include "services/Singleton.h"
#include "test_support/TempDir.h"
#include "test_support/TestServices.h"
#include "test_support/FrameCap.h"

using namespace hh;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// Adds to the shared test services a view of the analytics record that keeps just the names of
// design events, in the order they were sent, so a test can compare the full list at once.
struct Services : test::TestServices {

  std::vector<std::string> DesignEvents() const {
    std::vector<std::string> out;
    for (const auto& e : analytics.events)
      if (e.kind == AnalyticsEvent::Kind::Design) out.push_back(e.name);
    return out;
  }
};

// Quarter-second frames keep the game clock exact.
constexpr float kStep = 0.25f;

// Steps whole quarter-second frames until the game clock reaches an absolute time, so a target
// already passed runs no frame. The 1e-9 allows for rounding in the clock. The frame cap ends the
// loop when the clock cannot get there, as when the time scale is 0.
void RunUntil(World& world, double gameTime) {
  FrameCap cap(gameTime - world.time(), kStep);
  while (world.time() < gameTime - 1e-9 && cap.Next()) world.RunFrame(kStep);
}

// ---- Single-instance base -------------------------------------------------------------------------

class SingletonTest : public testing::Test {
 protected:
  // The statics outlive each test's world. The destructor's body runs before the members are
  // destroyed, so the world's own teardown comes after that reset; resetting here as well starts
  // every test from a known state whatever the teardown left.
  SingletonTest() : world(services.Get()) { ServiceAdvertisement::ResetStatics(); }
  ~SingletonTest() override { ServiceAdvertisement::ResetStatics(); }
  // Declared before the world, which is built from it and so must be destroyed first.
  Services services;
  World world;
};

TEST_F(SingletonTest, WithNoObjectInstanceMakesOneNamedAfterTheType) {
  ServiceAdvertisement* made = ServiceAdvertisement::Instance(world);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->object->name, "Singleton hh::ServiceAdvertisement");
  EXPECT_TRUE(IsMarkedToSurviveSceneLoads(made->object));
  // Counted after the first call made its object, so an equal count below shows that the second
  // call created nothing.
  const size_t objects = world.objects().size();
  EXPECT_EQ(ServiceAdvertisement::Instance(world), made);
  EXPECT_EQ(world.objects().size(), objects);
}

// An object already in the scene is used as it is: the count of one shows that no second object
// was made, and finding it is enough to mark it to survive scene loads.
TEST_F(SingletonTest, WithOneObjectInstanceFindsAndKeepsIt) {
  SceneObject* g = world.CreateObject("Ads");
  auto* only = g->Add<ServiceAdvertisement>();
  EXPECT_EQ(ServiceAdvertisement::Instance(world), only);
  EXPECT_TRUE(IsMarkedToSurviveSceneLoads(g));
  EXPECT_EQ(world.objects().size(), 1u);
}

// With two candidates the one created first is returned, but the marking that a single match gets
// is skipped for both, and no third object is made.
TEST_F(SingletonTest, WithTwoObjectsInstanceReturnsTheFirstAndMarksNeither) {
  SceneObject* first = world.CreateObject("Ads 1");
  auto* a = first->Add<ServiceAdvertisement>();
  SceneObject* second = world.CreateObject("Ads 2");
  second->Add<ServiceAdvertisement>();
  EXPECT_EQ(ServiceAdvertisement::Instance(world), a);
  EXPECT_FALSE(IsMarkedToSurviveSceneLoads(first));
  EXPECT_FALSE(IsMarkedToSurviveSceneLoads(second));
  EXPECT_EQ(world.objects().size(), 2u);
}

// The search passes over a hidden object, so Instance makes a new one beside it instead of
// returning null.
TEST_F(SingletonTest, AnInactiveObjectIsNotFound) {
  SceneObject* hidden = world.CreateObject("Ads");
  hidden->Add<ServiceAdvertisement>();
  hidden->SetShown(false);
  ServiceAdvertisement* found = ServiceAdvertisement::Instance(world);
  ASSERT_NE(found, nullptr);
  EXPECT_NE(found->object, hidden);
}

// The quitting flag is a static shared by all worlds: destroying one world that held the instance
// makes Instance return null in another, without creating an object there, until the statics are
// reset.
TEST_F(SingletonTest, AfterItsDestructionThereIsNoneAndNothingIsMade) {
  {
    // The inner scope destroys the second world, then its services, before the checks that follow.
    Services other;
    World gone(other.Get());
    ASSERT_NE(ServiceAdvertisement::Instance(gone), nullptr);
  }
  EXPECT_TRUE(ServiceAdvertisement::applicationIsQuitting);
  EXPECT_EQ(ServiceAdvertisement::Instance(world), nullptr);
  EXPECT_TRUE(world.objects().empty());
  ServiceAdvertisement::ResetStatics();  // a new run
  EXPECT_NE(ServiceAdvertisement::Instance(world), nullptr);
}

// Eight threads race to be the first caller. However they interleave, one object may be made and
// every caller must get it.
TEST_F(SingletonTest, CallersOnSeveralThreadsShareOneInstance) {
  std::vector<ServiceAdvertisement*> seen(8, nullptr);
  std::vector<std::thread> threads;
  // The vector already has its full size, so each thread writes its own slot and needs no lock.
  // The index is captured by value because the loop goes on changing it.
  for (size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&, i] { seen[i] = ServiceAdvertisement::Instance(world); });
  for (auto& t : threads) t.join();
  EXPECT_NE(seen[0], nullptr);
  EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [&](auto* s) { return s == seen[0]; }));
  EXPECT_EQ(world.objects().size(), 1u);
}

// The qualified name matters because Instance builds the name of the object it makes from it, as
// in "Singleton hh::ServiceAdvertisement".
TEST(FullTypeName, NamesTheNamespace) {
  EXPECT_EQ(FullTypeName<ServiceAdvertisement>(), "hh::ServiceAdvertisement");
  EXPECT_EQ(FullTypeName<AdInterstitial>(), "hh::AdInterstitial");
}

// ---- The ads service in its scene -----------------------------------------------------------------

const AdUnitIds kUnits{"1234567890123456/1111111111", "1234567890123456/2222222222", "1234567890123456/3333333333"};

// Builds the ads scene on the recording network and runs its first frame, so each test begins with
// one banner, one interstitial and one rewarded ad requested and none of them loaded.
class AdsTest : public testing::Test {
 protected:
  AdsTest() : world(services.Get()) {
    service = BuildAds(world, network, kUnits);
    world.WakeUpPending();
    world.RunFrame(kStep);  // start-up at game time 0
  }
  ~AdsTest() override { ServiceAdvertisement::ResetStatics(); }

  // Interstitials are kept in the order they were requested: 0 is the one from start-up, and each
  // showing adds the next. An index not yet requested throws instead of reading past the end.
  RecordingInterstitial* Inter(size_t i) const { return network.interstitials.at(i).get(); }
  // Looks for the whole line anywhere in the log, so neither its position nor its neighbours
  // matter.
  bool Logged(const std::string& line) const {
    return std::find(services.log.lines.begin(), services.log.lines.end(), line) != services.log.lines.end();
  }
  // Loads the current interstitial and shows it through the service at `gameTime`.
  void ShowAt(double gameTime) {
    // The time must be reached first, since the cooldown is judged at the moment of the call.
    // Showing requests a new interstitial, so afterwards lastInterstitial() is the next ad and no
    // longer the one on the screen.
    RunUntil(world, gameTime);
    network.lastInterstitial()->FinishLoading();
    service->ShowInter();
  }

  Services services;
  World world;
  RecordingAdsNetwork network;
  ServiceAdvertisement* service = nullptr;
};

// The object keeps the name the scene gave it, without the "Singleton" prefix, which tells it
// apart from one that Instance would have made.
TEST_F(AdsTest, TheServiceFindsItselfAtWakeUpAndSurvivesSceneLoads) {
  EXPECT_EQ(ServiceAdvertisement::Instance(world), service);
  EXPECT_TRUE(IsMarkedToSurviveSceneLoads(service->object));
  EXPECT_EQ(service->object->name, "ServiceAdvertisement");
}

TEST_F(AdsTest, EachFormatIsRequestedAtStartUpWithItsOwnUnit) {
  ASSERT_EQ(network.banners.size(), 1u);
  ASSERT_EQ(network.interstitials.size(), 1u);
  ASSERT_EQ(network.rewardeds.size(), 1u);
  EXPECT_EQ(network.lastBanner()->adUnitId, kUnits.banner);
  EXPECT_EQ(network.lastInterstitial()->adUnitId, kUnits.interstitial);
  EXPECT_EQ(network.lastRewarded()->adUnitId, kUnits.rewarded);
  EXPECT_EQ(network.lastBanner()->loadCount, 1);
  EXPECT_EQ(network.lastInterstitial()->loadCount, 1);
  EXPECT_EQ(network.lastRewarded()->loadCount, 1);
  // Full screen width at the bottom, as tall as the network makes a banner that wide.
  EXPECT_EQ(network.lastBanner()->size, network.BannerSizeForWidth(ScreenAspect::Portrait, 1080));
  EXPECT_EQ(network.lastBanner()->size.width, 1080);
  EXPECT_EQ(network.lastBanner()->edge, BannerEdge::Bottom);
  // No load has finished or failed by now, and waiting 100 seconds must not make the components
  // ask again.
  world.RunSeconds(100.0);
  EXPECT_EQ(network.rewardeds.size(), 1u);
  EXPECT_EQ(network.interstitials.size(), 1u);
}

// ---- Banner ---------------------------------------------------------------------------------------

TEST_F(AdsTest, TheBannerIsHiddenAsSoonAsItHasLoaded) {
  RecordingBannerAd* banner = network.lastBanner();
  // No frame runs between this call and the check, so the banner has to be hidden inside the load
  // handler itself.
  banner->FinishLoading();
  EXPECT_TRUE(banner->hidden);
  const std::string size = "Ad Height: " + std::to_string(banner->size.height) + ", width: 1080";
  EXPECT_THAT(services.log.lines, ElementsAre("HandleAdLoaded event received", size));
  banner->Open();
  banner->Close();
  // A failed banner load writes no line: the list below matches the complete log and ends with the
  // closing event.
  banner->FailLoading("no fill");
  EXPECT_THAT(services.log.lines, ElementsAre("HandleAdLoaded event received", size, "HandleAdOpened event received",
                                              "HandleAdClosed event received"));
}

TEST_F(AdsTest, RequestingTheBannerAgainReleasesTheOldOne) {
  RecordingBannerAd* old = network.lastBanner();
  service->adBanner->RequestBanner();
  ASSERT_EQ(network.banners.size(), 2u);
  EXPECT_TRUE(old->removed);
  // The network may still answer for a banner that was replaced. That late answer must neither log
  // nor hide anything, while the new banner's adds its two lines, the event and the size.
  old->FinishLoading();
  EXPECT_THAT(services.log.lines, IsEmpty());
  EXPECT_FALSE(old->hidden);
  network.lastBanner()->FinishLoading();
  EXPECT_TRUE(network.lastBanner()->hidden);
  EXPECT_EQ(services.log.lines.size(), 2u);
}

// ---- Interstitial cooldown ------------------------------------------------------------------------

TEST_F(AdsTest, NoInterstitialTenSecondsAfterStartUp) {
  // The ad is loaded, so the cooldown of 45 seconds is the one thing that can refuse it at 10.
  // Both ways in are tried: the component's answer, and the service, which must not pause the game
  // for an ad that did not show.
  RunUntil(world, 10);
  network.lastInterstitial()->FinishLoading();
  EXPECT_FALSE(service->adInterstitial->ShowInter());
  service->ShowInter();
  EXPECT_EQ(world.timeScale, 1.0f);
  EXPECT_EQ(network.lastInterstitial()->showCount, 0);
  EXPECT_THAT(services.DesignEvents(), IsEmpty());
}

TEST_F(AdsTest, FiftySecondsAfterStartUpItShowsPausesAndRequestsTheNext) {
  ShowAt(50);
  EXPECT_EQ(Inter(0)->showCount, 1);
  EXPECT_EQ(world.timeScale, 0.0f);
  EXPECT_THAT(services.DesignEvents(), ElementsAre("Interstitial:Showed"));
  EXPECT_TRUE(Logged("reklam showed"));
  ASSERT_EQ(network.interstitials.size(), 2u);
  EXPECT_EQ(Inter(1)->loadCount, 1);
  EXPECT_EQ(Inter(1)->adUnitId, kUnits.interstitial);

  // Before the first closes: not while the next is loading; once it has loaded, the cooldown still
  // counts from start-up, so it may show.
  EXPECT_FALSE(service->adInterstitial->ShowInter());
  // Showing does not restart the cooldown, closing does. The clock stands at 50 and the timer
  // still counts from 0, so 50 seconds have passed and the second ad may show over the first.
  Inter(1)->FinishLoading();
  EXPECT_TRUE(service->adInterstitial->ShowInter());
  EXPECT_EQ(Inter(1)->showCount, 1);
  EXPECT_EQ(network.interstitials.size(), 3u);
}

// The close sets the timer to 100. At 144.75 just 44.75 seconds have passed and the ad is refused;
// at 145 exactly 45 have passed and it shows, so the limit itself is allowed.
TEST_F(AdsTest, AfterACloseAtGameTime100NothingShowsUntil145) {
  ShowAt(100);
  ASSERT_EQ(world.timeScale, 0.0f);
  world.RunSeconds(30.0);  // the ad is on the screen: game time stands still
  EXPECT_DOUBLE_EQ(world.time(), 100.0);
  Inter(0)->Close();
  EXPECT_TRUE(Logged("HandleAdClosed event received"));
  EXPECT_EQ(AdInterstitial::interTimer, 100.0f);
  EXPECT_EQ(world.timeScale, 1.0f);
  // Loaded well before the limit, so the refusal at 144.75 can come from the cooldown alone.
  Inter(1)->FinishLoading();
  RunUntil(world, 144.75);
  EXPECT_FALSE(service->adInterstitial->ShowInter());
  RunUntil(world, 145);
  EXPECT_TRUE(service->adInterstitial->ShowInter());
}

TEST_F(AdsTest, PausedTimeDoesNotCountTowardsTheCooldown) {
  network.lastInterstitial()->FinishLoading();
  world.timeScale = 0;
  // Sixty seconds would be enough if real time counted, but the game clock has not moved, so the
  // limit still falls at 45 on that clock.
  world.RunSeconds(60.0);
  EXPECT_FALSE(service->adInterstitial->ShowInter());
  world.timeScale = 1;
  RunUntil(world, 44.75);
  EXPECT_FALSE(service->adInterstitial->ShowInter());
  RunUntil(world, 45);
  EXPECT_TRUE(service->adInterstitial->ShowInter());
}

TEST_F(AdsTest, AFailedInterstitialLoadIsReportedAndNeverRetried) {
  network.lastInterstitial()->FailLoading("no fill");
  EXPECT_THAT(services.DesignEvents(), ElementsAre("Interstitial:NotLoaded"));
  // Far past the cooldown, so what refuses the ad is the failed load. The refused call does not
  // request another one either.
  RunUntil(world, 200);
  EXPECT_FALSE(service->adInterstitial->ShowInter());
  EXPECT_EQ(network.interstitials.size(), 1u);
}

TEST_F(AdsTest, InterstitialEventsAreLogged) {
  Inter(0)->FinishLoading();
  Inter(0)->Open();
  EXPECT_THAT(services.log.lines, ElementsAre("HandleAdLoaded event received", "HandleAdOpened event received"));
}

// A showing that fails must not leave the game paused.
TEST_F(AdsTest, AFailedShowingPutsTheTimeScaleBack) {
  // The second value catches code that puts back 1 instead of the scale found before the showing.
  for (float before : {1.0f, 0.5f}) {
    SCOPED_TRACE(before);
    world.timeScale = before;
    // Fifty seconds from the current time clears the 45-second cooldown in both passes.
    ShowAt(world.time() + 50);
    // The showing has already requested its successor, so the ad shown is the last but one: index
    // 0 of 2 in the first pass, index 1 of 3 in the second.
    RecordingInterstitial* shown = network.interstitials.at(network.interstitials.size() - 2).get();
    ASSERT_EQ(shown->showCount, 1);
    ASSERT_EQ(world.timeScale, 0.0f);
    shown->FailShowing("the ad could not be shown");
    EXPECT_EQ(world.timeScale, before);
    EXPECT_TRUE(Logged("HandleAdFailedToShow event received with message: the ad could not be shown"));
  }
}

TEST_F(AdsTest, AShowingThatFailsAtOnceDoesNotPause) {
  RunUntil(world, 50);
  // The failure arrives inside the show call, before ShowInter returns, so it must not end up
  // pausing the game after the failure was already handled.
  Inter(0)->showFailsAtOnce = true;
  Inter(0)->FinishLoading();
  EXPECT_FALSE(service->adInterstitial->ShowInter());
  EXPECT_EQ(world.timeScale, 1.0f);
  EXPECT_EQ(network.interstitials.size(), 2u);  // the next one is on its way all the same
  // Still at game time 50: a showing that failed does not restart the cooldown, so the next ad may
  // show straight away.
  Inter(1)->FinishLoading();
  service->ShowInter();
  EXPECT_EQ(world.timeScale, 0.0f);
}

// ---- Rewarded -------------------------------------------------------------------------------------

TEST_F(AdsTest, TheRewardedAdShowsOnlyWhenLoadedAndOnlyOnce) {
  RecordingRewardVideo* ad = network.lastRewarded();
  // Before the load has finished the request is dropped and not remembered: finishing the load
  // does not show the ad by itself.
  service->adRewarded->ShowRewarded();
  EXPECT_EQ(ad->showCount, 0);
  ad->FinishLoading();
  service->adRewarded->ShowRewarded();
  EXPECT_EQ(ad->showCount, 1);
  ad->Open();
  ad->EarnReward(2.5, "coins");
  // Every reward the network reports is logged, even two from one showing.
  ad->EarnReward(10, "coins");
  ad->Close();
  // A shown ad is used up. Unlike the interstitial, the rewarded ad is not requested again, and
  // showing it leaves the time scale alone.
  service->adRewarded->ShowRewarded();
  EXPECT_EQ(ad->showCount, 1);
  EXPECT_EQ(network.rewardeds.size(), 1u);
  EXPECT_EQ(world.timeScale, 1.0f);
  EXPECT_THAT(services.log.lines,
              ElementsAre("HandleRewardedAdLoaded event received", "HandleRewardedAdOpening event received",
                          "HandleRewardedAdRewarded event received for 2.5 coins",
                          "HandleRewardedAdRewarded event received for 10 coins",
                          "HandleRewardedAdClosed event received"));
}

TEST_F(AdsTest, RewardedFailuresAreLoggedWithTheirMessage) {
  RecordingRewardVideo* ad = network.lastRewarded();
  // A failed load leaves no line in the log; a failed showing does, with the network's message.
  ad->FailLoading("no fill");
  EXPECT_THAT(services.log.lines, IsEmpty());
  ad->FailShowing("expired");
  EXPECT_THAT(services.log.lines, ElementsAre("HandleRewardedAdFailedToShow event received with message: expired"));
}

TEST(DefaultNumberText, ShortestFormThatReadsBack) {
  EXPECT_EQ(DefaultNumberText(90.0f), "90");
  // The float nearest to 131.3 is about 131.300003, so the text has to be the shortest that reads
  // back as a float, not as a double.
  EXPECT_EQ(DefaultNumberText(131.3f), "131.3");
  EXPECT_EQ(DefaultNumberText(2.5), "2.5");
  EXPECT_EQ(DefaultNumberText(0.1), "0.1");
  EXPECT_EQ(DefaultNumberText(-3.0), "-3");
}

// ---- Ad unit identifiers --------------------------------------------------------------------------

TEST(AdUnitIds, PlaceholdersHaveThePublishedForm) {
  const AdUnitIds p = AdUnitIds::Placeholders();
  for (const std::string& id : {p.banner, p.interstitial, p.rewarded}) EXPECT_TRUE(IsAdUnitId(id)) << id;
  // The accepted form is digits, one slash, digits. These lack a side, hold a letter, have a
  // second slash, or carry a prefix or a leading space.
  for (const char* bad : {"", "/", "123/", "/456", "12a/34", "12/34/56", "ca-1234/5678", " 12/34"})
    EXPECT_FALSE(IsAdUnitId(bad)) << bad;
}

TEST(AdUnitIds, ParsedFromTheConfiguration) {
  // The placeholders are the fallback for each key on its own: in the wrong-form case the bad
  // banner keeps its placeholder while the good rewarded unit beside it is still taken.
  const AdUnitIds p = AdUnitIds::Placeholders();
  struct Case {
    const char* name;
    const char* text;
    AdUnitIds expected;
    // Part of the message to look for, not the whole of it.
    const char* problem;  // "" when none
  } cases[] = {
      {"all three", R"({"banner": "11/1", "interstitial": "11/2", "rewarded": "11/3"})", {"11/1", "11/2", "11/3"}, ""},
      {"one given", R"({"interstitial": "22/9"})", {p.banner, "22/9", p.rewarded}, ""},
      {"unknown keys ignored", R"({"banner": "1/2", "note": 5})", {"1/2", p.interstitial, p.rewarded}, ""},
      {"wrong form", R"({"banner": "ca-app/12", "rewarded": "3/4"})", {p.banner, p.interstitial, "3/4"}, "\"banner\""},
      {"not a string", R"({"rewarded": 34})", p, "\"rewarded\""},
      {"not JSON", "{banner: 1", p, "not a JSON object"},
      {"not an object", "[1, 2]", p, "not a JSON object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh string for each case, so a message from an earlier one cannot satisfy or spoil the
    // check.
    std::string problem;
    EXPECT_EQ(ParseAdUnitIds(c.text, "ads.json", &problem), c.expected);
    if (*c.problem) {
      EXPECT_THAT(problem, HasSubstr(c.problem));
      EXPECT_THAT(problem, HasSubstr("ads.json"));
    } else {
      EXPECT_EQ(problem, "");
    }
  }
}

TEST(AdUnitIds, ReadFromTheDataFolder) {
  TempDir dir;
  std::string problem;
  // A folder without the file is an ordinary set-up: the placeholders are used and no problem is
  // reported.
  EXPECT_EQ(LoadAdUnitIds(dir.path().string(), &problem), AdUnitIds::Placeholders());
  EXPECT_EQ(problem, "");
  WriteFile(dir / "ads.json", R"({"banner": "5/6", "interstitial": "5/7", "rewarded": "5/8"})");
  EXPECT_EQ(LoadAdUnitIds(dir.path().string(), &problem), (AdUnitIds{"5/6", "5/7", "5/8"}));
  EXPECT_EQ(problem, "");
  // 102400 spaces are not JSON either, but the message names the size, so the size check comes
  // first.
  WriteFile(dir / "ads.json", std::string(100 * 1024, ' '));
  EXPECT_EQ(LoadAdUnitIds(dir.path().string(), &problem), AdUnitIds::Placeholders());
  EXPECT_THAT(problem, HasSubstr("too large"));
}

// ---- Offline network ------------------------------------------------------------------------------

class OfflineAdsTest : public testing::Test {
 protected:
  OfflineAdsTest() : world(services.Get()) {}
  ~OfflineAdsTest() override { ServiceAdvertisement::ResetStatics(); }
  // Kept apart from the constructor because the ads are requested in here: a test that wants the
  // loads to fail must set up the network before calling it.
  void Build() {
    service = BuildAds(world, network, AdUnitIds::Placeholders());
    world.WakeUpPending();
    world.RunFrame(kStep);
  }
  bool Logged(const std::string& line) const {
    return std::find(services.log.lines.begin(), services.log.lines.end(), line) != services.log.lines.end();
  }
  Services services;
  World world;
  OfflineAdsNetwork network;
  ServiceAdvertisement* service = nullptr;
};

TEST_F(OfflineAdsTest, AdsLoadAfterADelayOfGameTime) {
  Build();
  world.timeScale = 0;
  // The load delay runs on the game clock, so ten paused seconds bring no ad nearer.
  world.RunSeconds(10.0);
  EXPECT_FALSE(service->adInterstitial->interstitial->ReadyToShow());
  world.timeScale = 1;
  // One step before the delay and one step after it, so the check does not depend on which frame
  // at the limit delivers the loads.
  RunUntil(world, network.loadDelay - kStep);
  EXPECT_FALSE(service->adInterstitial->interstitial->ReadyToShow());
  EXPECT_THAT(services.log.lines, IsEmpty());
  RunUntil(world, network.loadDelay + kStep);
  EXPECT_TRUE(service->adInterstitial->interstitial->ReadyToShow());
  EXPECT_TRUE(service->adRewarded->rewardVideo->ReadyToShow());
  EXPECT_TRUE(Logged("HandleRewardedAdLoaded event received"));
  EXPECT_TRUE(Logged("HandleAdLoaded event received"));
  EXPECT_FALSE(network.BannerShown());  // hidden as soon as it loaded
}

TEST_F(OfflineAdsTest, AnInterstitialIsAPanelUntilThePlayerClosesIt) {
  Build();
  // Late enough for both conditions of a showing: the load delay is over and so is the 45-second
  // cooldown.
  RunUntil(world, 50);
  service->ShowInter();
  EXPECT_EQ(network.ShowingFullScreenAd(), OfflineAdsNetwork::FullScreen::Interstitial);
  EXPECT_EQ(world.timeScale, 0.0f);
  EXPECT_TRUE(Logged("HandleAdOpened event received"));
  // The panel has no timer of its own; it stays until it is closed. Game time stands still
  // meanwhile, which is why the cooldown then starts from 50 and not 55.
  world.RunSeconds(5.0);
  EXPECT_EQ(network.ShowingFullScreenAd(), OfflineAdsNetwork::FullScreen::Interstitial);
  network.CloseFullScreenAd();
  EXPECT_EQ(network.ShowingFullScreenAd(), OfflineAdsNetwork::FullScreen::None);
  EXPECT_EQ(world.timeScale, 1.0f);
  EXPECT_EQ(AdInterstitial::interTimer, 50.0f);
  // The next one was requested at the showing and loads once the game runs again.
  RunUntil(world, 50 + network.loadDelay + kStep);
  EXPECT_TRUE(service->adInterstitial->interstitial->ReadyToShow());
}

TEST_F(OfflineAdsTest, FailuresWhenToldTo) {
  // Set before Build, since the loads it makes fail are requested during start-up.
  network.failLoads = true;
  Build();
  RunUntil(world, 50);
  EXPECT_THAT(services.DesignEvents(), ElementsAre("Interstitial:NotLoaded"));
  EXPECT_FALSE(service->adRewarded->rewardVideo->ReadyToShow());
  service->ShowInter();
  EXPECT_EQ(world.timeScale, 1.0f);
}

TEST_F(OfflineAdsTest, AShowingThatFailsLaterUnpausesTheGame) {
  Build();
  RunUntil(world, 50);
  // Set after the load, so the ad is ready and the showing begins. The game is paused first and
  // the failure follows on a later frame.
  network.failShows = true;
  service->ShowInter();
  EXPECT_EQ(world.timeScale, 0.0f);
  // The clock is stopped here, so the failure has to be delivered by frames passing and not by
  // game time.
  world.RunFrames(2, kStep);
  EXPECT_EQ(world.timeScale, 1.0f);
  EXPECT_EQ(network.ShowingFullScreenAd(), OfflineAdsNetwork::FullScreen::None);
}

TEST_F(OfflineAdsTest, TheRewardedPanelGrantsOnClose) {
  Build();
  RunUntil(world, 5);
  service->adRewarded->ShowRewarded();
  EXPECT_EQ(network.ShowingFullScreenAd(), OfflineAdsNetwork::FullScreen::Rewarded);
  // Closing the panel does two things: it grants the reward, an amount of 1 of the type "offline",
  // and reports the close.
  network.CloseFullScreenAd();
  EXPECT_TRUE(Logged("HandleRewardedAdRewarded event received for 1 offline"));
  EXPECT_TRUE(Logged("HandleRewardedAdClosed event received"));
}

}  // namespace

// The ad and analytics facades, their stand-ins, and the lock-free listener list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "foundation/base/ads/kavel_ads_dummy.h"
#include "foundation/base/ads/kavel_analytics_dummy.h"
#include "foundation/base/ads/lock_free_event.h"

namespace Kavel::Base {
namespace {

// Drives the ad and analytics facades through their dummies and checks the listener list from one
// thread and from many. Intervals gathers the four pacing fields of KavelAds, so one comparison
// covers them all and a mode that leaves an old value behind fails. The event tests collect
// received values in a vector, to which each ReadyWatcher appends when the event is invoked.
struct Intervals {
  int levels, levelCooldown, seconds, secondsCooldown;
  bool operator==(const Intervals&) const = default;
};
Intervals Of(const KavelAds& ads) {
  return {ads.iSIntervalLevels, ads.rVCooldownLevels, ads.iSIntervalSeconds, ads.rVCooldownSeconds};
}

TEST(KavelAdsTest, DefaultsAndIntervalModesSetAllFourFields) {
  KavelAdsDummy ads;
  EXPECT_EQ(Of(ads), (Intervals{0, 1, 30, 30}));
  EXPECT_FALSE(ads.ShowsNonRewardAds());
  EXPECT_EQ(ads.OnRewardVideoReadyChanged.listenerCount(), 0u);

  // Each mode zeroes the pair of the other one, so the level cooldown of 1 from the defaults must
  // be gone here.
  ads.UseTimeBasedISInterval(60, 20);
  EXPECT_EQ(Of(ads), (Intervals{0, 0, 60, 20}));
  ads.UseLevelBasedISInterval(3, 2);
  EXPECT_EQ(Of(ads), (Intervals{3, 2, 0, 0}));
  ads.SetISIntervalAndRvCooldown(4, 5, 6, 7);
  EXPECT_EQ(Of(ads), (Intervals{4, 5, 6, 7}));
}

TEST(KavelAdsTest, DummyGrantsEverythingInsideTheCall) {
  engine::LogCapture log;
  KavelAdsDummy dummy;
  KavelAds& ads = dummy;
  int done = 0, success = 0, fail = 0;
  ads.ShowInterstitial(3, "level_end", [&] { ++done; });
  // Checked straight after the call, with no frame or wait between, because the dummy runs the
  // callback before it returns.
  EXPECT_EQ(done, 1);
  ads.ShowRewardVideo(
      "double_coins", [&] { ++success; }, [&] { ++fail; });
  EXPECT_EQ(success, 1);
  EXPECT_EQ(fail, 0);
  EXPECT_TRUE(ads.IsRewardedVideoReady());
  ads.ShowBanner("bottom");
  ads.HideBanner();
  ads.SuggestRewardedVideo("shop");
  ads.SetShowsNonRewardAds(true);
  EXPECT_TRUE(ads.ShowsNonRewardAds());
  EXPECT_TRUE(log.entries().empty());

  // A missing callback is reported, not a crash.
  ads.ShowRewardVideo("x", {}, {});
  // One error, though both callbacks are empty: the dummy grants the reward, so only the success
  // callback is missed.
  EXPECT_EQ(log.Errors().size(), 1u);
}

TEST(KavelAnalyticsTest, LevelToStringAndDummyAcceptsEveryReport) {
  const std::pair<int, const char*> cases[] = {
      {7, "Level_7"}, {0, "Level_0"}, {-3, "Level_-3"}, {120, "Level_120"}};
  for (auto [level, text] : cases) EXPECT_EQ(KavelAnalytics::LevelToString(level), text);

  std::unique_ptr<KavelAnalytics> analytics = std::make_unique<KavelAnalyticsDummy>();
  analytics->OnLevelStarted(1);
  analytics->OnLevelCompleted(1);
  analytics->OnLevelCompleted(1, 50);
  analytics->OnLevelFailed(2);
  analytics->OnLevelFailed(2, 10);
  analytics->TrackDesignEvent("coins", 3.5f);
}

struct ReadyWatcher {
  std::vector<bool>* seen = nullptr;
  int id = 0;
  void On(bool ready) { seen->push_back(ready); }
};

TEST(LockFreeEventTest, ListenersRunInOrderAndRemoveTakesTheLastEqualOne) {
  std::vector<bool> seen;
  ReadyWatcher a{&seen}, b{&seen};
  LockFreeEvent<bool> event;
  event.AddListener({&a, &ReadyWatcher::On});
  event.AddListener({&b, &ReadyWatcher::On});
  event.AddListener({&a, &ReadyWatcher::On});
  event.Invoke(true);
  EXPECT_EQ(seen.size(), 3u);
  // The list is a, b, a: this drops the later a and the next call the first, which leaves b.
  event.RemoveListener({&a, &ReadyWatcher::On});
  EXPECT_EQ(event.listenerCount(), 2u);
  event.RemoveListener({&a, &ReadyWatcher::On});
  event.RemoveListener({&a, &ReadyWatcher::On});  // none left: nothing happens
  EXPECT_EQ(event.listenerCount(), 1u);
  seen.clear();
  event.Invoke(false);
  EXPECT_EQ(seen, std::vector<bool>{false});
}

TEST(LockFreeEventTest, ConcurrentChangesFromManyThreadsLoseNone) {
  constexpr int kThreads = 8, kPerThread = 200;
  std::vector<bool> seen;
  std::vector<ReadyWatcher> watchers(kThreads * kPerThread);
  // Set before the threads start. The vector itself has no lock, which works because On runs only
  // in the Invoke after the joins.
  for (auto& w : watchers) w.seen = &seen;
  LockFreeEvent<bool> event;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Each thread keeps to its own 200 watchers, thread 3 to 600 to 799, so a removal can match
      // only a listener it added itself. 8 × 200 join and 8 × 100 leave, so 800 remain.
      for (int i = 0; i < kPerThread; ++i)
        event.AddListener({&watchers[static_cast<size_t>(t * kPerThread + i)], &ReadyWatcher::On});
      for (int i = 0; i < kPerThread; i += 2)  // every other one leaves again
        event.RemoveListener(
            {&watchers[static_cast<size_t>(t * kPerThread + i)], &ReadyWatcher::On});
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(event.listenerCount(), static_cast<size_t>(kThreads * kPerThread / 2));
  event.Invoke(true);
  EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kPerThread / 2));
}

}  // namespace
}  // namespace Kavel::Base

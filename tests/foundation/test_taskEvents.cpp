/*
 * Drives a progress reporter through start, step setting, increments and done, and records by its
 * handler the values it reports. The step is a share of the whole divided by a number of parts.
 * Another test swaps the event object that a producer hands out for logging and calls the stored
 * handlers directly.
 */
#include <gtest/gtest.h>

#include <vector>

#include "setup_taskEvents.h"

namespace gw {
namespace {

TEST(ProgressUpdater, StepsAndStatus) {
  TProgressUpdater p;
  EXPECT_TRUE(p.failed());
  std::vector<float> seen;
  void* sender = nullptr;
  p.SetOnProgress([&](void* s, float v) {
    sender = s;
    seen.push_back(v);
  });
  p.start();
  // A share of 1 in 4 parts makes each Inc add 0.25. The 0 in front comes from start(), and the
  // fifth Inc is held at 1, so 1 is reported twice.
  p.setStep(1, 4);
  for (int i = 0; i < 5; ++i) p.Inc();
  EXPECT_EQ(sender, &p);
  EXPECT_EQ(seen, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1, 1}));
  seen.clear();
  // done() reports 0 and keeps the step, so the next Inc gives 0.25.
  p.done();
  EXPECT_TRUE(p.ok());
  EXPECT_FALSE(p.failed());
  p.Inc();  // from the reset progress 0
  EXPECT_TRUE(p.failed());
  EXPECT_EQ(seen, (std::vector<float>{0, 0.25f}));
  seen.clear();
  p.prog(-0.5f);  // no lower limit
  p.prog(3);
  EXPECT_EQ(seen, (std::vector<float>{-0.5f, 1}));
}

TEST(ProgressUpdater, StepSizes) {
  struct Case {
    float size;
    int amount;
    float step;
  };
  // An amount of zero or less counts as one part; 0.5 in 4 parts gives 0.125.
  const Case cases[] = {{1, 0, 1}, {1, -3, 1}, {0.5f, 4, 0.125f}, {1, 1, 1}};
  for (const auto& c : cases) {
    TProgressUpdater p;
    float last = -1;
    p.SetOnProgress([&](void*, float v) { last = v; });
    p.setStep(c.size, c.amount);
    EXPECT_EQ(last, -1);  // setting the step reports nothing
    p.Inc();
    EXPECT_FLOAT_EQ(last, c.step) << c.size << "/" << c.amount;
  }
  TProgressUpdater silent;  // no handler assigned
  silent.start();
  silent.Inc();
  silent.done();
  EXPECT_TRUE(silent.ok());
}

TEST(ProgressUpdater, LastOfNStepsReportsExactlyOne) {
  // Adding a rounded 1/n in floats need not land on 1, so the comparison is exact on both sides.
  for (std::int32_t n = 1; n <= 1000; ++n) {
    TProgressUpdater p;
    float last = -1, before = -1;
    p.SetOnProgress([&](void*, float v) {
      before = last;
      last = v;
    });
    p.start();
    p.setStep(1, n);
    for (std::int32_t i = 0; i < n; ++i) p.Inc();
    ASSERT_EQ(last, 1.0f) << n << " steps";
    ASSERT_LT(before, 1.0f) << n << " steps";  // and not before the last one
  }
  // A nested part fills exactly its share after a value set from outside.
  TProgressUpdater p;
  float last = -1;
  p.SetOnProgress([&](void*, float v) { last = v; });
  p.prog(0.3f);
  p.setStep(0.7f, 7);
  for (int i = 0; i < 7; ++i) p.Inc();
  EXPECT_EQ(last, 1.0f);
}

TEST(TaskEvents, ReplaceableLogTarget) {
  TTaskEventsI producer;
  TTaskEvents* own = producer.logt();
  ASSERT_NE(own, nullptr);
  std::string logged;
  own->SetonLog([&](void*, const std::string& t, std::int32_t, std::int32_t) { logged += "own:" + t; });
  TTaskEvents other;
  other.SetonLog([&](void*, const std::string& t, std::int32_t, std::int32_t) { logged += "other:" + t; });
  producer.Setlogt(&other);
  producer.logt()->onLog()(nullptr, "a", 0, 0);
  // Null selects the producer's own target again, with its handler still set.
  producer.Setlogt(nullptr);
  EXPECT_EQ(producer.logt(), own);
  producer.logt()->onLog()(nullptr, "b", 0, 0);
  EXPECT_EQ(logged, "other:aown:b");
  TTaskEvents fresh;
  EXPECT_FALSE(fresh.onFinish());
  EXPECT_FALSE(fresh.onLog());
  int ret = 0;
  fresh.SetonFinish([&](void*, const std::string&, std::int32_t r) { ret = r; });
  fresh.onFinish()(nullptr, "done", 3);
  EXPECT_EQ(ret, 3);
}

}  // namespace
}  // namespace gw

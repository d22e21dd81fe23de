/*
 * Checks a counter that tells how many data objects hold the same address, address with type and
 * in-use text, or name key. FakeObj answers the counter from its fields and owns a TUpAddrState;
 * after a field changes, Update on that state moves the object's keys in the counter's
 * dictionaries. Between BeginDefer and EndDefer states are only marked, and a read must still
 * answer as if the changes had been applied. The larger tests apply random changes and compare
 * with a recount, a second counter or a plain reference model.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>

#include "gw_error.h"
#include "setup_UpAddrCounting.h"

using namespace gw;

namespace {

// A data object as the counter sees it; every change calls Update like the model does.
struct FakeObj : TUpAddrObject {
  std::uint32_t addr = 0;
  std::string type = "DI";
  std::string name;
  std::string dev = "?";
  std::string inUse = "1";
  // Declared last, so it is destroyed first, while the fields the getters return are still alive.
  // It starts without a counter; the constructor attaches it.
  TUpAddrState state{this, nullptr};

  std::uint32_t CounterAddrUp() override { return addr; }
  std::string CounterIoTypeS() override { return type; }
  std::string CounterAddrName() override { return name; }
  std::string CounterDevName() override { return dev; }
  std::string CounterInUse() override { return inUse; }

  FakeObj(TUpAddrCounter* c, std::uint32_t a, std::string t, std::string n = "", std::string d = "?",
          std::string u = "1")
      : addr(a), type(std::move(t)), name(std::move(n)), dev(std::move(d)), inUse(std::move(u)) {
    // Attached in the body, when all fields have their values, because the keys are built from
    // them. During this constructor the getters are FakeObj's own, even when a derived object is
    // being built.
    state.SetCounter(c);
  }
};

std::vector<std::string> Sorted(std::set<std::string> s) { return {s.begin(), s.end()}; }

}  // namespace

TEST(UpAddrCounting, NameKeysOfACountedObject) {
  TUpAddrCounter c;
  FakeObj o(&c, 1201, "AI", "Flow", "pump_2");
  // Address and name each give four keys: alone, with the type, with the device, and with both,
  // all in lower case. The keys of NamesN are the four from the name.
  std::set<std::string> want = {"1201", "pump_2.1201.ai", "1201.ai", "pump_2.1201",
                                "flow", "pump_2.flow.ai", "flow.ai", "pump_2.flow"};
  EXPECT_EQ(o.state.Names(), want);
  std::set<std::string> wantN = {"flow", "pump_2.flow.ai", "flow.ai", "pump_2.flow"};
  EXPECT_EQ(o.state.NamesN(), wantN);
  EXPECT_EQ(o.state.Id(cidAddr), "1201");
  EXPECT_EQ(o.state.Id(cidAddrType), "1201_AI");
  EXPECT_EQ(o.state.Id(cidAddrTypeInUse), "1201_AI_1");
  for (const auto& k : want) EXPECT_EQ(c.GetNameCount(k), 1) << k;
  EXPECT_EQ(c.GetNameCount("FLOW"), 1);
  TUpAddrObject* found = nullptr;
  EXPECT_TRUE(c.GetObjectByName("Pump_2.Flow", found));
  EXPECT_EQ(found, &o);
  EXPECT_TRUE(c.GetObjectByUpAddr(1201, found));
}

TEST(UpAddrCounting, NameThatIsNoIdentifier) {
  struct Case {
    const char* name;
    const char* key;
  } cases[] = {{"2x", "?"}, {"", "?"}, {" Level ", "level"}, {"_a1", "_a1"}, {"a-b", "?"}};
  // Blanks around the name are dropped and letters lowered; a leading digit, a hyphen or no text
  // at all gives "?".
  for (const auto& cs : cases) EXPECT_EQ(TUpAddrState::NameKey(cs.name), cs.key) << cs.name;

  TUpAddrCounter c;
  FakeObj o(&c, 7, "DI", "2x", "d");
  // The unusable name still counts under "?" among the Names, so such objects share that key, but
  // it adds nothing to the NamesN set or its dictionary.
  EXPECT_EQ(Sorted(o.state.Names()),
            (std::vector<std::string>{"7", "7.di", "?", "?.di", "d.7", "d.7.di", "d.?", "d.?.di"}));
  EXPECT_TRUE(o.state.NamesN().empty());
  EXPECT_EQ(c.dictAddrNameN().KeyCount(), 0u);
}

TEST(UpAddrCounting, DuplicateKinds) {
  TUpAddrCounter c;
  // Address 0 is never a duplicate, but neither object is unique.
  FakeObj z1(&c, 0, "DI"), z2(&c, 0, "DI");
  EXPECT_FALSE(z1.state.isDuplicateUpAddr());
  EXPECT_FALSE(z1.state.isUnique());

  // Same address and type on a device not in use.
  FakeObj a(&c, 5, "AI", "", "d", "0"), b(&c, 5, "AI", "", "d", "0");
  EXPECT_TRUE(a.state.isDuplicateUpAddr());
  EXPECT_TRUE(a.state.isDuplicateUpAddrType());
  EXPECT_FALSE(a.state.isDuplicateUpAddrTypeInUse());
  // isDuplicateType goes by the key counts alone: both objects hold "5_AI_0", so the narrowest
  // kind repeats, although the in-use check above is false for an in-use text of "0".
  EXPECT_EQ(a.state.isDuplicateType(), cidAddrTypeInUse);

  // Same address, other type: only the plain address repeats.
  FakeObj d1(&c, 9, "DI"), d2(&c, 9, "DO");
  EXPECT_TRUE(d1.state.isDuplicateUpAddr());
  EXPECT_FALSE(d1.state.isDuplicateUpAddrType());
  EXPECT_EQ(d1.state.isDuplicateType(), cidAddr);
  ASSERT_NE(d1.state.objListUpAddr(), nullptr);
  EXPECT_EQ(d1.state.objListUpAddr()->Count(), 2u);

  FakeObj u(&c, 11, "DI");
  EXPECT_TRUE(u.state.isUnique());
  EXPECT_EQ(c.GetAddrCount("9"), 2);
  EXPECT_EQ(c.GetAddrCount(11), 1);
}

TEST(UpAddrCounting, RenameMovesNameKeys) {
  TUpAddrCounter c;
  FakeObj o(&c, 3, "AI", "flow", "d"), other(&c, 4, "AI", "flow", "d");
  EXPECT_EQ(c.GetNameCount("flow"), 2);
  o.name = "level";
  // The counter learns of the new name only here. The keys of the old name lose this object, and
  // the ones that other holds keep a count of 1.
  o.state.Update();
  EXPECT_EQ(c.GetNameCount("flow"), 1);
  EXPECT_EQ(c.GetNameCount("d.flow.ai"), 1);
  for (const char* k : {"level", "d.level.ai", "level.ai", "d.level"}) EXPECT_EQ(c.GetNameCount(k), 1) << k;
}

TEST(UpAddrCounting, DestroyWithdrawsEverything) {
  TUpAddrCounter c;
  {
    FakeObj o(&c, 3, "AI", "flow", "d");
    // Four keys come from the name; the end of the scope destroys the object, which must take them
    // and its address keys out.
    EXPECT_EQ(c.dictAddrNameN().KeyCount(), 4u);
  }
  EXPECT_EQ(c.dictAddrNameN().KeyCount(), 0u);
  EXPECT_EQ(c.dictAddrName().KeyCount(), 0u);
  EXPECT_EQ(c.dictUpAddr().KeyCount(), 0u);
  EXPECT_TRUE(c.GetAddresses().empty());
}

TEST(UpAddrCounting, UnknownLookupsLeaveOutputs) {
  TUpAddrCounter c;
  FakeObj o(&c, 3, "AI", "flow", "d");
  TUpAddrObject* out = &o;
  EXPECT_FALSE(c.GetObjectByName("nothing", out));
  EXPECT_EQ(out, &o);
  EXPECT_FALSE(c.GetObjectByUpAddr(99, out));
  EXPECT_EQ(out, &o);
  EXPECT_THROW(c.dictUpAddr().GetItem("99"), Error);
}

TEST(UpAddrCounting, SecondCounterTakesOverTheKeys) {
  TUpAddrCounter c1, c2;
  FakeObj o(&c1, 3, "AI", "flow", "d");
  o.state.SetCounter(&c2);
  EXPECT_EQ(c1.GetAddrCount(3), 0);
  EXPECT_EQ(c1.GetNameCount("flow"), 0);
  EXPECT_EQ(c2.GetAddrCount(3), 1);
  o.state.SetCounter(nullptr);
  EXPECT_EQ(c2.GetAddrCount(3), 0);
}

TEST(UpAddrCounting, ClearDropsRegistrations) {
  TUpAddrCounter c;
  FakeObj o(&c, 3, "AI", "flow", "d");
  c.Clear();
  EXPECT_EQ(c.GetAddrCount(3), 0);
  // No field has changed since Clear, yet Update must register the keys again; a state that
  // compared only with its old texts would leave the count at 0.
  o.state.Update();
  EXPECT_EQ(c.GetAddrCount(3), 1);
}

// Random adds, renames, retypes, readdressings, device renames, in-use changes and
// removals; after each step the counter must equal a recount from scratch.
TEST(UpAddrCounting, RandomChangesMatchRecount) {
  std::mt19937 rng(12345);
  TUpAddrCounter c;
  std::vector<std::unique_ptr<FakeObj>> objs;
  const char* types[] = {"DI", "AI", "CN", "DO", "AO"};
  const char* names[] = {"", "flow", "Level", "2x", "a_b"};
  const char* devs[] = {"?", "d1", "pump_2"};
  const char* use[] = {"1", "0", "?"};
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int step = 0; step < 3000; ++step) {
    int op = objs.empty() ? 0 : pick(7);
    if (op == 0 || objs.size() < 3) {
      objs.push_back(std::make_unique<FakeObj>(&c, pick(6), types[pick(5)], names[pick(5)], devs[pick(3)],
                                               use[pick(3)]));
    } else {
      auto& o = *objs[static_cast<std::size_t>(pick(static_cast<int>(objs.size())))];
      switch (op) {
        case 1: o.name = names[pick(5)]; break;
        case 2: o.type = types[pick(5)]; break;
        case 3: o.addr = static_cast<std::uint32_t>(pick(6)); break;
        case 4: o.dev = devs[pick(3)]; break;
        case 5: o.inUse = use[pick(3)]; break;
        // The erased index is drawn anew and may be the one o refers to, so the step ends here;
        // calling Update through o could touch a destroyed object.
        case 6: objs.erase(objs.begin() + pick(static_cast<int>(objs.size()))); continue;
      }
      o.state.Update();
    }
    // Steps 0, 50, 100 and so on are compared, except where the step was a removal, which has
    // already gone on to the next round.
    if (step % 50 != 0) continue;
    // Recount.
    std::map<std::string, int> addr, addrType, addrTypeInUse, names2;
    for (auto& p : objs) {
      std::string a = std::to_string(p->addr);
      ++addr[a];
      ++addrType[a + "_" + p->type];
      ++addrTypeInUse[a + "_" + p->type + "_" + p->inUse];
      // The name keys are taken from the states themselves, so this part checks the counts against
      // the states' own sets, while the address keys are built here independently.
      for (const auto& k : p->state.Names()) ++names2[k];
    }
    ASSERT_EQ(c.dictUpAddr().KeyCount(), addr.size());
    ASSERT_EQ(c.dictUpAddrType().KeyCount(), addrType.size());
    ASSERT_EQ(c.dictUpAddrTypeInUse().KeyCount(), addrTypeInUse.size());
    ASSERT_EQ(c.dictAddrName().KeyCount(), names2.size());
    for (auto& [k, n] : addr) ASSERT_EQ(c.GetAddrCount(k), n) << k;
    for (auto& [k, n] : addrType) ASSERT_EQ(c.dictUpAddrType().getCount(k), n) << k;
    for (auto& [k, n] : addrTypeInUse) ASSERT_EQ(c.dictUpAddrTypeInUse().getCount(k), n) << k;
    for (auto& [k, n] : names2) ASSERT_EQ(c.GetNameCount(k), n) << k;
    for (auto& p : objs) {
      std::string a = std::to_string(p->addr);
      bool dup = p->addr != 0 && addr[a] > 1;
      ASSERT_EQ(p->state.isDuplicateUpAddr(), dup);
      // The in-use kind is reported as duplicate only for an in-use text of "1"; with "0" or "?"
      // two equal keys do not count for this check.
      bool dupInUse = p->addr != 0 && p->inUse == "1" && addrTypeInUse[a + "_" + p->type + "_1"] > 1;
      ASSERT_EQ(p->state.isDuplicateUpAddrTypeInUse(), dupInUse);
    }
  }
}

TEST(FormulaUpAddrCounter, CountsAndTextOrder) {
  TFormulaUpAddrCounter f;
  for (int a : {5, 5, 7}) f.IncAddr(a);
  EXPECT_EQ(f.Count(), 2);
  EXPECT_EQ(f.getAddrCount(5), 2);
  EXPECT_EQ(f.getAddrCount(6), 0);
  f.Clear();
  for (int a : {2, 10, 1}) f.IncAddr(a);
  EXPECT_EQ(f.GetSortedItem(0), 1);
  EXPECT_EQ(f.GetSortedItem(1), 10);
  EXPECT_EQ(f.GetSortedItem(2), 2);
  f.IncAddr(100);
  // The order is that of the decimal texts: "1", "10", "100", "2", so 100 moves in before 2 and
  // takes index 2.
  EXPECT_EQ(f.GetSortedItem(2), 100);
  auto e = f.GetEnumerator();
  std::sort(e.begin(), e.end());
  EXPECT_EQ(e, (std::vector<std::int32_t>{1, 2, 10, 100}));
}

// Objects that outlive their counter are detached, not left pointing at it.
TEST(UpAddrCounting, CounterGoneFirst) {
  auto c = std::make_unique<TUpAddrCounter>();
  FakeObj o(c.get(), 3, "AI", "flow", "d");
  c.reset();
  EXPECT_EQ(o.state.Counter(), nullptr);
  o.addr = 4;
  o.state.Update();  // nothing to update without a counter
  EXPECT_FALSE(o.state.isDuplicateUpAddr());
}

namespace {

// Everything a reader can ask of a counter and of the states attached to it.
std::string Snapshot(TUpAddrCounter& c, const std::vector<std::unique_ptr<FakeObj>>& objs) {
  std::string s;
  // All five dictionaries are written with sorted keys, so two counters compare equal whatever
  // order their keys were added in. Reading them also makes a deferring counter take in its marked
  // states.
  for (TCounterIDType k : {cidAddr, cidAddrType, cidAddrTypeInUse, cidAddrName, cidAddrNameN}) {
    std::vector<std::string> keys = c.GetDict(k).Keys();
    std::sort(keys.begin(), keys.end());
    s += "|" + std::to_string(k) + ":";
    for (const auto& key : keys) s += key + "=" + std::to_string(c.GetDict(k).getCount(key)) + ",";
  }
  for (const auto& o : objs) {
    s += "\n" + o->state.Id(cidAddrTypeInUse) + " " + std::to_string(o->state.isDuplicateType()) +
         std::to_string(o->state.isDuplicateUpAddr()) + std::to_string(o->state.isDuplicateUpAddrTypeInUse()) + " ";
    for (const auto& n : o->state.Names()) s += n + ",";
    for (const auto& n : o->state.NamesN()) s += n + ";";
  }
  return s;
}

}  // namespace

// The same random changes on two counters, one of them deferring over windows that
// sometimes span a read: whatever is read, and when, both answer alike.
TEST(UpAddrCounting, DeferredChangesAnswerAsOneByOne) {
  struct Case {
    const char* name;
    int open, close;  // a window opens at step % open == 1 and closes at step % close == close - 1
    bool nested;
  } cases[] = {{"short windows", 40, 40, false}, {"windows over reads", 40, 80, false}, {"nested", 25, 60, true}};
  for (const Case& cs : cases) {
    std::mt19937 rng(777);
    TUpAddrCounter one, deferred;
    std::vector<std::unique_ptr<FakeObj>> a, b;
    const char* types[] = {"DI", "AI", "DO"};
    const char* names[] = {"", "flow", "Level", "2x"};
    const char* devs[] = {"?", "d1"};
    const char* use[] = {"1", "0"};
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    int depth = 0;
    bool sawPending = false;
    for (int step = 0; step < 2000; ++step) {
      // The nested case opens at steps 1, 26 and 51 and closes all three at 59. The case with 40
      // and 80 opens at 1, ignores 41 and closes at 79, so the reads at 20, 40 and 60 fall inside
      // the window.
      if (step % cs.open == 1 && (depth == 0 || cs.nested)) {
        deferred.BeginDefer();
        ++depth;
      }
      const int op = a.empty() ? 0 : pick(9);
      const std::size_t i = a.empty() ? 0 : static_cast<std::size_t>(pick(static_cast<int>(a.size())));
      if (op == 0) {
        const auto addr = static_cast<std::uint32_t>(pick(5));
        // Drawn once and used for both lists, so a[i] and b[i] stay twins; a draw per list would
        // make them differ.
        const char *t = types[pick(3)], *n = names[pick(4)], *d = devs[pick(2)], *u = use[pick(2)];
        a.push_back(std::make_unique<FakeObj>(&one, addr, t, n, d, u));
        b.push_back(std::make_unique<FakeObj>(&deferred, addr, t, n, d, u));
      } else if (op == 6) {
        a.erase(a.begin() + static_cast<std::ptrdiff_t>(i));
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(i));
      } else if (op == 7) {
        // Out of the counter and back in.
        a[i]->state.SetCounter(nullptr);
        b[i]->state.SetCounter(nullptr);
        a[i]->state.SetCounter(&one);
        b[i]->state.SetCounter(&deferred);
      } else if (op == 8 && pick(20) == 0) {
        // Objects stay attached after Clear and come back into the counts at their next Update, so
        // the two counters must also agree while only part of the objects is registered.
        one.Clear();
        deferred.Clear();
      } else {
        const int v = pick(5);
        for (FakeObj* o : {a[i].get(), b[i].get()}) {
          switch (op) {
            case 1: o->name = names[v % 4]; break;
            case 2: o->type = types[v % 3]; break;
            case 3: o->addr = static_cast<std::uint32_t>(v); break;
            case 4: o->dev = devs[v % 2]; break;
            // Takes op 5, and also op 8 when the draw for Clear did not hit.
            default: o->inUse = use[v % 2]; break;
          }
          o->state.Update();
        }
      }
      // Looked at before the window closes or Snapshot reads, since either can empty the marked
      // set. If no pending state were ever seen, the test would not have tried deferral.
      if (deferred.PendingCount() > 0) sawPending = true;
      if (step % cs.close == cs.close - 1)
        while (depth > 0) {
          deferred.EndDefer();
          --depth;
          // Without nesting a single window is open, so one close is enough; the nested case goes
          // on until depth is 0.
          if (!cs.nested) break;
        }
      if (step % 20 == 0) {
        ASSERT_EQ(Snapshot(deferred, b), Snapshot(one, a)) << cs.name << " step " << step;
      }
    }
    while (depth-- > 0) deferred.EndDefer();
    EXPECT_EQ(deferred.PendingCount(), 0u) << cs.name;
    EXPECT_EQ(Snapshot(deferred, b), Snapshot(one, a)) << cs.name;
    EXPECT_TRUE(sawPending) << cs.name;
  }
}

// A load's window: thousands marked at once, among them states registered before it,
// changed and gone within it, fill the counter as one-by-one updates do.
TEST(UpAddrCounting, ABulkWindowAnswersAsOneByOne) {
  std::mt19937 rng(4242);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const char* types[] = {"DI", "AI", "DO", "CO"};
  const char* use[] = {"1", "0"};
  TUpAddrCounter one, bulk;
  std::vector<std::unique_ptr<FakeObj>> a, b;
  auto add = [&] {
    const auto addr = static_cast<std::uint32_t>(pick(3000));
    const char *t = types[pick(4)], *u = use[pick(2)];
    a.push_back(std::make_unique<FakeObj>(&one, addr, t, "", "?", u));
    b.push_back(std::make_unique<FakeObj>(&bulk, addr, t, "", "?", u));
  };
  for (int i = 0; i < 300; ++i) add();
  bulk.BeginDefer();
  for (int i = 0; i < 5000; ++i) add();
  for (int i = 0; i < 800; ++i) {
    const auto k = static_cast<std::size_t>(pick(static_cast<int>(a.size())));
    const auto addr = static_cast<std::uint32_t>(pick(3000));
    for (FakeObj* o : {a[k].get(), b[k].get()}) {
      o->addr = addr;
      o->state.Update();
    }
  }
  for (int i = 0; i < 200; ++i) {
    const auto k = static_cast<std::ptrdiff_t>(pick(static_cast<int>(a.size())));
    a.erase(a.begin() + k);
    b.erase(b.begin() + k);
  }
  // The 5000 new states are marked, and the 200 removals can take away no more than 200 of them,
  // so at least 4800 are left.
  EXPECT_GT(bulk.PendingCount(), 4000u);
  bulk.EndDefer();
  EXPECT_EQ(bulk.PendingCount(), 0u);
  // The first object's keys, the counts under them and its duplicate kinds, read as they
  // stand before the names are asked for.
  EXPECT_EQ(bulk.GetAddrCount(a[0]->addr), one.GetAddrCount(a[0]->addr));
  EXPECT_EQ(b[0]->state.isDuplicateType(), a[0]->state.isDuplicateType());
  EXPECT_EQ(Snapshot(bulk, b), Snapshot(one, a));
}

// Marked states that go, move to another counter or outlive theirs leave nothing behind.
TEST(UpAddrCounting, MarkedStatesThatGo) {
  TUpAddrCounter c, other;
  auto gone = std::make_unique<FakeObj>(&c, 3, "AI", "flow", "d");
  FakeObj moved(&c, 4, "AI", "level", "d"), kept(&c, 5, "DI");
  {
    TUpAddrDeferScope defer(&c);
    gone->addr = 30;
    gone->state.Update();
    moved.addr = 40;
    moved.state.Update();
    // kept is still unchanged here, so the two changed objects are pending. One of them is then
    // destroyed and the other moved, each while marked.
    EXPECT_EQ(c.PendingCount(), 2u);
    gone.reset();
    moved.state.SetCounter(&other);
    kept.addr = 50;
    kept.state.Update();
  }
  EXPECT_EQ(c.PendingCount(), 0u);
  // Once the scope has closed, 50 is the single address left: neither the old addresses 3 and 4
  // nor the marked 30 and 40 may appear.
  EXPECT_EQ(c.GetAddresses(), std::vector<std::string>{"50"});
  EXPECT_EQ(c.GetNameCount("flow") + c.GetNameCount("level"), 0);
  EXPECT_EQ(other.GetAddrCount(40), 1);

  auto c2 = std::make_unique<TUpAddrCounter>();
  FakeObj late(c2.get(), 6, "DI");
  // This window is left open: the counter goes while the state is still marked in it, and the
  // state must end up detached.
  c2->BeginDefer();
  late.state.Update();
  c2.reset();
  EXPECT_EQ(late.state.Counter(), nullptr);
  EXPECT_FALSE(late.state.isDuplicateUpAddr());
}

// An object that leaves for good, registered or only marked, takes all its keys along
// and reads as one never counted; the state can be counted again afterwards.
TEST(UpAddrCounting, LeaveWithdrawsWithoutKeepingTexts) {
  TUpAddrCounter c;
  FakeObj held(&c, 3, "AI", "flow", "d", "0"), marked(&c, 4, "DO");
  EXPECT_EQ(c.GetNameCount("flow"), 1);
  {
    TUpAddrDeferScope defer(&c);
    marked.addr = 40;
    marked.state.Update();
    EXPECT_EQ(c.PendingCount(), 1u);
    // This state is registered under 4 and marked for 40, and Leave has to drop both, while held
    // leaves from a plain registration.
    marked.state.Leave();
    held.state.Leave();
  }
  EXPECT_EQ(c.PendingCount(), 0u);
  EXPECT_TRUE(c.GetAddresses().empty());
  EXPECT_EQ(c.dictUpAddrTypeInUse().KeyCount(), 0u);
  EXPECT_EQ(c.dictAddrName().KeyCount(), 0u);
  for (FakeObj* o : {&held, &marked}) {
    EXPECT_EQ(o->state.Counter(), nullptr);
    // After Leave the key texts are gone and the in-use text reads "1", although held has "0" in
    // its field. Detaching through SetCounter(nullptr) keeps the key texts instead.
    EXPECT_EQ(o->state.Id(cidAddrType), "");
    EXPECT_EQ(o->state.InUse(), "1");
    EXPECT_TRUE(o->state.Zero());
    EXPECT_FALSE(o->state.isDuplicateUpAddr());
  }
  held.state.SetCounter(&c);
  EXPECT_EQ(held.state.Id(cidAddrTypeInUse), "3_AI_0");
  EXPECT_EQ(c.GetAddresses(), std::vector<std::string>{"3"});
  EXPECT_EQ(c.GetNameCount("flow"), 1);
}

// Many keys coming and going: the dictionaries grow and reuse what was removed, and
// every key still counts what it holds.
TEST(UpAddrCounting, ManyKeysComeAndGo) {
  TUpAddrCounter c;
  std::vector<std::unique_ptr<FakeObj>> objs;
  for (std::uint32_t i = 0; i < 20000; ++i) objs.push_back(std::make_unique<FakeObj>(&c, i + 1, "DI"));
  for (int round = 0; round < 3; ++round)
    for (std::size_t i = 0; i < objs.size(); ++i) {
      // 7 and 15000 have no common factor, so 15000 successive values of i give each address from
      // 1 to 15000 once, and the remaining 5000 share theirs with i - 15000. In round 1, i = 0
      // gives 13 % 15000 + 1 = 14.
      objs[i]->addr = static_cast<std::uint32_t>((i * 7 + static_cast<std::size_t>(round) * 13) % 15000 + 1);
      objs[i]->state.Update();
    }
  // The objects left are i = 5000 to 19999, which is 15000 in a row, so want ends up with 15000
  // addresses, each held once.
  objs.erase(objs.begin(), objs.begin() + 5000);
  std::map<std::string, int> want;
  for (const auto& o : objs) ++want[std::to_string(o->addr)];
  ASSERT_EQ(c.dictUpAddr().KeyCount(), want.size());
  ASSERT_EQ(c.dictUpAddrType().KeyCount(), want.size());
  for (const auto& [k, n] : want) ASSERT_EQ(c.GetAddrCount(k), n) << k;
  for (const auto& o : objs) ASSERT_EQ(o->state.isDuplicateUpAddr(), want[std::to_string(o->addr)] > 1);
  // 15001 was held in the first fill, where addresses ran up to 20000; after the rounds no object
  // has it.
  EXPECT_EQ(c.GetAddrCount(15001), 0);
  objs.clear();
  EXPECT_EQ(c.dictUpAddr().KeyCount(), 0u);
  EXPECT_TRUE(c.GetAddresses().empty());
}

namespace {

// Gives its I/O type and in-use texts as views, as the model's objects do.
struct ViewObj : FakeObj {
  using FakeObj::FakeObj;
  bool CounterTypeInUse(std::string_view& typeText, std::string_view& inUseText) override {
    typeText = type;
    inUseText = inUse;
    return true;
  }
};

// The address kinds as plain text keys: an entry list reused last-freed first, so that
// the order of Keys() is checked too, and members in a list that fills a removed
// member's place with its last one.
struct RefDict {
  std::vector<std::string> entries;  // "" is a free entry
  std::vector<std::size_t> free;
  std::map<std::string, std::pair<std::size_t, std::vector<TUpAddrObject*>>> keys;
  void Add(const std::string& k, TUpAddrObject* o) {
    auto it = keys.find(k);
    if (it == keys.end()) {
      std::size_t n = entries.size();
      if (!free.empty()) {
        // Last freed, first reused: with entries A, B, C, removing B and then A and adding D puts
        // D in A's place, and Keys gives D, C.
        n = free.back();
        free.pop_back();
      } else {
        entries.emplace_back();
      }
      entries[n] = k;
      it = keys.emplace(k, std::make_pair(n, std::vector<TUpAddrObject*>{})).first;
    }
    it->second.second.push_back(o);
  }
  void Remove(const std::string& k, TUpAddrObject* o) {
    // Expects that o holds k, as neither lookup is checked. Taking a out of the members a, b, c
    // leaves c, b, the order the counter is compared with.
    auto it = keys.find(k);
    auto& m = it->second.second;
    *std::find(m.begin(), m.end(), o) = m.back();
    m.pop_back();
    if (!m.empty()) return;
    entries[it->second.first].clear();
    free.push_back(it->second.first);
    keys.erase(it);
  }
  std::vector<std::string> Keys() const {
    std::vector<std::string> r;
    for (const auto& e : entries)
      if (keys.count(e)) r.push_back(e);
    return r;
  }
  int Count(const std::string& k) const {
    auto it = keys.find(k);
    return it == keys.end() ? 0 : static_cast<int>(it->second.second.size());
  }
};

}  // namespace

// Objects with I/O type and in-use texts that join into the same "type_inuse" text in
// different ways, readdressed, retyped, removed, some changes in deferred windows: the
// counter answers as text keys counted in the plainest way would, in the same order,
// also for texts that only look like keys.
TEST(UpAddrCounting, AddressKeysMatchTextKeys) {
  const std::uint32_t addrs[] = {0, 1, 7, 10, 1000, 1001, 4294967295u};
  // "DO" with "FN_1" and "DO_FN" with "1" both give "1_DO_FN_1" for address 1 and must share that
  // key, although their type keys "1_DO" and "1_DO_FN" differ.
  const char* types[] = {"DI", "DO", "DO_FN", "", "a", "a_b"};
  const char* uses[] = {"1", "0", "?", "FN_1", "b_1"};
  const char* probes[] = {"01",     "-1",      "+1",    " 1",        "1 ",      "4294967296", "99999999999",
                          "",       "_",       "1_",    "1_DI_",     "1_di",    "1__1",       "DI",
                          "1_DO_FN", "7_DO_FN_1", "7_a_b_1", "0_?",     "0_DI_1",  "10_DI",      "4294967295_a_b_1",
                          "1000_DO", "00",      "1e3",   "1000_DI_1", "_DI_1",   "1001_DO_FN_1"};
  for (bool defer : {false, true}) {
    std::mt19937 rng(defer ? 99 : 42);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    TUpAddrCounter c;
    std::vector<std::unique_ptr<FakeObj>> objs;
    struct Held {
      // The keys the object has in ref at the moment; in a deferral they can lag behind its
      // fields, and removal needs the old ones.
      std::string keys[3];
      bool held = false;
    };
    std::map<FakeObj*, Held> held;
    std::vector<FakeObj*> pending;
    RefDict ref[3];
    const auto keysOf = [](const FakeObj& o, std::string* k) {
      k[0] = std::to_string(o.addr);
      k[1] = k[0] + "_" + o.type;
      k[2] = k[1] + "_" + o.inUse;
    };
    const auto apply = [&](FakeObj* o) {
      std::string k[3];
      keysOf(*o, k);
      Held& h = held[o];
      for (int i = 0; i < 3; ++i) {
        // An unchanged key is left alone, since removing and adding it would move the object to
        // the end of the member list, and that order is compared.
        if (h.held && h.keys[i] == k[i]) continue;
        if (h.held) ref[i].Remove(h.keys[i], o);
        ref[i].Add(k[i], o);
        h.keys[i] = k[i];
      }
      h.held = true;
    };
    const auto flush = [&] {
      for (FakeObj* o : pending) apply(o);
      pending.clear();
    };
    const auto update = [&](FakeObj* o) {
      if (c.Deferred()) {
        // An object is queued once, at its first change, and flush later applies the queue in that
        // order, which decides the entries new keys get.
        if (std::find(pending.begin(), pending.end(), o) == pending.end()) pending.push_back(o);
      } else {
        apply(o);
      }
    };
    for (int step = 0; step < 1500; ++step) {
      if (defer && step % 30 == 0) c.BeginDefer();
      // The set grows to a few hundred first, so that keys get crowded, then shrinks.
      std::size_t op = objs.size() < 4 ? 0 : pick(5);
      // Of five draws one adds and one removes. Here two of three removals turn into adds, giving
      // about 1/3 adds against 1/15 removals; from step 750 half the adds become removals, 1/10
      // against 3/10.
      if (op == 1 && step < 750 && pick(3) != 0) op = 0;
      if (op == 0 && step >= 750 && objs.size() >= 4 && pick(2) != 0) op = 1;
      if (op == 0) {
        const std::uint32_t a = addrs[pick(7)];
        const char *t = types[pick(6)], *u = uses[pick(5)];
        // Built without a counter, because attaching inside the FakeObj constructor would not yet
        // reach ViewObj's CounterTypeInUse; SetCounter follows once the object is complete.
        objs.push_back(pick(2) ? std::make_unique<ViewObj>(nullptr, a, t, "", "?", u)
                               : std::make_unique<FakeObj>(nullptr, a, t, "", "?", u));
        objs.back()->state.SetCounter(&c);
        update(objs.back().get());
      } else if (op == 1) {
        const std::size_t i = pick(objs.size());
        FakeObj* o = objs[i].get();
        // The reference forgets the object before it is destroyed: a queued pointer would dangle
        // at the next flush, and a new object at the same address would inherit the old keys from
        // held.
        pending.erase(std::remove(pending.begin(), pending.end(), o), pending.end());
        if (held[o].held)
          for (int k = 0; k < 3; ++k) ref[k].Remove(held[o].keys[k], o);
        held.erase(o);
        // Objects that go leave first, as the model's do.
        if (pick(2)) o->state.Leave();
        // About half the removed objects have called Leave by now; for the others the destructor
        // has to withdraw the keys.
        objs.erase(objs.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        FakeObj* o = objs[pick(objs.size())].get();
        if (op == 2) o->addr = addrs[pick(7)];
        if (op == 3) o->type = types[pick(6)];
        if (op == 4) o->inUse = uses[pick(5)];
        o->state.Update();
        update(o);
      }
      // Steps 170, 470 and so on leave 20 when divided by 30, so in the deferring pass the clear
      // falls inside an open window.
      if (step % 300 == 170) {
        // Cleared and filled again, inside a deferral or not, as a new load does.
        c.Clear();
        pending.clear();
        held.clear();
        for (auto& r : ref) r = RefDict{};
        for (const auto& o : objs) {
          o->state.Update();
          update(o.get());
        }
      }
      if (defer && step % 30 == 29) {
        c.EndDefer();
        flush();
      }
      if (step % 25 != 24) continue;
      // A read brings the marked states in.
      flush();
      const TCounterIDType kinds[] = {cidAddr, cidAddrType, cidAddrTypeInUse};
      for (int k = 0; k < 3; ++k) {
        const TCountDict& d = c.GetDict(kinds[k]);
        ASSERT_EQ(d.KeyCount(), ref[k].keys.size()) << step;
        ASSERT_EQ(d.Keys(), ref[k].Keys()) << "kind " << k << " step " << step;
        for (const auto& [key, e] : ref[k].keys) {
          const TObjDict* found = d.Find(key);
          ASSERT_NE(found, nullptr) << key;
          // ToArray must give the members in the same order as the reference, not just the same
          // set.
          ASSERT_EQ(found->ToArray(), e.second) << key;
          ASSERT_EQ(&d.GetItem(key), found);
        }
        for (const char* p : probes) {
          ASSERT_EQ(d.getCount(p), ref[k].Count(p)) << "kind " << k << " '" << p << "'";
          if (ref[k].Count(p) == 0) {
            ASSERT_EQ(d.Find(p), nullptr) << p;
            ASSERT_THROW(d.GetItem(p), Error) << p;
          }
        }
      }
      // Cut to 32 bits, -1 would become 4294967295 and 4294967296 would become 0, both among the
      // addresses used here; the count must be 0 instead.
      ASSERT_EQ(c.GetAddrCount(std::int64_t{-1}), 0);
      ASSERT_EQ(c.GetAddrCount(std::int64_t{4294967296}), 0);
      for (const auto& o : objs) {
        std::string k[3];
        keysOf(*o, k);
        TCounterIDType dupType = cidNone;
        // Looks from the narrowest kind to the widest and stops at the first key with more than
        // one holder. Address 0 and the in-use text get no special treatment, unlike in dup below.
        for (int i = 2; i >= 0 && dupType == cidNone; --i)
          if (ref[i].Count(k[i]) > 1) dupType = kinds[i];
        for (int i = 0; i < 3; ++i) {
          ASSERT_EQ(o->state.Id(kinds[i]), k[i]);
          ASSERT_EQ(o->state.GetObjList(kinds[i])->Count(), static_cast<std::size_t>(ref[i].Count(k[i])));
          const bool dup = o->addr != 0 && (i < 2 || o->inUse == "1") && ref[i].Count(k[i]) > 1;
          ASSERT_EQ(o->state.isDuplicate(kinds[i]), dup) << k[i];
        }
        ASSERT_EQ(o->state.isDuplicateType(), dupType) << k[2];
        ASSERT_EQ(o->state.InUse(), o->inUse);
        ASSERT_EQ(o->state.Zero(), o->addr == 0);
      }
    }
  }
}

// The key texts an object showed stay when it leaves its counter, or the counter goes.
TEST(UpAddrCounting, KeyTextsOutliveTheCounter) {
  auto c = std::make_unique<TUpAddrCounter>();
  TUpAddrCounter other;
  FakeObj o(c.get(), 12, "DO_FN", "", "?", "0");
  ViewObj v(c.get(), 13, "AI", "", "?", "?");
  // o detaches itself, while v is still attached when the counter goes; both must keep their
  // address key texts, and the name key of v reads empty.
  o.state.SetCounter(nullptr);
  c.reset();
  EXPECT_EQ(o.state.Id(cidAddrTypeInUse), "12_DO_FN_0");
  EXPECT_EQ(v.state.Id(cidAddrType), "13_AI");
  EXPECT_EQ(v.state.InUse(), "?");
  EXPECT_EQ(v.state.Id(cidAddrName), "");
  v.state.SetCounter(&other);
  EXPECT_EQ(v.state.Id(cidAddrTypeInUse), "13_AI_?");
  EXPECT_EQ(other.dictUpAddrTypeInUse().Keys(), std::vector<std::string>{"13_AI_?"});
}

// Hundreds of objects under a few addresses and names ("?" for every name that is no
// identifier) come, move and go in random order: every key holds exactly the objects
// that hold it.
TEST(UpAddrCounting, CrowdedKeysKeepTheirMembers) {
  std::mt19937 rng(4711);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  TUpAddrCounter c;
  const char* names[] = {"", "2x", "flow", "Level"};
  std::vector<std::unique_ptr<FakeObj>> objs;
  // 600 objects on three addresses make 200 under each, and "" and "2x" both end up under the name
  // key "?".
  for (std::uint32_t i = 0; i < 600; ++i)
    objs.push_back(std::make_unique<FakeObj>(&c, i % 3, "DI", names[pick(4)], i % 2 ? "d" : "e"));
  for (int step = 0; step < 3000; ++step) {
    FakeObj& o = *objs[pick(objs.size())];
    switch (pick(4)) {
      case 0: o.name = names[pick(4)]; break;
      case 1: o.addr = static_cast<std::uint32_t>(pick(3)); break;
      case 2: o.dev = pick(2) ? "d" : "e"; break;
      default:
        // With 100 objects or fewer nothing is removed, and the step runs Update on an unchanged
        // object.
        if (objs.size() > 100) {
          objs.erase(objs.begin() + static_cast<std::ptrdiff_t>(pick(objs.size())));
          continue;
        }
    }
    o.state.Update();
    if (step % 500 != 499) continue;
    std::map<std::string, std::set<TUpAddrObject*>> byName, byAddr;
    for (const auto& p : objs) {
      for (const auto& k : p->state.Names()) byName[k].insert(p.get());
      byAddr[std::to_string(p->addr)].insert(p.get());
    }
    ASSERT_EQ(c.dictAddrName().KeyCount(), byName.size());
    for (const auto& [k, want] : byName) {
      std::vector<TUpAddrObject*> got;
      ASSERT_TRUE(c.GetObjectsByName(k, got)) << k;
      ASSERT_EQ(std::set<TUpAddrObject*>(got.begin(), got.end()), want) << k;
      // The set comparison would hide an object listed twice; the size does not.
      ASSERT_EQ(got.size(), want.size()) << k;
    }
    for (const auto& [k, want] : byAddr) {
      std::vector<TUpAddrObject*> got;
      ASSERT_TRUE(c.GetObjectsByUpAddr(k, got)) << k;
      ASSERT_EQ(std::set<TUpAddrObject*>(got.begin(), got.end()), want) << k;
      ASSERT_EQ(got.size(), want.size()) << k;
    }
  }
  objs.clear();
  EXPECT_EQ(c.dictAddrName().KeyCount(), 0u);
  EXPECT_EQ(c.dictUpAddr().KeyCount(), 0u);
}

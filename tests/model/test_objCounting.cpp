#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>

#include "model_fakes.h"
#include "gw_text.h"
#include "setup_typeDefs_io.h"

using namespace gw;
using namespace gw::test;

namespace {

// Devices hold their objects and update them on a rename or in-use change, as the
// model's devices do.
struct Dev {
  FakeDevice d;
  std::vector<std::unique_ptr<Objekt>> objs;
  void Rename(const std::string& c) {
    d.comment = c;
    for (auto& o : objs) o->upAddrState()->Update();
  }
  void SetInUse(bool v) {
    d.inUse = v;
    for (auto& o : objs) o->upAddrState()->Update();
  }
};

}  // namespace

// Random adds, renames, retypes, readdressings, device changes and removals of real
// objects; at every check the counter equals a plain recount. With defer, the changes
// come in deferred windows, some of which span a check.
static void RandomChangesMatchRecount(bool defer) {
  FakeDoc doc;
  int depth = 0;
  FakePort port(1);
  std::mt19937 rng(20240611);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::vector<std::unique_ptr<Dev>> devs;
  for (int i = 0; i < 3; ++i) {
    devs.push_back(std::make_unique<Dev>());
    devs.back()->d.port = &port;
    devs.back()->d.comment = "Dev " + std::to_string(i);
  }
  const char* types[] = {"DI", "AI", "CN", "DO", "AO"};
  const char* names[] = {"", "flow", "Level", "2x", "a_b"};
  const char* comments[] = {"Dev 0", "Pump 2", "", "dev 0"};

  for (int step = 0; step < 4000; ++step) {
    if (defer && step % 40 == 1 && depth == 0) {
      doc.counter.BeginDefer();
      ++depth;
    }
    if (defer && step % 80 == 39 && depth > 0) {
      doc.counter.EndDefer();
      --depth;
    }
    Dev& dv = *devs[static_cast<std::size_t>(pick(3))];
    int op = dv.objs.empty() ? 0 : pick(9);
    switch (op) {
      case 0: {
        std::unique_ptr<Objekt> o = pick(4) == 0 ? std::make_unique<ObjektZRK>() : std::make_unique<Objekt>();
        Attach(*o, &dv.d, &doc);
        o->SetobjectAddrUp(static_cast<std::uint32_t>(pick(6)));
        o->SetioTypeS(types[pick(5)]);
        dv.objs.push_back(std::move(o));
        break;
      }
      case 1: dv.objs[static_cast<std::size_t>(pick(static_cast<int>(dv.objs.size())))]->SetAddrName(names[pick(5)]); break;
      case 2: dv.objs[static_cast<std::size_t>(pick(static_cast<int>(dv.objs.size())))]->SetioTypeS(types[pick(5)]); break;
      case 3:
        dv.objs[static_cast<std::size_t>(pick(static_cast<int>(dv.objs.size())))]->SetobjectAddrUp(
            static_cast<std::uint32_t>(pick(6)));
        break;
      case 4: dv.Rename(comments[pick(4)]); break;
      case 5: dv.SetInUse(pick(2) == 0); break;
      case 6: {
        // Copy an object into a new one.
        auto& src = *dv.objs[static_cast<std::size_t>(pick(static_cast<int>(dv.objs.size())))];
        auto o = std::make_unique<Objekt>(&src);
        o->SetOwnerDevice(&dv.d);
        o->upAddrState()->Update();
        dv.objs.push_back(std::move(o));
        break;
      }
      case 7: {
        if (auto* z = dynamic_cast<ObjektZRK*>(dv.objs[static_cast<std::size_t>(pick(static_cast<int>(dv.objs.size())))].get()))
          z->Setenabled(pick(2) == 0);
        break;
      }
      default:
        dv.objs.erase(dv.objs.begin() + pick(static_cast<int>(dv.objs.size())));
        break;
    }
    if (step % 40 != 0) continue;

    std::map<std::string, int> addr, addrType, addrTypeInUse, nameKeys, nameKeysN;
    for (auto& d : devs)
      for (auto& o : d->objs) {
        std::string a = std::to_string(o->objectAddrUp());
        std::string t = o->ioTypeS();
        bool io = dynamic_cast<ObjektZRK*>(o.get()) != nullptr;
        std::string use = io || d->d.inUse ? "1" : "0";
        ++addr[a];
        ++addrType[a + "_" + t];
        ++addrTypeInUse[a + "_" + t + "_" + use];
        std::string dn = o->devName(), lt = LowerCase(t);
        std::string n = TUpAddrState::NameKey(o->AddrName());
        std::set<std::string> keys, keysN;
        for (const std::string& k : {a, n}) {
          keys.insert({k, dn + "." + k + "." + lt, k + "." + lt, dn + "." + k});
        }
        if (n != "?") keysN = {n, dn + "." + n + "." + lt, n + "." + lt, dn + "." + n};
        for (auto& k : keys) ++nameKeys[k];
        for (auto& k : keysN) ++nameKeysN[k];
      }
    TUpAddrCounter& c = doc.counter;
    ASSERT_EQ(c.dictUpAddr().KeyCount(), addr.size()) << step;
    ASSERT_EQ(c.dictUpAddrType().KeyCount(), addrType.size()) << step;
    ASSERT_EQ(c.dictUpAddrTypeInUse().KeyCount(), addrTypeInUse.size()) << step;
    ASSERT_EQ(c.dictAddrName().KeyCount(), nameKeys.size()) << step;
    ASSERT_EQ(c.dictAddrNameN().KeyCount(), nameKeysN.size()) << step;
    for (auto& [k, n] : addr) ASSERT_EQ(c.GetAddrCount(k), n) << k;
    for (auto& [k, n] : addrType) ASSERT_EQ(c.dictUpAddrType().getCount(k), n) << k;
    for (auto& [k, n] : addrTypeInUse) ASSERT_EQ(c.dictUpAddrTypeInUse().getCount(k), n) << k;
    for (auto& [k, n] : nameKeys) ASSERT_EQ(c.GetNameCount(k), n) << k;
    for (auto& [k, n] : nameKeysN) ASSERT_EQ(c.dictAddrNameN().getCount(k), n) << k;
    for (auto& d : devs)
      for (auto& o : d->objs) {
        std::string a = std::to_string(o->objectAddrUp());
        ASSERT_EQ(o->duplicateUpAddr(), o->objectAddrUp() != 0 && addr[a] > 1);
      }
  }
  devs.clear();
  if (depth > 0) doc.counter.EndDefer();
  EXPECT_EQ(doc.counter.dictUpAddr().KeyCount(), 0u);
  EXPECT_EQ(doc.counter.dictAddrName().KeyCount(), 0u);
}

TEST(ObjCounting, RandomChangesMatchRecount) {
  for (bool defer : {false, true}) {
    SCOPED_TRACE(defer ? "deferred" : "one by one");
    RandomChangesMatchRecount(defer);
  }
}

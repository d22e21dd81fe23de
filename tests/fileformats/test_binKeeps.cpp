// What the BIN image keeps of a configuration beyond its records' words, and what it says
// of what it cannot keep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bin_fixture.h"
#include "setup_BINFormat.h"

namespace gw::test {
namespace {

// The port record has no status address: it comes back from the port-status device the
// image carries, for the slave ports that have one and no other.
TEST(BinKeeps, TheStatusAddressesOfSlavePorts) {
  for (const char* code : {"QB5", "VU6", "HLK-CL-S4-N"}) {
    SCOPED_TRACE(code);
    BinFixture t(code);
    TGWSetupData& d = *t.doc;
    t.EnsurePorts(4);
    // Port 0 a master, then IEC 60870 and Modbus slaves; the Modbus slave has none.
    const std::uint8_t protocols[] = {1, 0, 2, 0};
    const std::int32_t status[] = {0, 100, 0, 70000};
    for (std::int32_t i = 0; i < 4; ++i) {
      d.GetPrt(i)->Protocol = protocols[i];
      d.GetPrt(i)->statusAddr = status[i];
    }
    const std::vector<std::uint16_t> w = t.Write();
    ASSERT_TRUE(t.errors.empty()) << t.errors[0];

    BinFixture back(code);
    back.doc->ResetArrays();
    ASSERT_TRUE(back.bin.ArrayToObjects(w.data(), w.size())) << (back.errors.empty() ? "" : back.errors[0]);
    ASSERT_EQ(back.doc->PortCount(), 4);
    for (std::int32_t i = 0; i < 4; ++i) {
      const Port* p = back.doc->GetPrt(i);
      EXPECT_EQ(p->statusAddr, status[i]) << "port " << i;
      EXPECT_EQ(p->statusObj != nullptr, status[i] > 0) << "port " << i;
      if (p->statusObj) {
        EXPECT_EQ(p->statusObj->objectAddrUp(), static_cast<std::uint32_t>(status[i]));
      }
    }
  }
}

}  // namespace
}  // namespace gw::test

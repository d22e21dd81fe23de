// Tried from outside: ptp4l reads every domain number the PTP grid takes.
#include <gtest/gtest.h>

#include "gw_test_support.h"
#include "linux_test_doc.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_PTP.h"
#include "setup_ptp4l.h"

namespace gw {
namespace {

// ptp4l takes domainNumber 0 to 127 and refuses the whole file otherwise: a domain the
// instance file is written with is one ptp4l starts with (or the setter refuses it).
TEST(PTPOutside, EveryStoredDomainIsOnePtp4lStartsWith) {
  const std::string ptp4l = test::FindTool("ptp4l");
  ASSERT_FALSE(ptp4l.empty()) << "ptp4l (linuxptp) is not installed";
  for (const char* domain : {"0", "127", "128", "200", "255", "300"}) {
    SCOPED_TRACE(domain);
    TLinuxConf_PTP_List list;
    TLinuxConf_PTP* p = list.AddPTP("0");
    p->ptp4l().Seteth("lo");
    try {
      p->ptp4l().SetdomainNr(domain);
    } catch (const std::exception&) {
      continue;  // refused with a reason: fine
    }
    list.fromData();
    test::TempDir dir;
    ASSERT_TRUE(p->Getconf()->SaveAsLinuxFileD(dir.folder()));
    const std::string file = dir.path(DevicePathToLocal(p->conf()->LinuxPath()));
    const test::TToolRun r =
        test::RunTool({"unshare", "-n", "timeout", "1", ptp4l, "-f", file, "-i", "lo", "-m", "-q"}, true);
    EXPECT_EQ(r.output.find("failed to parse configuration file"), std::string::npos)
        << "domainNumber " << p->ptp4l().domainNr() << ":\n" << r.output;
  }
}

}  // namespace
}  // namespace gw

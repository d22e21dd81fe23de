// Whole rounds of the aggregate: regenerating everything, and copying a configuration's
// Linux side into a product with another number of Ethernet ports.
#include <gtest/gtest.h>

#include "gw_text.h"
#include "linux_test_doc.h"
#include "setup_LinuxConf.h"

namespace gw {
namespace {

using test::Lines;

std::vector<std::pair<std::string, TStrings>> AllFiles(const TLinuxConf& lc) {
  std::vector<std::pair<std::string, TStrings>> r;
  for (const TLinuxConfFile* f : *lc.LinuxConfFileList()) r.emplace_back(f->LinuxPath(), f->data());
  r.emplace_back(lc.file_check->LinuxPath(), lc.file_check->data());
  return r;
}

// Settings of the main text and the network away from the defaults.
void Configure(TLinuxConf& lc) {
  TLinuxConf_Network1& n = *lc.network1();
  n.Sethostname("plant-gw");
  for (int i = 0; i < n.eth().Count(); ++i) n.eth().Items(i)->SetipAndMask("10." + std::to_string(i + 1) + ".0.1/24");
  n.eth().Items(0)->comment = "uplink";
  n.SetwanInterface("eth0");
  n.SetsshInterface(Lines({"eth0"}));
  n.blockWANLeak = true;
  lc.enableNAT = true;
  lc.file_S39iptables->Setmode(lcm_Manual);
  lc.file_S39iptables->Setcontent("#!/bin/sh\n# kept by hand\n");
}

const char* const kCodes[] = {"QB5", "VU6", "VU6E", "QB7", "ZRK-A", "QBM-C", "HLK-GL-S4-O"};

TEST(AggregateRounds, RegeneratingTwiceGivesTheSameFiles) {
  for (const char* code : kCodes) {
    for (bool configured : {false, true}) {
      test::ProductDoc doc(code);
      TLinuxConf lc(&doc);
      lc.SetUseDate(46385.5);  // the information text's time of writing
      lc.loadDefaults();
      if (configured) Configure(lc);
      lc.regenerateALL();
      const auto once = AllFiles(lc);
      lc.regenerateALL();
      const auto twice = AllFiles(lc);
      ASSERT_EQ(twice.size(), once.size()) << code;
      for (std::size_t i = 0; i < once.size(); ++i)
        EXPECT_EQ(twice[i], once[i]) << code << (configured ? " configured " : " ") << once[i].first;
      EXPECT_TRUE(lc.problems().empty()) << code << ": " << lc.problems()[0];
      // Through the disk once: the saved tree read into a fresh aggregate regenerates the same files.
      test::TempDir dir;
      for (TLinuxConfFile* f : *lc.LinuxConfFileList()) f->SaveAsLinuxFileD(dir.folder());
      lc.file_check->SaveAsLinuxFileD(dir.folder());
      TLinuxConf back(&doc);
      back.SetUseDate(46385.5);
      back.loadDefaults();
      for (TLinuxConfFile* f : *back.LinuxConfFileList()) f->LoadAsLinuxFileD(dir.folder());
      back.file_check->LoadAsLinuxFileD(dir.folder());
      back.regenerateALL();
      const auto read = AllFiles(back);
      ASSERT_EQ(read.size(), once.size()) << code;
      for (std::size_t i = 0; i < once.size(); ++i)
        EXPECT_EQ(read[i], once[i]) << code << (configured ? " configured, read back " : " read back ") << once[i].first;
      EXPECT_TRUE(back.problems().empty()) << code << ": " << back.problems()[0];
      // The main text is among what was written.
      EXPECT_EQ(KeyLineValue(lc.file_zxt_conf_txt->data(), "binVer"), "4") << code;
      EXPECT_EQ(KeyLineValue(lc.file_zxt_info_txt->data(), "SetupDevice"), doc.product.code()) << code;
    }
  }
}

TEST(AggregateRounds, CopyByFilesBetweenPortCounts) {
  struct Case {
    const char* from;
    const char* to;
  };
  const Case cases[] = {{"HLK-GL-S4-O", "VU6E"}, {"VU6E", "HLK-GL-S4-O"}, {"QB7", "QB5"},
                        {"QB5", "QB7"},          {"QB5", "VU6"},          {"VU6", "QB5"}};
  for (const Case& c : cases) {
    const std::string what = std::string(c.from) + " to " + c.to;
    test::ProductDoc sdoc(c.from), tdoc(c.to);
    TLinuxConf src(&sdoc), dst(&tdoc), fresh(&tdoc);
    src.loadDefaults();
    fresh.loadDefaults();
    dst.loadDefaults();
    Configure(src);
    const int srcPorts = src.network1()->eth().Count(), dstPorts = dst.network1()->eth().Count();
    // The WAN and SSH also on the source's last port, which a smaller target lacks.
    const std::string last = "eth" + std::to_string(srcPorts - 1);
    const bool lacks = srcPorts > dstPorts;
    src.network1()->SetwanInterfaces(TStrings{"eth0", last});
    src.network1()->SetsshInterface(srcPorts > 1 ? TStrings{"eth0", last} : Lines({"eth0"}));
    src.toFiles();
    ASSERT_NO_THROW(dst.CopyByFiles(src)) << what;
    // The target keeps its own ports: the scripts they share are copied, the others stay
    // the target's defaults.
    const TLinuxConf_Network1& n = *dst.network1();
    ASSERT_EQ(n.eth().Count(), dstPorts) << what;
    for (int i = 0; i < dstPorts; ++i) {
      const TLinuxConf& expected = i < srcPorts ? src : fresh;
      EXPECT_EQ(dst.Getfile_network_eth(i)->data(), expected.Getfile_network_eth(i)->data()) << what << " port " << i;
      EXPECT_EQ(n.eth().Items(i)->ipAndMask(), expected.network1()->eth().Items(i)->ipAndMask()) << what << " port " << i;
    }
    // The main text and what it holds came over.
    EXPECT_EQ(dst.file_zxt_conf_txt->data(), src.file_zxt_conf_txt->data()) << what;
    EXPECT_EQ(n.hostname(), "plant-gw") << what;
    EXPECT_EQ(n.eth().Items(0)->comment, "uplink") << what;
    const TStrings kept = lacks || srcPorts == 1 ? Lines({"eth0"}) : TStrings{"eth0", last};
    EXPECT_EQ(n.wanInterfaces(), kept) << what;
    EXPECT_EQ(n.sshInterface(), kept) << what;
    // A port dropped is named; nothing else is reported.
    const std::string problems = JoinStrings(dst.problems(), " | ");
    if (lacks) {
      EXPECT_NE(problems.find("no port " + last), std::string::npos) << what << ": " << problems;
    } else {
      EXPECT_EQ(problems, "") << what;
    }
    EXPECT_TRUE(n.blockWANLeak) << what;
    EXPECT_TRUE(dst.enableNAT) << what;
    EXPECT_EQ(dst.file_S39iptables->mode(), lcm_Manual) << what;
    EXPECT_EQ(dst.file_S39iptables->data(), Lines({"#!/bin/sh", "# kept by hand"})) << what;
    // And the copy writes its files.
    EXPECT_NO_THROW(dst.toFiles()) << what;
    if (lacks) {
      for (const std::string& l : dst.file_zxt_conf_txt->data()) EXPECT_EQ(l.find(last), std::string::npos) << what << ": " << l;
    }
    EXPECT_EQ(dst.file_S39iptables->data(), Lines({"#!/bin/sh", "# kept by hand"})) << what;
  }
}

}  // namespace
}  // namespace gw

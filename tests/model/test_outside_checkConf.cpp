// The consistency check tried from outside: what a save does to the logging model being
// edited, and an error limit at the edge of the integer range.
#include <gtest/gtest.h>

#include <climits>

#include "setup_LinuxConf.h"
#include "setup_checkConf.h"
#include "setup_data_fixture.h"
#include "setup_log_conf_xml.h"

namespace gw {
namespace {

using test::AddPort;
using test::MakeDoc;

TStrings With(const TStrings& lines, const std::string& part) {
  TStrings out;
  for (const auto& l : lines)
    if (l.find(part) != std::string::npos) out.push_back(l);
  return out;
}

// Expected: a save between taking the logging model and writing it back keeps the edit
// made in that model (the model taken stays the one written).
TEST(OutsideCheck, ASaveKeepsTheLoggingModelBeingEdited) {
  auto doc = MakeDoc("QBM-C1-D");
  TLinuxConf& lc = doc->LinuxConf();
  TLogConfXML* editing = lc.FromLogConf();
  editing->Add(std::string("PCAPF;0;Meter"));
  { TSaveBracket save(*doc); }
  lc.ToLogConf();
  EXPECT_EQ(lc.configuredAppenders(), "pcapFile_prt_0");
  EXPECT_NE(lc.file_log_conf_xml->content().find("pcapFile_prt_0"), std::string::npos);
}

// Expected: the largest error limit (a caller asking for no practical limit) lets the run
// go on past its first line; its doubled warning limit must not overflow.
TEST(OutsideCheck, TheLargestErrorLimit) {
  auto doc = MakeDoc("VU6e");
  for (int i = 0; i < 2; ++i) {
    Port* p = AddPort(*doc, 0);
    p->SetupProtocolSubVersion(1);
    p->portLinkaddress = 300;
  }
  TStrings dest;
  bool fatal = true;
  EXPECT_FALSE(CheckConfiguration(doc.get(), dest, fatal, INT_MAX));
  EXPECT_FALSE(fatal);
  EXPECT_EQ(With(dest, "link address"), (TStrings{"ERROR: Port 1: link address 300 is larger than 255 (1 bytes)",
                                                  "ERROR: Port 2: link address 300 is larger than 255 (1 bytes)"}));
}

}  // namespace
}  // namespace gw

// gwconf: the configurator's program. Until the application shell exists it answers
// questions about a product code on the command line.
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "AppParamsConfig.h"
#include "gw_text.h"
#include "setup_Constants.h"
#include "setup_orderCodeHelp.h"
#include "setup_productConfSettings.h"

namespace {

using namespace gw;

constexpr std::string_view kUsage =
    "Vanko GW's configurator\n"
    "usage: gwconf --setup-form CODE   describe a product order code\n";

constexpr std::string_view kGroupNames[TProductConfSettings::SetupGroupCount] = {
    "bsetupGroup_6", "bsetupGroup_XML", "bsetupGroup_Timezone", "bsetupGroup_Mirroring3",
    "bsetupGroup_DirectProtoTrans", "bsetupGroup_ZRK_XA_IO", "bsetupGroup_QBM_IO", "",
    "bsetupGroup_newTCPIP", "bsetupGroup_newTimeSettings", "bsetupGroup_newLinuxConf", "bsetupGroup_61850",
    "bsetupGroup_NVP", "bsetupGroup_WebServer", "bsetupGroup_L2TP", "bsetupGroup_OpenVPN", "bsetupGroup_IPsec",
    "bsetupGroup_GetLogs", "bsetupGroup_v3v4Switch", "bsetupGroup_COM", "bsetupGroup_SSH",
    "bsetupGroup_GPRSModem", "bsetupGroup_OPCUA", "DB2isZeroDB", "bsetupGroup_PriSec"};

constexpr std::string_view kIoTypeNames[TConf_ioTypeCount] = {
    "gw_iotNone", "gw_iotZRK", "gw_iotZRKA", "gw_iotZRKXA", "gw_iotQBM", "gw_iotQBM8DI", "gw_iotQBM8DI3DO",
    "gw_iotQBM16DI6DO", "gw_iotVUV8DI4DO", "gw_iotVUV16DI8DO", "gw_iotVUV16DI8DO1D", "gw_iotVUV24DI12DO",
    "gw_iotVUV24DI12DO1D", "gw_iotVUV19DI4DO", "gw_iotVUV31DI6DO", "gw_iotVUV31DI6DO1D", "gw_iotVUV43DI8DO",
    "gw_iotVUV43DI8DO1D", "gw_iotVUV43DI8DO2D", "gw_iotVUV15DI4DO", "gw_iotVUV27DI6DO", "gw_iotVUV27DI6DO1D",
    "gw_iotVUV39DI8DO", "gw_iotVUV39DI8DO1D", "gw_iotVUV39DI8DO2D"};

constexpr std::string_view kGPSInputNames[TGWGeneralGPSPortCount] = {"optical", "RS232", "RS422", "C1",
                                                                      "HLK C4"};

// The help texts separate lines with CR LF; a terminal wants LF.
std::string TerminalLines(std::string_view text) { return StringReplaceAll(text, "\r\n", "\n"); }

int DescribeProductCode(std::string_view typed) {
  TProductConfSettings p;
  p.SetCode(typed);
  if (!p.isValidCode()) {
    std::cerr << "gwconf: \"" << typed << "\" is not a valid order code\n";
    std::cout << TerminalLines(OrderCodeExamples(Trim(typed))) << "\n";
    return 1;
  }

  std::string groups;
  for (int g = 0; g < TProductConfSettings::SetupGroupCount; ++g) {
    if (kGroupNames[g].empty() || !p.GetbsetupGroup(g)) continue;
    if (!groups.empty()) groups += ", ";
    groups += kGroupNames[g];
  }
  if (p.bsetupGroup_newLinuxConfv4()) groups += ", bsetupGroup_newLinuxConfv4";

  std::string gps;
  for (std::size_t i = 0; i < TGWGeneralGPSPortCount; ++i) {
    const int port = p.GetGPSPorts(static_cast<TGWGeneralGPSPort>(i));
    if (port < -1) continue;
    if (!gps.empty()) gps += ", ";
    gps += kGPSInputNames[i];
    if (port >= 0) gps += " (port " + std::to_string(port + 1) + ")";
  }

  std::string protocols;
  for (int n = 0; n < 64; ++n) {
    if (!p.portProto().Contains(n)) continue;
    if (!protocols.empty()) protocols += ", ";
    protocols += std::to_string(n) + " " + std::string(GWProtocolNames[n]);
  }

  std::cout << "Order code: " << p.code_disp() << "\n"
            << "Device kind: " << SetupVerNames[p.baseForm()] << "\n"
            << "Capability groups: " << groups << "\n"
            << "Ethernet interfaces: " << p.ethCount() << "\n"
            << "Bridges: " << p.bridgeCount() << "\n"
            << "I/O layout: " << kIoTypeNames[p.ioType()] << "\n"
            << "Serial interfaces: " << (p.serialifPortsSt().empty() ? "none" : p.serialifPortsSt()) << "\n"
            << "COM4 cards: " << int(p.COM4()) << "\n"
            << "GPS inputs: " << (gps.empty() ? "none" : gps) << "\n"
            << "Port protocols: " << protocols << "\n"
            << "Default file type: " << SaveTypeExtNames[p.defaultSetupType()] << "\n"
            << "Order-code help:\n"
            << TerminalLines(OrderCodeFieldHelp(p.code())) << "\n"
            << TerminalLines(OrderCodeExamples(p.code())) << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::cout << kUsage;
    return 0;
  }
  // The settings parse the same arguments when they are first used.
  TSettings::SetProgramArguments(args);
  const TZXT_CLIparams cmd(args);
  if (!cmd.setup_form().empty()) return DescribeProductCode(cmd.setup_form());
  std::cerr << kUsage;
  return 2;
}

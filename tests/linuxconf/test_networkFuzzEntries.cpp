/*
 * Feeds hand-written and random configuration texts to the network file fuzz entry as ordinary
 * unit tests, expecting 0 each time. An input is one product byte followed by file texts separated
 * by NUL bytes, so a text's position decides which file it stands for. Files builds that layout
 * and RunEntry passes it on with its explicit size, since NUL bytes are part of the data.
 */
#include <gtest/gtest.h>

#include <random>

#include "fuzz_network_files.h"

namespace gw {
namespace {

int RunEntry(const std::string& input) {
  return fuzz::NetworkFiles(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

std::string Files(char product, std::initializer_list<std::string> parts) {
  std::string r(1, product);
  bool first = true;
  for (const std::string& p : parts) {
    // The flag, not an empty check, decides this, as r already holds the product byte; empty parts
    // keep their separator, so "a", "", "b" becomes a, NUL, NUL, b.
    if (!first) r += '\0';
    r += p;
    first = false;
  }
  return r;
}

TEST(NetworkFuzzEntries, HostileFilesNeverReachTheScripts) {
  const std::string script =
      "# ETH0 BEGIN\n"
      "ip address add dev eth0 local 10.0.0.1/24\n"
      "ip link set eth0 address 02:00:00:00:00:01; reboot\n"
      "ip address add dev eth0 local 10.0.9.1/24 label eth0:1$(reboot)\n"
      "ip link add link eth0 name eth0.5 txqueuelen 1000 type vlan id 5\n"
      "ip address add dev eth0.5 local 10.5.0.1/24 \\\n  `reboot`\n"
      "ip address add dev virtual0;reboot local 10.9.0.1/30\n"
      "brctl addif br0 eth1;reboot\nbrctl addif br0 eth2\nbrctl stp br0 on\n"
      "ip route add default via 10.0.0.254|reboot\n"
      "ip route add 10.20.0.0/16 via 10.0.0.254\n"
      "ip route add 203.0.113.5/32 via 10.0.0.7 dev eth0 # 1:1 NAT\n"
      "# ETH0 END\n";
  const std::string second = "ip address add dev eth1 local 10.1.0.1/24\nbrctl addif br0 eth1\n";
  for (char product : {'\0', '\1', '\2', '\3'}) {
    EXPECT_EQ(RunEntry(Files(product, {script, second, "domain=a/b\ndhcp-range=eth0,10.0.0.50,10.0.0.60,12h\n",
                                  "nameserver 10.0.0.53\n", "127.0.0.1 localhost\n10.0.0.5 host\n", "gw$(id)\n",
                                  "SERIALIF_LOCAL_IP=\"`reboot`\"\nIF_NUMBER=\"2\"\n"})),
              0);
  }
}

TEST(NetworkFuzzEntries, SerialValuesKeepTheirCommentsOnly) {
  // Six empty parts keep the serial text in seventh place, as in the test above.
  for (char product : {'\0', '\1'})
    EXPECT_EQ(RunEntry(Files(product, {"", "", "", "", "", "",
                                       "SERIALIF_LOCAL_IP=\"10.0.0.1\" # office\nSERIALIF_REMOTE_IP=10.0.0.2 ;reboot\n"
                                       "IF_NUMBER=0\n"})),
              0);
}

TEST(NetworkFuzzEntries, ArbitraryBytes) {
  // The fixed seed repeats the same inputs on every run, so a reported round can be reproduced.
  std::mt19937 rng(20);
  using namespace std::string_literals;
  // The s suffix keeps the embedded NUL and the digits after it.
  const std::string alphabet = "ip address add dev local link set brctl addif route via eth0 br0 .:/#\\\n\0 1234567890"s;
  for (int round = 0; round < 300; ++round) {
    std::string input(1, static_cast<char>(rng() % 4));
    const std::size_t len = rng() % 400;
    for (std::size_t i = 0; i < len; ++i)
      input += round % 3 == 0 ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
    EXPECT_EQ(RunEntry(input), 0) << round;
  }
}

}  // namespace
}  // namespace gw

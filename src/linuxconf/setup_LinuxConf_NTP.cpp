#include "setup_LinuxConf_NTP.h"

#include <algorithm>

#include "gw_text.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_NetValues.h"

namespace gw {

void ParseKeyValueLines(std::string_view text, TStrings& list, std::string_view separator) {
  list.clear();
  const std::string t = Trim(text);
  const std::string broken = separator.empty() ? t : StringReplaceAll(t, separator, "\n");
  TStrings words;
  for (const std::string& w : SplitLines(broken))
    if (!Trim(w).empty()) words.push_back(w);
  for (std::size_t i = 0; i + 1 < words.size(); ++i) list.push_back(words[i] + "=" + words[i + 1]);
}

std::string WordAfterKey(std::string_view text, std::string_view key, std::string_view separator) {
  TStrings list;
  ParseKeyValueLines(text, list, separator);
  return KeyLineValue(list, key, '=');
}

namespace {

const char* const kGPSFileKeys[] = {"GPSENABLED", "PORT"};

// default/ntpd is read by the shell: a value may not end its quotes or expand anything,
// and no value may add a line to either file.
bool IsNTPValue(std::string_view v) {
  for (char c : v)
    if (static_cast<unsigned char>(c) < ' ' || c == '\x7F' || c == '"' || c == '\'' || c == '`' || c == '$' ||
        c == '\\')
      return false;
  return true;
}

const char* const kNTPRefusal = "holds a line break, a quote or a character the shell would expand";

void CheckNTPValue(std::string_view what, std::string_view v) {
  if (!IsNTPValue(v)) throw ENTPValueError("NTP " + std::string(what) + " \"" + std::string(v) + "\" " + kNTPRefusal);
}

// The words of an ntp.conf line as ntpd splits them (blanks and tabs), joined by single
// blanks; empty for a blank line.
std::string NTPWords(std::string_view line) {
  TStrings words;
  std::string w;
  for (char c : line) {
    if (c == ' ' || c == '\t' || c == '\r') {
      if (!w.empty()) words.push_back(std::move(w));
      w.clear();
    } else {
      w += c;
    }
  }
  if (!w.empty()) words.push_back(std::move(w));
  return JoinStrings(words, " ");
}

// The lines fromNTP writes whatever the model holds.
bool IsGeneratedNTPLine(std::string_view l) {
  for (const char* g : {"restrict -4 default nomodify nopeer noquery notrap",
                        "restrict -6 default nomodify nopeer noquery notrap", "restrict 127.0.0.1", "restrict ::1",
                        "driftfile /etc/ntp.drift"})
    if (l == g) return true;
  // The reference clocks of the PTP instances.
  return l.starts_with("server 127.127.28.") || l.starts_with("fudge 127.127.28.");
}

// The clock address of a shared-memory reference clock line (gpsd's, or a PTP
// instance's); empty for any other line.
std::string SharedMemoryClock(std::string_view l) {
  for (std::string_view key : {"server ", "fudge "})
    if (l.starts_with(key) && l.substr(key.size()).starts_with("127.127.28.")) {
      const std::string_view rest = l.substr(key.size());
      return std::string(rest.substr(0, rest.find(' ')));
    }
  return {};
}

// A reference clock line in the form a PTP instance writes it (read back by that
// instance, not kept).
bool IsPTPClockLine(std::string_view l) {
  const std::string a = SharedMemoryClock(l);
  if (a.empty()) return false;
  const std::string unit = a.substr(std::string_view("127.127.28.").size());
  if (l == "server " + a + " minpoll 3 maxpoll 4 mode 1") return true;
  const std::string fudge = "fudge " + a + " refid PTP" + unit + " stratum ";
  return l.starts_with(fudge) && IsValidDecimalText(l.substr(fudge.size()));
}

bool IsC4GPSKind(TForm_SetupVer kind) {
  return kind == svVU6e || kind == svQBMC || kind == svQBM || kind == svVUV || kind == svHLG;
}

}  // namespace

bool TLinuxConf::NTPLocalService() const {
  return ntp()->server_enabled || ntp()->client_enabled || (ZXTData() && ZXTData()->GetGPSEnabled() == 1);
}

void TLinuxConf::fromNTP() {
  const TLinuxConf_NTP& n = *ntp();
  const bool local = NTPLocalService();
  for (const std::string& l : n.clientlist) CheckNTPValue("server line", l);
  CheckNTPValue("ntpdate options", n.ntpdate_opts);
  TStrings c{"# /etc/ntp.conf, configuration for ntpd",
             "",
             "# Basic config from https://www.team-cymru.com/secure-ntp-template",
             "# by default act only as a basic NTP client",
             "restrict -4 default nomodify nopeer noquery notrap",
             "restrict -6 default nomodify nopeer noquery notrap",
             "# allow NTP messages from the loopback address, useful for debugging",
             "restrict 127.0.0.1",
             "restrict ::1",
             ""};
  if (local) {
    c.push_back("# Provide services from local clock to LAN");
    c.push_back("server 127.127.1.0");
    c.push_back("fudge 127.127.1.0 stratum " + std::to_string(n.localStratum));
    c.emplace_back();
  }
  if (!n.clientlist.empty()) {
    c.push_back("# Sync with server");
    for (const std::string& l : n.clientlist) c.push_back(l);
    c.emplace_back();
  }
  TStrings ptp;
  for (const auto& p : *PTPList()) p->ptp4l().ToNTP(ptp);
  // A reference clock a PTP instance writes is that instance's; another (gpsd's) is kept.
  TStrings ptpClocks;
  for (const std::string& l : ptp)
    if (const std::string a = SharedMemoryClock(NTPWords(l)); !a.empty()) ptpClocks.push_back(a);
  // The blank line closes the kept lines only where one was written, so that the file
  // reads back to the same text.
  bool kept = false;
  for (const std::string& l : n.keptlines) {
    const std::string a = SharedMemoryClock(l);
    if (IsSingleLineText(l) && (a.empty() || std::find(ptpClocks.begin(), ptpClocks.end(), a) == ptpClocks.end())) {
      c.push_back(l);
      kept = true;
    }
  }
  if (kept) c.emplace_back();
  c.insert(c.end(), ptp.begin(), ptp.end());
  if (PTPList()->Count() > 0) c.emplace_back();
  c.push_back("driftfile /etc/ntp.drift");
  file_ntp_conf->Setdata(c);

  TStrings d = file_ntpd->data();
  SetKeyLineValue(d, "NTPSERVERS", "\"\"");
  if (n.client_enabled) {
    if (!n.clientlist.empty()) {
      TStrings hosts;
      for (const std::string& l : n.clientlist) {
        const TStrings w = SplitString(NTPWords(l), " ");
        if (w.size() >= 2) hosts.push_back(w[1]);
      }
      SetKeyLineValue(d, "NTPSERVERS", "\"" + JoinStrings(hosts, " ") + "\"");
    }
    SetKeyLineValue(d, "NTPDATE", "yes");
  } else {
    SetKeyLineValue(d, "NTPDATE", "no");
  }
  SetKeyLineValue(d, "NTPDATE_OPTS", "\"-t " + std::to_string(n.ntpdate_timeout) + n.ntpdate_opts + "\"");
  SetKeyLineValue(d, "NTPD", local ? "yes" : "no");
  file_ntpd->Setdata(d);
  network1()->toHostFile();
}

void TLinuxConf::toNTP() {
  TLinuxConf_NTP& n = *ntp();
  const TStrings& c = file_ntp_conf->data();
  // What fromNTP would refuse is left out, so that a hand-edited file never keeps the
  // configuration from being written.
  auto refused = [&](const TLinuxConfFile* file, const std::string& what, const std::string& v) {
    if (IsNTPValue(v)) return false;
    problem(file, what + " \"" + Trim(v) + "\" " + kNTPRefusal + "; it is left out");
    return true;
  };
  if (!c.empty()) {
    n.clientlist.clear();
    n.keptlines.clear();
    for (const std::string& raw : c) {
      // ntpd splits at blanks and tabs and takes "pool" as it takes "server".
      const std::string l = NTPWords(raw);
      if (l.empty() || l[0] == '#') continue;
      if (l.starts_with("server 127.127.1.")) {
        n.server_enabled = n.server_enabled || n.server_enabled_old;
      } else if ((l.starts_with("server ") || l.starts_with("pool ")) && !l.starts_with("server 127.127.28.")) {
        if (!refused(file_ntp_conf, "server line", l)) n.clientlist.push_back(l);
      } else if (!SharedMemoryClock(l).empty() && !IsPTPClockLine(l)) {
        if (!refused(file_ntp_conf, "reference clock line", l)) n.keptlines.push_back(l);
      } else if (l.starts_with("fudge 127.127.1.")) {
        n.localStratum = StrToIntDef(Trim(WordAfterKey(l, "stratum", " ")), 10);
      } else if (l.starts_with("driftfile ") && !IsGeneratedNTPLine(l)) {
        problem(file_ntp_conf, "\"" + l + "\" is replaced by \"driftfile /etc/ntp.drift\" when ntp.conf is written");
      } else if (!IsGeneratedNTPLine(l)) {
        n.keptlines.push_back(l);
      }
    }
    n.client_enabled = !n.clientlist.empty();
  }
  const TStrings& d = file_ntpd->data();
  std::string opts = KeyLineValue(d, "NTPDATE_OPTS", '=');
  if (d.empty() || opts.empty()) return;
  // The shell takes the quotes away, double or single.
  if (opts[0] == '"' || opts[0] == '\'') {
    const char q = opts[0];
    opts.erase(0, 1);
    if (!opts.empty() && opts.back() == q) opts.pop_back();
  }
  TStrings words;
  SplitQuotedWords(opts, words);
  n.ntpdate_opts.clear();
  n.ntpdate_timeout = 5;
  std::string rest;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] == "-t") {
      if (i + 1 < words.size()) n.ntpdate_timeout = StrToIntDef(words[++i], 5);
    } else {
      rest += " " + words[i];
    }
  }
  if (!refused(file_ntpd, "NTPDATE_OPTS", rest)) n.ntpdate_opts = rest;
}

void TLinuxConf::toGPSConf() {
  TStrings g = file_vanko_gps_conf->data();
  const TLinuxConfDocument* doc = ZXTData();
  if (doc && doc->GetGPSEnabled() == 1) {
    SetShellKey(g, kGPSFileKeys[0], "yes");
    const TGWGeneralGPSPort port = doc->GetGPSPort();
    const auto& names = IsC4GPSKind(doc->GetgwVersion2()) ? GPSPortNamesC4 : GPSPortNames;
    SetShellKey(g, kGPSFileKeys[1], std::string(names[port]));
  } else {
    SetShellKey(g, kGPSFileKeys[0], "no");
    SetShellKey(g, kGPSFileKeys[1], "");
  }
  file_vanko_gps_conf->data() = std::move(g);
}

}  // namespace gw

/*
 * Writes a configuration out as a tree of device files in a work folder and reads such a tree
 * back; TTarXzFileFormat packs and unpacks the archive around it. A save empties the folder,
 * writes the image, the CSV and XML copies and the Linux files, and notes them in
 * FSavedFilePathList, from which the digest list is made last. A load first settles which copy of
 * the configuration to read, then fills the Linux files and turns them into data with fromFiles.
 * FLoadedList and FNotLoadedList gather what was found on the way, and the closing reports depend
 * on them. FLastError holds the error when a call returns false, but may hold warnings when it
 * returns true.
 */
#include "setup_TarXzFormat.h"

#include <algorithm>
#include <map>
#include <set>
#include <filesystem>
#include <system_error>

#include "AppParamsConfig.h"
#include "gw_error.h"
#include "gw_text.h"
#include "iec61850_CSV_Loader.h"
#include "iec61850_dataList.h"
#include "setup_DateUtils.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Strings.h"
#include "setup_LinuxConf_Comtrade.h"
#include "setup_LinuxConf_IPSec.h"
#include "setup_LinuxConf_L2TP.h"
#include "setup_LinuxConf_Net.h"
#include "setup_LinuxConf_PTP.h"
#include "setup_LinuxConf_Py.h"
#include "setup_LinuxConf_SNMP.h"
#include "setup_LinuxConf_Serial.h"
#include "setup_LinuxConf_Terminal.h"
#include "setup_LinuxConf_VPN.h"
#include "setup_LinuxConf_WG.h"
#include "setup_LinuxConf_WS.h"
#include "setup_XMLFormatRegistry.h"
#include "setup_data.h"
#include "setup_data_port.h"
#include "setup_general.h"
#include "setup_fileFunctions.h"
#include "setup_generalConf.h"
#include "setup_productConfSettings.h"
#include "setup_saveHistoryData.h"

namespace gw {

namespace fs = std::filesystem;

namespace {

// Paths inside the tree are written with backslashes and without a leading separator. Slashed
// turns them for the disk and archiveName for the lists, so this one is looked for as
// "ZXT/zxt.info.txt" below the work folder and listed as "/ZXT/zxt.info.txt".
constexpr const char* kZxtInfo = "ZXT\\zxt.info.txt";
constexpr const char* kSetupCSV = "ZXT\\setup.csv";
constexpr const char* kSetupUTF8CSV = "ZXT\\setup.utf8.csv";
constexpr const char* kSetupBin = "usr\\local\\etc\\vanko\\gwSetup.bin";
constexpr const char* kSetupXML = "usr\\local\\etc\\vanko\\setup.xml";
constexpr const char* kHttpsClient = "etc\\protocol\\opc-ua\\https-client\\";
constexpr std::uint8_t kProtocolOPCUA = 34;
constexpr std::uint8_t kProtocolWebServer = 14;

std::string Slashed(std::string p) {
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

// The status is taken of the path itself, not of what it links to: a symbolic link counts as no
// file here, even when its target is one. A missing path gives false without throwing.
bool IsFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(path, ec));
}

// Unlike IsFile this follows a symbolic link, so a link to a folder counts as a folder.
bool IsDir(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool Unusable(const TProductConfSettings& p) { return p.baseForm() == svNone || p.baseForm() == svUnknown; }

// The value of the first "key=value" line of the key; empty when none.
std::string KeyValue(const TStrings& lines, std::string_view key) {
  // The line is cut at its first "=", so the value may hold more of them: "a = b=c" gives "b=c"
  // for the key "a". The key is compared with its case; lines without "=" are passed over.
  for (const std::string& l : lines) {
    const std::size_t eq = l.find('=');
    if (eq == std::string::npos) continue;
    if (Trim(l.substr(0, eq)) == key) return Trim(l.substr(eq + 1));
  }
  return {};
}

// Lower-cases only, with no check that the text is hexadecimal. Digests pass through it both when
// they are written and when they are compared, so the case of the digits never makes a difference
// there.
std::string Hex(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A failed write becomes an exception, which leaves saveTree at once; saveLinuxFiles then runs its
// closing steps and throws it on.
void WriteText(const std::string& path, const std::string& text, int mode = -1) {
  int err = 0;
  const TFileWriteResult r = WriteFileReplacing(path, text, &err, mode);
  if (r != fwOK) throw Error(WriteFailureText(path, r, err));
}

// Device-side text with CR LF line breaks (certificates of the OPC UA ports).
std::string CRLFText(const std::string& text) {
  // Each line gets its break, the last one too, whatever line ends the text came with. loadTree
  // puts the certificates together in the same form.
  std::string out;
  for (const std::string& l : SplitLines(text)) out += l + "\r\n";
  return out;
}

// The TCP/IP ports take prefix length and network of their interface.
void UpdatePortNetworks(TGWSetupData& doc) {
  if (!doc.product()->bsetupGroup_newLinuxConf()) return;
  TLinuxConf& linux = doc.LinuxConf();
  for (Port* p : *doc.PortList) {
    const std::uint8_t ct = p->connectionType();
    if ((ct != gw_pctTcpIP && ct != gw_pctTcpIPClient && ct != gw_pctTcpIPServer) || p->ifname.empty()) continue;
    if (linux.getEthIPAndMask(p->ifname).empty()) continue;
    const TIPv4_Network net = linux.getIFnet(p->ifname);
    if (net.Fs_ip == "0.0.0.0") continue;
    const std::int32_t prefix = IPv4MaskToPrefix(net.Fs_mask);
    // A negative prefix means that the mask gave none: the port's mask bits then stay as they are,
    // while its network is still set below.
    if (prefix >= 0) p->tcp_ipRef().SetMaskBits(static_cast<std::uint8_t>(prefix));
    p->tcp_ipRef().SetNetworkText(net.Fs_ip);
  }
}

// Which characters of the lines the encoding cannot hold: each once, with how many there
// are in all and the first line; empty when it holds them all.
std::string UnwritableText(const TStrings& lines, const TEncoding& enc) {
  // Remembers the verdict for each character, so that one occurring a thousand times is tried
  // against the encoding once.
  std::map<std::string, bool> seen;  // character -> the encoding holds it
  TStrings shown;
  std::size_t count = 0, firstLine = 0;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string& l = lines[n];
    for (std::size_t i = 0; i < l.size();) {
      const unsigned char c = static_cast<unsigned char>(l[i]);
      // The lead byte tells the length of a UTF-8 character: 0x41 gives 1, 0xC3 gives 2, 0xE2
      // gives 3 and 0xF0 gives 4. A stray continuation byte (0x80 to 0xBF) counts as 1 and is
      // stepped over untested, like ASCII.
      std::size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      // A character cut off at the end of the line must not carry the step past it.
      len = std::min(len, l.size() - i);
      if (len > 1) {
        const std::string ch = l.substr(i, len);
        auto it = seen.find(ch);
        if (it == seen.end()) {
          std::string bad;
          enc.EncodeChecked(ch, bad);
          it = seen.emplace(ch, bad.empty()).first;
          if (!it->second && shown.size() < 20) shown.push_back("\"" + ch + "\"");
        }
        // Every occurrence is counted, not each kind, and the old count of 0 marks the first,
        // whose line is kept counting from 1. The list of shown characters stops at 20 while the
        // count goes on.
        if (!it->second && count++ == 0) firstLine = n + 1;
      }
      i += len;
    }
  }
  if (count == 0) return {};
  // Counts the different characters that do not fit: with 25 of them 20 are shown and the text
  // goes on with "and 5 more".
  const std::size_t kinds = static_cast<std::size_t>(std::count_if(seen.begin(), seen.end(), [](const auto& e) { return !e.second; }));
  std::string text = std::to_string(count) + (count == 1 ? " character" : " characters") + " (" + JoinStrings(shown, ", ");
  if (kinds > shown.size()) text += " and " + std::to_string(kinds - shown.size()) + " more";
  text += ", the first on line " + std::to_string(firstLine) + ") cannot be written in the encoding \"" +
          EncodingToName(enc) + "\" and " + (count == 1 ? "is" : "are") + " written as \"?\"";
  return text;
}

// The rows read of setup.xml stand for the CSV's: every row of the CSV is among them (its id
// and date); an XML without its history gives fewer.
bool CoversHistory(const TFileSaveHistoryData& xmlRows, const TFileSaveHistoryData& csvRows) {
  // An XML without rows never covers, not even an empty CSV history. With 3 rows against the CSV's
  // 5 one is bound to be missing, so no search is needed; more rows than the CSV has are fine.
  if (xmlRows.Count() < csvRows.Count() || xmlRows.Count() == 0) return false;
  for (std::int32_t i = 0; i < csvRows.Count(); ++i) {
    const TFileSaveHistoryDataElem& c = csvRows.GetItem(i);
    std::int32_t at = 0;
    if (!xmlRows.binSearch(c.id, at) || xmlRows.GetItem(at).dt != c.dt) return false;
  }
  return true;
}

// A name that stays one file inside the folder it is joined to.
bool PlainFileName(const std::string& n) {
  // The backslash is refused along with the slash because openPath and savePath turn it into one:
  // "a\b" would end up as file b in a folder a.
  return !n.empty() && n != "." && n != ".." && n.find('/') == std::string::npos && n.find('\\') == std::string::npos;
}

}  // namespace

TTarXzFormat::TTarXzFormat()
    : FCSVLegacyEncoding(TEncoding::ANSI()),
      FCSVEncoding(TEncoding::UTF8()),
      file_md5sum(std::make_unique<TLinuxConfFile>("ZXT\\md5sum.txt", "")) {
  Ftypename = "tar.xz";
  FfileFormat = gw_fileTARXZ;
  TSettings& s = TSettings::Instance();
  SetTempFolders(s.TempSaveFolder(), s.TempOpenFolder());
}

TTarXzFormat::~TTarXzFormat() = default;

// The end slash is needed because openPath and savePath join by plain concatenation: "/work/save"
// becomes "/work/save/". An empty name stays empty rather than becoming "/", which would point at
// the root.
void TTarXzFormat::SetTempFolders(const std::string& saveFolder, const std::string& openFolder) {
  const auto ended = [](std::string f) {
    if (!f.empty() && f.back() != '/') f += '/';
    return f;
  };
  FTempSaveFolder = ended(saveFolder);
  FTempOpenFolder = ended(openFolder);
}

// Other types are ignored and the former choice stays. With the CSV chosen loadTree may still fall
// back to the image; with the image chosen the CSV is not read as the configuration.
void TTarXzFormat::SetbaseConfType(TGW_SaveType t) {
  if (t == gw_fileCSV || t == gw_fileBIN) FbaseConfType = t;
}

// "ZXT\setup.csv" gives "/ZXT/setup.csv"; a path that already starts with a slash does not get a
// second one. Lists, digests and messages are matched by this form, so names must pass through
// here before they are compared.
std::string TTarXzFormat::archiveName(const std::string& treePath) {
  std::string p = Slashed(treePath);
  if (p.empty() || p[0] != '/') p.insert(p.begin(), '/');
  return p;
}

std::string TTarXzFormat::openPath(const std::string& treePath) const { return FTempOpenFolder + Slashed(treePath); }
std::string TTarXzFormat::savePath(const std::string& treePath) const { return FTempSaveFolder + Slashed(treePath); }

// Takes the name in the archive and the file on disk. Nothing is read yet: writeMd5sum works out
// the digests at the end, when the files have their final contents.
void TTarXzFormat::record(const std::string& archive, const std::string& local) {
  FSavedFilePathList.emplace_back(archive, local);
}

// A null file is passed over, so callers may hand in members that are not set. The entry is made
// without asking whether a file came to be on disk; writeMd5sum leaves out those that did not.
void TTarXzFormat::saveTreeFile(TLinuxConfFile* file) {
  if (!file) return;
  file->SaveAsLinuxFileD(FTempSaveFolder, TEncoding::UTF8());
  record(file->LinuxPathN(), savePath(file->LinuxPath()));
}

// ---------------------------------------------------------------- saving

bool TTarXzFormat::saveLinuxFiles() {
  FLastError.clear();
  FWarnings.clear();
  if (!FZXTData) {
    FLastError = "no configuration to save";
    return false;
  }
  // DoBeforeSave is paired with DoFinishSave on every way out below, the exception included. An
  // exception is thrown on to the caller, whereas loadLinuxFiles turns one into FLastError.
  DoBeforeSave();
  progressReport().start();
  bool ok = false;
  try {
    ok = saveTree();
  } catch (...) {
    FSavedFilePathList.clear();
    DoFinishSave();
    throw;
  }
  FSavedFilePathList.clear();
  DoFinishSave();
  // The save succeeded but left something out: true is returned with the warnings in FLastError,
  // so a text there does not by itself mean failure.
  if (ok && !FWarnings.empty()) FLastError = FWarnings;
  return ok;
}

bool TTarXzFormat::saveTree() {
  TGWSetupData& doc = *FZXTData;
  // Must come before the deletion below: the folder is removed with all it holds, and with "/"
  // that would be the root of the file system.
  if (FTempSaveFolder.empty() || FTempSaveFolder == "/") {
    FLastError = "no save work folder is configured";
    return false;
  }
  // Starts from an empty folder because everything found in it at the end goes into the archive; a
  // file left by an earlier save would be packed as well.
  if (IsDir(FTempSaveFolder)) DeleteDirectoryTree(FTempSaveFolder);
  if (!ForceDirectory(FTempSaveFolder)) {
    FLastError = "Cannot make the work folder \"" + FTempSaveFolder + "\"";
    return false;
  }
  TLinuxConf& lc = doc.LinuxConf();
  lc.useUTF8 = 1;
  FSavedFilePathList.clear();
  doc.updateComtradeFromPorts();
  if (TSettings::Instance().cmd().regenerateAll())
    lc.toFiles();
  else
    lc.genFileZXT();
  saveTreeFile(lc.file_zxt_info_txt);
  saveTreeFile(lc.file_zxt_conf_txt);

  // Client certificates of the OPC UA ports; the folder is there even when empty.
  ForceDirectory(savePath(kHttpsClient));
  // The port's place in the list is part of the file name: the port at index 3 gives
  // "prot_3_0.crt" and "prot_3_0.key". loadTree builds the same names to hand the files back to
  // their ports, so both sides must change together.
  for (std::int32_t i = 0; i < doc.PortCount(); ++i) {
    const Port* p = (*doc.PortList)[i];
    if (p->protocol() != kProtocolOPCUA) continue;
    const std::string base = std::string(kHttpsClient) + "prot_" + std::to_string(i) + "_0.";
    if (!p->httpcrt.empty()) {
      WriteText(savePath(base + "crt"), CRLFText(p->httpcrt));
      record(archiveName(base + "crt"), savePath(base + "crt"));
    }
    if (!p->httpkey.empty()) {
      // A private key: its owner's only, as the other secret files of the tree.
      WriteText(savePath(base + "key"), CRLFText(p->httpkey), 0600);
      record(archiveName(base + "key"), savePath(base + "key"));
    }
  }
  ForceDirectory(savePath("usr\\local\\etc\\vanko\\"));

  // One XML document for the BIN image's XML part and setup.xml.
  const TXMLFormatRegistration& xml = XMLFormatRegistration();
  // All four functions have to be registered, since the steps below call them without asking
  // again. Otherwise the save goes on without setup.xml.
  const bool haveXML = FKalvexXML && xml.beginGenOnce && xml.endGenOnce && xml.saveFile && xml.createXml;
  // Ends the generation on an early return or an exception. The normal course ends it by hand
  // further down and sets f to null, so that endGenOnce is not called twice.
  struct TGenBracket {
    TFileFormat* f;
    const TXMLFormatRegistration& r;
    ~TGenBracket() {
      if (f) r.endGenOnce(*f);
    }
  } bracket{haveXML ? FKalvexXML : nullptr, xml};
  if (haveXML) {
    xml.beginGenOnce(*FKalvexXML);
    xml.createXml(*FKalvexXML);
  }
  // The archive's CSV files keep the names and characters the image cannot hold.
  struct TQuietBin {
    // Keeps the image format's former setting and puts it back however the function is left; the
    // format object outlives this save and others may rely on the setting.
    TBINFormat* b;
    bool was;
    ~TQuietBin() {
      if (b) b->NameWhatIsLeftOut = was;
    }
  } quiet{FbinFormat, FbinFormat && FbinFormat->NameWhatIsLeftOut};
  if (FbinFormat) FbinFormat->NameWhatIsLeftOut = false;
  // The image is the one configuration copy that must be written: without an image format the save
  // fails, while the CSV and XML copies are skipped when their formats are missing.
  if (!FbinFormat || !FbinFormat->BinaryFileWrite(savePath(kSetupBin), 4, true)) {
    FLastError = "Cannot write gwSetup.bin";
    if (FbinFormat && !FbinFormat->LastError().empty()) FLastError += ": " + FbinFormat->LastError();
    return false;
  }
  record(archiveName(kSetupBin), savePath(kSetupBin));
  if (FcsvFormat) {
    ForceDirectory(savePath("ZXT\\"));
    // loadTree takes a CSV only from confFileVer 37 upward; a lower number here would make it turn
    // to the image instead.
    FcsvFormat->generateCSV(true, 37);
    // The ANSI copy names what it cannot hold as a file of the archive, every character
    // once, instead of the first one on a line of a file the user does not see.
    const TOnNotify before = FcsvFormat->OnCSVNotify();
    // Drops the single-line encoding warnings and hands everything else to the former handler.
    // They are known by their wording, so a change to that text in the CSV format has to be
    // followed here.
    FcsvFormat->SetOnCSVNotify([&](TCSVFormat* sender, std::int32_t typ, const std::string& m1,
                                   const std::string& m2, std::int32_t& ret) {
      if (typ == csvnWarning && m1.starts_with("Line ") && m1.find("cannot be written in the encoding") != std::string::npos)
        return;
      if (before) before(sender, typ, m1, m2, ret);
    });
    // Checked on the generated lines, so it must come after generateCSV and use the very encoding
    // the next line saves with.
    const std::string unwritable = UnwritableText(FcsvFormat->CSVStringList(), FCSVLegacyEncoding);
    const bool ansiOK = FcsvFormat->FileSaveEx(savePath(kSetupCSV), &FCSVLegacyEncoding, false);
    // The former handler goes back before the summary is given, which is then passed straight to
    // it. With no handler set there is nobody to tell and the summary is dropped.
    FcsvFormat->SetOnCSVNotify(before);
    if (!unwritable.empty() && before) {
      std::int32_t ret = 0;
      before(FcsvFormat, csvnWarning,
             archiveName(kSetupCSV) + ": " + unwritable + "; " + archiveName(kSetupUTF8CSV) + " holds them", "", ret);
    }
    // The UTF-8 file is not tried once the ANSI one has failed. Characters replaced by "?" are
    // reported above as a warning and are not themselves tested here.
    if (!ansiOK ||
        !FcsvFormat->FileSaveEx(savePath(kSetupUTF8CSV), &FCSVEncoding, false)) {
      FLastError = "Cannot write the setup CSV files";
      return false;
    }
    record(archiveName(kSetupCSV), savePath(kSetupCSV));
    record(archiveName(kSetupUTF8CSV), savePath(kSetupUTF8CSV));
  }
  if (haveXML) {
    xml.saveFile(*FKalvexXML, savePath(kSetupXML), false);
    record(archiveName(kSetupXML), savePath(kSetupXML));
  }
  if (bracket.f) {
    xml.endGenOnce(*bracket.f);
    bracket.f = nullptr;
  }

  save61850Files();

  // The device files in the devices' order.
  saveTreeFile(lc.functionsPy()->file_functions_py);
  TLinuxConf_Network1& net = *lc.network1();
  for (TLinuxConfFile* f : {net.file_dns_conf, net.file_hostname, net.file_resolv_conf, net.file_hosts,
                            lc.file_sshd_config, lc.file_ssh_config, lc.file_ssh_auth_keys, lc.file_TZ,
                            lc.file_ntp_conf, lc.file_ntpd})
    saveTreeFile(f);
  for (TLinuxConfFile* f : *net.file_network_eth()) saveTreeFile(f);
  TLinuxConf_PTP_List& ptp = *lc.PTPList();
  for (const auto& item : ptp) saveTreeFile(item->file());
  TLinuxConf_Manual_PTP& manual = ptp.manualPTP();
  for (TLinuxConfFile* f : {manual.file_manual_ptp4l, manual.file_manual_phc2sys, manual.file_manual_cliopt,
                            lc.file_log_conf_xml, lc.file_syslogd, lc.snmp()->file_snmpd_conf,
                            lc.snmp()->file_snmpd, lc.file_vanko_gps_conf, lc.file_vanko_pwr_conf,
                            lc.file_log_guard_conf, lc.file_S39iptables, lc.file_gwpinger_conf, lc.file_update_conf})
    saveTreeFile(f);
  TLinuxConf_Comtrade& ct = *lc.comtrade();
  for (TLinuxConfFile* f : {ct.settings()->conf(), ct.servers()->conf(), ct.providers()->conf(), ct.comtrade_id(),
                            lc.file_crontab, lc.file_sim1_chat, lc.file_sim2_chat, lc.file_VMX53_sim1_chat,
                            lc.file_VMX53_sim2_chat, lc.file_sim1_conf, lc.file_sim2_conf})
    saveTreeFile(f);
  // Server certificates that are not valid are left out with their keys, so the archive does not
  // get one without the other.
  for (const auto& ssl : lc.file_WebServer_SSL_list()) {
    if (!ssl->isValid()) continue;
    saveTreeFile(ssl->cert());
    saveTreeFile(ssl->key());
  }
  for (const auto& web : lc.file_WebServerFiles_list()) {
    if (web->port() <= 0) continue;
    if (web->tmpBase().empty()) web->SettmpBase(FTempOpenFolder);
    if (!IsDir(web->dir())) continue;
    // Returns one line for each file, in the form archive name, "=", local path. The line is cut
    // at the first "=", so the local path may contain one but the archive name may not; lines
    // without "=" are passed over.
    const std::string lines = web->SaveToDir2(FTempSaveFolder);
    for (const std::string& l : SplitLines(lines)) {
      const std::size_t eq = l.find('=');
      if (eq == std::string::npos) continue;
      record(l.substr(0, eq), l.substr(eq + 1));
    }
  }
  for (int i = 0; i < net.sx().Count(); ++i) saveTreeFile(net.sx().Items(i)->Getconf());
  for (const auto& t : *lc.terminals()) saveTreeFile(t->Getconf());
  for (const auto& v : lc.VPNList()) {
    if (!v->isValid()) continue;
    for (TLinuxConfFile* f : {v->conf(), v->ca(), v->cert(), v->key(), v->tlskey()}) saveTreeFile(f);
  }
  TLinuxConf_L2TP& l2tp = *lc.l2tp();
  // The L2TP files go in when there is at least one client entry or the server is enabled, the
  // server's own options file only in the latter case.
  if (l2tp.laclnsList().Count() > 0 || l2tp.lns().enabled) {
    for (TLinuxConfFile* f : {l2tp.file_xl2tpd_conf, l2tp.file_chap_secrets, l2tp.file_dialer_conf,
                              l2tp.file_l2tp_secrets, l2tp.file_l2tp_ipup, l2tp.file_l2tp_ipdown})
      saveTreeFile(f);
    if (l2tp.lns().enabled) saveTreeFile(l2tp.lns().file_pppx_options);
    for (int i = 0; i < l2tp.laclnsList().Count(); ++i)
      if (const TLinuxConf_L2TP_LAC* lac = l2tp.laclnsList().GetLACLNSObjects(i)) saveTreeFile(lac->file_pppX_options);
  }
  TLinuxConf_IPsec_strongSwan& ipsec = *lc.ipsec();
  // These files serve L2TP over IPsec as well as IPsec by itself, so either switch brings them in.
  // The three strongSwan files below are saved without a condition.
  if (l2tp.ipsec_enabled() || ipsec.ipsec_enabled())
    for (TLinuxConfFile* f : {ipsec.file_racoon_conf, ipsec.file_psk_txt, ipsec.file_ipsec_ipup,
                              ipsec.file_ipsec_ipdown, ipsec.file_ipsec_tools_conf})
      saveTreeFile(f);
  for (TLinuxConfFile* f : {ipsec.file_ipsec_conf, ipsec.file_ipsec_secrets, ipsec.file_swanctl_conf}) saveTreeFile(f);
  for (const auto& w : lc.wg()->List())
    if (w->enabled()) saveTreeFile(w.get());
  for (TLinuxConfFile* f : {lc.file_ppp_cdma_chat, lc.file_ppp_options, lc.file_ppp_chap_secrets_cdma, lc.file_check})
    saveTreeFile(f);

  // Has to follow the last saveTreeFile: a file written or changed after it would be missing from
  // the digests or no longer match them. The list does not contain its own digest.
  writeMd5sum();
  // The work folder is private, the folders of the tree are the device's: they go into the
  // archive as the device keeps them.
  std::error_code ec;
  // The walk starts below the work folder, so that folder itself keeps its rights. Files are not
  // touched either, and a key written with mode 0600 stays readable by its owner alone.
  for (auto it = fs::recursive_directory_iterator(FTempSaveFolder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_directory(ec) && !it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms(0755), fs::perm_options::replace, ec);
  FSavedFilePathList.clear();
  progressReport().done();
  return true;
}

// Goes through the list twice, first for the SCL files and then for their caches. A file that
// cannot be taken along becomes a warning and does not fail the save; its cache is still written
// if the name is plain.
void TTarXzFormat::save61850Files() {
  TGWSetupData& doc = *FZXTData;
  T61850DataList& list = *doc.iec61850List;
  if (list.Count() == 0) return;
  const std::string sclDir = "ZXT\\files\\61850\\";
  const std::string cacheDir = "ZXT\\files\\61850Cache\\";
  ForceDirectory(savePath(sclDir));
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    const T61850Data& d = *list.Items(i);
    const std::string name = d.FileNameOnly();
    if (!PlainFileName(name)) {
      FWarnings += (FWarnings.empty() ? "" : "\n") + std::string("SCL file \"") + d.FileName() +
                   "\" is not taken into the archive: its name is no plain file name";
      continue;
    }
    const std::string inOpen = openPath(sclDir + name);
    // Data that came from a cache belongs to an opened archive, so the copy unpacked with it is
    // looked for first; otherwise the recorded path goes first. The search stops at the first file
    // that exists, and the digest is compared for that one.
    std::vector<std::string> sources =
        d.fromCache() ? std::vector<std::string>{inOpen, d.FileName()} : std::vector<std::string>{d.FileName(), inOpen};
    std::string source;
    std::error_code fe;
    for (const std::string& s : sources)
      if (!s.empty() && fs::is_regular_file(s, fe)) {
        source = s;
        break;
      }
    // The recorded name comes from the configuration: only the file that was parsed (its
    // digest) is copied, never whatever else the name points at.
    std::string why = source.empty() ? "it was not found" : "";
    // Data without a digest cannot be matched to any file, so its source is not copied either.
    if (!source.empty() && (d.md5sum().empty() || CompareText(FileMD5Hex(source), d.md5sum()) != 0)) {
      source.clear();
      why = "the file found there is not the one that was read";
    }
    const std::string target = savePath(sclDir + name);
    std::error_code ec;
    // The target exists already when two entries share a file name. The second is then neither
    // copied nor recorded again, and the test below keeps quiet about it unless its own source was
    // missing or refused.
    if (source.empty() || fs::exists(target, ec) || !fs::copy_file(source, target, ec) || ec) {
      if (!fs::exists(target, ec) || source.empty())
        FWarnings += (FWarnings.empty() ? "" : "\n") + std::string("SCL file \"") + d.FileName() +
                     "\" is not in the archive: " + (why.empty() ? "it could not be copied" : why);
      continue;
    }
    record("/ZXT/files/61850/" + name, target);
  }
  ForceDirectory(savePath(cacheDir));
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    const T61850Data& d = *list.Items(i);
    const std::string name = d.FileNameOnly();
    // No warning here, as the first pass has already named this entry.
    if (!PlainFileName(name)) continue;
    const std::string rel = cacheDir + name + ".cache.csv";
    const std::string target = savePath(rel);
    std::error_code ec;
    // The cache that was unpacked is passed on as it is when the data came from it; otherwise one
    // is made anew from the data. For "a.scd" the name is "a.scd.cache.csv".
    if (d.fromCache() && IsFile(openPath(rel))) {
      fs::copy_file(openPath(rel), target, fs::copy_options::overwrite_existing, ec);
    } else {
      T61850CSV csv;
      csv.Save(target, d);
    }
    record("/ZXT/files/61850Cache/" + name + ".cache.csv", target);
  }
}

void TTarXzFormat::writeMd5sum() {
  // Sorted by archive name, so that the order of the lines does not depend on the order in which
  // the files were written.
  std::stable_sort(FSavedFilePathList.begin(), FSavedFilePathList.end(),
                   [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
  TStrings lines;
  for (const auto& [archive, local] : FSavedFilePathList) {
    if (!IsFile(local)) continue;
    // Gives the digest, two spaces, ".." and the rooted name, for example "../ZXT/setup.csv",
    // which holds as seen from the ZXT folder where the list lies. reportPassedOver takes these
    // lines apart by position, so the form must not change on one side alone.
    lines.push_back(Hex(FileMD5Hex(local)) + "  .." + archive);
  }
  file_md5sum->Setdata(lines);
  file_md5sum->SetlinuxFormat(true);
  file_md5sum->SaveAsLinuxFileD(FTempSaveFolder, TEncoding::UTF8());
}

// ---------------------------------------------------------------- loading

void TTarXzFormat::startLists() {
  // Both lists begin with the time of the load, so the first entry is not a file name and an
  // otherwise empty list still has one line.
  FLoadedList.clear();
  FNotLoadedList.clear();
  const std::string when = DateTimeToISOText(NowLocalDateTime());
  FLoadedList.push_back(when);
  FNotLoadedList.push_back(when);
}

// The result lands in one of the two lists under the archive name. A file that exists but fails to
// load is thus not in FLoadedList, and reportUnreadFiles will name it. Reading again adds the name
// again, which does no harm there.
bool TTarXzFormat::loadTreeFile(TLinuxConfFile* file) {
  if (!file) return false;
  const bool ok = file->LoadAsLinuxFileD(FTempOpenFolder, FLoadEncoding);
  (ok ? FLoadedList : FNotLoadedList).push_back(file->LinuxPathN());
  return ok;
}

void TTarXzFormat::chooseLoadEncoding() {
  // Without an encoding set, loadTreeFile passes on an empty one. The info file has to be read
  // that way first, because it is the file that tells which encoding the others have.
  FLoadEncoding.reset();
  if (!FZXTData) return;
  try {
    TLinuxConfFile* info = FZXTData->LinuxConf().file_zxt_info_txt;
    if (!loadTreeFile(info)) return;
    std::int64_t utf8 = 0;
    // A "utf8" above 0 settles it. Otherwise, if the info file has no byte order mark, the
    // encoding found in the ANSI setup.csv is taken for the whole tree.
    if (TryStrToInt64(KeyValue(info->data(), "utf8"), utf8) && utf8 > 0) {
      FLoadEncoding = TEncoding::UTF8();
    } else if (!FileHasBOM(openPath(kZxtInfo)) && IsFile(openPath(kSetupCSV))) {
      FLoadEncoding = DetectFileEncoding(openPath(kSetupCSV));
    }
    // The info file is read a second time, now with the encoding it led to. An exception anywhere
    // here is swallowed: the load goes on with whatever encoding had been set by then.
    if (FLoadEncoding) loadTreeFile(info);
  } catch (const std::exception&) {
  }
}

bool TTarXzFormat::readSetupCSV() {
  if (!FcsvFormat) return false;
  // The UTF-8 copy comes first as it holds every character; the ANSI one is used when that is
  // absent. The first file present decides, and both names count as not loaded only when neither
  // is there.
  for (const char* p : {kSetupUTF8CSV, kSetupCSV}) {
    if (!IsFile(openPath(p))) continue;
    FcsvFormat->DetectEncoding(openPath(p));
    FLoadedList.push_back(archiveName(p));
    return true;
  }
  FNotLoadedList.push_back(archiveName(kSetupUTF8CSV));
  FNotLoadedList.push_back(archiveName(kSetupCSV));
  return false;
}

// A missing file is an ordinary false, but one that exists and cannot be read throws and so ends
// the whole load instead of falling back to the image.
bool TTarXzFormat::readSetupXML(std::string& text) {
  if (!IsFile(openPath(kSetupXML))) {
    FNotLoadedList.push_back(archiveName(kSetupXML));
    return false;
  }
  int err = 0;
  const TFileReadResult r = ReadFileBytes(openPath(kSetupXML), text, &err, kMaxFileReadBytes, true);
  if (r != frOK) throw Error("Cannot read \"" + openPath(kSetupXML) + "\": " + FileReadFailureText(r, err));
  // Strips the three bytes of a UTF-8 byte order mark, so that the text handed on begins with the
  // XML itself.
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  FLoadedList.push_back(archiveName(kSetupXML));
  return true;
}

std::string TTarXzFormat::noConfigurationText() const {
  return "the archive holds no readable configuration (" + archiveName(kSetupUTF8CSV) + " or " +
         archiveName(kSetupCSV) + " with " + archiveName(kSetupXML) + ", or " + archiveName(kSetupBin) + ")";
}

bool TTarXzFormat::loadLinuxFiles() {
  FLastError.clear();
  DoBeforeLoad();
  progressReport().start();
  if (!FZXTData) {
    FLastError = "no configuration to load into";
    // Raised just around DoFinishLoad, to tell those who hear of the end of the load that the open
    // configuration was not changed. It must be lowered again, or the next load would carry it
    // along.
    FDocumentUntouched = true;
    DoFinishLoad();
    FDocumentUntouched = false;
    return false;
  }
  bool ok = false;
  try {
    // A tree without any configuration to read is refused before the open one is emptied.
    const bool csv = IsFile(openPath(kSetupUTF8CSV)) || IsFile(openPath(kSetupCSV));
    // The image alone is enough. Without it the CSV has to be the chosen source, and one of the
    // two CSV files and setup.xml must both be present, which is the pair loadTree asks for.
    if (!IsFile(openPath(kSetupBin)) && !(FbaseConfType == gw_fileCSV && csv && IsFile(openPath(kSetupXML)))) {
      startLists();
      if (IsDir(FTempOpenFolder))
        for (const char* p : {kSetupUTF8CSV, kSetupCSV, kSetupXML, kSetupBin})
          if (!IsFile(openPath(p))) FNotLoadedList.push_back(archiveName(p));
      FLastError = IsDir(FTempOpenFolder) ? noConfigurationText()
                                          : "the unpacked archive folder \"" + FTempOpenFolder + "\" does not exist";
      FDocumentUntouched = true;
      DoFinishLoad();
      FDocumentUntouched = false;
      return false;
    }
    // The point of no return: the open configuration is emptied here, so failures from now on are
    // reported without FDocumentUntouched.
    FZXTData->ResetArrays();
    ok = loadTree();
  } catch (const std::exception& e) {
    FLastError = e.what();
    ok = false;
  }
  DoFinishLoad();
  return ok;
}

bool TTarXzFormat::loadTree() {
  TGWSetupData& doc = *FZXTData;
  startLists();
  if (!IsDir(FTempOpenFolder)) {
    FLastError = "the unpacked archive folder \"" + FTempOpenFolder + "\" does not exist";
    return false;
  }
  chooseLoadEncoding();
  // The search folders have to point into the unpacked tree before the configuration is read, and
  // those of an earlier load must go, or SCL files of another archive could be found.
  doc.iec61850List->clearSearchFolderList();
  for (const char* f : {"ZXT/files/", "ZXT/files/61850/", "ZXT/files/61850Cache/"})
    doc.iec61850List->addSearchFolder(FTempOpenFolder + f);

  enum { fromNone, fromCSV, fromBIN } from = fromNone;
  bool xmlApplied = false;
  const TXMLFormatRegistration& xml = XMLFormatRegistration();
  if (FbaseConfType == gw_fileCSV && FcsvFormat) {
    std::string xmlText;
    const bool haveCSV = readSetupCSV();
    const bool haveXML = readSetupXML(xmlText);
    // LoadInfoStl must run before confFileVer, which speaks of the lines just examined. If a part
    // is missing or the version is below 37, nothing has been loaded yet and the image gets its
    // turn; a failure of loadCSVConf after that is an error instead.
    if (haveCSV && haveXML && FcsvFormat->LoadInfoStl(FcsvFormat->CSVStringList()) &&
        FcsvFormat->confFileVer() >= 37) {
      if (!FcsvFormat->loadCSVConf(FcsvFormat->CSVStringList()))
        throw Error("\"" + archiveName(kSetupCSV) + "\" could not be read");
      if (!Trim(xmlText).empty() && FKalvexXML && xml.updateFromText) {
        // The archive's CSV is written in the lowest version that holds the configuration:
        // its history may lack rows (none before version 38) or columns (the platform).
        // setup.xml of the same save holds every row whole, and it is read only into an
        // empty history.
        TFileSaveHistoryData csvRows;
        // The CSV's rows are set aside because the history must be emptied for the XML. If the XML
        // then lacks one of them, say by giving 3 rows where the CSV had 5, the saved rows go back
        // in.
        csvRows.CopyData(*doc.saveHistory);
        doc.saveHistory->ClearAndFree();
        xml.updateFromText(*FKalvexXML, xmlText);
        if (!CoversHistory(*doc.saveHistory, csvRows)) doc.saveHistory->CopyData(csvRows);
        xmlApplied = true;
      } else if (FKalvexXML && xml.clear) {
        xml.clear(*FKalvexXML);
      }
      from = fromCSV;
    }
  }
  // Reached when the image was chosen and also when the CSV was not usable. A failed read leaves
  // from at fromNone, which ends the load below.
  if (from == fromNone && FbinFormat) {
    if (IsFile(openPath(kSetupBin))) {
      if (FbinFormat->BinaryFileRead(openPath(kSetupBin))) {
        from = fromBIN;
        FLoadedList.push_back(archiveName(kSetupBin));
      } else {
        FNotLoadedList.push_back(archiveName(kSetupBin));
      }
    } else {
      FNotLoadedList.push_back(archiveName(kSetupBin));
    }
  }
  if (from == fromNone) {
    // Neither the CSV nor the image could be read: an archive without its configuration
    // is refused instead of silently giving the product's defaults.
    FLastError = noConfigurationText();
    if (FbinFormat && !FbinFormat->LastError().empty()) FLastError += ": " + FbinFormat->LastError();
    return false;
  }

  reportPassedOver(from == fromCSV);

  TLinuxConf& lc = doc.LinuxConf();
  chooseLoadEncoding();
  loadTreeFile(lc.file_zxt_conf_txt);
  // The product code in zxt.conf.txt has the first say. If it names no known product, the code
  // comes from the copy of the configuration that was read, and after the CSV from setup.xml as
  // well, if that was applied.
  saveType().SetCode(KeyValue(lc.file_zxt_conf_txt->data(), "SetupDevice"));
  if (Unusable(saveType())) {
    if (from == fromBIN && FbinFormat) {
      saveType().SetCode(FbinFormat->saveType().code());
    } else if (from == fromCSV) {
      saveType().SetCode(FcsvFormat->saveType().code());
      if (xmlApplied && Unusable(saveType()) && FKalvexXML) saveType().SetCode(FKalvexXML->saveType().code());
    }
  }

  TLinuxConf_Network1& net = *lc.network1();
  for (TLinuxConfFile* f : {net.file_dns_conf, net.file_hostname, net.file_resolv_conf, net.file_hosts,
                            lc.file_sshd_config, lc.file_ssh_config, lc.file_ssh_auth_keys, lc.file_TZ})
    loadTreeFile(f);
  for (TLinuxConfFile* f : *net.file_network_eth()) loadTreeFile(f);

  TLinuxConf_PTP_List& ptp = *lc.PTPList();
  while (ptp.Count() > 0) ptp.Delete(0);
  // Instances are probed by number and gaps are allowed: with files 0 and 2 both are read. The
  // list was emptied before, so that none of the former configuration's instances remain.
  for (int n = 0; n < TLinuxConf_PTP_List::MaxInstances; ++n) {
    const std::string rel = "etc\\ptp4l.d\\ptp4l." + std::to_string(n) + ".cfg";
    if (!IsFile(openPath(rel))) continue;
    TLinuxConf_PTP* item = ptp.AddPTP(std::to_string(n));
    if (!item) continue;
    loadTreeFile(item->conf());
    item->toData();
  }
  TLinuxConf_Manual_PTP& manual = ptp.manualPTP();
  for (TLinuxConfFile* f : {manual.file_manual_ptp4l, manual.file_manual_phc2sys, manual.file_manual_cliopt})
    loadTreeFile(f);
  ptp.toData();

  loadTreeFile(lc.functionsPy()->file_functions_py);
  lc.functionsPy()->toData();
  TLinuxConf_Comtrade& ct = *lc.comtrade();
  for (TLinuxConfFile* f :
       {lc.file_log_conf_xml, lc.file_syslogd, lc.snmp()->file_snmpd_conf, lc.snmp()->file_snmpd,
        lc.file_vanko_gps_conf, lc.file_vanko_pwr_conf, lc.file_log_guard_conf, lc.file_S39iptables,
        lc.file_gwpinger_conf, lc.file_update_conf, ct.settings()->conf(), ct.servers()->conf(),
        ct.providers()->conf(), ct.comtrade_id(), lc.file_crontab, lc.file_ntp_conf, lc.file_ntpd,
        lc.file_sim1_chat, lc.file_sim2_chat, lc.file_VMX53_sim1_chat, lc.file_VMX53_sim2_chat, lc.file_sim1_conf,
        lc.file_sim2_conf})
    loadTreeFile(f);

  // Both lists are rebuilt from the ports, so this has to follow the reading of the configuration.
  // Certificates are looked for only where the port uses SSL with its own instead of the device's
  // key.
  lc.ClearWebServerSSL();
  lc.ClearWebServerFiles();
  for (Port* p : *doc.PortList) {
    if (p->protocol() != kProtocolWebServer) continue;
    const std::int32_t tcp = p->tcp_ip().GetPort();
    if (p->WebServerSSLEnabled && !p->WebServerDeviceKey) {
      TLinuxConf_WebServerSSL* ssl = lc.AddWebServerSSL(tcp);
      if (ssl && IsFile(openPath(ssl->cert()->LinuxPath()))) {
        loadTreeFile(ssl->cert());
        loadTreeFile(ssl->key());
      }
    }
    if (p->httpCustomContent)
      if (TLinuxConf_WebServerFiles* web = lc.AddWebServerFiles(tcp)) web->SettmpBase(FTempOpenFolder);
  }

  net.sx().ClearAndFree();
  // The number in the file name becomes the id of the interface, so a single "serial7.conf" gives
  // one entry with id 7. The text must be loaded before toData turns it into values.
  for (int n = 0; n <= 150; ++n) {
    if (!IsFile(openPath("etc\\ppp\\serial" + std::to_string(n) + ".conf"))) continue;
    TLinuxConf_SerialIF_data* s = net.AddSX();
    s->Setid(n);
    loadTreeFile(s->Getconf());
    s->SetstoredPath(s->Getconf()->LinuxPath());
    s->toData();
  }
  lc.terminals()->ClearAndFree();
  for (int n = 0; n <= 30; ++n) {
    if (!IsFile(openPath("etc\\terminals\\terminal-" + std::to_string(n) + ".conf"))) continue;
    TLinuxConf_Terminal* t = lc.terminals()->Add(n);
    loadTreeFile(t->Getconf());
    t->toData();
  }

  if (IsDir(openPath(kHttpsClient))) {
    for (std::int32_t i = 0; i < doc.PortCount(); ++i) {
      Port* p = (*doc.PortList)[i];
      if (p->protocol() != kProtocolOPCUA) continue;
      const std::string base = std::string(kHttpsClient) + "prot_" + std::to_string(i) + "_0.";
      for (const char* ext : {"crt", "key"}) {
        // A scratch file that is gone after the loop: text and file name are copied into the port.
        // A certificate without its key, or the reverse, is taken as it is.
        TLinuxConfFile f(base + ext, "");
        if (!IsFile(openPath(f.LinuxPath()))) continue;
        loadTreeFile(&f);
        std::string text;
        for (const std::string& l : f.data()) text += l + "\r\n";
        if (std::string_view(ext) == "crt") {
          p->httpcrt = text;
          p->httpcrt_fn = f.fname();
        } else {
          p->httpkey = text;
          p->httpkey_fn = f.fname();
        }
      }
    }
  }

  lc.ClearVPN();
  for (int n = 0; n <= 150; ++n) {
    // The client's ".conf" decides whether the connection exists. The certificate and key files
    // are then tried without asking, and a missing one is merely listed as not loaded.
    if (!IsFile(openPath("etc\\openvpn\\client" + std::to_string(n) + ".conf"))) continue;
    TLinuxConf_VPN* v = lc.AddVPN(n);
    if (!v) continue;
    for (TLinuxConfFile* f : {v->conf(), v->ca(), v->cert(), v->key(), v->tlskey()}) loadTreeFile(f);
  }

  TLinuxConf_L2TP& l2tp = *lc.l2tp();
  TLinuxConf_IPsec_strongSwan& ipsec = *lc.ipsec();
  // The defaults come before the files; set afterwards they could overwrite what was read.
  l2tp.loadDefaults();
  for (TLinuxConfFile* f :
       {l2tp.file_xl2tpd_conf, l2tp.file_chap_secrets, l2tp.file_dialer_conf, l2tp.file_l2tp_secrets,
        l2tp.file_l2tp_ipup, l2tp.file_l2tp_ipdown, ipsec.file_racoon_conf, ipsec.file_psk_txt, ipsec.file_ipsec_ipup,
        ipsec.file_ipsec_ipdown, ipsec.file_ipsec_tools_conf, l2tp.lns().file_pppx_options, ipsec.file_ipsec_conf,
        ipsec.file_ipsec_secrets, ipsec.file_swanctl_conf})
    loadTreeFile(f);
  for (int n = 0; n <= 150; ++n) {
    const std::string rel = "etc\\l2tp\\ppp" + std::to_string(n) + "_options";
    if (!IsFile(openPath(rel))) continue;
    auto lac = std::make_unique<TLinuxConf_L2TP_LAC>();
    lac->file_pppX_options->SetLinuxPath(rel);
    loadTreeFile(lac->file_pppX_options);
    lac->pppoptfile = lac->file_pppX_options->LinuxPathN();
    // The unique_ptr gives the object up to the list here; raw is kept just to call toData once
    // the entry is in place. Up to this line an exception would still free the object.
    TLinuxConf_L2TP_LAC* raw = lac.release();
    l2tp.laclnsList().AddLACLNSObject("", raw);
    raw->toData();
  }

  TLinuxConf_WG& wg = *lc.wg();
  wg.loadDefaults();
  const TStrings names = wg.FileListDir(openPath("etc\\wireguard\\"), true);
  for (const std::string& name : names) {
    // The name comes from the unpacked archive and is joined into a path, so one that would lead
    // into another folder is passed over, as is one without a plain ".conf" file.
    if (!PlainFileName(name) || !IsFile(openPath("etc\\wireguard\\" + name + ".conf"))) continue;
    if (TLinuxConf_WG_Conf* w = wg.Add(name)) loadTreeFile(w);
  }
  for (TLinuxConfFile* f : {lc.file_ppp_cdma_chat, lc.file_ppp_options, lc.file_ppp_chap_secrets_cdma})
    loadTreeFile(f);

  // Turns the texts loaded above into the model's data, so it follows the last loadTreeFile.
  // UpdatePortNetworks needs the interface addresses that come from it, and the two reports need
  // the finished lists.
  lc.fromFiles();
  UpdatePortNetworks(doc);
  doc.updateComtradeToPorts();
  reportFilesTwice();
  reportUnreadFiles();
  progressReport().done();
  return true;
}

// The archive holds the configuration more than once and only one copy is read: a copy
// edited by hand after the save (md5sum.txt no longer matches it, or the two CSVs no
// longer say the same) is named, not passed over unseen.
void TTarXzFormat::reportPassedOver(bool fromCSV) {
  std::map<std::string, std::string> digests;
  int err = 0;
  std::string text;
  // If the digest list is missing or unreadable, digests stays empty and no file is called
  // changed; the comparison of the two CSVs further down still takes place.
  if (ReadFileBytes(openPath("ZXT\\md5sum.txt"), text, &err, kMaxFileReadBytes, true) == frOK)
    for (const std::string& l : TextToLines(text)) {
      const std::size_t sep = l.find("  ..");
      // An MD5 digest has 32 hexadecimal digits, so the separator must stand at 32; other lines
      // are ignored. Skipping its four characters leaves the name from position 36 on, such as
      // "/ZXT/setup.csv", just as archiveName forms it.
      if (sep == 32) digests[l.substr(sep + 4)] = Hex(l.substr(0, sep));
    }
  const bool utf8Read = fromCSV && IsFile(openPath(kSetupUTF8CSV));
  const std::string read = fromCSV ? archiveName(utf8Read ? kSetupUTF8CSV : kSetupCSV) : archiveName(kSetupBin);
  std::vector<const char*> passed;
  // After a load from the CSV setup.xml is not in this list, because it was read along with it.
  // After a load from the image all three text copies were passed over.
  if (fromCSV) passed.push_back(kSetupBin);
  else passed.insert(passed.end(), {kSetupUTF8CSV, kSetupCSV, kSetupXML});
  if (utf8Read) passed.push_back(kSetupCSV);
  TStrings found;
  bool csvNamed = false;
  for (const char* p : passed) {
    const auto it = digests.find(archiveName(p));
    // A file without a recorded digest cannot be judged and is skipped, as is one that is absent.
    if (it == digests.end() || !IsFile(openPath(p)) || Hex(FileMD5Hex(openPath(p))) == it->second) continue;
    found.push_back(archiveName(p) + " differs from its digest in /ZXT/md5sum.txt (changed after the save) and is not read");
    csvNamed = csvNamed || std::string_view(p) == kSetupCSV;
  }
  // Skipped when the digest has already shown the ANSI copy to be changed, so that it is not named
  // twice.
  if (utf8Read && !csvNamed && IsFile(openPath(kSetupCSV))) {
    // Apart from the first line (it names the encoding) the two say the same.
    const auto lines = [&](const char* p, const std::optional<TEncoding>& enc) {
      std::string bytes;
      int e = 0;
      if (ReadFileBytes(openPath(p), bytes, &e, kMaxFileReadBytes, true) != frOK) return TStrings{};
      TStrings l = TextToLines(DecodeTextBytes(bytes, enc));
      if (!l.empty()) l.erase(l.begin());
      return l;
    };
    std::optional<TEncoding> legacy = DetectFileEncoding(openPath(kSetupCSV));
    if (!legacy) legacy = FCSVLegacyEncoding;
    // What the ANSI copy cannot hold it has as "?": the UTF-8 text is compared as it holds it.
    TStrings utf8 = lines(kSetupUTF8CSV, FCSVEncoding);
    // Sends each non-ASCII line through the legacy encoding and back, so that a character the ANSI
    // copy could only hold as "?" is "?" on both sides. Without this every save with such a
    // character would look edited by hand.
    for (std::string& l : utf8)
      if (!IsAsciiText(l)) l = DecodeTextBytes(legacy->Encode(l), legacy);
    if (lines(kSetupCSV, legacy) != utf8)
      found.push_back(archiveName(kSetupCSV) + " differs from " + archiveName(kSetupUTF8CSV) + " and is not read");
  }
  if (found.empty()) return;
  const std::string warning = JoinStrings(found, "; ") + ": the configuration is read from " + read;
  FLastError += (FLastError.empty() ? "" : "\n") + warning;
}

// Files of the tree that no model read (added by hand, or by a newer program) are not in
// the next save: the load names them rather than lose them unseen.
void TTarXzFormat::reportUnreadFiles() {
  // Read elsewhere or written anew by every save: the configuration files, the digests,
  // the SCL files and caches, the OPC UA certificates, the web servers' content and the
  // firewall script's older name.
  static constexpr const char* kOwned[] = {"ZXT/files/", "etc/protocol/opc-ua/https-client/", "var/www-",
                                           "ZXT/md5sum.txt", "ZXT/check.txt", "etc/init.d/S82iptables"};
  std::set<std::string> read;
  // The loaded names begin with a slash, which is why one is put before rel when it is looked up.
  // The configuration files are added whether read or not, since reportPassedOver deals with them.
  for (const std::string& s : FLoadedList) read.insert(s);
  for (const char* p : {kZxtInfo, kSetupCSV, kSetupUTF8CSV, kSetupBin, kSetupXML}) read.insert(archiveName(p));
  TStrings unread;
  std::size_t more = 0;
  std::error_code ec;
  const fs::path root(FTempOpenFolder);
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    std::error_code e2;
    if (!it->is_regular_file(e2) || it->is_symlink(e2)) continue;
    const std::string rel = it->path().lexically_relative(root).generic_string();
    if (read.count("/" + rel)) continue;
    // Compared as prefixes: "var/www-" covers every web server folder, whatever follows the
    // hyphen, and an entry that ends in a slash covers all that lies below it.
    if (std::any_of(std::begin(kOwned), std::end(kOwned), [&](const char* o) { return rel.starts_with(o); }))
      continue;
    // The first ten met in the walk are named and the rest counted: 13 files give ten names and
    // "and 3 more". The sorting below orders these ten and does not choose them.
    if (unread.size() < 10) unread.push_back(rel);
    else ++more;
  }
  if (unread.empty()) return;
  std::sort(unread.begin(), unread.end());
  std::string text = "the archive holds files this program does not read; they are not in the next save: " +
                     JoinStrings(unread, ", ");
  if (more > 0) text += " and " + std::to_string(more) + " more";
  // The text goes to the Linux model as well as to FLastError, where it is added on a new line
  // after earlier warnings. The load still counts as successful.
  FZXTData->LinuxConf().addTreeProblem(text);
  FLastError += (FLastError.empty() ? "" : "\n") + text;
}

void TTarXzFormat::reportFilesTwice() {
  // The list is filled while the tar layer's entries are checked, before unpacking, because
  // afterwards a single copy is left on disk. A name enters it at its second occurrence, so three
  // copies still give one entry.
  if (FFilesTwice.empty()) return;
  TStrings named;
  for (const std::string& f : FFilesTwice) {
    if (named.size() == 10) break;
    named.push_back("\"" + archiveName(f) + "\"");
  }
  std::string text = "the archive holds more than one copy of " + JoinStrings(named, ", ");
  if (FFilesTwice.size() > named.size()) text += " and " + std::to_string(FFilesTwice.size() - named.size()) + " more";
  text += "; the last copy is read, as tar unpacks it";
  FZXTData->LinuxConf().addTreeProblem(text);
  FLastError += (FLastError.empty() ? "" : "\n") + text;
}

// Finds out the product without loading: the open document is not touched, but saveType and the
// two lists are set anew. The steps follow those of loadTree, from the cheapest source to the
// image.
bool TTarXzFormat::readTreeProductCode() {
  FLastError.clear();
  saveType().SetCode("");
  startLists();
  if (!IsDir(FTempOpenFolder)) {
    FLastError = "the unpacked archive folder \"" + FTempOpenFolder + "\" does not exist";
    return false;
  }
  try {
    // A scratch file: the document's Linux files stay as they are.
    TLinuxConfFile conf("ZXT\\zxt.conf.txt", "");
    TLinuxConfFile info(kZxtInfo, "");
    FLoadEncoding.reset();
    if (loadTreeFile(&info)) {
      std::int64_t utf8 = 0;
      if (TryStrToInt64(KeyValue(info.data(), "utf8"), utf8) && utf8 > 0)
        FLoadEncoding = TEncoding::UTF8();
      else if (!FileHasBOM(openPath(kZxtInfo)) && IsFile(openPath(kSetupCSV)))
        FLoadEncoding = DetectFileEncoding(openPath(kSetupCSV));
    }
    loadTreeFile(&conf);
    saveType().SetCode(KeyValue(conf.data(), "SetupDevice"));
    // The code in zxt.conf.txt is enough, and the far larger configuration files are then not
    // opened at all.
    if (!Unusable(saveType())) return true;
    bool fromBIN = FbaseConfType == gw_fileBIN;
    if (FbaseConfType == gw_fileCSV && FcsvFormat) {
      std::string xmlText;
      const bool haveCSV = readSetupCSV();
      const bool haveXML = readSetupXML(xmlText);
      if (haveCSV && haveXML) {
        // Reads just the head data of the CSV. If that gives no known product, the code is looked
        // for in the XML text, provided the function for it is registered.
        FcsvFormat->LoadInfoStl(FcsvFormat->CSVStringList());
        saveType().SetCode(FcsvFormat->saveType().code());
        const TXMLFormatRegistration& xml = XMLFormatRegistration();
        if (Unusable(saveType()) && xml.binPart && FKalvexXML) {
          const std::string code = xml.binPart(*FKalvexXML).productCode(xmlText);
          saveType().SetCode(code);
        }
      } else {
        // The CSV counts only together with setup.xml, as in loadTree; if one is missing the image
        // is asked instead.
        fromBIN = true;
      }
    }
    if (fromBIN && FbinFormat && IsFile(openPath(kSetupBin)) && FbinFormat->LoadInfo(openPath(kSetupBin)))
      saveType().SetCode(FbinFormat->saveType().code());
    // True means that the tree could be looked through, not that a product was found: callers have
    // to look at saveType, which may still be unknown.
    return true;
  } catch (const std::exception& e) {
    FLastError = e.what();
    return false;
  }
}

}  // namespace gw

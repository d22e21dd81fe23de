/*
 * Runs short modal dialogs for the rest of the program and turns their outcome into a bool, an
 * answer string or a saved file. The port group editors share one routine that loads limits and a
 * list into the grouping form and writes the list back on OK. The host key prompts reduce the
 * pressed button to a short answer string. Saving logs or firmware asks for a name, then goes
 * through the current archive service, which is a file-copying default until another one is set.
 */
#include "setup_launchers.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "setup_MainAccess.h"
#include "setup_data.h"
#include "setup_fileDialogs.h"
#include "setup_messages.h"
#include "setup_prtGrouping.h"
#include "setup_forms.h"

namespace gw {

namespace {

// Filled by position in the four group editors below, so a change in field order must be carried
// into each of those brace lists.
struct TGroupLimits {
  const char* caption;
  bool addPanel;
  int minCount, maxCount;
  bool textEdit, deleteBtn;
  int maxCheckCount;
  bool fixedBorder;
};

// The list is both input and output: it is written only after OK, so on false the caller still has
// its old groups.
bool EditPortGroups(TIntegerRangeList& list, const TGroupLimits& s) {
  TForm_prtGrouping* f = GetForm_prtGrouping();
  f->setWindowTitle(s.caption);
  f->Panel_Add->setVisible(s.addPanel);
  TFrame_prtGroupList* l = f->Frame_prtGroupList1;
  l->PortsToGray.clear();
  l->minCount = s.minCount;
  l->maxCount = s.maxCount;
  l->showTextEdit = s.textEdit;
  l->showDeleteBtn = s.deleteBtn;
  l->showNoneAll = false;
  l->noRepeats = true;
  l->PortStart = 1;
  // The upper bound is the port count plus two: with 10 configured ports the range runs from 1 to
  // 12.
  l->PortEnd = MainConfigData()->PortCount() + 2;
  l->maxCheckCount = s.maxCheckCount;
  if (s.fixedBorder) f->FFixedBorder = true;
  f->SetrangeListSt(list.list());
  if (ShowModal(*f) != QDialog::Accepted) return false;
  list.Setlist(f->rangeListSt());
  return true;
}

// Puts CRLF between lines, with none at the end. The separator depends on text already being
// there, so empty lines at the start leave no trace.
std::string Join(std::initializer_list<std::string> lines) {
  std::string s;
  for (const std::string& l : lines) {
    if (!s.empty()) s += "\r\n";
    s += l;
  }
  return s;
}

// Yes gives "y" and No gives "n"; every other result, Cancel included, gives an empty string.
void AnswerFrom(TMsgButton b, std::string& answer) {
  answer = b == mbYes ? "y" : b == mbNo ? "n" : "";
}

TFileCopyArchiveService& DefaultArchiveService() {
  static TFileCopyArchiveService s;
  return s;
}
// Null means the default service is in use. The pointer is not owned, so a service set here must
// outlive its use.
TDeviceArchiveService* gArchiveService = nullptr;

// On true, chosen ends with the dot and ext; on cancel it is empty and the result is false.
bool AskSaveName(const char* title, const char* filter, const char* ext, const std::string& proposal,
                 std::string& chosen) {
  TFileDialogRequest r;
  r.save = true;
  r.title = title;
  r.filter = filter;
  r.fileName = proposal;
  chosen = AskFileName(r);
  if (chosen.empty()) return false;
  const std::string dotExt = std::string(".") + ext;
  // The length test must come first: the subtraction is unsigned and would wrap for a name shorter
  // than the extension. The match is exact and case-sensitive: with ext "7z", "fw" becomes
  // "fw.7z", "fw.7z" stays, and "fw.7Z" becomes "fw.7Z.7z".
  if (chosen.size() < dotExt.size() || chosen.compare(chosen.size() - dotExt.size(), dotExt.size(), dotExt) != 0)
    chosen += dotExt;
  return true;
}

}  // namespace

bool EditRedundantPortPair(TIntegerRangeList& list) {
  // The window shows the first groups only; those past them are kept as they were.
  const TIntegerRangeList before(list.list());
  if (!EditPortGroups(list, {"Redundant Connections", false, 2, 2, false, false, 0, true})) return false;
  // Appends the old groups from the index where the edited list ends. If there were three groups
  // and the window returns one, old groups 1 and 2 (counted from 0) are added back in their order.
  for (std::int32_t i = list.Count(); i < before.Count(); ++i)
    if (const TIntegerRange* g = before.GetElem(i)) list.Add(g->rangeString());
  return true;
}
bool EditRedundantPortGroups(TIntegerRangeList& list) {
  return EditPortGroups(list, {"Redundant Connections", true, 3, 99, true, true, 4, false});
}
bool EditDirectTranslationGroups(TIntegerRangeList& list) {
  return EditPortGroups(list, {"Direct IEC-101 to IEC-104 Translation", true, 2, 99, true, true, 2, false});
}
bool EditTransparentConnections(TIntegerRangeList& list) {
  return EditPortGroups(list, {"Transparent Connections", true, 2, 99, true, true, 100, false});
}

// Only assembles the text and needs no window; ConfirmUnknownHostKey shows it.
std::string UnknownHostKeyText(const std::string& fingerprint) {
  return Join({"The server's host key is not cached in the registry.",
               "You have no guarantee that the server isthe computer you think it is.",
               "The server's rsa2 key fingerprint is: " + fingerprint,
               "[Yes] If you trust this host and to add the key toPuTTY's cache and carry on connecting.",
               "[No] If you want to carry on connecting just once, withoutadding the key to the cache.",
               "[Cancel] If you do not trust this hostand to abandon the connection."});
}

std::string ChangedHostKeyText(const std::string& fingerprint) {
  return Join({"WARNING - POTENTIAL SECURITY BREACH! ",
               "The server's host key does not match the one PuTTY has cached in the registry. This means that "
               "either the server administrator has changed the host key, or you have actually connected to "
               "another computer pretending to be the server. ",
               "The new rsa2 key fingerprint is: " + fingerprint,
               "If you were expecting this change and trust the new key, ",
               "[Yes] update PuTTY's cache and continue connecting. ",
               "[No] if you want to carry on connecting but without updating the cache. ",
               "[Cancel] if you want to abandon the connection completely.  Cancel is the ONLY guaranteed safe "
               "choice."});
}

// Cancel is the default: Enter on an unread prompt must not trust a key.
void ConfirmUnknownHostKey(const std::string& fingerprint, std::string& answer) {
  AnswerFrom(Confirm(UnknownHostKeyText(fingerprint), {}, mtInformation, mbYesNoCancel, mbCancel), answer);
}

void ConfirmChangedHostKey(const std::string& fingerprint, std::string& answer) {
  AnswerFrom(Confirm(ChangedHostKeyText(fingerprint), {}, mtWarning, mbYesNoCancel, mbCancel), answer);
}

// No is the default button, and any result other than Yes counts as a refusal.
bool ConfirmDeleteAllPorts(QWidget*) {
  return Confirm("All the ports WILL BE deleted. Are you sure you want to continue?", "Ports deletion", mtWarning,
                 mbYesNo, mbNo) == mbYes;
}

bool ConfirmDeleteDeviceObjects(QWidget*) {
  return Confirm("All the objects that were associtated with these devices WILL BE deleted. Are you sure you want "
                 "to continue?",
                 "Objects in danger", mtWarning, mbYesNo, mbNo) == mbYes;
}

// Returns false for an empty path, for an existing target when overwrite is off, and for any open,
// read or write error.
bool TFileCopyArchiveService::CopyFile(const std::string& from, const std::string& to, bool overwrite) {
  if (from.empty() || to.empty()) return false;
  if (!overwrite && QFileInfo::exists(QString::fromStdString(to))) return false;
  QFile in(QString::fromStdString(from));
  if (!in.open(QIODevice::ReadOnly)) return false;
  // QSaveFile writes to a temporary file and replaces the target only in commit, so an early
  // return below leaves an existing target as it was.
  QSaveFile out(QString::fromStdString(to));
  if (!out.open(QIODevice::WriteOnly)) return false;
  while (!in.atEnd()) {
    // Reads at most 65536 bytes at a time, so memory use does not grow with the file: 200000 bytes
    // take three full chunks and one of 3392.
    const QByteArray chunk = in.read(1 << 16);
    // An empty chunk alone does not tell an error from the end of the file, hence the check of the
    // error state.
    if (chunk.isEmpty() && in.error() != QFile::NoError) return false;
    if (out.write(chunk) != chunk.size()) return false;
  }
  return out.commit();
}

bool TFileCopyArchiveService::SaveAsLogs(const std::string& fileName, bool overwrite) {
  return CopyFile(FLogsFile, fileName, overwrite);
}
bool TFileCopyArchiveService::SaveAsFW(const std::string& fileName, bool overwrite) {
  return CopyFile(FLocalFile, fileName, overwrite);
}

TDeviceArchiveService& DeviceArchiveService() { return gArchiveService ? *gArchiveService : DefaultArchiveService(); }

// Returns the earlier pointer so that a caller can put it back later; null, given or returned,
// stands for the default service.
TDeviceArchiveService* SetDeviceArchiveService(TDeviceArchiveService* service) {
  TDeviceArchiveService* prev = gArchiveService;
  gArchiveService = service;
  return prev;
}

// Uses local time down to the minute, so two proposals for one device within the same minute are
// equal. The extension is left to AskSaveName.
std::string LogsFileProposal(const std::string& remoteIP) {
  return remoteIP + "_" + QDateTime::currentDateTime().toString("yyyy_MMdd_hhmm").toStdString();
}

// False covers both a cancelled name dialog and a failed write; only the failure shows a message.
bool SaveDeviceLogsAs() {
  TDeviceArchiveService& s = DeviceArchiveService();
  std::string name;
  if (!AskSaveName("Save Logs", "tar.gz (*.tar.gz)|*.tar.gz", "tar.gz", LogsFileProposal(s.remoteIP()), name))
    return false;
  if (s.SaveAsLogs(name, true)) return true;
  ShowMessage("The device logs could not be written to " + name, "Error", mtError);
  return false;
}

bool SaveFirmwareAs() {
  TDeviceArchiveService& s = DeviceArchiveService();
  std::string name;
  // Proposes the bare file name, without the folder of the local firmware file.
  const std::string proposal = QFileInfo(QString::fromStdString(s.firmwareLocalFile())).fileName().toStdString();
  if (!AskSaveName("Save FW", "FW file (*.7z)|*.7z", "7z", proposal, name)) return false;
  if (s.SaveAsFW(name, true)) return true;
  ShowMessage("The firmware could not be written to " + name, "Error", mtError);
  return false;
}

}  // namespace gw

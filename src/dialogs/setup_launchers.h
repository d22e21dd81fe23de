#pragma once
// Free functions that prepare one dialog for one item of the configuration, show it and
// write the result back. They leave the change mark to their callers.
#include <memory>
#include <string>

#include "setup_IntegerRange.h"

class QWidget;

namespace gw {

// Port groups on the "Port Grouping" dialog; true on OK.
bool EditRedundantPortPair(TIntegerRangeList& list);
bool EditRedundantPortGroups(TIntegerRangeList& list);
bool EditDirectTranslationGroups(TIntegerRangeList& list);
bool EditTransparentConnections(TIntegerRangeList& list);

// The answer handed to the waiting SSH client: "y", "n" or empty.
void ConfirmUnknownHostKey(const std::string& fingerprint, std::string& answer);
void ConfirmChangedHostKey(const std::string& fingerprint, std::string& answer);
std::string UnknownHostKeyText(const std::string& fingerprint);
std::string ChangedHostKeyText(const std::string& fingerprint);

bool ConfirmDeleteAllPorts(QWidget* owner = nullptr);
bool ConfirmDeleteDeviceObjects(QWidget* owner = nullptr);

// What the save-as dialogs need of the device communication: the peer's address, the
// fetched archives and their copying. The SSH side installs its own.
class TDeviceArchiveService {
 public:
  virtual ~TDeviceArchiveService() = default;
  virtual std::string remoteIP() = 0;
  // The firmware archive's local file.
  virtual std::string firmwareLocalFile() = 0;
  // True when the archive was written to fileName.
  virtual bool SaveAsLogs(const std::string& fileName, bool overwrite) = 0;
  virtual bool SaveAsFW(const std::string& fileName, bool overwrite) = 0;
};

// Copies two local files: the fetched log archive and the firmware archive.
class TFileCopyArchiveService : public TDeviceArchiveService {
 public:
  std::string FremoteIP;
  std::string FLogsFile;
  std::string FLocalFile;
  std::string remoteIP() override { return FremoteIP; }
  std::string firmwareLocalFile() override { return FLocalFile; }
  bool SaveAsLogs(const std::string& fileName, bool overwrite) override;
  bool SaveAsFW(const std::string& fileName, bool overwrite) override;
  // Copies through a temporary file beside the target; false (target untouched) on error.
  static bool CopyFile(const std::string& from, const std::string& to, bool overwrite);
};

// The service in use (a file-copying one with nothing fetched until one is installed);
// returns the previous one.
TDeviceArchiveService& DeviceArchiveService();
TDeviceArchiveService* SetDeviceArchiveService(TDeviceArchiveService* service);

// True only when the archive was written.
bool SaveDeviceLogsAs();
bool SaveFirmwareAs();
// The proposed file name of SaveDeviceLogsAs.
std::string LogsFileProposal(const std::string& remoteIP);

}  // namespace gw

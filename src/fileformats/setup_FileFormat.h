#pragma once
// The base of every configuration file format: the document a format loads into or
// saves from, the hooks and events around a load and a save, the product a loaded file
// declares, a progress counter, a work folder and the date a save stamps.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "setup_Constants.h"
#include "setup_DateUtils.h"
#include "setup_taskEvents.h"

namespace gw {

class TGWSetupData;
class TProductConfSettings;
class TFileFormatEventsI;

using TFileFormatNotifyEvent = std::function<void(TFileFormatEventsI* Sender)>;
// A format's word on what it left out or changed while it went on (the text names its line or name).
using TFileFormatWarningEvent = std::function<void(const std::string& message)>;

// The four load and save events; several formats may fire one shared record.
class TFileFormatEvents {
 public:
  const TFileFormatNotifyEvent& onBeforeLoadF() const { return FonBeforeLoadF; }
  void SetonBeforeLoadF(TFileFormatNotifyEvent e) { FonBeforeLoadF = std::move(e); }
  const TFileFormatNotifyEvent& onBeforeSaveF() const { return FonBeforeSaveF; }
  void SetonBeforeSaveF(TFileFormatNotifyEvent e) { FonBeforeSaveF = std::move(e); }
  const TFileFormatNotifyEvent& onFinishLoadF() const { return FonFinishLoadF; }
  void SetonFinishLoadF(TFileFormatNotifyEvent e) { FonFinishLoadF = std::move(e); }
  const TFileFormatNotifyEvent& onFinishSaveF() const { return FonFinishSaveF; }
  void SetonFinishSaveF(TFileFormatNotifyEvent e) { FonFinishSaveF = std::move(e); }

 private:
  TFileFormatNotifyEvent FonBeforeLoadF;
  TFileFormatNotifyEvent FonBeforeSaveF;
  TFileFormatNotifyEvent FonFinishLoadF;
  TFileFormatNotifyEvent FonFinishSaveF;
};

// Fires a moment's hook, then the event of the fired record: an application handler
// always sees the document after the format's own preparation or fixes.
class TFileFormatEventsI : public TTaskEventsI {
 public:
  TFileFormatEventsI();
  ~TFileFormatEventsI() override;

  TFileFormatEvents* tffevents() const { return Ftffevents; }
  // Another record is fired from now on (not owned); none goes back to the own one.
  void Settffevents(TFileFormatEvents* events) { Ftffevents = events ? events : FtffeventsBase.get(); }

  virtual void BeforeLoad() {}
  virtual void BeforeSave() {}
  virtual void FinishLoad() {}
  virtual void FinishSave() {}

  void DoBeforeLoad();
  void DoBeforeSave();
  void DoFinishLoad();
  void DoFinishSave();

 private:
  std::unique_ptr<TFileFormatEvents> FtffeventsBase;
  TFileFormatEvents* Ftffevents;
};

// The first character of a UTF-8 text that the ANSI code page cannot hold (it would be
// written as "?"); empty when it holds them all.
std::string UnencodableIn(std::string_view utf8);

class TFileFormat : public TFileFormatEventsI {
 public:
  // The work folder comes from the settings' TempRWFolder. A subclass constructor sets
  // its fileFormat and typename; SetGWSetup(nullptr) cannot reach a subclass from
  // here, so a subclass that keeps state per document resets it itself.
  TFileFormat();
  ~TFileFormat() override;

  // Open the document's save bracket; with the newer Linux configuration, the TCP/IP
  // ports take prefix length and address of their interface.
  void BeforeSave() override;
  // The after-load fixes of the document.
  void FinishLoad() override;
  // Closes the save bracket.
  void FinishSave() override;

  TGWSetupData* GWSetup() const { return FZXTData; }
  // The format never owns the document: the caller keeps it alive while the format runs.
  virtual void SetGWSetup(TGWSetupData* doc) { FZXTData = doc; }
  // Reads only a file's identification (product, version); the base answers false.
  virtual bool LoadInfo(const std::string& fileName);
  virtual bool FileSave(const std::string& fileName);
  // The base clears the code of saveType and answers false.
  virtual bool FileLoad(const std::string& fileName);

  TProgressUpdater& progressReport() { return FprogressReport; }
  TDateTime UseDate() const { return FUseDate; }
  void SetUseDate(TDateTime d) { FUseDate = d; }
  // UseDate unless it is exactly 0, else the current local time.
  TDateTime GetSaveDate() const;
  bool IncludeHistory() const { return FIncludeHistory; }
  void SetIncludeHistory(bool v) { FIncludeHistory = v; }
  TProductConfSettings& saveType() const { return *saveTyp; }
  const std::string& TempReadWriteFolder() const { return FTempReadWriteFolder; }
  const std::string& typename_() const { return Ftypename; }
  TGW_SaveType fileFormat() const { return FfileFormat; }

 protected:
  // A load that refused its file before touching the document says so here: the
  // after-load fixes then leave the document as it was (the events still fire).
  bool FDocumentUntouched = false;

  TProgressUpdater FprogressReport;
  TGWSetupData* FZXTData = nullptr;
  TDateTime FUseDate = 0;
  bool FIncludeHistory = true;
  std::unique_ptr<TProductConfSettings> saveTyp;
  std::string FTempReadWriteFolder;
  std::string Ftypename = "TFileFormat";
  TGW_SaveType FfileFormat = gw_fileNone;
};

}  // namespace gw

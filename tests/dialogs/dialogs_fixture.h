#pragma once
// A document of six ports registered as the main window's, the main window's
// deletion questions, a modal runner that acts on the dialog instead of
// waiting, and a snapshot of what these dialogs may touch.
#include <gtest/gtest.h>

#include <QDialog>
#include <functional>
#include <sstream>
#include <string>

#include "gw_own_document.h"
#include "gw_qt_test_support.h"
#include "setup_CSVFileFormat_file.h"
#include "setup_ConfLoaderSaver.h"
#include "setup_LinuxConf.h"
#include "setup_MainAccess.h"
#include "setup_data.h"
#include "setup_forms.h"
#include "setup_messages.h"
#include "setup_saveHistoryData.h"

namespace gw::test {

// The document as a CSV save writes it, without the lines that change with
// every save.
inline std::string CsvText(TGWSetupData &d) {
  TConfLoaderSaver *ls = MainConfigLoaderSaver();
  if (!ls || MainConfigData() != &d) return "no loader for this document\n";
  ls->SetGWSetup(&d);
  TCSVFileFormat &f = ls->csv();
  TFileSaveHistoryData rows;
  rows.CopyData(*d.saveHistory);
  const bool changed = d.confChanged();
  {
    TSaveBracket bracket(d);
    f.SetEncoding(TEncoding::UTF8());
    f.generateCSV(false, f.minver());
  }
  d.saveHistory->CopyData(rows);
  d.confChange(changed);
  // The first line carries the save's date; a save-history section grows with
  // every save.
  std::string out;
  bool history = false;
  for (std::size_t i = 1; i < f.CSVStringList().size(); ++i) {
    const std::string &line = f.CSVStringList()[i];
    if (line.starts_with("#") && line.find(';') == std::string::npos)
      history = line.find("istory") != std::string::npos;
    if (history) continue;
    out += line;
    out += "\n";
  }
  return out;
}

// The main key=value file stamps the time of each write: two writes a second apart
// are the same configuration.
inline std::string WithoutTimeStamp(std::string s) {
  for (std::size_t t = s.find("\ntime="); t != std::string::npos; t = s.find("\ntime=", t + 1)) {
    const std::size_t end = s.find_first_of("\r\n", t + 1);
    s.erase(t + 6, (end == std::string::npos ? s.size() : end) - (t + 6));
  }
  return s;
}

// Everything of the document these dialogs read or write, as text.
inline std::string Snapshot(TGWSetupData &d) {
  std::ostringstream s;
  s << "ports " << d.PortCount() << "\n";
  for (int i = 0; i < d.PortCount(); ++i) s << d.GetPrt(i)->Comment() << " p" << int(d.GetPrt(i)->protocol()) << "\n";
  s << "mirror " << d.GeneralConf->portMirroring2().list() << "transp " << d.GeneralConf->transparent().list()
    << "direct " << d.GeneralConf->DirectProtoTrans2().list();
  s << "devices " << d.DeviceCount() << "\n";
  for (int i = 0; i < d.DeviceCount(); ++i) {
    Device *dev = d.GetDevF(i);
    s << dev->Comment() << " on " << dev->PortNr() << " objs " << dev->objectCount() << ":";
    for (int j = 0; j < dev->objectCount(); ++j) s << " [" << d.GetObjF(i, j)->forbiddenPorts2().rangeString() << "]";
    s << "\n";
  }
  s << "formulas " << d.FormulaCount() << "\n";
  for (int i = 0; i < d.FormulaCount(); ++i) s << " [" << d.GetFrmObj(i)->forbiddenPorts2().rangeString() << "]";
  s << "\nchanged " << d.confChanged() << "\n";
  if (TLinuxConfFileList *files = d.LinuxConf().LinuxConfFileList())
    for (TLinuxConfFile *f : *files) s << f->LinuxPath() << ":\n" << WithoutTimeStamp(f->content());
  s << "csv:\n" << CsvText(d);
  return s.str();
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QtApp();
    RegisterMainAccess(&own);
    doc().AddPortsP(nullptr, -1, 6);
    // The main window's questions before a deletion.
    doc().SetOnBeforeDelete([](TGWSetupBaseData *, std::int32_t kind, std::int32_t, std::int32_t count, bool &allow) {
      if (count <= 0) {
        allow = false;
        return;
      }
      if (kind == dkFormulas) return;
      allow = Confirm("delete?", kind == dkPorts ? "About to delete ports" : "About to delete", mtWarning, mbYesNo,
                      mbNo) == mbYes;
    });
    previousRunner = SetModalRunner([this](QDialog &dlg) {
      dlg.setResult(QDialog::Rejected);
      dlg.show();
      if (act) act(dlg);
      const int r = dlg.result();
      dlg.hide();
      return r;
    });
  }
  void TearDown() override {
    SetModalRunner(previousRunner);
    DestroyForms();
    UnregisterMainAccess(&own);
  }
  TGWSetupData &doc() { return own.doc; }

  OwnDocument own;
  TScriptedResponder answers;
  // What the "user" does while a dialog is shown modally.
  std::function<void(QDialog &)> act;
  TModalRunner previousRunner;
};

}  // namespace gw::test

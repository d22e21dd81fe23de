// The main window from outside across the file formats: a configuration made in the
// window, saved as CSV, opened, saved as BIN, XML or tar.xz through the window's own save
// path, opened again and saved as CSV; the object rows compared with the first CSV's.
#include <gtest/gtest.h>

#include <QDialog>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gw_file_test_support.h"
#include "gw_qt_test_support.h"
#include "main_window_fixture.h"
#include "setup_data.h"
#include "setup_KalvexXMLFileFormat.h"
#include "setup_fileDialogs.h"
#include "setup_forms.h"
#include "setup_main.h"
#include "setup_messages.h"
#include "setup_startup.h"

namespace gw {
namespace {

class OutsideE2eWindow : public test::MainWindowTest {
 protected:
  void SetUp() override {
    // As the program's main does before any loader exists: the window then saves XML, and
    // its images and archives carry the XML part.
    RegisterKalvexXMLFormat();
    MainWindowTest::SetUp();
  }
  // The data lines of the "#Object Configuration" section, as written.
  static std::vector<std::string> ObjectLines(const std::string& file) {
    std::istringstream in(test::FileBytes(file));
    std::vector<std::string> out;
    std::string line;
    bool on = false;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line == "#Object Configuration") {
        on = true;
        continue;
      }
      if (!on) continue;
      if (line.rfind("#nextDeviceObjects", 0) == 0 || line.rfind("#Nr", 0) == 0) continue;
      if (line.empty() || line[0] == '#') break;
      out.push_back(line);
    }
    return out;
  }
  TScriptedResponder answers;

 private:
};

// What the window saves as BIN, XML or tar.xz and opens again gives the object rows the
// window saved as CSV (the XML opened alone gave the DO "DB D.Ex N.A.D" back as "SN D.Ex INH").
TEST_F(OutsideE2eWindow, EachFormatSavedByTheWindowOpensToTheSameObjects) {
  const std::string dir = test::FreshTempDir("outside_e2e_window");
  TMainform_qb5* m = MainConfigForm();
  ASSERT_TRUE(m->SetProductCode("HLK-CL-S4-N"));
  TGWSetupData& d = *m->ZXTData();
  d.AddPortsPS(nullptr, -1, 2);
  d.GetPrt(0)->Protocol = 0;  // IEC 60870 slave: sends the objects
  d.GetPrt(1)->Protocol = 1;  // IEC 60870 master of the device
  d.AddDevicesPS(nullptr, false, -1, 1);
  d.GetDev(0)->SetPortNr(1);
  d.GetDev(0)->SetInUse(true);
  d.AddObjectsPS(0, nullptr, -1, 3);
  d.GetObj(0, 1)->SetobjectType(otDI);
  d.GetObj(0, 1)->SetobjectAddrUp(11);
  d.GetObj(0, 2)->SetobjectType(otDO);
  d.GetObj(0, 2)->objectSubTypeDown = 17;  // "DB D.Ex N.A.D"
  d.GetObj(0, 2)->SetobjectAddrUp(12);
  d.GetObj(0, 3)->SetobjectType(otAI);
  d.GetObj(0, 3)->SetobjectAddrUp(13);
  m->ObjectsToGrids0();
  const std::string first = dir + "conf.csv";
  ASSERT_TRUE(m->SaveFile(first));
  const std::vector<std::string> want = ObjectLines(first);
  ASSERT_EQ(want.size(), 4u);
  ASSERT_NE(want[2].find("'DB D.Ex N.A.D"), std::string::npos) << want[2];

  for (const std::string fmt : {"bin", "xml", "tar.xz"}) {
    SCOPED_TRACE(fmt);
    ASSERT_TRUE(m->OpenFile(first));
    const std::string saved = dir + "conf." + fmt;
    answers.clear();
    const bool done = m->SaveFile(saved);
    std::string said;
    for (const std::string& t : answers.texts()) said += t + " | ";
    if (!done) {
      ADD_FAILURE() << "the window did not save " << saved << ": " << said;
      continue;
    }
    ASSERT_TRUE(m->OpenFile(saved, "HLK-CL-S4-N"));
    m->resize(1200, 700);
    test::SaveScreenshot(*m, "outside_e2e_opened_" + std::string(fmt == "tar.xz" ? "tarxz" : fmt));
    const std::string back = dir + "back." + fmt + ".csv";
    ASSERT_TRUE(m->SaveFile(back));
    EXPECT_EQ(ObjectLines(back), want);
  }
}

// An XML save that leaves an object out (no up address) says so, naming it.
TEST_F(OutsideE2eWindow, AnXmlSaveNamesTheObjectItLeavesOut) {
  const std::string dir = test::FreshTempDir("outside_e2e_window_left_out");
  TMainform_qb5* m = MainConfigForm();
  ASSERT_TRUE(m->SetProductCode("HLK-CL-S4-N"));
  TGWSetupData& d = *m->ZXTData();
  d.AddPortsPS(nullptr, -1, 1);
  d.GetPrt(0)->Protocol = 1;
  d.AddDevicesPS(nullptr, false, -1, 1);
  d.GetDev(0)->SetPortNr(0);
  d.GetDev(0)->SetInUse(true);
  d.AddObjectsPS(0, nullptr, -1, 2);
  d.GetObj(0, 1)->SetobjectType(otDI);
  d.GetObj(0, 1)->SetobjectAddrUp(11);
  d.GetObj(0, 2)->SetobjectType(otAI);
  d.GetObj(0, 2)->SetComment("flow");
  m->ObjectsToGrids0();
  answers.clear();
  ASSERT_TRUE(m->SaveFile(dir + "conf.xml"));
  std::string said;
  for (const std::string& t : answers.texts()) said += t + " | ";
  EXPECT_NE(said.find("the XML holds no object without up address (or IFR 1): 2 (AI \"flow\")"), std::string::npos)
      << said;
}

}  // namespace
}  // namespace gw

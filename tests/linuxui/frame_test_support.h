#pragma once
// A Qt application for the frame tests, a frame over a product's Linux side, and the tree
// written out as text.
#include <QApplication>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

#include "linux_test_doc.h"
#include "setup_LinuxConf_L2TP.h"
#include "setup_LinuxConf_Serial.h"
#include "setup_LinuxConf_VPN.h"
#include "setup_LinuxConf_WG.h"
#include "setup_LinuxConf_WS.h"
#include "setup_LinuxConf_Frame.h"

namespace gw::test {

inline QApplication& App() {
  static int argc = 1;
  static char name[] = "test_linuxui";
  static char* argv[] = {name, nullptr};
  // Never destroyed: a QApplication torn down among the static objects at exit crashes.
  static QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance())
                                  ? qobject_cast<QApplication*>(QCoreApplication::instance())
                                  : new QApplication(argc, argv);
  return *app;
}

// The frame over the Linux side of a product, with the change marks counted.
struct FrameRig {
  std::unique_ptr<LinuxDevice> dev;
  TLinuxConf* lc = nullptr;
  bool hasPy = false;
  int changes = 0;
  std::vector<std::pair<std::string, std::string>> messages;
  std::unique_ptr<TLinuxConfFrame> frame;

  explicit FrameRig(const char* code) : dev(std::make_unique<LinuxDevice>(code)), lc(&dev->lc) {
    App();
    frame = std::make_unique<TLinuxConfFrame>();
    frame->SetLinuxConfSource([this] { return lc; });
    frame->SetConfChange([this] { ++changes; });
    frame->SetHasPySource([this] { return hasPy; });
    frame->SetMessageSink([this](const std::string& c, const std::string& t) { messages.emplace_back(c, t); });
  }
  ~FrameRig() { frame.reset(); }

  QTreeWidget* tree() const { return frame->findChild<QTreeWidget*>("TreeView_confList"); }
  QPlainTextEdit* editor() const { return frame->findChild<QPlainTextEdit*>("Memo_conf"); }
  QTabWidget* tabs() const { return frame->findChild<QTabWidget*>("PageControl2"); }
  bool tabVisible(const char* name) const {
    return tabs()->isTabVisible(tabs()->indexOf(frame->findChild<QWidget*>(name)));
  }
  // Selects the node as a click does.
  void select(const std::string& name) {
    TConfigElem* e = frame->findElem(name);
    ASSERT_TRUE(e && e->node) << name << " has no node";
    tree()->setCurrentItem(e->node);
  }
  std::string editorText() const { return editor()->toPlainText().toStdString(); }
};

// Every optional part in use: one PTP instance, a tunnel, a certificate set, an L2TP
// tunnel and server with IPsec (written as the model writes them, so that it holds the
// tunnel in both of its lists), a WireGuard interface, a serial link, a terminal, Python.
struct FullRig : FrameRig {
  TLinuxConf_L2TP_LAC* lac = new TLinuxConf_L2TP_LAC();
  FullRig() : FrameRig("HLK-CL-S4-N") {
    lc->PTPList()->AddPTP("0");
    lc->AddVPN(0)->data().Setok(true);
    TLinuxConf_WebServerSSL* ssl = lc->AddWebServerSSL(443);
    ssl->cert()->Setdata({"-----BEGIN CERTIFICATE-----"});
    ssl->key()->Setdata({"-----BEGIN PRIVATE KEY-----"});
    lac->SetIfIndex(3);
    lac->RemoteIP = "192.0.2.7";
    lac->LocalHostUserName = "gw";
    lac->password = "pw";
    lc->l2tp()->laclnsListd().AddLACLNSObject("", lac);
    lc->l2tp()->lns().enabled = true;
    lc->l2tp()->Setipsec_enabled(true);
    lc->l2tp()->fromData();
    lc->wg()->Add("wg0");
    auto sx = std::make_unique<TLinuxConf_SerialIF_data>();
    sx->Setid(2);
    lc->network1()->sx().Add(std::move(sx));
    lc->terminals()->Add(5);
    hasPy = true;
  }
  // The tunnel whose files the tree shows: the one last written.
  TLinuxConf_L2TP_LAC* writtenLac() const { return lc->l2tp()->laclnsList().GetLACLNSObjects(0); }
};

// The tree as one line per node: captions indented by two blanks per level.
inline std::string TreeText(const QTreeWidget* tree) {
  std::string out;
  std::function<void(const QTreeWidgetItem*, int)> walk = [&](const QTreeWidgetItem* n, int depth) {
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + n->text(0).toStdString() + "\n";
    for (int i = 0; i < n->childCount(); ++i) walk(n->child(i), depth + 1);
  };
  for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i), 0);
  return out;
}

}  // namespace gw::test

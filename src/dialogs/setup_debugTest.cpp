// The debug window.
#include "setup_debugTest.h"

#include <unistd.h>

#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>
#include <thread>

#include "gw_error.h"
#include "setup_ConfLoaderSaver.h"
#include "setup_data.h"
#include "setup_forms.h"
#include "setup_propView.h"
#include "setup_saveHistoryData.h"
#include "setup_testFrm.h"

namespace gw {

TForm_DebugTest::TForm_DebugTest(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("Form_DebugTest");
  setWindowTitle("Debug");
  auto* top = new QVBoxLayout(this);
  Memo1 = new QPlainTextEdit("Memo1");
  Memo1->setObjectName("Memo1");
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  top->addWidget(Memo1, 1);
  const auto row = [this, top](const char* name) {
    auto* w = new QWidget(this);
    w->setObjectName(name);
    auto* g = new QGridLayout(w);
    g->setContentsMargins(0, 0, 0, 0);
    top->addWidget(w);
    return w;
  };
  Panel1 = row("Panel1");
  Panel2 = row("Panel2");
  const auto button = [this](QWidget* panel, const char* name, const char* caption, std::function<void()> click) {
    auto* b = new QPushButton(caption, panel);
    b->setObjectName(name);
    auto* g = static_cast<QGridLayout*>(panel->layout());
    const int n = g->count();
    g->addWidget(b, n / 6, n % 6);
    connect(b, &QPushButton::clicked, this, GuardSlot([click] { click(); }));
    return b;
  };
  button(Panel1, "Button_Threads", "Threads", [this] { Button_ThreadsClick(); });
  button(Panel1, "Button1", "ObjAddrUp", [this] { Button1Click(); });
  button(Panel1, "Button_DevInfo", "Device info", [this] { Button_DevInfoClick(); });
  button(Panel1, "Button9", "EDivByZero", [this] { Button9Click(); });
  button(Panel1, "Button_ZXTProp", "ZXT prop", [this] { Button_ZXTPropClick(); });
  button(Panel1, "Button_TestFrm", "TestFrm", [this] { Button_TestFrmClick(); });
  SpeedButton_log = button(Panel2, "SpeedButton_log", "exLog", [this] { SpeedButton_logClick(); });
  SpeedButton_log->setCheckable(true);
  SpeedButtonUnlimited = button(Panel2, "SpeedButtonUnlimited", "ulimited conf", [this] { SpeedButtonUnlimitedClick(); });
  SpeedButtonUnlimited->setCheckable(true);
  button(Panel2, "Button_hist", "conf history", [this] { Button_histClick(); });
  button(Panel2, "Button_Assert", "Assert test", [this] { Button_AssertClick(); });
  button(Panel2, "Button_delobj0", "del obj.upaddr=0", [this] { Button_delobj0Click(); });
  button(Panel2, "Button_delfrm0", "del frm.upaddr=0", [this] { Button_delfrm0Click(); });
  button(Panel2, "Button_ZXTupd", "check ZXT upd.", [this] { Button_ZXTupdClick(); });
  resize(720, 480);
}

TGWSetupData* TForm_DebugTest::Doc() const { return FZXTDataLS ? FZXTDataLS->GWSetup() : nullptr; }

void TForm_DebugTest::Show(const TLines& lines) {
  QStringList l;
  for (const std::string& s : lines) l << QString::fromStdString(s);
  Memo1->setPlainText(l.join('\n'));
}

void TForm_DebugTest::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (TGWSetupData* d = Doc()) SpeedButtonUnlimited->setChecked(!d->limited());
}

void TForm_DebugTest::Button_ThreadsClick() {
  TDebugThreadRegistry* r = DebugServices().threads;
  Show(DumpThreads(r ? r->Snapshot() : std::vector<TDebugThreadEntry>{},
                   std::hash<std::thread::id>{}(std::this_thread::get_id()), ::getpid()));
}

void TForm_DebugTest::Button1Click() {
  TGWSetupData* d = Doc();
  if (!d || !d->GlobalUpAddrCounterPtr()) return;
  Show(DumpUpAddrCounts(*d->GlobalUpAddrCounterPtr()));
}

void TForm_DebugTest::Button_DevInfoClick() {
  TDebugDeviceQuery* q = DebugServices().deviceQuery;
  Show(q ? q->devInfo() : TLines{});
}

void TForm_DebugTest::Button9Click() {
  // Reported through the exception handler, not a real division: that would end the program.
  throw Error("Division by zero");
}

void TForm_DebugTest::Button_ZXTPropClick() { ShowModeless(*GetForm_PropView()); }

void TForm_DebugTest::Button_TestFrmClick() { ShowModeless(*GetTestFrm()); }

void TForm_DebugTest::SpeedButton_logClick() {
  if (TDebugLogTargets* l = DebugServices().logs) l->SetExternalLog(SpeedButton_log->isChecked());
}

void TForm_DebugTest::SpeedButtonUnlimitedClick() {
  if (TGWSetupData* d = Doc()) d->Setlimited(!SpeedButtonUnlimited->isChecked());
}

void TForm_DebugTest::Button_histClick() {
  if (TGWSetupData* d = Doc()) Show(DumpSaveHistory(*d->saveHistory));
}

void TForm_DebugTest::Button_AssertClick() {
  throw Error(std::string("Assert error (") + __FILE__ + ", line " + std::to_string(__LINE__) + ")");
}

void TForm_DebugTest::Button_delobj0Click() {
  TGWSetupData* d = Doc();
  if (!d) return;
  if (const std::int32_t n = DeleteObjectsUpAddr0(*d); n > 0) Show({std::to_string(n) + " objects deleted"});
}

void TForm_DebugTest::Button_delfrm0Click() {
  TGWSetupData* d = Doc();
  if (!d) return;
  if (const std::int32_t n = DeleteFormulasUpAddr0(*d); n > 0) Show({std::to_string(n) + " formulas deleted"});
}

void TForm_DebugTest::Button_ZXTupdClick() {
  TDebugUpdateChecker* u = DebugServices().updates;
  if (!u) return;
  TLines out{u->urlForZXT()};
  const TLines more = u->check(true);
  out.insert(out.end(), more.begin(), more.end());
  Show(out);
}

TForm_DebugTest* GetForm_DebugTest() { return GetForm<TForm_DebugTest>(); }

}  // namespace gw

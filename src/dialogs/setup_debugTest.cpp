// The debug window.
#include "setup_debugTest.h"

#include <unistd.h>

#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>
#include <thread>

#include <QApplication>

#include "AppParamsConfig.h"
#include "gw_error.h"
#include "setup_KalvexXMLFileFormat.h"
#include "setup_LinuxConf.h"
#include "setup_fileDialogs.h"
#include "setup_forbPorts.h"
#include "setup_iec61850Dialogs.h"
#include "setup_launchers.h"
#include "setup_ConfLoaderSaver.h"
#include "setup_data.h"
#include "setup_forms.h"
#include "setup_propView.h"
#include "setup_saveHistoryData.h"
#include "setup_testFrm.h"

namespace gw {

// Builds the text area above two panels of buttons. Each widget ends up with a Qt parent, the text
// area through the layout it is added to, so the window deletes them and the pointer members own
// nothing.
TForm_DebugTest::TForm_DebugTest(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("Form_DebugTest");
  setWindowTitle("Debug");
  auto* top = new QVBoxLayout(this);
  Memo1 = new QPlainTextEdit("Memo1");
  Memo1->setObjectName("Memo1");
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  top->addWidget(Memo1, 1);
  // Each panel gets a grid layout here, and the button helper below casts the panel's layout to
  // that type without a check. A panel made in another way must not be passed to it.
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
    // The number of buttons already in the grid gives the next place, eight to a row: the first
    // has n = 0 and goes to row 0, column 0, the ninth has n = 8 and goes to row 1, column 0. The
    // order of the calls below is thus the order on screen.
    const int n = g->count();
    g->addWidget(b, n / 8, n % 8);
    // Several handlers throw Error to report a failure, and Qt does not support exceptions that
    // leave a slot, so each click runs through GuardSlot.
    connect(b, &QPushButton::clicked, this, GuardSlot([click] { click(); }));
    return b;
  };
  button(Panel1, "Button_Forms", "Forms", [this] { Button_FormsClick(); });
  button(Panel1, "Button_Threads", "Threads", [this] { Button_ThreadsClick(); });
  button(Panel1, "Button1", "ObjAddrUp", [this] { Button1Click(); });
  button(Panel1, "Button_DevInfo", "Device info", [this] { Button_DevInfoClick(); });
  button(Panel1, "Button2", "zxt_conf", [this] { Button2Click(); });
  button(Panel1, "Button3", "KalvexXML", [this] { Button3Click(); });
  button(Panel1, "Button_AppParams", "app params", [this] { Button_AppParamsClick(); });
  button(Panel1, "Button8", "LoadedLinuxFiles", [this] { Button8Click(); });
  button(Panel1, "Button9", "EDivByZero", [this] { Button9Click(); });
  button(Panel1, "Button_prtGrouping", "prt grouping", [this] { Button_prtGroupingClick(); });
  button(Panel1, "ButtonFB", "forb.ports", [this] { ButtonFBClick(); });
  button(Panel1, "ButtonQX", "QX", [this] { ButtonQXClick(); });
  button(Panel1, "ButtonFBQB5", "forb.ports QB5", [this] { ButtonFBQB5Click(); });
  button(Panel1, "Button_ZXTProp", "ZXT prop", [this] { Button_ZXTPropClick(); });
  button(Panel1, "Button_TestFrm", "TestFrm", [this] { Button_TestFrmClick(); });
  SpeedButton_log = button(Panel2, "SpeedButton_log", "exLog", [this] { SpeedButton_logClick(); });
  // A checkable button changes its state before clicked is emitted, so the handler reads the new
  // state from isChecked.
  SpeedButton_log->setCheckable(true);
  SpeedButtonUnlimited = button(Panel2, "SpeedButtonUnlimited", "ulimited conf", [this] { SpeedButtonUnlimitedClick(); });
  SpeedButtonUnlimited->setCheckable(true);
  button(Panel2, "Button_TestFile", "Test File", [this] { Button_TestFileClick(); });
  button(Panel2, "Button_Compare61850", "Compare61850", [this] { Button_Compare61850Click(); });
  button(Panel2, "Button_hist", "conf history", [this] { Button_histClick(); });
  button(Panel2, "Button_checkConf", "conf check", [this] { Button_checkConfClick(); });
  button(Panel2, "Button_Assert", "Assert test", [this] { Button_AssertClick(); });
  button(Panel2, "Button_delobj0", "del obj.upaddr=0", [this] { Button_delobj0Click(); });
  button(Panel2, "Button_delfrm0", "del frm.upaddr=0", [this] { Button_delfrm0Click(); });
  button(Panel2, "Button_binlog", "Bin save log", [this] { Button_binlogClick(); });
  button(Panel2, "Button_regen", "regenerate", [this] { Button_regenClick(); });
  button(Panel2, "Button_ZXTupd", "check ZXT upd.", [this] { Button_ZXTupdClick(); });
  button(Panel2, "Button_DevUpd", "check Dev. upd.", [this] { Button_DevUpdClick(); });
  button(Panel2, "Button_builds", "ZXT builds", [this] { Button_buildsClick(); });
  button(Panel2, "Button_Dlg", "Dialog", [this] { Button_DlgClick(); });
  resize(1040, 560);
}

// Null as long as no loader is set. The handlers that work on the configuration test for this and
// then leave the text area as it was.
TGWSetupData* TForm_DebugTest::Doc() const { return FZXTDataLS ? FZXTDataLS->GWSetup() : nullptr; }

// Replaces the whole text, including numbers typed in for the test dialogs. The strings are taken
// as UTF-8.
void TForm_DebugTest::Show(const TLines& lines) {
  QStringList l;
  for (const std::string& s : lines) l << QString::fromStdString(s);
  Memo1->setPlainText(l.join('\n'));
}

void TForm_DebugTest::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Read again at each show, because the flag can change while the window is hidden. setChecked
  // does not emit clicked, so this does not write the flag back to the configuration.
  if (TGWSetupData* d = Doc()) SpeedButtonUnlimited->setChecked(!d->limited());
}

void TForm_DebugTest::Button_FormsClick() {
  const QWidgetList top = QApplication::topLevelWidgets();
  std::vector<TDebugFormInfo> forms;
  for (QWidget* w : top) {
    if (!w->isWindow()) continue;
    // A widget without an object name is listed under its class name.
    const QString name = w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName();
    forms.push_back({name.toStdString(), FormInstanceSize(w)});
  }
  // The count replaces the title "Debug", and nothing in this class sets the old title again.
  setWindowTitle(QString::number(top.size()));
  Show(DumpForms(static_cast<std::size_t>(top.size()), forms));
}

void TForm_DebugTest::Button_ThreadsClick() {
  TDebugThreadRegistry* r = DebugServices().threads;
  // Without a registry the dump still shows a count of 0 and the main thread. Slots of a widget
  // run in the GUI thread, so the current thread is the main one; its number is a hash of the C++
  // thread id, which need not equal the system's thread number.
  Show(DumpThreads(r ? r->Snapshot() : std::vector<TDebugThreadEntry>{},
                   std::hash<std::thread::id>{}(std::this_thread::get_id()), ::getpid()));
}

void TForm_DebugTest::Button1Click() {
  TGWSetupData* d = Doc();
  // The counter is optional as well as the configuration, and its dump needs both.
  if (!d || !d->GlobalUpAddrCounterPtr()) return;
  Show(DumpUpAddrCounts(*d->GlobalUpAddrCounterPtr()));
}

void TForm_DebugTest::Button_DevInfoClick() {
  TDebugDeviceQuery* q = DebugServices().deviceQuery;
  // Without a query object the text area is emptied, not left alone.
  Show(q ? q->devInfo() : TLines{});
}

void TForm_DebugTest::Button2Click() {
  TGWSetupData* d = Doc();
  if (!d || !d->LinuxConf().file_zxt_conf_txt) return;
  Show(d->LinuxConf().file_zxt_conf_txt->data());
}

void TForm_DebugTest::Button3Click() {
  if (!FZXTDataLS) return;
  // FormattedText belongs to this format class, hence the cast. CreateXML has to succeed first, as
  // it builds the document that is then formatted. On failure the loader's last error is reported,
  // or a general text when it has none.
  auto* xml = dynamic_cast<TKalvexXMLFileFormat*>(&FZXTDataLS->xml());
  if (!xml || !FZXTDataLS->CreateXML()) {
    const std::string why = FZXTDataLS->LastError();
    throw Error(why.empty() ? "The XML document could not be built" : why);
  }
  // Masking returns a new text for the display; the document keeps its real values.
  Memo1->setPlainText(QString::fromStdString(MaskXMLPasswords(xml->FormattedText())));
}

void TForm_DebugTest::Button_AppParamsClick() { Show(DumpAppParams(TSettings::Instance())); }

void TForm_DebugTest::Button8Click() {
  if (!FZXTDataLS) return;
  Show(DumpLoadedLinuxFiles(FZXTDataLS->tarxz().LoadedList(), FZXTDataLS->tarxz().NotLoadedList()));
}

void TForm_DebugTest::Button_prtGroupingClick() { EditRedundantPortPair(Firl); }

// Edits the window's scratch range, so the dialog can be tried without touching the configuration.
// The QB5 variant below works on the same range.
void TForm_DebugTest::ButtonFBClick() { EditForbiddenPortRange(FPRange); }

void TForm_DebugTest::ButtonQXClick() {
  if (TDebugFormulaEditor* q = DebugServices().formulaEditor) Show(q->execQX());
}

void TForm_DebugTest::ButtonFBQB5Click() { EditForbiddenPortRangeQB5(FPRange); }

void TForm_DebugTest::Button_TestFileClick() {
  TFileDialogRequest r;
  r.title = "Open";
  const std::string name = AskFileName(r, this);
  // An empty name means that no file was chosen.
  if (name.empty()) return;
  Show(DumpTestFile(name));
}

void TForm_DebugTest::Button_Compare61850Click() { OpenCompare61850(nullptr); }

void TForm_DebugTest::Button_checkConfClick() {
  if (TGWSetupData* d = Doc()) Show(DumpConfCheck(*d));
}

void TForm_DebugTest::Button_binlogClick() {
  if (FZXTDataLS) Show(FZXTDataLS->bin().binSaveLog());
}

// Regenerates the files without showing them; the text area keeps its content until another button
// fills it.
void TForm_DebugTest::Button_regenClick() {
  if (TGWSetupData* d = Doc()) d->LinuxConf().toFiles();
}

void TForm_DebugTest::Button_DevUpdClick() {
  TDebugUpdateChecker* u = DebugServices().updates;
  TGWSetupData* d = Doc();
  if (!u || !d) return;
  // The newest save that names its device.
  std::string code, id, fw;
  // Runs from the end, where the newest save stands, and stops at the first entry with a device
  // code. For the codes "A", "B" and "" that is "B". When no entry has one, the three values stay
  // empty and are passed on like that.
  for (std::int32_t i = d->saveHistory->Count() - 1; i >= 0; --i) {
    const TFileSaveHistoryDataElem& e = d->saveHistory->GetItem(i);
    if (e.devCode.empty()) continue;
    code = e.devCode;
    id = e.devID;
    fw = e.fwVer;
    break;
  }
  TLines out{u->urlForDevice(code, id, fw)};
  // The address line was taken before the check starts, so it stands above whatever the check
  // reports.
  const TLines more = u->check(true);
  out.insert(out.end(), more.begin(), more.end());
  Show(out);
}

void TForm_DebugTest::Button_buildsClick() { Show(TSettings::Instance().zxtBuildList()); }

void TForm_DebugTest::Button_DlgClick() {
  TDebugTestDialogs* t = DebugServices().dialogs;
  const QStringList lines = Memo1->toPlainText().split('\n');
  TLines memo;
  for (const QString& l : lines) memo.push_back(l.toStdString());
  // Stands in when no test dialogs are installed. It answers -1 to every number, which leads to
  // the hint. After a run that ended well nothing is shown, so the typed numbers remain for
  // another try.
  TDebugTestDialogs none;
  if (const auto hint = RunTestDialogs(memo, t ? *t : none)) Show(*hint);
}

void TForm_DebugTest::Button9Click() {
  // Reported through the exception handler, not a real division: that would end the program.
  throw Error("Division by zero");
}

void TForm_DebugTest::Button_ZXTPropClick() { ShowModeless(*GetForm_PropView()); }

void TForm_DebugTest::Button_TestFrmClick() { ShowModeless(*GetTestFrm()); }

void TForm_DebugTest::SpeedButton_logClick() {
  // Passes on the state the button has after the click: pressed connects the log targets, released
  // disconnects them.
  if (TDebugLogTargets* l = DebugServices().logs) l->SetExternalLog(SpeedButton_log->isChecked());
}

void TForm_DebugTest::SpeedButtonUnlimitedClick() {
  // The button means the opposite of the flag: checked gives Setlimited(false). showEvent uses the
  // same inversion, and the two must stay in step.
  if (TGWSetupData* d = Doc()) d->Setlimited(!SpeedButtonUnlimited->isChecked());
}

void TForm_DebugTest::Button_histClick() {
  if (TGWSetupData* d = Doc()) Show(DumpSaveHistory(*d->saveHistory));
}

void TForm_DebugTest::Button_AssertClick() {
  // Only throws an error worded like a failed assertion, with the place of this statement; no
  // assertion is evaluated and the program goes on.
  throw Error(std::string("Assert error (") + __FILE__ + ", line " + std::to_string(__LINE__) + ")");
}

void TForm_DebugTest::Button_delobj0Click() {
  TGWSetupData* d = Doc();
  if (!d) return;
  // With nothing removed the text area stays unchanged, so a missing message means a count of 0.
  if (const std::int32_t n = DeleteObjectsUpAddr0(*d); n > 0) Show({std::to_string(n) + " objects deleted"});
}

void TForm_DebugTest::Button_delfrm0Click() {
  TGWSetupData* d = Doc();
  if (!d) return;
  if (const std::int32_t n = DeleteFormulasUpAddr0(*d); n > 0) Show({std::to_string(n) + " formulas deleted"});
}

// Needs no open configuration, unlike the device check, since the address of the program's own
// update takes no arguments.
void TForm_DebugTest::Button_ZXTupdClick() {
  TDebugUpdateChecker* u = DebugServices().updates;
  if (!u) return;
  TLines out{u->urlForZXT()};
  const TLines more = u->check(true);
  out.insert(out.end(), more.begin(), more.end());
  Show(out);
}

// The window has no loader until the caller hands one over with SetZXTDataLSObj; before that the
// buttons working on the configuration do nothing.
TForm_DebugTest* GetForm_DebugTest() { return GetForm<TForm_DebugTest>(); }

}  // namespace gw

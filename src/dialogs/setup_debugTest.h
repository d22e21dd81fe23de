/*
 * Shows internal state of the program and of the open configuration as text, and runs a few
 * repairs and test dialogs. Each button calls one public handler; most fetch their data through
 * the loader or DebugServices(), have a Dump function turn it into lines and put these into the
 * shared text area, replacing what was there. The loader has to be set first, otherwise the
 * handlers that need a configuration return without effect.
 */
#pragma once
// "Debug": the developers' window of dumps, checks and repairs on the open configuration.
#include <QWidget>

#include "setup_IntegerRange.h"
#include "setup_debugDumps.h"

class QPlainTextEdit;
class QPushButton;

namespace gw {

class TConfLoaderSaver;

class TForm_DebugTest : public QWidget {
  Q_OBJECT
 public:
  explicit TForm_DebugTest(QWidget* parent = nullptr);
  TConfLoaderSaver* ZXTDataLSObj() const { return FZXTDataLS; }
  // The window does not own the loader. It must outlive its use here or be replaced by null, which
  // the handlers check for.
  void SetZXTDataLSObj(TConfLoaderSaver* v) { FZXTDataLS = v; }

  void Button_FormsClick();
  void Button_ThreadsClick();
  void Button1Click();
  void Button_DevInfoClick();
  void Button2Click();
  void Button3Click();
  void Button_AppParamsClick();
  void Button8Click();
  void Button9Click();
  void Button_prtGroupingClick();
  void ButtonFBClick();
  void ButtonQXClick();
  void ButtonFBQB5Click();
  void Button_ZXTPropClick();
  void Button_TestFrmClick();
  void SpeedButton_logClick();
  void SpeedButtonUnlimitedClick();
  void Button_TestFileClick();
  void Button_Compare61850Click();
  void Button_histClick();
  void Button_checkConfClick();
  void Button_AssertClick();
  void Button_delobj0Click();
  void Button_delfrm0Click();
  void Button_binlogClick();
  void Button_regenClick();
  void Button_ZXTupdClick();
  void Button_DevUpdClick();
  void Button_buildsClick();
  void Button_DlgClick();

  // Scratch ranges of the port editors.
  TIntegerRange FPRange;
  TIntegerRangeList Firl;

  QPlainTextEdit* Memo1 = nullptr;
  QWidget* Panel1 = nullptr;
  QWidget* Panel2 = nullptr;
  QPushButton* SpeedButton_log = nullptr;
  QPushButton* SpeedButtonUnlimited = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  TGWSetupData* Doc() const;
  void Show(const TLines& lines);
  TConfLoaderSaver* FZXTDataLS = nullptr;
};

TForm_DebugTest* GetForm_DebugTest();

}  // namespace gw

// Messages, validity marks, file filters, the modal runner and the exception guard.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QToolButton>
#include <stdexcept>

#include "gw_qt_test_support.h"
#include "setup_fileDialogs.h"
#include "setup_forms.h"
#include "setup_messages.h"
#include "setup_validColour.h"

namespace gw {
namespace {

TEST(Messages, TheResponderAnswersFromItsScriptThenWithTheDefaultAndRecordsEverything) {
  TScriptedResponder r;
  r.Answer(mbYes);
  EXPECT_EQ(Confirm("First?", "T1", mtWarning, mbYesNo, mbNo), mbYes);
  EXPECT_EQ(Confirm("Second?", "T2", mtWarning, mbYesNoCancel, mbCancel), mbCancel);
  ShowMessage("Told", "T3", mtError);
  ASSERT_EQ(r.asked().size(), 3u);
  EXPECT_EQ(r.texts(), (std::vector<std::string>{"First?", "Second?", "Told"}));
  EXPECT_EQ(r.asked()[0].buttons, mbYesNo);
  EXPECT_EQ(r.asked()[0].defaultButton, mbNo);
  EXPECT_EQ(r.asked()[2].icon, mtError);
  EXPECT_EQ(r.asked()[2].buttons, mbOK);
}

TEST(Messages, ResponderRestoresTheServiceItReplaced) {
  TScriptedResponder outer;
  {
    TScriptedResponder inner;
    ShowMessage("inner");
    EXPECT_EQ(inner.asked().size(), 1u);
  }
  ShowMessage("outer");
  EXPECT_EQ(outer.texts(), std::vector<std::string>{"outer"});
}

class ValidColour : public ::testing::Test {
 protected:
  void SetUp() override { test::QtApp(); }
  static QColor Bg(const QWidget& w) { return w.palette().color(QPalette::Active, QPalette::Base); }
};

TEST_F(ValidColour, AnUntestedControlCountsAsValidAndKeepsItsColours) {
  QLineEdit e;
  const QColor before = Bg(e);
  EXPECT_EQ(Tag(&e), 0);
  EXPECT_TRUE(TagValid(&e));
  EXPECT_EQ(Bg(e), before);
  SetTag(&e, 2);  // a frame's own mark
  EXPECT_TRUE(TagValid(&e));
}

TEST_F(ValidColour, InvalidThenDisabledThenEnabledShowsTheVerdictAgain) {
  QLineEdit e;
  SetValidColour(&e, false);
  EXPECT_EQ(Tag(&e), -1);
  EXPECT_EQ(Bg(e), QColor(0xFF, 0x6E, 0x4A));
  e.setEnabled(false);
  UpdateEditColour(&e);
  EXPECT_EQ(Bg(e), BtnFaceColour());
  EXPECT_EQ(Tag(&e), -1);
  e.setEnabled(true);
  UpdateEditColour(&e);
  EXPECT_EQ(Bg(e), QColor(255, 110, 74));
}

TEST_F(ValidColour, ValidAgainRestoresBackgroundAndTextColour) {
  QLineEdit e;
  QPalette p = e.palette();
  p.setColor(QPalette::Text, Qt::red);
  e.setPalette(p);
  SetValidColour(&e, false);
  EXPECT_EQ(e.palette().color(QPalette::Text), QColor(Qt::red));  // invalid leaves the font alone
  SetValidColour(&e, true);
  EXPECT_EQ(Tag(&e), 1);
  EXPECT_EQ(Bg(e), WindowColour());
  EXPECT_EQ(e.palette().color(QPalette::Active, QPalette::Text), WindowTextColour());
}

TEST_F(ValidColour, AToolButtonGetsOnlyItsTag) {
  QToolButton b;
  const QPalette before = b.palette();
  SetToolButtonValid(&b, false);
  EXPECT_EQ(Tag(&b), -1);
  SetToolButtonValid(&b, true);
  EXPECT_EQ(Tag(&b), 1);
  EXPECT_EQ(b.palette(), before);
}

TEST(FileFilters, PairsBecomeQtEntries) {
  const struct {
    const char* in;
    std::vector<std::string> out;
  } cases[] = {
      {"Comma Separated Values (*.csv)|*.csv", {"Comma Separated Values (*.csv)"}},
      {"Compressed Setup(*.tar.xz)|*.tar.xz", {"Compressed Setup (*.tar.xz)"}},
      {"All Files (*.*)|*", {"All Files (*)"}},
      {"Binary File (*.bin)|*.bin|Pictures|*.png;*.jpg", {"Binary File (*.bin)", "Pictures (*.png *.jpg)"}},
      {"Odd|", {"Odd (*)"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(QtFileFilters(c.in), c.out) << c.in;
  EXPECT_EQ(QtFileFilter("A (*.a)|*.a|B|*.b"), "A (*.a);;B (*.b)");
  EXPECT_EQ(FilterIndexOf("A (*.a)|*.a|B|*.b", "B (*.b)"), 2);
  EXPECT_EQ(FilterIndexOf("A (*.a)|*.a", "C (*.c)"), 0);
}

TEST(Forms, TheModalRunnerStandsInForTheModalLoop) {
  test::QtApp();
  QDialog d;
  d.setObjectName("Probe");
  std::string seen;
  TModalRunner old = SetModalRunner([&](QDialog& dlg) {
    seen = dlg.objectName().toStdString();
    return int(QDialog::Accepted);
  });
  EXPECT_EQ(ShowModal(d), QDialog::Accepted);
  EXPECT_EQ(seen, "Probe");
  SetModalRunner(std::move(old));
}

struct Counted : QWidget {
  static inline int made = 0;
  Counted() { ++made; }
};

TEST(Forms, AGetterMakesItsFormOnceUntilTheFormsAreDestroyed) {
  test::QtApp();
  Counted::made = 0;
  Counted* a = GetForm<Counted>();
  EXPECT_EQ(GetForm<Counted>(), a);
  EXPECT_EQ(Counted::made, 1);
  DestroyForms();
  GetForm<Counted>();
  EXPECT_EQ(Counted::made, 2);
  DestroyForms();
}

TEST(Forms, TheGuardReportsExceptionsToTheHandler) {
  std::vector<std::string> reported;
  TExceptionHandler old = SetExceptionHandler([&](const std::string& m) { reported.push_back(m); });
  auto slot = GuardSlot([](int v) {
    if (v < 0) throw std::runtime_error("negative");
  });
  slot(1);
  slot(-1);
  Guarded([] { throw 42; });
  EXPECT_EQ(reported, (std::vector<std::string>{"negative", "unknown error"}));
  SetExceptionHandler(std::move(old));
}

}  // namespace
}  // namespace gw

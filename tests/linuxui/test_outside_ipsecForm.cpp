// The IPsec dialog tried from outside: an OK the files refuse, then Cancel.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "dialogs_fixture.h"
#include "setup_IPsec_Form.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_IPSec.h"

namespace gw {
namespace {

class OutsideIpsecDialog : public test::DialogTest {
 protected:
  TLinuxConf& lc() { return doc().LinuxConf(); }
  TLinuxConf_IPsec_strongSwan& ipsec() { return *lc().ipsec(); }
  static TForm_IPsecSS& form(QDialog& d) { return static_cast<TForm_IPsecSS&>(d); }
  static void click(QWidget& d, const char* name) {
    QPushButton* b = d.findChild<QPushButton*>(name);
    ASSERT_TRUE(b) << name;
    QTest::mouseClick(b, Qt::LeftButton);
  }
};

// The page takes a key with a tab, racoon's writer refuses it: OK is refused. Expected:
// Cancel then leaves the tunnel as it was before the dialog (peer and key).
TEST_F(OutsideIpsecDialog, CancelAfterARefusedOkLeavesTheTunnelUnchanged) {
  TLinuxConf_IPsecSS_Item* t = ipsec().IPsecList.AddNew();
  t->ph1PreSharedKey = "s3cret";
  t->ph1RemotePeer = "198.51.100.1";
  t->ph2SA_net().SetValue("eth0", "10.30.0.0/16");
  t->ph2SP_net().SetValue("eth0", "10.30.0.0/16");
  t->ipsec_enabled = true;
  ipsec().SetsetupFormat("racoon");
  ipsec().fromData();
  doc().confChange(false);
  act = [&](QDialog& d) {
    TFrame_IPsecSS_List* l = form(d).frame();
    l->tunnels()[0]->Edit_RemotePeer->setText("198.51.100.9");
    l->tunnels()[0]->Edit_PreSharedKey->setText("new\tkey");
    click(d, "Button_OK");
    click(d, "Button_Cancel");
  };
  EXPECT_EQ(ShowModal(*GetForm_IPsecSS()), QDialog::Rejected);
  ASSERT_EQ(answers.texts().size(), 1u) << "the OK was refused";
  ASSERT_EQ(ipsec().IPsecList.Count(), 1);
  EXPECT_EQ(ipsec().IPsecList.GetItems(0)->ph1RemotePeer, "198.51.100.1");
  EXPECT_EQ(ipsec().IPsecList.GetItems(0)->ph1PreSharedKey, "s3cret");
}

}  // namespace
}  // namespace gw

#pragma once
// IPsec: the tunnel editor (strongSwan or racoon layout), the tunnel list with the setup
// type, and the dialog that writes them into the IPsec model on OK.
#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "setup_LinuxConf_IPSec.h"
#include "setup_LinuxConf_Strings.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace gw {

class TFrame_IPSecDPD : public QWidget {
 public:
  explicit TFrame_IPSecDPD(QWidget* parent = nullptr);
  void UpdateVisual();
  std::function<void()> OnDPDEnable;
  QCheckBox* CheckBox_DPDEnable;
  QWidget *Panel_dpd, *Panel_dpd_retry;
  QLineEdit *Edit_dpd_delay, *Edit_dpd_retry, *Edit_dpd_maxfail;
};

class TFrame_IPsecSS : public QWidget {
 public:
  explicit TFrame_IPsecSS(QWidget* parent = nullptr);
  ~TFrame_IPsecSS() override;

  void SetIpsec(const TLinuxConf_IPsecSS_Item& item);
  // The working copy after writing the controls into it; the frame owns it.
  TLinuxConf_IPsecSS_Item* ipsec();
  bool isRacoon() const { return FisRacoon; }
  void SetisRacoon(bool v);
  std::string IKEv() const;
  void SetIKEv(const std::string& v);
  TIPSecSSProposalList ph1P() const;
  TIPSecSSProposalList ph2P() const;
  bool isDataValid() const;
  std::string InvalidReason() const;
  void update_ipsec();
  void updateVisual();
  // The verdict of a network grid cell holding text (row and column of the grid).
  bool GridCellValid(const QTableWidget* g, int row, int col, const std::string& text) const;
  // What the "Local" drop-down of a cell offers.
  std::vector<std::string> LocalChoices(const QTableWidget* g, int row) const;

  // The interface names "Local" offers; the main window's Linux configuration unless replaced.
  std::function<TStrings()> InterfaceNames;

  QComboBox *ComboBox_Encryption1, *ComboBox_Integrity1, *ComboBox_DHGroup1, *ComboBox_IKEv;
  QComboBox *ComboBox_Encryption2, *ComboBox_Integrity2, *ComboBox_DHGroup2;
  QLineEdit *Edit_Extra1, *Edit_Keylife1, *Edit_PreSharedKey, *Edit_RemotePeer, *Edit_Extra2, *Edit_Keylife2;
  QLabel *Label_KeyNote, *Label_Encryption1, *Label_Encryption2, *Label_Integrity1;
  QTableWidget *AdvStringGrid_SA, *AdvStringGrid_SP;
  QGroupBox* GroupBox_SP;
  QCheckBox* CheckBox_AddRouteForSelf;
  TFrame_IPSecDPD* Frame_IPSecDPD1;

 private:
  void FillLists();
  void ShowWorkingCopy();
  void SetPList(const TIPSecSSProposalList& p, bool phase1);
  TIPSecSSProposalList ReadPList(bool phase1) const;
  void KeyChange();
  void GridEditDone(QTableWidget* g, int row, int col);
  void GridClick(QTableWidget* g, int row, int col);
  void GridColours(QTableWidget* g);
  void LinesToGrid(QTableWidget* g, const TNameValueList& lines);
  void GridToLines(QTableWidget* g, TNameValueList& lines) const;

  std::unique_ptr<TLinuxConf_IPsecSS_Item> Fipsec;
  bool FisRacoon = false;
  TIPSecSSProposalList Fph1P, Fph2P;
  QWidget *FRowIKE, *FRowExtra1, *FRowExtra2;
  bool FFilling = false;
};

class TFrame_IPsecSS_List : public QWidget {
 public:
  explicit TFrame_IPsecSS_List(QWidget* parent = nullptr);
  void SetIpsec(TLinuxConf_IPsec_strongSwan* model);
  TFrame_IPsecSS* AddIPSec(const TLinuxConf_IPsecSS_Item& item);
  TFrame_IPsecSS* AddIPsec(QWidget* page = nullptr);
  void RemoveIPsec(QWidget* page = nullptr);
  void ComboBox_TypeChange();
  void updateVisual();
  void update_ipsec();
  std::string InvalidReason() const;
  const std::vector<TFrame_IPsecSS*>& tunnels() const { return FIPsecList; }

  QTabWidget* PageControl_IPSec;
  QWidget *TabSheet_IPSec, *TabSheet_Add, *Panel_Log;
  QPushButton* Button_Add;
  QComboBox *ComboBox_Type, *ComboBox_Log;
  QLabel* Label_TypeInfo;

 private:
  int frameID_IPsec = 0;
  std::vector<TFrame_IPsecSS*> FIPsecList;
  TLinuxConf_IPsec_strongSwan* FIPsec = nullptr;
  // Connections past the four pages: no page shows them, OK keeps them.
  std::vector<std::unique_ptr<TLinuxConf_IPsecSS_Item>> FBeyond;
  bool FBusy = false;
};

class TForm_IPsecSS : public QDialog {
 public:
  explicit TForm_IPsecSS(QWidget* parent = nullptr);
  void FormShow();
  void Button_OKClick();
  void Button_CancelClick();
  TFrame_IPsecSS_List* frame() const { return Frame_IPsecSS_List1; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TFrame_IPsecSS_List* Frame_IPsecSS_List1;
  QPushButton *Button_OK, *Button_Cancel, *Button1;
  std::string FShownFormat;
};

TForm_IPsecSS* GetForm_IPsecSS();

}  // namespace gw

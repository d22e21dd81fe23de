#pragma once
// L2TP: the server page (LNS) with its users, up to four client pages (LAC) and the
// dialog that writes them into the L2TP model on OK.
#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "setup_l2tpPage.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace gw {

class TLinuxConf_L2TP;
class TLinuxConf_L2TP_LAC;
class TLinuxConf_L2TP_LNS;
class TLACLNSStringList;

class TFrame_LNS : public QWidget {
 public:
  explicit TFrame_LNS(QWidget* parent = nullptr);
  void SetLns(TLinuxConf_L2TP_LNS* lns);
  void update_lns();
  // Switched off, the server is stored whatever its fields hold.
  bool isDataValid() const;
  // The first reason OK cannot store the page, empty when it can.
  std::string InvalidReason() const;
  void updateVisual();
  void updateVisual_users();
  void SetPSKVisible(bool v);
  std::vector<l2tppage::TUserRow> Users() const;

  void UsersClickCell(int row, int col);
  void UsersEditCellDone(int row, int col);

  QCheckBox* CheckBox_EnableLNS;
  QGroupBox *GroupBox_PPP, *GroupBox_Users;
  QLineEdit *Edit_StartIP, *Edit_StopIP, *Edit_LocalIP, *Edit_PSK;
  QWidget* Panel_IPSec_PSK;
  QTableWidget* AdvStringGrid_Users;

 private:
  struct TValues {
    bool enabled = false;
    std::string localIP, remoteIPRange, ipsec_psk;
    std::vector<std::string> chap_entries, routes;
  };
  void FillGrid(const std::vector<l2tppage::TUserRow>& rows);
  void Renumber();
  std::string Cell(int row, int col) const;
  TValues Flns;
  TLinuxConf_L2TP_LNS* Flns_orig = nullptr;
  // Secrets lines of other forms than the grid's: kept and written back.
  std::vector<std::string> FKept;
  bool FFilling = false;
};

class TFrame_LAC : public QWidget {
 public:
  explicit TFrame_LAC(QWidget* parent = nullptr);
  ~TFrame_LAC() override;
  void SetLac(const TLinuxConf_L2TP_LAC* lac);
  // A new connection with the page's values; the caller owns it.
  std::unique_ptr<TLinuxConf_L2TP_LAC> GetLac();
  std::int32_t ifIndex() const;
  void SetifIndex(std::int32_t v);
  bool isDataValid() const;
  std::string InvalidReason() const;
  void RecomputeStates();
  void SetPSKVisible(bool v);

  void NameChange(QLineEdit* e);
  void NameExit(QLineEdit* e);
  void IndexChange();

  std::function<void(TFrame_LAC*, std::vector<std::string>&)> onGetLocalHostList;

  QWidget *Panel_PSK, *Panel_RemoteHost, *Panel_Index;
  QLineEdit *Edit_PSK, *Edit_Route, *Edit_Password, *Edit_RemoteHostUserName, *Edit_LocalHostUserName;
  QLineEdit *Edit_RemoteIP, *Edit_LocalInterfaceIndex;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::string DefaultOf(QLineEdit* e) const;
  std::unique_ptr<TLinuxConf_L2TP_LAC> Flac;
  std::int32_t FShownIndex = 1;
};

class TFrame_L2TP : public QWidget {
 public:
  explicit TFrame_L2TP(QWidget* parent = nullptr);
  ~TFrame_L2TP() override;
  void SetL2tp(TLinuxConf_L2TP* l2tp);
  // Writes the pages into the model shown; none when no model is shown. What the model
  // held is kept until Commit (the write stands) or Restore (it is undone).
  TLinuxConf_L2TP* GetL2tp();
  void Commit();
  void Restore();
  // The first reason a page cannot be stored, empty when all can.
  std::string InvalidReason() const;
  TFrame_LAC* AddLAC(QWidget* sheet = nullptr);
  TFrame_LAC* AddLAC(const TLinuxConf_L2TP_LAC* lac);
  void RemoveLAC(QWidget* sheet = nullptr);
  void updateVisual();
  void PageControl_L2TPChange();
  const std::vector<TFrame_LAC*>& lacs() const { return FLACList; }
  bool isLNSActive() const;

  QLineEdit* Edit_UDP_port;
  QCheckBox* CheckBox_IPSec;
  QTabWidget* PageControl_L2TP;
  QWidget *TabSheet_LNS, *TabSheet_LAC1, *TabSheet_AddLAC;
  TFrame_LNS* Frame_LNS1;
  QPushButton* Button_Add;
  std::function<void()> OnPageChange;

 private:
  // What GetL2tp replaced in the model.
  struct TUndo {
    std::int32_t udpPort = 1701;
    bool ipsec = false;
    bool lnsEnabled = false;
    std::string localIP, remoteIPRange, ipsec_psk;
    std::vector<std::string> chap_entries, routes;
    std::unique_ptr<TLACLNSStringList> list;
    int paged = 0;  // entries of the new list made from pages (the first ones)
  };
  void UpdateCaption(TFrame_LAC* f);
  int frameID_LAC = 0;
  // How many of the model's connections (the first ones) have a page; the units of the others.
  int FShown = 0;
  std::vector<std::int32_t> FUnpagedUnits;
  std::unique_ptr<TUndo> FUndo;
  std::vector<TFrame_LAC*> FLACList;
  TLinuxConf_L2TP* Fl2tp = nullptr;
  bool FBusy = false;
};

class TForm_L2TP : public QDialog {
 public:
  explicit TForm_L2TP(QWidget* parent = nullptr);
  void FormShow();
  void Button_OKClick();
  void Button_DeleteClick();
  TFrame_L2TP* frame() const { return Frame_L2TP1; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void PageChange();
  TFrame_L2TP* Frame_L2TP1;
  QPushButton *Button_OK, *Button_Cancel, *Button_Delete;
};

TForm_L2TP* GetForm_L2TP();

}  // namespace gw

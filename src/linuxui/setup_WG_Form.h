/*
 * Declares the dialog, the page for one interface and the box for one peer. TForm_WG owns the
 * working copy, while TWGFrame and TWGPeerFrame hold plain pointers to the interface and the peer
 * section they show. Both pointers start as null until SetWGConf or SetP sets them, and whoever
 * deletes a shown object must first make sure the frame no longer points to it.
 */
#pragma once
// The WireGuard interfaces: one tab per interface over one page with its peers. The
// dialog edits a working copy of the Linux model's WireGuard part; OK copies it back.
#include <QDialog>
#include <QGroupBox>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabBar;
class QVBoxLayout;

namespace gw {

class TLinuxConf_WG;
class TLinuxConf_WG_Conf;
class TWGSectionContent;

class TWGPeerFrame : public QWidget {
 public:
  explicit TWGPeerFrame(QWidget* parent = nullptr);
  void SetP(TWGSectionContent* section);
  void ApplyP();
  void SetNumber(int n, const std::string& ifname);
  TWGSectionContent* section() const { return FwgP; }
  // Starts empty, and calling an empty std::function throws std::bad_function_call, so it has to
  // be set or tested before use.
  std::function<void(TWGPeerFrame*)> OnRemove;

  void ButtonXClick();
  void UpdateColours();

  QGroupBox* GroupBox;
  QLineEdit *Edit_PublicKey, *Edit_PresharedKey, *Edit_Endpoint, *Edit_AllowedIPs, *Edit_PersistentKeepalive;
  QPushButton* ButtonX;

 private:
  TWGSectionContent* FwgP = nullptr;
};

class TWGFrame : public QWidget {
 public:
  explicit TWGFrame(QWidget* parent = nullptr);
  void SetWGConf(TLinuxConf_WG_Conf* conf);
  TLinuxConf_WG_Conf* WGConf();
  // Hands back the bare pointer without touching the edit fields, and is null while no interface
  // is set.
  TLinuxConf_WG_Conf* shown() const { return FWGConf; }
  void Apply();
  const std::vector<TWGPeerFrame*>& peers() const { return FPeers; }

  void Button_AddPeerClick();
  void UpdateColours();

  QLineEdit *Edit_Address, *Edit_ListenPort, *Edit_PrivateKey;
  QPushButton* Button_AddPeer;
  QScrollArea* ScrollBox1;

 private:
  TWGPeerFrame* AddPeerFrame(TWGSectionContent* section);
  void RemovePeerFrame(TWGPeerFrame* f);
  void FreePeers();

  TLinuxConf_WG_Conf* FWGConf = nullptr;
  std::vector<TWGPeerFrame*> FPeers;
  QVBoxLayout* FPeerLayout;
};

class TForm_WG : public QDialog {
 public:
  explicit TForm_WG(QWidget* parent = nullptr);
  // Defined out of line because TLinuxConf_WG is only forward declared here: the unique_ptr in
  // FConf needs the complete type to delete it.
  ~TForm_WG() override;

  void FormShow();
  void TabControl_WGChange(int index);
  void Button_AddClick();
  void Button_DeleteClick();
  void Button_OKClick();

  TLinuxConf_WG* workingCopy() const { return FConf.get(); }
  TWGFrame* frame() const { return WGFrame1; }
  QTabBar* tabs() const { return TabControl_WG; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TLinuxConf_WG_Conf* TabConf(int index) const;
  void SetTabConf(int index, TLinuxConf_WG_Conf* c);
  int AddTab(const QString& caption, TLinuxConf_WG_Conf* c);
  TLinuxConf_WG_Conf* NewInterface();
  bool LastIsAdd() const;
  void EmptyPageRule();

  std::unique_ptr<TLinuxConf_WG> FConf;
  QTabBar* TabControl_WG;
  TWGFrame* WGFrame1;
  QWidget* GridPanel_Add;
  QPushButton *Button_Add, *Button_OK, *Button_Cancel, *Button_Delete;
  bool FBusy = false;
};

TForm_WG* GetForm_WG();

}  // namespace gw

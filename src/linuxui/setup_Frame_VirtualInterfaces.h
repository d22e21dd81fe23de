#pragma once
// The "virtual" tab: the device's virtual (tun/tap) interfaces, each an id, an address
// and a prefix length (32 makes a tun device).
#include <QWidget>
#include <memory>
#include <string>

#include "setup_LinuxConf_NetIf.h"
#include "setup_childFrameStack.h"
#include "setup_netEdits.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace gw {

// An id, an address and a prefix length, kept in the editor's own record.
class TFrame_IDIPMask : public QWidget {
  Q_OBJECT
 public:
  explicit TFrame_IDIPMask(QWidget* parent = nullptr);
  ~TFrame_IDIPMask() override;

  std::int32_t id() const { return Fdata->id(); }
  void Setid(std::int32_t id);
  const std::string& ip() const { return Fdata->ipAddr; }
  void Setip(const std::string& ip);
  std::uint8_t mask() const { return Fdata->mask; }
  void Setmask(std::uint8_t mask);
  std::string ipAndMask() const { return Fdata->ipAddr + "/" + std::to_string(Fdata->mask); }
  void SetipAndMask(const std::string& text);
  void Setdata(const TLinuxConf_IpAndMask& entry);
  bool isDataValid() const;
  void updateVisual();

  TUpDownEdit* Edit_id;
  QLineEdit* Edit_IP;
  TMaskEdit* Edit_mask;
  QLabel* Label_mask2;

 private:
  std::unique_ptr<TLinuxConf_IpAndMask> Fdata;
};

class TFrame_VirtualInterface : public QWidget {
  Q_OBJECT
 public:
  explicit TFrame_VirtualInterface(QWidget* parent = nullptr);
  void Setdata(const TLinuxConf_Network_VifX* entry);
  void Setportlist(const std::string& p);
  std::string ifname() const { return "virtual" + std::to_string(Frame_IDIPMask1->id()); }
  bool isDataValid() const { return Frame_IDIPMask1->isDataValid() && !Fduplicate; }
  bool AddToList(TLinuxConf_VifList& list) const;
  // A later interface holding an earlier one's id is marked and left out.
  void SetDuplicate(bool dup);

  QGroupBox* GroupBox_vif;
  TFrame_IDIPMask* Frame_IDIPMask1;
  QPushButton* BitBtn_delete;

 private:
  void Caption();
  std::string Fportlist;
  // What the editor has no control for, carried from the entry it was filled from.
  bool Fenabled = true;
  std::string Fcomment;
  bool Fduplicate = false;
};

class TFrame_VirtualInterfaces : public QWidget {
  Q_OBJECT
 public:
  explicit TFrame_VirtualInterfaces(QWidget* parent = nullptr);
  ~TFrame_VirtualInterfaces() override;

  void SetvifList(TLinuxConf_VifList* list);
  TBeforeDeletVIF onBeforeDeleteVIF;
  TonGetStringListEvent onGetIfUseList;
  void UpdateVisual();
  void tmpIFListA(TStrings& dest, bool all) const;
  void Apply();
  void Button_AddClick();
  const std::vector<TFrame_VirtualInterface*>& frames() const { return FList->items(); }

  QWidget* Panel_Buttons;
  QPushButton* Button_Add;
  QScrollArea* ScrollBox1;

 private:
  TFrame_VirtualInterface* AddFrame();
  void DeleteFrame(TFrame_VirtualInterface* f);
  void MarkDuplicates();

  std::unique_ptr<TChildFrameStack<TFrame_VirtualInterface>> FList;
  TLinuxConf_VifList* FVIFList = nullptr;
};

}  // namespace gw

#pragma once
// The "serial" tab: PPP links over serial ports, each its own device file.
#include <QWidget>
#include <memory>
#include <string>

#include "setup_LinuxConf_Serial.h"
#include "setup_childFrameStack.h"
#include "setup_netEdits.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace gw {

// The editor of one link, on its own copy of the link's data.
class TFrame_serialif : public QWidget {
  Q_OBJECT
 public:
  explicit TFrame_serialif(QWidget* parent = nullptr);
  ~TFrame_serialif() override;

  std::int32_t id() const { return Fdata->id(); }
  void Setid(std::int32_t id);
  void Setdata(const TLinuxConf_SerialIF_data& entry);
  const TLinuxConf_SerialIF_data& data() const { return *Fdata; }
  bool isDataValid() const;
  void updateVisual();

  TUpDownEdit* Edit_id;
  QLineEdit* Edit_localIP;
  QLineEdit* Edit_remoteIP;
  QComboBox* ComboBox_port;
  QLineEdit* Edit_baud;
  TUpDownEdit* Edit_mru;
  TUpDownEdit* Edit_mtu;

 private:
  void Edit_idChange(TUpDownEdit* e);
  void Edit_localIPChange(QLineEdit* e);
  std::unique_ptr<TLinuxConf_SerialIF_data> Fdata;
  bool Fshowing = false;
};

class TFrame_serialif_item : public QWidget {
  Q_OBJECT
 public:
  explicit TFrame_serialif_item(QWidget* parent = nullptr);
  void Setdata(const TLinuxConf_SerialIF_data* entry);
  void Setportlist(const std::string& p);
  std::string ifname() const { return "serial" + std::to_string(Frame_serialif1->id()); }
  bool isDataValid() const { return Frame_serialif1->isDataValid() && !Fduplicate; }
  bool AddToList(TLinuxConf_serialXList& list) const;
  // A later link holding an earlier one's number is marked and left out: both would
  // write the same file.
  void SetDuplicate(bool dup);

  QGroupBox* GroupBox_serialx;
  TFrame_serialif* Frame_serialif1;
  QPushButton* BitBtn_delete;

 private:
  void Caption();
  std::string Fportlist;
  bool Fduplicate = false;
};

class TFrame_serialif_list : public QWidget {
  Q_OBJECT
 public:
  explicit TFrame_serialif_list(QWidget* parent = nullptr);
  ~TFrame_serialif_list() override;

  void SetsxList(TLinuxConf_serialXList* list);
  TBeforeDeletSX onBeforeDeleteSX;
  TonGetStringListEvent onGetIfUseList;
  TonGetStringsItemsEvent onGetAllowedPorts;
  void UpdateVisual();
  void tmpIFListA(TStrings& dest, bool all) const;
  void Apply();
  void Button_AddClick();
  const std::vector<TFrame_serialif_item*>& frames() const { return FList->items(); }

  QWidget* Panel_Buttons;
  QPushButton* Button_Add;
  QScrollArea* ScrollBox1;

 private:
  TFrame_serialif_item* AddFrame();
  void DeleteFrame(TFrame_serialif_item* f);
  void MarkDuplicates();

  std::unique_ptr<TChildFrameStack<TFrame_serialif_item>> FList;
  TLinuxConf_serialXList* FSXList = nullptr;
};

}  // namespace gw

#pragma once
// "Static Routing": the gateways of each interface and the networks reached through them.
#include <QDialog>
#include <QWidget>

#include "setup_LinuxConf_NetValues.h"
#include "setup_entryGrid.h"

class QGroupBox;
class QPushButton;

namespace gw {

class TFrame_StaticRouting : public QWidget {
  Q_OBJECT
 public:
  explicit TFrame_StaticRouting(QWidget* parent = nullptr);
  void Setgateways(const TNameValueStrings& list) { Fill(AdvStringGrid_Gateways, list); }
  void Setroutes(const TNameValueStrings& list) { Fill(AdvStringGrid_StaticRoutes, list); }
  void Getgateways(TNameValueStrings& list) const { Read(AdvStringGrid_Gateways, list); }
  void Getroutes(TNameValueStrings& list) const { Read(AdvStringGrid_StaticRoutes, list); }
  // The interface names offered and the address/prefix of an interface.
  std::function<TStrings()> InterfaceNames;
  std::function<std::string(const std::string&)> InterfaceIPAndMask;
  std::vector<std::string> GatewayList() const;
  // The first stored row marked invalid, named; empty when none.
  std::string FirstInvalidRow() const;

  QGroupBox* GroupBox_Gateways;
  QGroupBox* GroupBox_StaticRoutes;
  TEntryGrid* AdvStringGrid_Gateways;
  TEntryGrid* AdvStringGrid_StaticRoutes;

 private:
  static void Fill(TEntryGrid* grid, const TNameValueStrings& list);
  static void Read(const TEntryGrid* grid, TNameValueStrings& list);
  int Verdict(const TEntryGrid* grid, int row, int col, const TEntryGrid::TRow& cells) const;
};

class TForm_StaticRouting : public QDialog {
  Q_OBJECT
 public:
  explicit TForm_StaticRouting(QWidget* parent = nullptr);
  void FormShow();
  void Button_OKClick();

  TFrame_StaticRouting* Frame_StaticRouting1;
  QPushButton* Button_OK;
  QPushButton* Button_Cancel;

 protected:
  void showEvent(QShowEvent* event) override;
};

TForm_StaticRouting* GetForm_StaticRouting();

}  // namespace gw

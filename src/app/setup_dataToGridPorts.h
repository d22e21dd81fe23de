#pragma once
// The ports page: a transposed grid with one column per port and one row per port
// field. Texts, colours and hints are asked of the port as cells are painted; painting
// never changes a port. Edits go into the port at once, with the follow-up changes a
// new protocol or link setting needs (firewall, L2TP and terminal files).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "setup_Constants.h"
#include "setup_dataToGridMain.h"

namespace gw {

class TGWSetupData;
class Port;

// Connection types port `id` may use on a product of that base form.
TGWPortConnTypeSet PortConnTypeMask(std::int32_t id, TForm_SetupVer baseForm, const TByteSet& serialifPorts);
// The caption of a connection type, with the serial interfaces' own names on three ports.
std::string PortConnTypeCaption(std::uint8_t connType, std::int32_t id, TForm_SetupVer baseForm);

class TDataToGridPorts : public TDataToGridMain {
 public:
  using TProgressStep = std::function<void()>;
  static constexpr std::uint32_t clWhite = 0x00FFFFFF, clYellow = 0x0000FFFF, clRed = 0x000000FF,
                                 clDefaultFont = 0x00000000;

  explicit TDataToGridPorts(TGridView* Grid);

  const TNotifyEvent& OnUpdtateWWW() const { return FOnUpdtateWWW; }
  void SetOnUpdtateWWW(TNotifyEvent e) { FOnUpdtateWWW = std::move(e); }

  void dataToGrid(TGWSetupData* data, const TProgressStep& progressReport = {});
  void ClearGridObjects();
  void HookGridEvents() override;
  std::string FieldName(std::int32_t ARow) override;
  void ClickCell(std::int32_t ARow, std::int32_t ACol) override;
  // Scrolls to the port with that index and makes its column current.
  void ShowItem(std::int32_t index);

  // The rows shown for the document's product, in order.
  static TGWPortFieldsSet RowSet(TGWSetupData& d);
  Port* ColPort(std::int32_t ACol) const;
  TGWPortFields RowField(std::int32_t ARow) const;
  std::int32_t FieldRow(TGWPortFields f) const;
  // What applies to the port; a GPS port or a former one is judged as the rebuild leaves it.
  TGWPortFieldsSet EnabledFields(Port* p);
  std::string CellText(std::int32_t ACol, std::int32_t ARow);
  void CellColours(std::int32_t ACol, std::int32_t ARow, std::uint32_t& Brush, std::uint32_t& Font, bool& FontSet);
  std::string CellHint(std::int32_t ARow, std::int32_t ACol);
  bool CanEditCell(std::int32_t ARow, std::int32_t ACol);
  bool CellChanging(std::int32_t NewRow, std::int32_t NewCol, bool allow);
  TGridEditorType EditorType(std::int32_t ACol, std::int32_t ARow);
  // The editor's items; each item's code is in EditorCodes (-1: none).
  std::vector<std::string> EditorItems(std::int32_t ACol, std::int32_t ARow);
  const std::vector<std::int32_t>& EditorCodes() const { return FCodes; }
  std::int32_t EditorSelected() const { return FSelected; }
  std::int32_t EditorMaxLength() const { return FMaxLength; }
  // A drop-down choice; true when the port changed.
  bool ComboChoice(std::int32_t ACol, std::int32_t ARow, std::int32_t ItemIndex, const std::string& Selection);
  // A typed or pasted text; false when it was refused.
  bool EditChange(std::int32_t ACol, std::int32_t ARow, const std::string& Value);
  void SpinClick(std::int32_t ACol, std::int32_t ARow, std::int32_t Value);
  // A committed editor text: a list item by its text, else typed text.
  bool CommitText(std::int32_t ACol, std::int32_t ARow, const std::string& Value);
  bool CommentMarked(Port* p, bool force = false);

  // Dialogs of the IP, SMS, chat-file and logging cells; each answers whether it changed the port.
  struct TPortDialogs {
    std::function<bool(Port&)> EditIPSettings, EditSMS, EditChatFile, EditPortLogging;
  };
  static TPortDialogs& Dialogs();

 private:
  TGWSetupData* Doc() const;
  std::string PortText(Port* p, TGWPortFields f);
  void ProtocolFollowUps(Port* p);
  void LinuxFollowUps(Port* p);
  void Changed();

  TNotifyEvent FOnUpdtateWWW;
  std::map<std::string, std::int32_t> FCommentCahce;
  std::int32_t FCommentCahceVal = -1;
  std::vector<TGWPortFields> FRows;  // row 1.. -> field
  std::vector<std::int32_t> FCodes;
  std::int32_t FSelected = -1;
  std::int32_t FMaxLength = 0;
};

}  // namespace gw

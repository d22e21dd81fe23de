#pragma once
// The tab "Conf" of the main window: every device Linux file of the configuration in a
// tree grouped by topic, a raw text editor for the selected file, its man page and the
// button "Form" that opens the settings dialog generating that file.
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QDialog;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace gw {

class TLinuxConf;
class TLinuxConfFile;
class TLinuxConfFrame;

// Returns the settings dialog of a file, creating it on first use.
using TGetFormFUnction = std::function<QDialog*()>;

// One node of the tree. The frame creates and owns it; its file belongs to the Linux model.
class TConfigElem {
 public:
  TConfigElem(TLinuxConfFrame* owner, std::string name, std::string caption);
  ~TConfigElem();
  TConfigElem(const TConfigElem&) = delete;
  TConfigElem& operator=(const TConfigElem&) = delete;

  std::string name;
  std::string manpage1;
  bool changed = false;
  QTreeWidgetItem* node = nullptr;
  std::string caption;
  TGetFormFUnction modalFormGetFunction;
  std::function<void(TConfigElem*)> onUpdateConf;

  TLinuxConfFile* conffile() const { return Fconffile; }
  // Unhooks from the previous file; a file the model frees later leaves the element empty.
  void Setconffile(TLinuxConfFile* file);

 private:
  friend class TLinuxConfFrame;
  TLinuxConfFrame* Fowner;
  TLinuxConfFile* Fconffile = nullptr;
};

// The settings dialogs the nodes open. An empty getter means the file has no dialog yet,
// and its button "Form" stays hidden. GetForm_L2TP belongs to the group "L2TP", which
// has no file: it shows the button without the editor.
struct TLinuxConfFrameForms {
  TGetFormFUnction GetNetworkSettingsForm;
  TGetFormFUnction GetForm_Time_Settings;
  TGetFormFUnction GetLogConfForm;
  TGetFormFUnction GetRemoteSyslogForm;
  TGetFormFUnction GetFormSNMP;
  TGetFormFUnction GetForm_QBM_Modem_Settings;
  TGetFormFUnction GetSSHAuthForm;
  TGetFormFUnction GetForm_VPN;
  TGetFormFUnction GetForm_L2TP;
};

class TLinuxConfFrame : public QWidget {
 public:
  explicit TLinuxConfFrame(QWidget* parent = nullptr);
  ~TLinuxConfFrame() override;

  // ---- what the owner wires in ----
  // The Linux configuration shown; nothing is shown while it gives none.
  void SetLinuxConfSource(std::function<TLinuxConf*()> source);
  // Marks the configuration document changed (the document's confChange(true)).
  void SetConfChange(std::function<void()> confChange);
  // Whether the document uses Python functions; without it, a non-empty functions file decides.
  void SetHasPySource(std::function<bool()> hasPy);
  // Shows an error or warning (caption, text): when the model cannot take an edited file.
  void SetMessageSink(std::function<void(const std::string& caption, const std::string& text)> sink);
  // Shows a dialog modally and returns its result; QDialog::exec without one.
  void SetModalRunner(std::function<int(QDialog*)> runner);
  // Takes effect at the next init.
  void SetForms(const TLinuxConfFrameForms& forms);

  // ---- what the main window and the dialogs call ----
  // Builds or refreshes the tree from the model.
  void init();
  // Writes pending edits of the current file into the model.
  void toLinuxConf();
  // Shows the model's new texts, then refreshes the tree.
  void fromLinuxConf();

  TConfigElem* findElem(const std::string& name) const;
  TConfigElem* curCE() const { return FcurCE; }
  // Whether the current secret file's text is shown (it is hidden until the user asks).
  bool secretRevealed() const { return Frevealed; }
  // A file holding passwords or keys: its text is shown only after the user asks.
  static bool IsSecretFile(const TLinuxConfFile* file);

  // ---- event handlers ----
  void TreeView_confListChange(QTreeWidgetItem* node);
  void Memo_confChange();
  void Memo_confExit();
  void Button_OpenFormClick();
  void Button_ShowSecretClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  friend class TConfigElem;

  TLinuxConf* linuxConf() const { return FlinuxConfSource ? FlinuxConfSource() : nullptr; }
  QTreeWidgetItem* addFileNode(const std::string& name, const std::string& caption, TLinuxConfFile* file,
                               QTreeWidgetItem* parent);
  QTreeWidgetItem* addFileNode(const std::string& name, TLinuxConfFile* file, QTreeWidgetItem* parent) {
    return addFileNode(name, name, file, parent);
  }
  QTreeWidgetItem* addFileNode(TLinuxConfFile* file, QTreeWidgetItem* parent);
  QTreeWidgetItem* addGroupNode(const std::string& name, QTreeWidgetItem* parent);
  void setNodeForm(const std::string& name, const TGetFormFUnction& getter);
  void setNodeManPage(const std::string& name, const std::string& text);
  void clearNodeFile(const std::string& name);
  void deleteNode(QTreeWidgetItem* node);
  void buildNodes(TLinuxConf& lc);
  void showElem(QTreeWidgetItem* node);
  void reloadElem(TConfigElem* elem);
  void pruneNodes(QTreeWidgetItem* parent);
  void loadEditor(const std::vector<std::string>* lines, bool keepScroll);
  void showCurrentText(bool keepScroll);
  void flushEditor();
  std::vector<std::string> editorLines() const;
  bool elemMasked(const TConfigElem* elem) const;
  void updateControls();

  // Files whose destruction the elements wait for. A file has one hook for all frames
  // over its model: it tells every frame that shows it.
  void bindFile(TConfigElem* elem, TLinuxConfFile* file);
  void unbindFile(TConfigElem* elem, TLinuxConfFile* file);
  void fileDestroyed(TLinuxConfFile* file);
  static void FileGone(TLinuxConfFile* file);

  std::unordered_map<std::string, std::unique_ptr<TConfigElem>> Fnodelist;
  std::unordered_map<TLinuxConfFile*, std::unordered_set<TConfigElem*>> FboundFiles;
  TConfigElem* FcurCE = nullptr;
  bool Frevealed = false;
  bool FeditorAttached = false;
  // The lines last loaded, as read and as the editor shows them (one block each): lines
  // the user leaves as shown are given back as read.
  std::vector<std::string> FlinesAsRead;
  QStringList FlinesShown;

  std::function<TLinuxConf*()> FlinuxConfSource;
  std::function<void()> FconfChange;
  std::function<bool()> FhasPy;
  std::function<void(const std::string&, const std::string&)> FmessageSink;
  std::function<int(QDialog*)> FmodalRunner;
  TLinuxConfFrameForms Fforms;

  QWidget* Panel2 = nullptr;
  QTreeWidget* TreeView_confList = nullptr;
  QSplitter* Splitter1 = nullptr;
  QTabWidget* PageControl2 = nullptr;
  QWidget* TabSheet_conf = nullptr;
  QWidget* TabSheet_manpage = nullptr;
  QWidget* TabSheet_frame = nullptr;
  QWidget* Panel1 = nullptr;
  QPushButton* Button_OpenForm = nullptr;
  QPushButton* Button_ShowSecret = nullptr;
  QLabel* Label_FilePath = nullptr;
  QLabel* Label_AM = nullptr;
  QPlainTextEdit* Memo_conf = nullptr;
  QPlainTextEdit* Memo_manpage = nullptr;
};

}  // namespace gw

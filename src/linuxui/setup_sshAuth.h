#pragma once
// The public keys that may log in to the device over SSH (its authorized_keys file): the
// list of keys, adding one, deleting one, and switching one off by commenting out its line.
// Every action is written into the file at once.
#include <string>
#include <vector>

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace gw {

class TLinuxConfFile;

// ---- the file's lines, without a window ----
struct TSSHKeyRow {
  std::string type;
  std::string comment;
  bool active = true;
};
// The words of a line, split at single blanks.
std::vector<std::string> SSHKeyWords(const std::string& line);
// What the grid shows of a line: the third word from the end (without "#"), the last
// word, and whether the line is not commented out.
TSSHKeyRow SSHKeyRowOf(const std::string& line);
// Empty when the text is a key line sshd takes ("[options] type blob comment" with a known
// key type, a blob of that type and a comment); otherwise why not.
std::string CheckSSHKeyLine(const std::string& text);
// Line r (from 0) commented out or active again; false when the file has no such line.
bool SSHKeySetActive(std::vector<std::string>& lines, std::size_t r, bool active);

class TSSHAuthForm : public QDialog {
 public:
  // The rows the grid shows; later lines stay in the file and are counted below it.
  static constexpr int kMaxRows = 9;

  explicit TSSHAuthForm(QWidget* parent = nullptr);

  QTableWidget* GrdAuthKeys = nullptr;
  QLineEdit* EdtAddKey = nullptr;
  QPushButton* btnAddKey = nullptr;
  QLabel* Label_Check = nullptr;
  QLabel* Label_HiddenKeys = nullptr;

  void FormShow();
  void btnAddKeyClick();
  // Row r counted from 1.
  void GrdAuthKeysButtonClick(int r);
  void GrdAuthKeysCheckBoxClick(int r, bool checked);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TLinuxConfFile* file() const;
  void rebuild();
  void stored();
  bool Frebuilding = false;
};

TSSHAuthForm* GetSSHAuthForm();

}  // namespace gw

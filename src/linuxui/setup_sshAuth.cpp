#include "setup_sshAuth.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <array>
#include <cstdint>
#include <string_view>

#include "gw_text.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Frame.h"
#include "setup_MainAccess.h"
#include "setup_data.h"
#include "setup_forms.h"
#include "setup_validColour.h"

namespace gw {

namespace {

// The key types sshd accepts in authorized_keys.
constexpr std::array<std::string_view, 8> kKeyTypes{
    "ssh-rsa", "ssh-dss", "ssh-ed25519", "ecdsa-sha2-nistp256", "ecdsa-sha2-nistp384", "ecdsa-sha2-nistp521",
    "sk-ssh-ed25519@openssh.com", "sk-ecdsa-sha2-nistp256@openssh.com"};

bool Base64Decode(std::string_view in, std::string& out) {
  out.clear();
  if (in.empty() || in.size() % 4 != 0) return false;
  std::uint32_t acc = 0;
  int bits = 0;
  std::size_t pad = 0;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    int v = -1;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+') v = 62;
    else if (c == '/') v = 63;
    else if (c == '=' && i + 2 >= in.size()) {
      ++pad;
      continue;
    }
    if (v < 0 || pad) return false;
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  return true;
}

// Options: name or name="value" items split by commas, values without inner quotes.
bool ValidOptions(std::string_view o) {
  if (o.empty()) return false;
  std::size_t i = 0;
  while (i < o.size()) {
    const std::size_t start = i;
    while (i < o.size() && (std::isalnum(static_cast<unsigned char>(o[i])) || o[i] == '-')) ++i;
    if (i == start) return false;
    if (i < o.size() && o[i] == '=') {
      if (++i >= o.size() || o[i] != '"') return false;
      const std::size_t close = o.find('"', i + 1);
      if (close == std::string_view::npos) return false;
      i = close + 1;
    }
    if (i == o.size()) return true;
    if (o[i] != ',' || ++i == o.size()) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> SSHKeyWords(const std::string& line) {
  if (line.empty()) return {};
  return SplitString(line, " ");
}

TSSHKeyRow SSHKeyRowOf(const std::string& line) {
  TSSHKeyRow row;
  std::vector<std::string> w = SSHKeyWords(line);
  row.active = !line.starts_with("#");
  if (w.empty()) return row;
  std::erase(w.front(), '#');
  if (w.size() >= 3) row.type = w[w.size() - 3];
  row.comment = w.back();
  return row;
}

std::string CheckSSHKeyLine(const std::string& text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "The key holds a control character.";
  const std::vector<std::string> w = SSHKeyWords(text);
  if (w.size() != 3 && w.size() != 4)
    return "A key line is \"type key comment\" or \"options type key comment\", split by single blanks.";
  const std::string& type = w[w.size() - 3];
  bool known = false;
  for (std::string_view t : kKeyTypes) known = known || type == t;
  if (!known) return "\"" + type + "\" is no SSH key type.";
  std::string blob;
  if (!Base64Decode(w[w.size() - 2], blob) || blob.size() < 4) return "The key is no base64 text.";
  const std::uint32_t n = (std::uint32_t(std::uint8_t(blob[0])) << 24) | (std::uint32_t(std::uint8_t(blob[1])) << 16) |
                          (std::uint32_t(std::uint8_t(blob[2])) << 8) | std::uint32_t(std::uint8_t(blob[3]));
  if (n > blob.size() - 4 || blob.compare(4, n, type) != 0) return "The key is no " + type + " key.";
  if (Trim(w.back()).empty()) return "The key has no comment.";
  if (w.size() == 4 && !ValidOptions(w[0])) return "\"" + w[0] + "\" are no key options.";
  return {};
}

bool SSHKeySetActive(std::vector<std::string>& lines, std::size_t r, bool active) {
  if (r >= lines.size()) return false;
  std::string& l = lines[r];
  if (active) {
    l.erase(0, l.find_first_not_of('#') == std::string::npos ? l.size() : l.find_first_not_of('#'));
  } else {
    l.insert(0, "#");
  }
  return true;
}

// ---- the window ----

TSSHAuthForm::TSSHAuthForm(QWidget* parent) : QDialog(parent) {
  setObjectName("SSHAuthForm");
  setWindowTitle("SSH");
  auto* top = new QVBoxLayout(this);
  GrdAuthKeys = new QTableWidget(1, 5, this);
  GrdAuthKeys->setObjectName("GrdAuthKeys");
  GrdAuthKeys->setHorizontalHeaderLabels({"", "Type", "Comment", "", ""});
  GrdAuthKeys->verticalHeader()->hide();
  GrdAuthKeys->setEditTriggers(QAbstractItemView::NoEditTriggers);
  GrdAuthKeys->setSelectionMode(QAbstractItemView::NoSelection);
  GrdAuthKeys->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  GrdAuthKeys->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  top->addWidget(GrdAuthKeys);
  Label_HiddenKeys = new QLabel(this);
  Label_HiddenKeys->setObjectName("Label_HiddenKeys");
  top->addWidget(Label_HiddenKeys);
  auto* group = new QGroupBox("New SSH Public Key", this);
  auto* gl = new QVBoxLayout(group);
  auto* row = new QHBoxLayout();
  EdtAddKey = new QLineEdit(group);
  EdtAddKey->setObjectName("EdtAddKey");
  EdtAddKey->setMinimumWidth(360);
  btnAddKey = new QPushButton("Add key", group);
  btnAddKey->setObjectName("btnAddKey");
  row->addWidget(EdtAddKey, 1);
  row->addWidget(btnAddKey);
  gl->addLayout(row);
  Label_Check = new QLabel(group);
  Label_Check->setObjectName("Label_Check");
  gl->addWidget(Label_Check);
  top->addWidget(group);
  connect(btnAddKey, &QPushButton::clicked, this, GuardSlot([this] { btnAddKeyClick(); }));
  connect(GrdAuthKeys, &QTableWidget::itemChanged, this, GuardSlot([this](QTableWidgetItem* it) {
            if (Frebuilding || it->column() != 3) return;
            GrdAuthKeysCheckBoxClick(it->row() + 1, it->checkState() == Qt::Checked);
          }));
  rebuild();
}

TLinuxConfFile* TSSHAuthForm::file() const {
  TLinuxConf* lc = MainLinuxConf();
  return lc ? lc->file_ssh_auth_keys : nullptr;
}

void TSSHAuthForm::rebuild() {
  Frebuilding = true;
  const TLinuxConfFile* f = file();
  const std::vector<std::string> none;
  const std::vector<std::string>& lines = f ? f->data() : none;
  const int rows = std::max(1, std::min<int>(kMaxRows, static_cast<int>(lines.size())));
  GrdAuthKeys->clearContents();
  GrdAuthKeys->setRowCount(rows);
  for (int r = 0; r < rows; ++r) {
    const TSSHKeyRow k = r < static_cast<int>(lines.size()) ? SSHKeyRowOf(lines[std::size_t(r)]) : TSSHKeyRow{};
    auto text = [](const std::string& s) {
      auto* it = new QTableWidgetItem(QString::fromStdString(s));
      it->setFlags(Qt::ItemIsEnabled);
      return it;
    };
    GrdAuthKeys->setItem(r, 0, text("Key " + std::to_string(r + 1)));
    GrdAuthKeys->setItem(r, 1, text(k.type));
    GrdAuthKeys->setItem(r, 2, text(k.comment));
    auto* box = new QTableWidgetItem();
    box->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    box->setCheckState(k.active ? Qt::Checked : Qt::Unchecked);
    GrdAuthKeys->setItem(r, 3, box);
    auto* x = new QPushButton("X");
    x->setObjectName(QString("btnDelete%1").arg(r + 1));
    x->setFixedSize(20, 20);
    connect(x, &QPushButton::clicked, this, GuardSlot([this, r] { GrdAuthKeysButtonClick(r + 1); }));
    GrdAuthKeys->setCellWidget(r, 4, x);
  }
  GrdAuthKeys->resizeColumnsToContents();
  GrdAuthKeys->setColumnWidth(3, 22);
  GrdAuthKeys->setColumnWidth(4, 22);
  GrdAuthKeys->resizeRowsToContents();
  // As tall as its rows: the grid never scrolls.
  int h = GrdAuthKeys->horizontalHeader()->sizeHint().height() + 2 * GrdAuthKeys->frameWidth() + 2;
  for (int r = 0; r < rows; ++r) h += GrdAuthKeys->rowHeight(r);
  GrdAuthKeys->setFixedHeight(h);
  GrdAuthKeys->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  const int hidden = static_cast<int>(lines.size()) - kMaxRows;
  Label_HiddenKeys->setVisible(hidden > 0);
  if (hidden > 0)
    Label_HiddenKeys->setText(QString("%1 more key line(s) in the file are not shown here.").arg(hidden));
  Frebuilding = false;
}

void TSSHAuthForm::stored() {
  if (TLinuxConfFrame* fr = MainLinuxConfFrame()) fr->fromLinuxConf();
  if (TGWSetupData* d = MainConfigData()) d->confChange(true);
  rebuild();
}

void TSSHAuthForm::FormShow() {
  if (TLinuxConfFrame* fr = MainLinuxConfFrame()) fr->toLinuxConf();
  Label_Check->clear();
  rebuild();
}

void TSSHAuthForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Guarded([this] { FormShow(); });
}

void TSSHAuthForm::btnAddKeyClick() {
  const std::string text = EdtAddKey->text().toStdString();
  const std::string why = CheckSSHKeyLine(text);
  SetValidColour(EdtAddKey, why.empty());
  Label_Check->setText(QString::fromStdString(why));
  TLinuxConfFile* f = file();
  if (!why.empty() || !f) return;
  TStrings lines = f->data();
  lines.push_back(text);
  f->Setdata(lines);
  stored();
}

void TSSHAuthForm::GrdAuthKeysButtonClick(int r) {
  TLinuxConfFile* f = file();
  if (!f || r < 1 || r > static_cast<int>(f->data().size())) return;
  TStrings lines = f->data();
  lines.erase(lines.begin() + (r - 1));
  f->Setdata(lines);
  stored();
}

void TSSHAuthForm::GrdAuthKeysCheckBoxClick(int r, bool checked) {
  TLinuxConfFile* f = file();
  if (!f || r < 1) return;
  TStrings lines = f->data();
  if (!SSHKeySetActive(lines, std::size_t(r - 1), checked)) return;
  f->Setdata(lines);
  stored();
}

TSSHAuthForm* GetSSHAuthForm() { return GetForm<TSSHAuthForm>(); }

}  // namespace gw

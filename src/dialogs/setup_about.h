#pragma once
// Three small information windows: About, the usage hints and the problems found while a
// configuration file was read.
#include <QDialog>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QFrame;

namespace gw {

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutBox(QWidget* parent = nullptr);
  void FormCreate();
  QLabel* Version() const { return FVersion; }
  QLabel* ProductName() const { return FProductName; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QFrame* FPanel1 = nullptr;
  QLabel* FProgramIcon = nullptr;
  QLabel* FProductName = nullptr;
  QLabel* FVersion = nullptr;
  QLabel* FComments = nullptr;
  QPushButton* FOKButton = nullptr;
};

class ThelpForm : public QDialog {
  Q_OBJECT
 public:
  explicit ThelpForm(QWidget* parent = nullptr);
  QPlainTextEdit* Memo1 = nullptr;
  static const char* const kHintLines[];

 protected:
  void keyPressEvent(QKeyEvent* e) override;
};

class TconfLoadErrorForm : public QDialog {
  Q_OBJECT
 public:
  explicit TconfLoadErrorForm(QWidget* parent = nullptr);
  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* Button1 = nullptr;
  void Button1Click();

  // What the main window writes while a file is read.
  void StartReading(const std::string& fileName);
  void AddError(const std::string& line);
  void AddWarning(const std::string& line);
  void AddInfo(const std::string& line);
  std::string Text() const;
};

TAboutBox* GetAboutBox();
ThelpForm* GetHelpForm();
TconfLoadErrorForm* GetConfLoadErrorForm();

}  // namespace gw

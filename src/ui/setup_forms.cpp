#include "setup_forms.h"

#include <QDialog>
#include <QWidget>
#include <iostream>
#include <map>
#include <vector>

namespace gw {

namespace {
std::vector<std::function<void()>>& Forms() {
  static std::vector<std::function<void()>> forms;
  return forms;
}
TModalRunner gRunner;
TExceptionHandler gHandler;
}  // namespace

void RegisterForm(std::function<void()> destroy) { Forms().push_back(std::move(destroy)); }

namespace {
std::map<const void*, std::size_t>& FormSizes() {
  static std::map<const void*, std::size_t> sizes;
  return sizes;
}
}  // namespace

void NoteFormSize(const void* form, std::size_t size) {
  if (size == 0) FormSizes().erase(form);
  else FormSizes()[form] = size;
}

std::size_t FormInstanceSize(const void* form) {
  const auto it = FormSizes().find(form);
  return it == FormSizes().end() ? 0 : it->second;
}

void DestroyForms() {
  auto& forms = Forms();
  while (!forms.empty()) {
    auto destroy = std::move(forms.back());
    forms.pop_back();
    destroy();
  }
}

TModalRunner SetModalRunner(TModalRunner runner) {
  TModalRunner old = std::move(gRunner);
  gRunner = std::move(runner);
  return old;
}

int ShowModal(QDialog& dialog) { return gRunner ? gRunner(dialog) : dialog.exec(); }

void ShowModeless(QWidget& window) {
  window.show();
  window.raise();
  window.activateWindow();
}

TExceptionHandler SetExceptionHandler(TExceptionHandler handler) {
  TExceptionHandler old = std::move(gHandler);
  gHandler = std::move(handler);
  return old;
}

void ReportException(const std::string& message) {
  if (gHandler) {
    try {
      gHandler(message);
      return;
    } catch (...) {
    }
  }
  std::cerr << "ERROR " << message << "\n";
}

}  // namespace gw

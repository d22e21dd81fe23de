#pragma once
// What every form shares: the getter that makes a form on first use and keeps it, the
// modal runner (tests replace it, so that no test waits in a modal loop), and the guard
// that keeps exceptions out of Qt's event loop and reports them to the registered handler
// (the main window's HandleException).
#include <concepts>
#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <utility>

class QDialog;
class QWidget;

namespace gw {

// ---- Form getters ----
// Registers a made form's destruction; DestroyForms ends them all, last made first
// (before the application object goes).
void RegisterForm(std::function<void()> destroy);
void DestroyForms();
// The size of a getter-made form's class, for the debug window; 0 for any other.
void NoteFormSize(const void* form, std::size_t size);
std::size_t FormInstanceSize(const void* form);

template <class T>
T* GetForm() {
  static T* form = nullptr;
  if (!form) {
    form = new T();
    NoteFormSize(form, sizeof(T));
    RegisterForm([] {
      NoteFormSize(form, 0);
      delete form;
      form = nullptr;
    });
  }
  return form;
}

// ---- Modal runner ----
// Answers a dialog's modal result (QDialog::Accepted or Rejected).
using TModalRunner = std::function<int(QDialog& dialog)>;
// Installs a runner (none: QDialog::exec); returns the previous one.
TModalRunner SetModalRunner(TModalRunner runner);
int ShowModal(QDialog& dialog);
// Shown without waiting (raised when already shown).
void ShowModeless(QWidget& window);

// ---- Exception guard ----
using TExceptionHandler = std::function<void(const std::string& message)>;
TExceptionHandler SetExceptionHandler(TExceptionHandler handler);
void ReportException(const std::string& message);

// Runs f; an exception is reported instead of leaving.
template <class F>
void Guarded(F&& f) noexcept {
  try {
    std::forward<F>(f)();
  } catch (const std::exception& e) {
    ReportException(e.what());
  } catch (...) {
    ReportException("unknown error");
  }
}

// A slot that runs f under the guard, whatever arguments the signal passes.
template <class F>
auto GuardSlot(F f) {
  // Constrained, so that Qt finds how many of a signal's arguments the slot takes.
  return [f = std::move(f)]<class... A>(A&&... args) noexcept
    requires std::invocable<const F&, A...>
  { Guarded([&] { f(std::forward<A>(args)...); }); };
}

}  // namespace gw

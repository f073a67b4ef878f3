// Shared libraries opened on first use: the display's libraries stay unloaded by a program that opens no window.
#pragma once
#include <initializer_list>
#include <string>

namespace tolk::platform {

// One shared library, opened by the first of its names that the system finds,
// and kept open until the program ends. A program that never asks for it
// never maps it, nor the libraries it needs in turn (SDL alone brings some
// seventy: sound, X11, Wayland), which is most of the start-up of a program
// that opens no window.
class SharedLibrary {
 public:
  // Opens the library; false, with the system's reason in whyNot, when none
  // of the names can be opened.
  bool Open(std::initializer_list<const char*> names, std::string* whyNot = nullptr);
  bool IsOpen() const { return handle_ != nullptr; }
  // The address of an exported symbol of the library (or of one it needs);
  // nullptr when it has none of that name.
  void* Symbol(const char* name) const;

 private:
  void* handle_ = nullptr;
};

// Sets a function pointer to the library's symbol of that name; false (and
// nullptr) when the library has none.
template <typename FunctionPointer>
bool FindSymbol(const SharedLibrary& library, const char* name, FunctionPointer& function) {
  function = reinterpret_cast<FunctionPointer>(library.Symbol(name));
  return function != nullptr;
}

}  // namespace tolk::platform

// Shared libraries opened on first use, through the system's dynamic loader.
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace tolk::platform {

bool SharedLibrary::Open(std::initializer_list<const char*> names, std::string* whyNot) {
  if (handle_) return true;
  std::string reasons;
  for (const char* name : names) {
    // RTLD_LOCAL: the library's names serve only the look-ups made here, so
    // that nothing else in the program binds to them by chance.
    handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (handle_) return true;
    const char* reason = dlerror();
    if (!reasons.empty()) reasons += "; ";
    reasons += reason ? reason : name;
  }
  if (whyNot) *whyNot = reasons.empty() ? std::string("no library named") : reasons;
  return false;
}

void* SharedLibrary::Symbol(const char* name) const {
  if (!handle_) return nullptr;
  return dlsym(handle_, name);
}

}  // namespace tolk::platform

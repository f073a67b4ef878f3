// Downloads into memory over HTTPS only, with verified certificates and a size limit; replaceable by tests.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tolk::platform {

// True for an address of the https scheme (the scheme in any case).
bool IsHttpsAddress(std::string_view url);

class DownloadService {
 public:
  virtual ~DownloadService() = default;
  // The bytes at the address, at most maxBytes of them. False, with a reason
  // in error, for anything but a whole HTTPS transfer from a server whose
  // certificate and name were verified.
  virtual bool Fetch(const std::string& url, std::size_t maxBytes, std::string& bytes, std::string& error) = 0;
};

// The service of the program: libcurl, limited to HTTPS also across
// redirects, with the system's certificate store.
class CurlDownloads final : public DownloadService {
 public:
  bool Fetch(const std::string& url, std::size_t maxBytes, std::string& bytes, std::string& error) override;
};

// The service in use; libcurl unless another was installed.
DownloadService& Downloads();
// Installs a service (not owned); nullptr restores libcurl.
void SetDownloadService(DownloadService* service);

}  // namespace tolk::platform

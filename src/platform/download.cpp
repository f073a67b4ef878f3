// Downloads into memory over HTTPS only, with verified certificates and a size limit; replaceable by tests.
#include "platform/download.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>

#include "platform/shared_library.h"

namespace tolk::platform {

namespace {

constexpr long ConnectTimeoutSeconds = 20;
constexpr long TransferTimeoutSeconds = 600;
constexpr long MaxRedirects = 5;

std::atomic<DownloadService*> installedDownloads{nullptr};

CurlDownloads& DefaultDownloads() {
  static CurlDownloads downloads;
  return downloads;
}

// libcurl is opened on the first download, not linked: with the TLS,
// Kerberos and directory libraries it needs, it was most of the dynamic
// loader's work at every start of the program, which downloads only when
// the player checks for an update.
struct CurlLibrary {
  SharedLibrary Library;
  CURLcode (*GlobalInit)(long flags) = nullptr;
  CURL* (*EasyInit)() = nullptr;
  void (*EasyCleanup)(CURL* handle) = nullptr;
  CURLcode (*EasySetOpt)(CURL* handle, CURLoption option, ...) = nullptr;
  CURLcode (*EasyPerform)(CURL* handle) = nullptr;
  const char* (*EasyStrError)(CURLcode code) = nullptr;
};

// The library with its functions found and started, or nullptr.
const CurlLibrary* Curl() {
  static const CurlLibrary* curl = []() -> const CurlLibrary* {
    static CurlLibrary library;
    if (!library.Library.Open({"libcurl.so.4", "libcurl-gnutls.so.4", "libcurl-nss.so.4"})) return nullptr;
    const SharedLibrary& lib = library.Library;
    if (!FindSymbol(lib, "curl_global_init", library.GlobalInit) ||
        !FindSymbol(lib, "curl_easy_init", library.EasyInit) ||
        !FindSymbol(lib, "curl_easy_cleanup", library.EasyCleanup) ||
        !FindSymbol(lib, "curl_easy_setopt", library.EasySetOpt) ||
        !FindSymbol(lib, "curl_easy_perform", library.EasyPerform) ||
        !FindSymbol(lib, "curl_easy_strerror", library.EasyStrError))
      return nullptr;
    if (library.GlobalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
    return &library;
  }();
  return curl;
}

struct Sink {
  std::string* Bytes;
  std::size_t Limit;
  bool TooLarge = false;
};

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
  Sink& sink = *static_cast<Sink*>(user);
  const std::size_t n = size * count;
  if (n > sink.Limit - std::min(sink.Limit, sink.Bytes->size())) {
    sink.TooLarge = true;
    return 0;  // ends the transfer
  }
  sink.Bytes->append(data, n);
  return n;
}

}  // namespace

bool IsHttpsAddress(std::string_view url) {
  static constexpr std::string_view scheme = "https://";
  if (url.size() <= scheme.size()) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
  return true;
}

bool CurlDownloads::Fetch(const std::string& url, std::size_t maxBytes, std::string& bytes, std::string& error) {
  bytes.clear();
  error.clear();
  // Checked here as well as by libcurl's protocol list, so that an address
  // of another scheme is refused before any connection whatever the library
  // build allows.
  if (!IsHttpsAddress(url)) {
    error = "not an https address";
    return false;
  }
  const CurlLibrary* api = Curl();
  if (!api) {
    error = "the download library could not start";
    return false;
  }
  std::unique_ptr<CURL, void (*)(CURL*)> curl(api->EasyInit(), api->EasyCleanup);
  if (!curl) {
    error = "the download library could not start";
    return false;
  }
  Sink sink{&bytes, maxBytes};
  char message[CURL_ERROR_SIZE] = {0};
  CURL* handle = curl.get();
  api->EasySetOpt(handle, CURLOPT_URL, url.c_str());
  api->EasySetOpt(handle, CURLOPT_PROTOCOLS_STR, "https");
  api->EasySetOpt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  api->EasySetOpt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  api->EasySetOpt(handle, CURLOPT_MAXREDIRS, MaxRedirects);
  api->EasySetOpt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  api->EasySetOpt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  api->EasySetOpt(handle, CURLOPT_FAILONERROR, 1L);
  api->EasySetOpt(handle, CURLOPT_NOSIGNAL, 1L);
  api->EasySetOpt(handle, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSeconds);
  api->EasySetOpt(handle, CURLOPT_TIMEOUT, TransferTimeoutSeconds);
  api->EasySetOpt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
  api->EasySetOpt(handle, CURLOPT_WRITEFUNCTION, &Collect);
  api->EasySetOpt(handle, CURLOPT_WRITEDATA, &sink);
  api->EasySetOpt(handle, CURLOPT_ERRORBUFFER, message);
  const CURLcode result = api->EasyPerform(handle);
  if (sink.TooLarge || result == CURLE_FILESIZE_EXCEEDED) {
    bytes.clear();
    error = "the download is larger than allowed";
    return false;
  }
  if (result != CURLE_OK) {
    bytes.clear();
    error = message[0] ? message : api->EasyStrError(result);
    return false;
  }
  return true;
}

DownloadService& Downloads() {
  DownloadService* service = installedDownloads.load(std::memory_order_acquire);
  return service ? *service : DefaultDownloads();
}

void SetDownloadService(DownloadService* service) { installedDownloads.store(service, std::memory_order_release); }

}  // namespace tolk::platform

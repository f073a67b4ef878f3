// Downloads into memory over HTTPS only, with verified certificates and a size limit; replaceable by tests.
#include "platform/download.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>
#include <mutex>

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

bool CurlReady() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return ready;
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
  if (!CurlReady()) {
    error = "the download library could not start";
    return false;
  }
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) {
    error = "the download library could not start";
    return false;
  }
  Sink sink{&bytes, maxBytes};
  char message[CURL_ERROR_SIZE] = {0};
  CURL* handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, MaxRedirects);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSeconds);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT, TransferTimeoutSeconds);
  curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Collect);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, message);
  const CURLcode result = curl_easy_perform(handle);
  if (sink.TooLarge || result == CURLE_FILESIZE_EXCEEDED) {
    bytes.clear();
    error = "the download is larger than allowed";
    return false;
  }
  if (result != CURLE_OK) {
    bytes.clear();
    error = message[0] ? message : curl_easy_strerror(result);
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

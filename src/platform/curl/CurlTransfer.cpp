#include "platform/curl/CurlTransfer.h"

#include <stdexcept>

namespace ks {

namespace {

// A catalogue entry's address must never reach a local file or another service.
constexpr const char* kProtocols = "http,https";
constexpr long kMaxRedirects = 5;

} // namespace

CurlTransfer::CurlTransfer(const std::string& url, const CurlWebOptions& options)
    : easy_(curl_easy_init()), maxBodyBytes_(options.maxBodyBytes) {
    if (!easy_) {
        throw std::runtime_error("libcurl could not create a transfer");
    }
    try {
        set(CURLOPT_PRIVATE, static_cast<void*>(this));
        set(CURLOPT_ERRORBUFFER, static_cast<char*>(errorDetail_));
        set(CURLOPT_URL, url.c_str());
        set(CURLOPT_PROTOCOLS_STR, kProtocols);
        set(CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
        set(CURLOPT_FOLLOWLOCATION, 1L);
        set(CURLOPT_MAXREDIRS, kMaxRedirects);
        set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
        set(CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeout.count()));
        set(CURLOPT_LOW_SPEED_LIMIT, options.stalledBelowBytesPerSecond);
        set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.stalledFor.count()));
        // A body announced as too long fails before it is sent; one of unknown
        // length is stopped by collect() when it passes the cap.
        set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
        // Signals are process-wide: a transfer on a worker thread must not use them.
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_WRITEFUNCTION, &CurlTransfer::collect);
        set(CURLOPT_WRITEDATA, static_cast<void*>(this));
    } catch (...) {
        curl_easy_cleanup(easy_);
        throw;
    }
}

CurlTransfer::~CurlTransfer() {
    // The form is freed only once no handle uses it.
    curl_easy_cleanup(easy_);
    curl_mime_free(mime_);
}

void CurlTransfer::attach(const WebFilePart& file) {
    mime_ = curl_mime_init(easy_);
    curl_mimepart* part = curl_mime_addpart(mime_);
    if (!part || curl_mime_name(part, file.field.c_str()) != CURLE_OK ||
        curl_mime_filename(part, file.fileName.c_str()) != CURLE_OK ||
        curl_mime_type(part, file.contentType.c_str()) != CURLE_OK ||
        curl_mime_data(part, reinterpret_cast<const char*>(file.content.data()),
                       file.content.size()) != CURLE_OK) {
        throw std::runtime_error("libcurl could not build the form for " + file.fileName);
    }
    set(CURLOPT_MIMEPOST, mime_);
}

void CurlTransfer::finish(CURLcode result) {
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &response_.status);
    if (result == CURLE_OK) {
        done_ = true;
        return;
    }
    fail(describe(result));
}

void CurlTransfer::fail(const std::string& reason) {
    response_.error = reason;
    // What came before the failure is not the body the server meant to send.
    response_.body.clear();
    done_ = true;
}

CurlTransfer& CurlTransfer::of(CURL* easy) {
    char* self = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, &self);
    return *reinterpret_cast<CurlTransfer*>(self);
}

std::size_t CurlTransfer::collect(char* data, std::size_t size, std::size_t count, void* self) {
    auto& transfer = *static_cast<CurlTransfer*>(self);
    const std::size_t bytes = size * count;
    auto& body = transfer.response_.body;
    if (bytes > transfer.maxBodyBytes_ - body.size()) {
        transfer.overCap_ = true;
        return 0; // anything but `bytes` makes libcurl stop with a write error
    }
    body.insert(body.end(), data, data + bytes);
    return bytes;
}

template <typename Value> void CurlTransfer::set(CURLoption option, Value value) {
    const CURLcode result = curl_easy_setopt(easy_, option, value);
    if (result != CURLE_OK) {
        throw std::runtime_error(std::string("libcurl refused an option: ") +
                                 curl_easy_strerror(result));
    }
}

std::string CurlTransfer::describe(CURLcode result) const {
    if (overCap_ || result == CURLE_FILESIZE_EXCEEDED) {
        return "the response body is larger than the limit of " + std::to_string(maxBodyBytes_) +
               " bytes";
    }
    std::string text = curl_easy_strerror(result);
    std::string detail = errorDetail_;
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r')) {
        detail.pop_back();
    }
    if (!detail.empty() && detail != text) {
        text += ": " + detail;
    }
    return text;
}

} // namespace ks

#pragma once

#include "platform/Web.h"
#include "platform/curl/CurlWebOptions.h"

#include <curl/curl.h>

#include <string>

namespace ks {

// One transfer on an easy handle of its own, set up with the limits every
// request gets: http and https only (redirects too), at most a few redirects,
// the time-outs and the body cap of the options. It collects the body and makes
// the response from the outcome. Callbacks point at it, so it stays in place.
class CurlTransfer {
public:
    CurlTransfer(const std::string& url, const CurlWebOptions& options);
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;
    ~CurlTransfer();

    // Makes it a multipart/form-data POST with the one file part.
    void attach(const WebFilePart& file);

    CURL* handle() const { return easy_; }
    bool isDone() const { return done_; }
    const WebResponse& response() const { return response_; }
    WebResponse takeResponse() { return std::move(response_); }

    // Ends it with libcurl's outcome of the transfer.
    void finish(CURLcode result);
    // Ends it without an outcome from libcurl, for the reason given.
    void fail(const std::string& reason);

    // The transfer that set up an easy handle (kept as its private pointer).
    static CurlTransfer& of(CURL* easy);

private:
    static std::size_t collect(char* data, std::size_t size, std::size_t count, void* self);
    template <typename Value> void set(CURLoption option, Value value);
    std::string describe(CURLcode result) const;

    CURL* easy_;
    curl_mime* mime_ = nullptr;
    std::size_t maxBodyBytes_;
    bool overCap_ = false;
    bool done_ = false;
    char errorDetail_[CURL_ERROR_SIZE] = {};
    WebResponse response_;
};

} // namespace ks

/*
 * Starts web requests in two ways. get() and postFile() set up a transfer and wrap it in a request
 * on the shared multi handle, where it moves only when poll() is called; getBlocking() runs its
 * transfer to the end without touching that handle.
 */
#include "platform/curl/CurlWeb.h"

#include "platform/curl/CurlMulti.h"
#include "platform/curl/CurlRequest.h"
#include "platform/curl/CurlTransfer.h"

#include <mutex>
#include <stdexcept>

namespace ks {

namespace {

// libcurl's process-wide set-up must run once, before any handle exists.
void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        // If this throws, call_once does not count the call as done, so the next CurlWeb tries
        // again.
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            throw std::runtime_error("libcurl could not be initialised");
        }
    });
}

std::shared_ptr<CurlMulti> makeMulti() {
    initialiseCurlOnce();
    return std::make_shared<CurlMulti>();
}

} // namespace

CurlWeb::CurlWeb(CurlWebOptions options) : options_(options), multi_(makeMulti()) {}

CurlWeb::~CurlWeb() {
    // Requests may outlive this object with nothing left to poll them; failing them makes isDone()
    // true, so a routine's wait can end.
    multi_->failAll("the web access was closed");
}

std::unique_ptr<WebRequest> CurlWeb::get(const std::string& url) {
    return start(std::make_unique<CurlTransfer>(url, options_));
}

std::unique_ptr<WebRequest> CurlWeb::postFile(const std::string& url, const WebFilePart& file) {
    auto transfer = std::make_unique<CurlTransfer>(url, options_);
    transfer->attach(file);
    return start(std::move(transfer));
}

WebResponse CurlWeb::getBlocking(const std::string& url) {
    CurlTransfer transfer(url, options_);
    transfer.finish(curl_easy_perform(transfer.handle()));
    return transfer.takeResponse();
}

void CurlWeb::poll() {
    multi_->perform();
}

std::unique_ptr<WebRequest> CurlWeb::start(std::unique_ptr<CurlTransfer> transfer) {
    return std::make_unique<CurlRequest>(multi_, std::move(transfer));
}

} // namespace ks

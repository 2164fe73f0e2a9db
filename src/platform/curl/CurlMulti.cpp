/*
 * Drives a set of libcurl transfers without waiting, one perform() at a time. add() puts a
 * transfer on the multi handle and into open_, and it leaves both through remove() or failAll(),
 * so removing it again does nothing. Transfers are held by plain pointer and not owned, so each
 * must be removed before it is destroyed.
 */
#include "platform/curl/CurlMulti.h"

#include "platform/curl/CurlTransfer.h"

#include <stdexcept>

namespace ks {

CurlMulti::CurlMulti() : multi_(curl_multi_init()) {
    if (!multi_) {
        throw std::runtime_error("libcurl could not create its transfer set");
    }
}

// Every transfer is off by now: each open one belongs to a request, which keeps this alive.
CurlMulti::~CurlMulti() {
    curl_multi_cleanup(multi_);
}

void CurlMulti::add(CurlTransfer& transfer) {
    const CURLMcode result = curl_multi_add_handle(multi_, transfer.handle());
    if (result != CURLM_OK) {
        throw std::runtime_error(std::string("libcurl could not start a transfer: ") +
                                 curl_multi_strerror(result));
    }
    // Recorded only after libcurl has taken the handle, so a refused transfer never enters open_.
    open_.insert(&transfer);
}

void CurlMulti::remove(CurlTransfer& transfer) {
    if (open_.erase(&transfer) > 0) {
        curl_multi_remove_handle(multi_, transfer.handle());
    }
}

void CurlMulti::perform() {
    if (open_.empty()) {
        return;
    }
    int running = 0;
    const CURLMcode result = curl_multi_perform(multi_, &running);
    if (result != CURLM_OK) {
        failAll(std::string("libcurl failed: ") + curl_multi_strerror(result));
        return;
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        CurlTransfer& transfer = CurlTransfer::of(message->easy_handle);
        // The message does not survive the removal of its handle, so the outcome is copied out
        // first.
        const CURLcode outcome = message->data.result;
        remove(transfer);
        transfer.finish(outcome);
    }
}

void CurlMulti::failAll(const std::string& reason) {
    for (CurlTransfer* transfer : open_) {
        curl_multi_remove_handle(multi_, transfer->handle());
        transfer->fail(reason);
    }
    open_.clear();
}

} // namespace ks

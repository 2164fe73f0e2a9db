/*
 * Keeps a transfer on the multi handle from construction to destruction, taking it off before it
 * is freed.
 */
#include "platform/curl/CurlRequest.h"

namespace ks {

CurlRequest::CurlRequest(std::shared_ptr<CurlMulti> multi, std::unique_ptr<CurlTransfer> transfer)
    : multi_(std::move(multi)), transfer_(std::move(transfer)) {
    multi_->add(*transfer_);
}

CurlRequest::~CurlRequest() {
    multi_->remove(*transfer_);
}

} // namespace ks

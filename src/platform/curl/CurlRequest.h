#pragma once

#include "platform/Web.h"
#include "platform/curl/CurlMulti.h"
#include "platform/curl/CurlTransfer.h"

#include <memory>

namespace ks {

// A request on the frame loop's multi handle. Destroying it aborts the
// transfer at once; it keeps the multi handle alive for as long as it lives.
class CurlRequest : public WebRequest {
public:
    CurlRequest(std::shared_ptr<CurlMulti> multi, std::unique_ptr<CurlTransfer> transfer);
    ~CurlRequest() override;

    bool isDone() const override { return transfer_->isDone(); }
    const WebResponse& response() const override { return transfer_->response(); }

private:
    // Declared first so that it goes last: the transfer is freed before the multi.
    std::shared_ptr<CurlMulti> multi_;
    std::unique_ptr<CurlTransfer> transfer_;
};

} // namespace ks

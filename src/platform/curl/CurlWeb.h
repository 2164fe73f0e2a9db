#pragma once

#include "platform/Web.h"
#include "platform/curl/CurlWebOptions.h"

#include <memory>

namespace ks {

class CurlMulti;
class CurlTransfer;

// Web access through libcurl: the frame loop's requests on one multi handle
// that poll() moves on without waiting, the blocking GET on an easy handle of
// its own on the calling thread.
class CurlWeb : public Web {
public:
    explicit CurlWeb(CurlWebOptions options = {});
    // Requests still open fail with an error; they stay safe to read and destroy.
    ~CurlWeb() override;

    std::unique_ptr<WebRequest> get(const std::string& url) override;
    std::unique_ptr<WebRequest> postFile(const std::string& url, const WebFilePart& file) override;
    WebResponse getBlocking(const std::string& url) override;
    void poll() override;

private:
    std::unique_ptr<WebRequest> start(std::unique_ptr<CurlTransfer> transfer);

    CurlWebOptions options_;
    std::shared_ptr<CurlMulti> multi_;
};

} // namespace ks

#pragma once

#include <curl/curl.h>

#include <string>
#include <unordered_set>

namespace ks {

class CurlTransfer;

// The multi handle that moves the frame loop's transfers on, with the
// transfers open on it. The CurlWeb and every request it started share it, so
// it lives until the last of them is gone, whichever that is.
class CurlMulti {
public:
    CurlMulti();
    CurlMulti(const CurlMulti&) = delete;
    CurlMulti& operator=(const CurlMulti&) = delete;
    ~CurlMulti();

    void add(CurlTransfer& transfer);
    // Takes the transfer off; one still under way is aborted, its connection closed.
    void remove(CurlTransfer& transfer);
    // Does what can be done without waiting, and finishes the transfers that ended.
    void perform();
    // Takes every open transfer off and fails it for the reason given.
    void failAll(const std::string& reason);

private:
    CURLM* multi_;
    std::unordered_set<CurlTransfer*> open_;
};

} // namespace ks

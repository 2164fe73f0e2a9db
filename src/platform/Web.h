#pragma once

#include "platform/Routine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ks {

// What came back for a web request.
struct WebResponse {
    // The HTTP status of the last response; 0 when none came.
    long status = 0;
    // The body's raw bytes; empty when the transfer failed (see error).
    std::vector<std::uint8_t> body;
    // Why the transfer failed (no connection, a time-out, a refused address,
    // a body over the size cap...); empty when it finished, whatever the status.
    std::string error;

    bool transferred() const { return error.empty(); }
    // The body as text (UTF-8).
    std::string text() const { return {body.begin(), body.end()}; }
};

// A request under way, driven by the frame loop. Destroying it aborts the
// transfer and releases it, wherever it is.
class WebRequest {
public:
    virtual ~WebRequest() = default;
    // Whether it has finished, successfully or not.
    virtual bool isDone() const = 0;
    // The response; complete once isDone().
    virtual const WebResponse& response() const = 0;
};

// One file of a multipart form.
struct WebFilePart {
    std::string field;
    std::string fileName;
    std::string contentType;
    std::vector<std::uint8_t> content;
};

// HTTP for the app: GETs that a frame routine waits for, a blocking GET, and
// a multipart POST with one file part. Only http and https addresses are
// fetched; any other is refused with an error.
class Web {
public:
    virtual ~Web() = default;
    // Starts a GET; the frame loop moves it on (see poll).
    virtual std::unique_ptr<WebRequest> get(const std::string& url) = 0;
    // A multipart/form-data POST with one file part, moved on like a GET.
    virtual std::unique_ptr<WebRequest> postFile(const std::string& url,
                                                 const WebFilePart& file) = 0;
    // A GET that returns when it has finished, on the calling thread (any
    // thread: each call has a transfer of its own).
    virtual WebResponse getBlocking(const std::string& url) = 0;
    // Moves every request started with get or postFile on; the engine calls
    // it once a frame, on the frame loop's thread.
    virtual void poll() = 0;
};

// Resumes the routine on the first frame after the request has finished.
inline WaitAwaiter finished(const WebRequest& request) {
    return until([&request] { return request.isDone(); });
}

} // namespace ks

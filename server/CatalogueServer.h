#pragma once

#include "server/AccessRecord.h"
#include "server/CatalogueFolder.h"
#include "server/ConnectionWatch.h"
#include "server/MusicFileCache.h"
#include "server/UploadRate.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

struct MHD_Daemon;
struct MHD_Connection;

namespace ks {

// How much a catalogue server takes on, and for how long.
struct CatalogueServerLimits {
    // Threads that serve connections, each with its own event loop.
    std::size_t threads = 1;
    // Open connections in all and from one address; 0: no limit.
    std::size_t connections = 1024;
    std::size_t connectionsPerAddress = 256;
    std::chrono::seconds headDeadline{10};
    // A connection that neither sends nor takes a byte is closed.
    std::chrono::seconds idleTimeout{30};
    // Uploads per minute from one address; 0: no limit.
    std::size_t uploadsPerMinute = 0;
    // A front (nginx) at this address names the client in X-Real-IP: the
    // upload rate and the access lines take that address. Connections are
    // still counted by the address they come from.
    std::string trustedProxy;
    Inbox::Capacity inbox;
};

// Serves a catalogue folder over HTTP on its own threads:
//   GET  /packages.json       the published catalogue, relative urls made absolute
//   GET  /packages.json.test  the test catalogue: every entry, and the uploads
//   GET  /<path>.msc          a music file below the folder
//   GET  /healthz             200 with the count of pieces and uploads, 503
//                             when uploads cannot be stored
//   POST /test.php            an upload: a multipart form whose file part
//                             "musicFile" holds a music file; 201 with the
//                             stored name, 400 with the reason, 413 when too
//                             large, 429 beyond the address's rate, 507 when
//                             the inbox is full
// Every GET carries an ETag and a Last-Modified and answers 304 to a client
// whose copy is current; a Range is ignored (the whole file, 200). Nothing
// outside the folder is ever served, other methods get 405, and no answer
// names a path of the server.
//
// Connections are event-driven (libmicrohttpd, epoll): a slow or idle client
// costs a descriptor and a small buffer, never a thread. Each must send its
// request head within the head deadline (from its start or from the previous
// answer) and an upload's body within a time by its size; a connection
// beyond the limits, in all or from one address, is answered 503 and closed.
class CatalogueServer {
public:
    using AccessLog = std::function<void(const AccessRecord&)>;

    using Limits = CatalogueServerLimits;

    // Binds host:port (0 picks a free port) and starts serving; each finished
    // request goes to the access log when one is given, from the thread that
    // served it. Uploads go to inboxFolder; empty: the folder "inbox" of the
    // catalogue. Throws std::runtime_error when the folder is missing, its
    // inbox is a link, or the port cannot be bound.
    CatalogueServer(const std::filesystem::path& folder, const std::string& host, int port,
                    AccessLog accessLog = {}, const std::filesystem::path& inboxFolder = {},
                    Limits limits = {});
    ~CatalogueServer();
    CatalogueServer(const CatalogueServer&) = delete;
    CatalogueServer& operator=(const CatalogueServer&) = delete;

    int port() const { return port_; }
    // "http://host:port", the catalogue base URL of this server.
    const std::string& baseUrl() const { return baseUrl_; }
    // Ends serving and joins the threads; later calls do nothing.
    void stop();

    struct Request; // one request while it is read and answered
    struct Answer;  // what a request is answered

private:
    struct CachedDocument {
        std::string key; // what the document was made from
        std::string body;
        std::string tag;
        std::time_t modified = 0;
        std::size_t pieces = 0;
    };

    // The library's callbacks, which reach the members below.
    friend struct ServerCallbacks;

    // The answer known before the body: a refusal, or the answer to a
    // request without one. Nothing for an upload whose body is awaited.
    std::optional<Answer> begin(MHD_Connection* connection, Request& request);
    // The refusal of a request beyond a limit, before its body.
    std::optional<Answer> refuse(MHD_Connection* connection, const Request& request);
    // How long a body of this length may take to arrive.
    std::chrono::seconds bodyTime(std::size_t length) const;
    Answer route(MHD_Connection* connection, const Request& request);
    Answer serveCatalogue(MHD_Connection* connection, CatalogueFolder::Edition edition);
    Answer serveMusic(MHD_Connection* connection, const Request& request);
    Answer serveHealth();
    // Nothing when the body still fits; else the refusal.
    std::optional<Answer> takeBody(Request& request, const char* data, std::size_t size);
    Answer takeUpload(MHD_Connection* connection, const Request& request);
    std::shared_ptr<const CachedDocument> document(CatalogueFolder::Edition edition);
    void finished(Request* request);

    std::unique_ptr<CatalogueFolder> folder_;
    AccessLog accessLog_;
    Limits limits_;
    ConnectionWatch watch_;
    UploadRate uploadRate_;
    int listening_ = -1;
    MHD_Daemon* daemon_ = nullptr;
    int port_ = 0;
    std::string baseUrl_;
    std::mutex documentMutex_;
    std::shared_ptr<const CachedDocument> published_;
    std::shared_ptr<const CachedDocument> test_;
    MusicFileCache musicFiles_;
    // Bytes of upload bodies held at once, across all connections.
    std::atomic<std::size_t> bodyBytes_{0};
};

} // namespace ks

#pragma once

#include "server/AccessRecord.h"
#include "server/CatalogueFolder.h"

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace ks {

// Serves a catalogue folder over HTTP on its own threads:
//   GET  /packages.json       the published catalogue, relative urls made absolute
//   GET  /packages.json.test  the test catalogue: every entry, and the uploads
//   GET  /<path>.msc          a music file below the folder
//   POST /test.php            an upload: a multipart form whose file part
//                             "musicFile" holds a music file; 201 with the
//                             stored name, 400 with the reason, 413 when too large
// Every GET carries an ETag and a Last-Modified and answers 304 to a client
// whose copy is current. Nothing outside the folder is ever served, and other
// methods get 405.
class CatalogueServer {
public:
    using AccessLog = std::function<void(const AccessRecord&)>;

    // Binds host:port (0 picks a free port) and starts serving; each finished
    // request goes to the access log when one is given, from the thread that
    // served it. Throws std::runtime_error when the folder is missing or the
    // port cannot be bound.
    // Each worker thread holds one kept-alive connection: few come at once to
    // the app's own server or a test's; a public server takes many.
    static constexpr std::size_t fewClientsWorkers = 4;
    static constexpr std::size_t manyClientsWorkers = 64;

    // Uploads go to inboxFolder; empty: the folder "inbox" of the catalogue.
    CatalogueServer(const std::filesystem::path& folder, const std::string& host, int port,
                    AccessLog accessLog = {}, const std::filesystem::path& inboxFolder = {},
                    std::size_t workers = fewClientsWorkers);
    ~CatalogueServer();
    CatalogueServer(const CatalogueServer&) = delete;
    CatalogueServer& operator=(const CatalogueServer&) = delete;

    int port() const { return port_; }
    // "http://host:port", the catalogue base URL of this server.
    const std::string& baseUrl() const { return baseUrl_; }
    // Ends serving and joins the thread; later calls do nothing.
    void stop();

private:
    void route();
    void logAccesses(AccessLog accessLog);
    void serveCatalogue(CatalogueFolder::Edition edition, const httplib::Request& request,
                        httplib::Response& response);
    void serveMusic(const httplib::Request& request, httplib::Response& response);
    void takeUpload(const httplib::Request& request, httplib::Response& response);

    std::unique_ptr<CatalogueFolder> folder_;
    std::unique_ptr<httplib::Server> http_;
    int port_ = 0;
    std::string baseUrl_;
    std::atomic<bool> listenEnded_{false};
    std::thread thread_;
};

} // namespace ks

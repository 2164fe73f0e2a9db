#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace ks {

class CatalogueFolder;

// Serves a catalogue folder over HTTP on its own thread:
//   GET /packages.json       the catalogue, its relative urls made absolute
//   GET /packages.json.test  the test catalogue (for now the same entries)
//   GET /<path>.msc          a music file below the folder
// Nothing outside the folder is ever served, and only GET and HEAD are taken.
class CatalogueServer {
public:
    // Binds host:port (0 picks a free port) and starts serving. Throws
    // std::runtime_error when the folder is missing or the port cannot be bound.
    CatalogueServer(const std::filesystem::path& folder, const std::string& host, int port);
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

    std::unique_ptr<CatalogueFolder> folder_;
    std::unique_ptr<httplib::Server> http_;
    int port_ = 0;
    std::string baseUrl_;
    std::atomic<bool> listenEnded_{false};
    std::thread thread_;
};

} // namespace ks

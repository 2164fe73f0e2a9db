#include "server/CatalogueServer.h"

#include "platform/Files.h"
#include "server/CatalogueFolder.h"

#include <httplib.h>

#include <stdexcept>

#include <sys/socket.h>

namespace ks {

namespace {

constexpr const char* kJson = "application/json";
// Few requests come at once (one app, or a test); each worker holds one
// kept-alive connection.
constexpr std::size_t kWorkers = 4;
// Nothing served takes a body; a refused request must not fill the memory first.
constexpr std::size_t kMaxBody = 64 * 1024;

std::string hostInUrl(const std::string& host) {
    return host.find(':') == std::string::npos ? host : "[" + host + "]";
}

// httplib's default adds SO_REUSEPORT, with which a second server binds the
// same port and the two share its requests; address reuse alone lets a
// restart take the port back without sharing it.
void reuseAddressOnly(socket_t socket) {
    const int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

void refuseMethod(const httplib::Request&, httplib::Response& response) {
    response.status = 405;
    response.set_header("Allow", "GET, HEAD");
}

} // namespace

CatalogueServer::CatalogueServer(const std::filesystem::path& folder, const std::string& host,
                                 int port)
    : folder_(std::make_unique<CatalogueFolder>(folder)),
      http_(std::make_unique<httplib::Server>()) {
    http_->new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    http_->set_payload_max_length(kMaxBody);
    http_->set_socket_options(reuseAddressOnly);
    route();
    port_ =
        port == 0 ? http_->bind_to_any_port(host) : (http_->bind_to_port(host, port) ? port : -1);
    if (port_ <= 0) {
        throw std::runtime_error("cannot serve the catalogue on " + host + ":" +
                                 std::to_string(port));
    }
    baseUrl_ = "http://" + hostInUrl(host) + ":" + std::to_string(port_);
    thread_ = std::thread([this] {
        http_->listen_after_bind();
        listenEnded_ = true;
    });
    // A stop before the loop runs would be lost, and the join would wait forever.
    while (!http_->is_running() && !listenEnded_) {
        std::this_thread::yield();
    }
}

CatalogueServer::~CatalogueServer() {
    stop();
}

void CatalogueServer::stop() {
    if (thread_.joinable()) {
        http_->stop();
        thread_.join();
    }
}

void CatalogueServer::route() {
    const auto catalogue = [this](const httplib::Request&, httplib::Response& response) {
        try {
            response.set_content(folder_->catalogue(baseUrl_), kJson);
        } catch (const std::exception& error) {
            response.status = 500;
            response.set_content(error.what(), "text/plain");
        }
    };
    http_->Get("/packages.json", catalogue);
    http_->Get("/packages.json.test", catalogue);
    http_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        const auto file = folder_->musicFile(request.path);
        if (!file) {
            response.status = 404;
            return;
        }
        try {
            response.set_content(Files::readText(file->string()), kJson);
        } catch (const std::exception&) {
            response.status = 404;
        }
    });
    http_->Post(".*", refuseMethod);
    http_->Put(".*", refuseMethod);
    http_->Patch(".*", refuseMethod);
    http_->Delete(".*", refuseMethod);
    http_->Options(".*", refuseMethod);
}

} // namespace ks

#include "server/CatalogueServer.h"

#include "platform/Files.h"
#include "server/ConditionalGet.h"

#include <httplib.h>

#include <chrono>
#include <optional>
#include <stdexcept>

#include <sys/socket.h>

namespace ks {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kJson = "application/json";
constexpr const char* kText = "text/plain; charset=utf-8";
constexpr const char* kUploadPart = "musicFile";
constexpr int kBacklog = 4096;
// An upload's form framing beyond the music file itself; a larger body is
// refused (413) before it is read.
constexpr std::size_t kFormOverhead = 64 * 1024;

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

void answer(httplib::Response& response, int status, const std::string& text) {
    response.status = status;
    response.set_content(text + "\n", kText);
}

// Validators on every answer, and the body only when the client lacks it.
// no-cache: a client may keep the copy but asks again each time, cheaply.
void serveDocument(const httplib::Request& request, httplib::Response& response,
                   const std::string& body, std::time_t modified) {
    const std::string tag = ConditionalGet::entityTag(body);
    response.set_header("ETag", tag);
    response.set_header("Last-Modified", ConditionalGet::httpDate(modified));
    response.set_header("Cache-Control", "no-cache");
    if (ConditionalGet::clientIsCurrent(request.get_header_value("If-None-Match"),
                                        request.get_header_value("If-Modified-Since"), tag,
                                        modified)) {
        response.status = 304;
        return;
    }
    response.set_content(body, kJson);
}

// When the worker that serves a request began on it; the logger runs on the
// same worker after the answer has gone out.
thread_local std::optional<Clock::time_point> requestStart;

} // namespace

CatalogueServer::CatalogueServer(const std::filesystem::path& folder, const std::string& host,
                                 int port, AccessLog accessLog,
                                 const std::filesystem::path& inboxFolder, std::size_t workers)
    : folder_(std::make_unique<CatalogueFolder>(folder, inboxFolder)),
      http_(std::make_unique<httplib::Server>()) {
    http_->new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
    http_->set_payload_max_length(Inbox::maxSize + kFormOverhead);
    // An answer goes out in more than one write; with Nagle's algorithm the
    // later ones wait for the client's delayed acknowledgement, tens of
    // milliseconds a request.
    http_->set_tcp_nodelay(true);
    // httplib listens with a backlog of 5: a burst of clients would see their
    // connections dropped and retried a second later. The socket is known
    // only while it is made, so it is caught then and listened on again.
    socket_t listening = INVALID_SOCKET;
    http_->set_socket_options([&listening](socket_t socket) {
        reuseAddressOnly(socket);
        listening = socket;
    });
    route();
    if (accessLog) {
        logAccesses(std::move(accessLog));
    }
    port_ =
        port == 0 ? http_->bind_to_any_port(host) : (http_->bind_to_port(host, port) ? port : -1);
    if (port_ <= 0) {
        throw std::runtime_error("cannot serve the catalogue on " + host + ":" +
                                 std::to_string(port));
    }
    ::listen(listening, kBacklog);
    http_->set_socket_options(reuseAddressOnly);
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
    using Edition = CatalogueFolder::Edition;
    using httplib::Request;
    using httplib::Response;
    http_->Get(R"(/packages\.json)", [this](const Request& request, Response& response) {
        serveCatalogue(Edition::published, request, response);
    });
    http_->Get(R"(/packages\.json\.test)", [this](const Request& request, Response& response) {
        serveCatalogue(Edition::test, request, response);
    });
    http_->Get(".*", [this](const Request& request, Response& response) {
        serveMusic(request, response);
    });
    http_->Post(R"(/test\.php)", [this](const Request& request, Response& response) {
        takeUpload(request, response);
    });
    http_->Post(".*", refuseMethod);
    http_->Put(".*", refuseMethod);
    http_->Patch(".*", refuseMethod);
    http_->Delete(".*", refuseMethod);
    http_->Options(".*", refuseMethod);
}

void CatalogueServer::logAccesses(AccessLog accessLog) {
    http_->set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        requestStart = Clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http_->set_logger([accessLog = std::move(accessLog)](const httplib::Request& request,
                                                         const httplib::Response& response) {
        // A request refused while its head was read never reached routing.
        const auto start = requestStart.value_or(Clock::now());
        requestStart.reset();
        const std::chrono::duration<double, std::milli> took = Clock::now() - start;
        accessLog({request.method, request.path, response.status,
                   request.method == "HEAD" ? 0 : response.body.size(), took.count()});
    });
}

void CatalogueServer::serveCatalogue(CatalogueFolder::Edition edition,
                                     const httplib::Request& request, httplib::Response& response) {
    try {
        const auto document = folder_->catalogue(baseUrl_, edition);
        serveDocument(request, response, document.body, document.modified);
    } catch (const std::exception& error) {
        answer(response, 500, error.what());
    }
}

void CatalogueServer::serveMusic(const httplib::Request& request, httplib::Response& response) {
    const auto file = folder_->musicFile(request.path);
    if (!file) {
        response.status = 404;
        return;
    }
    try {
        serveDocument(request, response, Files::readText(file->string()),
                      CatalogueFolder::modified(*file));
    } catch (const std::exception&) {
        response.status = 404;
    }
}

void CatalogueServer::takeUpload(const httplib::Request& request, httplib::Response& response) {
    if (!request.is_multipart_form_data() || request.files.count(kUploadPart) != 1) {
        answer(response, 400, "expected a multipart form with one file part \"musicFile\"");
        return;
    }
    const auto& part = request.files.find(kUploadPart)->second;
    if (part.content.size() > Inbox::maxSize) {
        answer(response, 413,
               "the music file is larger than " + std::to_string(Inbox::maxSize) + " bytes");
        return;
    }
    try {
        const std::string name = folder_->inbox().store(part.content);
        response.set_header("Location", baseUrl_ + "/" + Inbox::folderName + "/" + name);
        answer(response, 201, name);
    } catch (const RejectedUpload& error) {
        answer(response, 400, std::string("not a music file: ") + error.what());
    } catch (const std::exception& error) {
        answer(response, 500, error.what());
    }
}

} // namespace ks

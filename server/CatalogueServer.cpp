/*
 * Serves a catalogue folder over HTTP with libmicrohttpd and takes uploads into its inbox. The
 * library's threads call ServerCallbacks, which keeps one Request for each request: begin()
 * decides at the head whether an answer is already known, takeBody() gathers an upload,
 * takeUpload() stores it, and finished() logs and frees the request. Handlers only build an Answer
 * as data, and queue() alone turns it into a response. The threads share the cached documents,
 * behind a mutex, and the count of upload bytes held, which must be given back for each upload let
 * in. The connection watch is told a new deadline at each stage.
 */
#include "server/CatalogueServer.h"

#include "platform/Files.h"
#include "server/ConditionalGet.h"
#include "server/MultipartForm.h"

#include <microhttpd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ks {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kJson = "application/json";
constexpr const char* kText = "text/plain; charset=utf-8";
constexpr const char* kUploadPath = "/test.php";
constexpr const char* kUploadPart = "musicFile";
// The kernel may cut this down to its own limit.
constexpr int kBacklog = 4096;
// An upload's form framing beyond the music file itself; a larger body is
// refused (413) before it is read.
constexpr std::size_t kFormOverhead = 64 * 1024;
// Also stands in for the length of an upload that declares none.
constexpr std::size_t kMaxBody = Inbox::maxSize + kFormOverhead;
// Upload bodies held at once across all connections; beyond it a new upload
// is asked to come back (503), so memory stays bounded however many send.
constexpr std::size_t kBodiesAtOnce = 32 * 1024 * 1024;
// The slowest upload taken, in bytes a second: a body's time limit is the
// head deadline and its size at this rate.
constexpr std::size_t kSlowestUpload = 16 * 1024;
// A request head and its buffers live in this much per connection; a larger
// head is refused by the library (431).
constexpr std::size_t kConnectionMemory = 32 * 1024;

// An IPv6 address needs brackets in a url, or its colons would run into the one before the port:
// "::1" becomes "[::1]".
std::string hostInUrl(const std::string& host) {
    return host.find(':') == std::string::npos ? host : "[" + host + "]";
}

// Gives "-" when there is no address to show, so that the log's field is never empty. The proxy
// set in the limits is compared with this very text, so it must be written in the same form.
std::string addressText(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address == nullptr) {
        return "-";
    }
    if (address->sa_family == AF_INET) {
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text,
                    sizeof text);
    } else if (address->sa_family == AF_INET6) {
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
                    sizeof text);
    }
    return text[0] != '\0' ? text : "-";
}

// A listening socket of our own: address reuse only (a second server must
// not share the port), a deep backlog for bursts, and the library's accept
// must never block.
int listenOn(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    // Port and host are resolved together; of several addresses found, only the first is used
    // below.
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) {
        throw std::runtime_error("cannot serve the catalogue on " + host + ":" + service +
                                 ": unknown address");
    }
    const int listening =
        ::socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int yes = 1;
    const bool bound = listening >= 0 &&
                       ::setsockopt(listening, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) == 0 &&
                       ::bind(listening, found->ai_addr, found->ai_addrlen) == 0 &&
                       ::listen(listening, kBacklog) == 0;
    ::freeaddrinfo(found);
    if (!bound) {
        // Copied before close(), which may set errno anew.
        const std::string reason = std::strerror(errno);
        if (listening >= 0) {
            ::close(listening);
        }
        throw std::runtime_error("cannot serve the catalogue on " + host + ":" + service + ": " +
                                 reason);
    }
    return listening;
}

// Asks the socket itself, because with port 0 the system picks a free one and only the socket
// knows which.
int boundPort(int listening) {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    ::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &size);
    return address.ss_family == AF_INET6
               ? ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port)
               : ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

// The library's own limit, a little past ours so that those beyond ours can
// still be told 503; without a limit of ours, what descriptors allow.
unsigned libraryConnectionLimit(std::size_t connections) {
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    // Keeps 32 descriptors back for files and the like: a limit of 1024 leaves 992. With 100
    // connections of ours, the library is given 100 + 12 + 16 = 128; with 0, it is given all 992.
    const std::size_t descriptors = files.rlim_cur > 64 ? files.rlim_cur - 32 : 32;
    const std::size_t wanted = connections == 0 ? descriptors : connections + connections / 8 + 16;
    return static_cast<unsigned>(std::min(wanted, descriptors));
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    // Sets the bit that tells lower case from upper, so "A" and "a" both give 10.
    c = static_cast<char>(c | 0x20);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Percent-decodes a request path in place. "%00" stays as written: the
// library passes paths as C strings, where a NUL would cut the path short
// ("/a.msc%00/../x" must not name /a.msc), and no file name holds one.
std::size_t unescapePath(void*, MHD_Connection*, char* text) {
    // The decoded text is never longer than the written one, so out cannot overtake in and one
    // buffer is enough.
    char* out = text;
    for (const char* in = text; *in != '\0'; ++in) {
        // For "%2e", high is 2 and low is 14, which gives 46, a ".". Each character is read only
        // when the one before it was no NUL, so a "%" or "%4" at the end does not lead past the
        // text and is copied as it stands.
        const int high = in[0] == '%' ? hexValue(in[1]) : -1;
        const int low = high >= 0 ? hexValue(in[2]) : -1;
        // Both digits are 0 only for "%00", the one valid escape left alone.
        if (low >= 0 && (high | low) != 0) {
            *out++ = static_cast<char>(high * 16 + low);
            in += 2;
        } else {
            *out++ = *in;
        }
    }
    *out = '\0';
    return static_cast<std::size_t>(out - text);
}

// A missing header and an empty one look the same to the callers.
std::string header(MHD_Connection* connection, const char* name) {
    const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
    return value != nullptr ? value : "";
}

// Whatever has the wrong shape counts as no pieces; text that did not parse gives 0 as well.
std::size_t piecesIn(const nlohmann::ordered_json& catalogue) {
    std::size_t count = 0;
    const auto packages = catalogue.find("packages");
    if (packages == catalogue.end() || !packages->is_array()) {
        return 0;
    }
    for (const auto& package : *packages) {
        const auto musics = package.is_object() ? package.find("musics") : package.end();
        if (musics != package.end() && musics->is_array()) {
            count += musics->size();
        }
    }
    return count;
}

// What a document of the catalogue is made from: packages.json as it is now,
// and for the test edition the uploads.
std::string sourceKey(const std::filesystem::path& file, std::uint64_t uploads) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        return "missing";
    }
    // The inode and the nanoseconds are in the key so that a file replaced by another of the same
    // size within one second is still noticed.
    return std::to_string(info.st_ino) + ":" + std::to_string(info.st_size) + ":" +
           std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + ":" +
           std::to_string(uploads);
}

} // namespace

// What a handler wants to say, free of library types. The text in problem goes to the access log
// and is not sent.
struct CatalogueServer::Answer {
    int status = 200;
    std::string body;
    std::string contentType = kText;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string problem; // for the access log only
    bool close = false;  // the connection ends after this answer

    static Answer text(int status, const std::string& text) {
        Answer answer;
        answer.status = status;
        answer.body = text + "\n";
        return answer;
    }
    // Without a content type, queue() leaves that header out.
    static Answer empty(int status) {
        Answer answer;
        answer.status = status;
        answer.contentType.clear();
        return answer;
    }
};

namespace {

CatalogueServer::Answer tooLarge() {
    return CatalogueServer::Answer::text(413, "the music file is larger than " +
                                                  std::to_string(Inbox::maxSize) + " bytes");
}

} // namespace

// Made in the first call of handle(), kept in the library's state pointer between calls and
// deleted in finished(). One request is handled by one thread at a time, so its fields need no
// lock.
struct CatalogueServer::Request {
    ConnectionWatch::Connection* connection = nullptr;
    // The steady clock measures how long the request took, whatever happens to the wall clock; the
    // time below is only the stamp for the log.
    Clock::time_point start = Clock::now();
    std::time_t time = std::time(nullptr);
    std::string method;
    std::string path;
    std::string address; // of the client, past a trusted proxy
    std::string body;
    // Set only once refuse() has added the same number to bodyBytes_; finished() subtracts it. It
    // stays 0 for other requests, so they give back nothing.
    std::size_t heldBytes = 0; // of kBodiesAtOnce
    // The answer when it is known before the body is (a refusal, or a
    // request without one). A refusal is sent once the body has been read
    // and dropped: a client still sending when the connection closes would
    // get a reset, not the answer.
    std::optional<CatalogueServer::Answer> decided;
    // Still false in finished() when the connection ended before an answer was queued.
    bool answered = false;
    int status = 0;
    std::size_t bytes = 0;
    std::string problem;
};

// The library calls plain functions; these hand each call to the server.
struct ServerCallbacks {
    // The library calls this several times for one request: first with only the head and an empty
    // *state, then with each piece of a body, and at last with no data when the request is whole.
    // The answer is queued in that last call.
    static MHD_Result handle(void* self, MHD_Connection* connection, const char* url,
                             const char* method, const char* /*version*/, const char* uploadData,
                             std::size_t* uploadDataSize, void** state) {
        auto& server = *static_cast<CatalogueServer*>(self);
        if (*state == nullptr) {
            auto* request = new CatalogueServer::Request;
            request->method = method;
            request->path = url;
            const auto* info =
                MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
            *state = request;
            // By now *state holds the request, so completed() can still free it after this MHD_NO.
            if (info == nullptr || info->socket_context == nullptr) {
                return MHD_NO; // not watched: not served
            }
            request->connection = static_cast<ConnectionWatch::Connection*>(info->socket_context);
            // Answered on a later call: one queued before the library has
            // read the whole request closes the connection, keep-alive lost.
            request->decided = server.begin(connection, *request);
            return MHD_YES;
        }
        auto& request = *static_cast<CatalogueServer::Request*>(*state);
        if (*uploadDataSize > 0) {
            // Setting the size to 0 tells the library that the whole piece was taken; it would
            // otherwise offer the rest again.
            const std::size_t size = std::exchange(*uploadDataSize, 0);
            // Once an answer is decided, further pieces are counted as taken but not kept.
            if (!request.decided) {
                request.decided = server.takeBody(request, uploadData, size);
            }
            return MHD_YES;
        }
        if (request.answered) {
            return MHD_YES;
        }
        if (request.decided) {
            return queue(server, connection, request, std::move(*request.decided));
        }
        // Nothing was decided, neither at the head nor by the body, so this is an upload that has
        // come in whole.
        return queue(server, connection, request, server.takeUpload(connection, request));
    }

    static MHD_Result queue(CatalogueServer& server, MHD_Connection* connection,
                            CatalogueServer::Request& request, CatalogueServer::Answer answer) {
        // Copied, because answer is gone when this function returns, while the library may still
        // be sending.
        auto* response = MHD_create_response_from_buffer(answer.body.size(), answer.body.data(),
                                                         MHD_RESPMEM_MUST_COPY);
        if (response == nullptr) {
            return MHD_NO;
        }
        if (!answer.contentType.empty()) {
            MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE,
                                    answer.contentType.c_str());
        }
        for (const auto& [name, value] : answer.headers) {
            MHD_add_response_header(response, name.c_str(), value.c_str());
        }
        if (answer.close) {
            MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
        }
        const MHD_Result queued =
            MHD_queue_response(connection, static_cast<unsigned>(answer.status), response);
        // Gives up only our own hold on the response; the library keeps its own until it is sent.
        MHD_destroy_response(response);
        request.answered = true;
        request.status = answer.status;
        // For HEAD and 304 the library sends the headers alone, so the log must not count the
        // body.
        request.bytes = request.method == "HEAD" || answer.status == 304 ? 0 : answer.body.size();
        request.problem = std::move(answer.problem);
        // Nothing more is awaited of the client until this answer is out.
        server.watch_.setDeadline(request.connection, Clock::time_point::max());
        return queued;
    }

    // Called for answered and for broken requests alike, which makes it the one place where a
    // Request is handed over to be freed.
    static void completed(void* self, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
        auto* request = static_cast<CatalogueServer::Request*>(*state);
        *state = nullptr;
        if (request != nullptr) {
            static_cast<CatalogueServer*>(self)->finished(request);
        }
    }

    // The watch's entry for a connection is kept in the library's socket context from start to
    // end; handle() finds it there for every request on that connection. The first deadline, for
    // the first head, is set here.
    static void connection(void* self, MHD_Connection* connection, void** socketContext,
                           MHD_ConnectionNotificationCode code) {
        auto& server = *static_cast<CatalogueServer*>(self);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            const auto* socket =
                MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
            const auto* address =
                MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
            *socketContext = server.watch_.opened(
                socket != nullptr ? socket->connect_fd : -1,
                addressText(address != nullptr ? address->client_addr : nullptr),
                Clock::now() + server.limits_.headDeadline);
        } else if (*socketContext != nullptr) {
            server.watch_.closed(static_cast<ConnectionWatch::Connection*>(*socketContext));
            *socketContext = nullptr;
        }
    }
};

CatalogueServer::CatalogueServer(const std::filesystem::path& folder, const std::string& host,
                                 int port, AccessLog accessLog,
                                 const std::filesystem::path& inboxFolder, Limits limits)
    : folder_(std::make_unique<CatalogueFolder>(folder, inboxFolder, limits.inbox)),
      accessLog_(std::move(accessLog)), limits_(limits),
      watch_(limits.connections, limits.connectionsPerAddress),
      uploadRate_(limits.uploadsPerMinute) {
    // Done before the socket listens, so that no upload of this server is under way.
    folder_->inbox().removeTemporaries();
    listening_ = listenOn(host, port);
    // The port and the base url must be set before the daemon starts, because its threads use the
    // url in their answers.
    port_ = boundPort(listening_);
    baseUrl_ = "http://" + hostInUrl(host) + ":" + std::to_string(port_);
    // ITC: a stop wakes the loops at once. TURBO: read and write before
    // asking the event loop, one call fewer a request.
    daemon_ = MHD_start_daemon(
        MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_ITC | MHD_USE_TURBO, 0, nullptr, nullptr,
        &ServerCallbacks::handle, this, MHD_OPTION_LISTEN_SOCKET, listening_,
        MHD_OPTION_THREAD_POOL_SIZE,
        static_cast<unsigned>(std::max<std::size_t>(limits.threads, 1)),
        MHD_OPTION_CONNECTION_LIMIT, libraryConnectionLimit(limits.connections),
        MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(limits.idleTimeout.count()),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory, MHD_OPTION_UNESCAPE_CALLBACK,
        &unescapePath, nullptr, MHD_OPTION_NOTIFY_COMPLETED, &ServerCallbacks::completed, this,
        MHD_OPTION_NOTIFY_CONNECTION, &ServerCallbacks::connection, this, MHD_OPTION_END);
    // A constructor that throws gets no destructor call, so the socket has to be closed here.
    if (daemon_ == nullptr) {
        ::close(listening_);
        throw std::runtime_error("cannot serve the catalogue on " + host + ":" +
                                 std::to_string(port));
    }
}

CatalogueServer::~CatalogueServer() {
    stop();
}

// May be called again, by the destructor for one: the pointer is cleared, and a second call does
// nothing.
void CatalogueServer::stop() {
    if (daemon_ != nullptr) {
        // Quiesced first, so the listening socket is ours to close; should
        // that fail, the library closes it itself.
        const int listening = MHD_quiesce_daemon(daemon_);
        // Waits for the library's threads to end, so no callback can use the server after this.
        MHD_stop_daemon(daemon_);
        daemon_ = nullptr;
        if (listening >= 0) {
            ::close(listening);
        }
    }
}

// Runs at the head of a request. It returns the answer when no body is needed for it, and nothing
// for an upload that may go on, whose bytes then go to takeBody().
std::optional<CatalogueServer::Answer> CatalogueServer::begin(MHD_Connection* connection,
                                                              Request& request) {
    request.address = request.connection->address;
    // The header counts only on a connection that comes from the proxy itself; from elsewhere it
    // is just what the client wrote. The address chosen here is the one that the upload rate and
    // the log go by.
    if (!limits_.trustedProxy.empty() && request.address == limits_.trustedProxy) {
        const std::string client = header(connection, "X-Real-IP");
        request.address = client.empty() ? request.address : client;
    }
    auto refusal = refuse(connection, request);
    // A refused client loses its connection along with the answer, even if it asked to keep it.
    if (refusal) {
        refusal->close = true;
    }
    if (request.method == "POST" && refusal) {
        // Only the body's own time bounds how long it is read and dropped.
        watch_.setDeadline(request.connection, Clock::now() + bodyTime(kMaxBody));
        return refusal;
    }
    // Everything but an accepted upload leaves here: a refusal as it is, the rest with the answer
    // of route(), where a POST to another path gets 405.
    if (refusal || request.method != "POST" || request.path != kUploadPath) {
        return refusal ? std::move(refusal) : std::optional<Answer>(route(connection, request));
    }
    // Must work out the same length as refuse() did, because that is what was added to bodyBytes_
    // and what finished() takes off again.
    const std::string declared = header(connection, MHD_HTTP_HEADER_CONTENT_LENGTH);
    const std::size_t length =
        declared.empty() ? kMaxBody : std::strtoull(declared.c_str(), nullptr, 10);
    request.heldBytes = length;
    // Room for the whole body at once: growing step by step would hold old and new copies
    // together, more than was counted.
    request.body.reserve(length);
    watch_.setDeadline(request.connection, Clock::now() + bodyTime(length));
    return std::nullopt;
}

// The division drops the rest: 1 MiB at 16 KiB a second adds 64 seconds to the head deadline, and
// a body under 16 KiB adds none.
std::chrono::seconds CatalogueServer::bodyTime(std::size_t length) const {
    return limits_.headDeadline + std::chrono::seconds(length / kSlowestUpload);
}

// The checks that only say no come first and the claim on bodyBytes_ last, so no later refusal has
// to give it back. Returning nothing for an upload means that its length is now counted, and the
// caller must record it in heldBytes.
std::optional<CatalogueServer::Answer> CatalogueServer::refuse(MHD_Connection* connection,
                                                               const Request& request) {
    // Such a connection was let in only to be told so, which is why this comes before the path is
    // looked at.
    if (request.connection->beyondLimit) {
        Answer busy = Answer::text(503, "too many connections; try again shortly");
        busy.headers.emplace_back("Retry-After", "1");
        return busy;
    }
    if (request.method != "POST" || request.path != kUploadPath) {
        return std::nullopt;
    }
    const std::string declared = header(connection, MHD_HTTP_HEADER_CONTENT_LENGTH);
    const std::size_t length =
        declared.empty() ? kMaxBody : std::strtoull(declared.c_str(), nullptr, 10);
    // Also keeps the sum below from being driven up by a huge declared length.
    if (length > kMaxBody) {
        return tooLarge();
    }
    if (!uploadRate_.allow(request.address, Clock::now())) {
        Answer tooMany = Answer::text(429, "more than " + std::to_string(limits_.uploadsPerMinute) +
                                               " uploads a minute from one address");
        tooMany.headers.emplace_back("Retry-After", "60");
        return tooMany;
    }
    // Adds first and looks afterwards, so that two threads cannot both claim the last room. With
    // 33000000 bytes held, an upload of 1000000 makes 34000000, over the limit of 33554432, and
    // its share is taken off again.
    if (bodyBytes_.fetch_add(length) + length > kBodiesAtOnce) {
        bodyBytes_ -= length;
        Answer busy = Answer::text(503, "too many uploads at once; try again shortly");
        busy.headers.emplace_back("Retry-After", "1");
        return busy;
    }
    return std::nullopt;
}

// An answer returned here is kept as the decided one: handle() then drops the rest of the body and
// sends it at the end.
std::optional<CatalogueServer::Answer> CatalogueServer::takeBody(Request& request, const char* data,
                                                                 std::size_t size) {
    // heldBytes is the declared length, or kMaxBody when none was declared, so a body cannot grow
    // past what was counted for it.
    if (request.body.size() + size > request.heldBytes) {
        request.body = std::string(); // dropped, and its memory with it
        Answer refusal = tooLarge();
        refusal.close = true;
        return refusal;
    }
    request.body.append(data, size);
    return std::nullopt;
}

// Takes over the request and deletes it on both ways out; the caller must not touch it afterwards.
void CatalogueServer::finished(Request* request) {
    // Comes first, so the bytes are given back however the request ended.
    bodyBytes_ -= request->heldBytes;
    if (request->connection != nullptr) {
        // A kept-alive connection owes the next request head from now.
        watch_.setDeadline(request->connection, Clock::now() + limits_.headDeadline);
    } else {
        // A request without a watched connection was turned away in handle() and is not logged.
        delete request;
        return;
    }
    if (accessLog_) {
        const std::chrono::duration<double, std::milli> took = Clock::now() - request->start;
        // Such a request is logged with the status 0 and no bytes, as nothing was queued for it.
        if (!request->answered) {
            request->problem = "the connection ended before the request was whole";
        }
        // The values stand in the order of AccessRecord's fields; a change there must be made here
        // too.
        accessLog_({request->time, request->address, request->method, request->path,
                    request->status, request->bytes, took.count(), request->problem});
    }
    delete request;
}

// A path that is none of the fixed ones is tried as a music file and ends as 404 when it names
// none. HEAD takes the same way as GET, so both get the same headers.
CatalogueServer::Answer CatalogueServer::route(MHD_Connection* connection, const Request& request) {
    if (request.method != "GET" && request.method != "HEAD") {
        Answer refused = Answer::empty(405);
        refused.headers.emplace_back("Allow", "GET, HEAD");
        return refused;
    }
    using Edition = CatalogueFolder::Edition;
    if (request.path == "/packages.json") {
        return serveCatalogue(connection, Edition::published);
    }
    if (request.path == "/packages.json.test") {
        return serveCatalogue(connection, Edition::test);
    }
    if (request.path == "/healthz") {
        return serveHealth();
    }
    return serveMusic(connection, request);
}

namespace {

// Validators on every answer, and the body only when the client lacks it.
// no-cache: a client may keep the copy but asks again each time, cheaply.
template <typename Answer>
Answer documentAnswer(MHD_Connection* connection, const std::string& body, const std::string& tag,
                      std::time_t modified) {
    Answer answer;
    answer.contentType = kJson;
    // Set before the check below, so that a 304 carries the validators as well.
    answer.headers = {{"ETag", tag},
                      {"Last-Modified", ConditionalGet::httpDate(modified)},
                      {"Cache-Control", "no-cache"}};
    if (ConditionalGet::clientIsCurrent(header(connection, "If-None-Match"),
                                        header(connection, "If-Modified-Since"), tag, modified)) {
        answer.status = 304;
        answer.contentType.clear();
        return answer;
    }
    answer.body = body;
    return answer;
}

} // namespace

// The shared pointer keeps a document alive for the thread that is answering from it, even when
// another thread puts a newer one in the cache meanwhile.
std::shared_ptr<const CatalogueServer::CachedDocument>
CatalogueServer::document(CatalogueFolder::Edition edition) {
    const bool test = edition == CatalogueFolder::Edition::test;
    // The key is taken before the file is read. If the file changes in between, the new text is
    // stored under the old key, and the next request finds another key and builds again; taken
    // afterwards, the key could hide an old text as current.
    const std::string key =
        sourceKey(folder_->root() / "packages.json", test ? folder_->inbox().version() : 0);
    // Held while the document is built, so that requests arriving together after a change build it
    // once and the rest find it cached.
    const std::lock_guard lock(documentMutex_);
    auto& cache = test ? test_ : published_;
    if (cache && cache->key == key) {
        return cache;
    }
    auto made = std::make_shared<CachedDocument>();
    // If this throws, the cache still holds the earlier document, but its key no longer fits, so
    // the next request tries again.
    const auto document = folder_->catalogue(baseUrl_, edition);
    made->key = key;
    made->body = document.body;
    made->tag = ConditionalGet::entityTag(document.body);
    made->modified = document.modified;
    // Counted from the finished text, so the number fits the edition that is served, and kept so
    // that a health check need not parse.
    made->pieces = piecesIn(nlohmann::ordered_json::parse(document.body, nullptr, false));
    cache = made;
    return made;
}

CatalogueServer::Answer CatalogueServer::serveCatalogue(MHD_Connection* connection,
                                                        CatalogueFolder::Edition edition) {
    try {
        const auto made = document(edition);
        return documentAnswer<Answer>(connection, made->body, made->tag, made->modified);
    } catch (const std::exception& error) {
        // The client gets a general text; the reason, which may name paths on the server, goes to
        // the log only.
        Answer failed = Answer::text(500, "the catalogue cannot be read");
        failed.problem = error.what();
        return failed;
    }
}

// An unreadable catalogue gives 503 with a plain text, an inbox that cannot be written 503 with
// the full JSON, so that a monitor can tell the two apart.
CatalogueServer::Answer CatalogueServer::serveHealth() {
    nlohmann::json health;
    try {
        // Uses the same cache as the published catalogue, so frequent checks cost little while the
        // file is unchanged.
        health["pieces"] = document(CatalogueFolder::Edition::published)->pieces;
    } catch (const std::exception& error) {
        Answer failed = Answer::text(503, "the catalogue cannot be read");
        failed.problem = error.what();
        return failed;
    }
    health["uploads"] = folder_->inbox().count();
    const bool writable = folder_->inbox().writable();
    health["inboxWritable"] = writable;
    Answer answer;
    answer.status = writable ? 200 : 503;
    answer.contentType = kJson;
    // A stored answer would tell of an earlier state, so none may be kept.
    answer.headers.emplace_back("Cache-Control", "no-store");
    answer.body = health.dump() + "\n";
    return answer;
}

CatalogueServer::Answer CatalogueServer::serveMusic(MHD_Connection* connection,
                                                    const Request& request) {
    try {
        // Gives the text together with its tag and time, so music is answered by the same rules
        // for a client's copy as the catalogue.
        const auto file = musicFiles_.find(request.path, *folder_);
        if (!file) {
            return Answer::empty(404);
        }
        return documentAnswer<Answer>(connection, file->body, file->tag, file->modified);
    } catch (const std::exception&) {
        return Answer::empty(404);
    }
}

// Called once the body is whole. Exactly one part must bear the expected name: none or two give
// 400, while parts with other names are ignored.
CatalogueServer::Answer CatalogueServer::takeUpload(MHD_Connection* connection,
                                                    const Request& request) {
    const auto boundary = MultipartForm::boundary(header(connection, MHD_HTTP_HEADER_CONTENT_TYPE));
    // A content type without a boundary and a body that cannot be split both leave parts empty and
    // get the same 400.
    const auto parts = boundary ? MultipartForm::parts(request.body, *boundary) : std::nullopt;
    const auto isMusicFile = [](const MultipartForm::Part& part) {
        return part.name == kUploadPart;
    };
    if (!parts || std::count_if(parts->begin(), parts->end(), isMusicFile) != 1) {
        return Answer::text(400, "expected a multipart form with one file part \"musicFile\"");
    }
    const auto& part = *std::find_if(parts->begin(), parts->end(), isMusicFile);
    // The body limit leaves 64 KiB for the framing, so a file a little over its own limit can come
    // this far and is refused here.
    if (part.content.size() > Inbox::maxSize) {
        return Answer::text(413, "the music file is larger than " + std::to_string(Inbox::maxSize) +
                                     " bytes");
    }
    // A file that is rejected is the client's matter and gets 400 with the reason, a full inbox
    // gets 507, and any other failure gets 500 with its reason in the log only.
    try {
        const std::string name = folder_->inbox().store(part.content);
        Answer stored = Answer::text(201, name);
        // The address under which the stored file can be fetched: serveMusic() finds it through
        // the inbox prefix, wherever the inbox folder lies.
        stored.headers.emplace_back("Location", baseUrl_ + "/" + Inbox::folderName + "/" + name);
        return stored;
    } catch (const RejectedUpload& error) {
        return Answer::text(400, std::string("not a music file: ") + error.what());
    } catch (const InboxFull& error) {
        return Answer::text(507, error.what());
    } catch (const std::exception& error) {
        Answer failed = Answer::text(500, "the upload could not be stored");
        failed.problem = error.what();
        return failed;
    }
}

} // namespace ks

/*
 * Runs CurlWeb against real servers on the loopback address, over both ways of fetching: requests
 * moved on by poll() and blocking ones. Well-behaved answers come from an HTTP server with a
 * shared set of routes, misbehaving ones from a raw socket server whose handler decides what is
 * sent and when the connection closes. Tables of expected outcomes are run through both ways, and
 * further tests cover stalls, threads, uploads, and requests that are aborted or outlive their
 * owner. The time limits depend on each other: a client has to give up before the servers and
 * polling loops here do.
 */
#include "platform/curl/CurlWeb.h"
#include "platform/curl/HttpTestServer.h"
#include "platform/curl/RawTestServer.h"
#include "support/HeadlessEngine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <optional>
#include <thread>

namespace ks {
namespace {

using namespace std::chrono_literals;
using test::HttpTestServer;
using test::RawTestServer;

// The routes derive their body sizes from this value, but the error texts expected further down
// spell out 4096 and have to change with it.
constexpr std::size_t kBodyCap = 4096;

// The total limit must stay well below the 10 s that pollUntilDone() and neverAnswer() wait, or a
// silent server would no longer end in the client's own timeout.
CurlWebOptions shortLimits() {
    CurlWebOptions options;
    options.connectTimeout = 2s;
    options.totalTimeout = 1s;
    options.maxBodyBytes = kBodyCap;
    return options;
}

// Moves the requests on as the frame loop would, until this one is done or
// a few seconds of real time have passed.
void pollUntilDone(Web& web, const WebRequest& request) {
    // Real time, because the servers run on threads of their own; the deadline keeps a stuck
    // request from hanging the whole run.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!request.isDone() && std::chrono::steady_clock::now() < deadline) {
        web.poll();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(request.isDone());
}

// The two ways a GET is served: on the frame loop's multi handle, and blocking.
enum class Path { FrameLoop, Blocking };

// Gives both ways the same shape, so that one table of cases can check them: the blocking call
// returns its response directly, the other starts a request and polls it to its end.
WebResponse fetch(CurlWeb& web, Path path, const std::string& url) {
    if (path == Path::Blocking) {
        return web.getBlocking(url);
    }
    auto request = web.get(url);
    pollUntilDone(web, *request);
    return request->response();
}

std::string bytes(std::size_t count) {
    return std::string(count, 'x');
}

void routes(httplib::Server& server) {
    server.Get("/ok", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("hello", "text/plain");
    });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content("not here", "text/plain");
    });
    server.Get("/broken", [](const httplib::Request&, httplib::Response& response) {
        response.status = 500;
        response.set_content("server broke", "text/plain");
    });
    server.Get("/moved", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/ok");
    });
    server.Get("/at-cap", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(bytes(kBodyCap), "text/plain");
    });
    server.Get("/big", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(bytes(kBodyCap + 1), "text/plain");
    });
    // No length is announced: the cap must stop the body as it comes.
    server.Get("/big-chunked", [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("text/plain",
                                              [](std::size_t offset, httplib::DataSink& sink) {
                                                  // Chunks go out at offsets 0, 1000, 2000, 3000 and
                                                  // 4000, and the next offset, 5000, ends the body.
                                                  // The fifth chunk is the one that crosses the cap of
                                                  // 4096.
                                                  if (offset > kBodyCap) {
                                                      sink.done();
                                                      return true;
                                                  }
                                                  const std::string chunk = bytes(1000);
                                                  return sink.write(chunk.data(), chunk.size());
                                              });
    });
    server.Get("/loop", [](const httplib::Request&, httplib::Response& response) {
        // Leads back to itself, so only the client's own limit on redirects ends it.
        response.set_redirect("/loop");
    });
    server.Get("/echo", [](const httplib::Request& request, httplib::Response& response) {
        // Sends the caller's number back, which lets concurrent requests be told apart.
        response.set_content(request.get_param_value("n"), "text/plain");
    });
}

// One row of a table: an address and what must come back from it. The status is 0 when no HTTP
// answer came at all, but a transfer that fails later keeps the last status it received, such as
// 200 for a body cut short.
struct Outcome {
    std::string what;
    std::string url;
    long status;
    std::string body;
    // A part of the error text; empty when the transfer must succeed.
    std::string error;
};

void expectOutcomes(const std::vector<Outcome>& cases) {
    // One instance serves all the rows on both paths, so a failed transfer must also leave it fit
    // for the next one.
    CurlWeb web(shortLimits());
    for (const Path path : {Path::FrameLoop, Path::Blocking}) {
        for (const auto& expected : cases) {
            SCOPED_TRACE(expected.what +
                         (path == Path::Blocking ? " (blocking)" : " (frame loop)"));
            const WebResponse response = fetch(web, path, expected.url);
            EXPECT_EQ(response.status, expected.status);
            EXPECT_EQ(response.text(), expected.body);
            if (expected.error.empty()) {
                EXPECT_TRUE(response.transferred()) << response.error;
            } else {
                EXPECT_NE(response.error.find(expected.error), std::string::npos) << response.error;
            }
        }
    }
}

// An empty error text makes expectOutcomes() require transferred(), so a 404 or 500 has to count
// as a completed transfer. The cap is inclusive: 4096 bytes pass here, while the 4097 of "/big"
// fail in the next test.
TEST(CurlWeb, StatusAndBodyAreKeptWhateverTheStatus) {
    HttpTestServer http(routes);
    expectOutcomes({
        {"200", http.url("/ok"), 200, "hello", ""},
        {"404", http.url("/missing"), 404, "not here", ""},
        {"500", http.url("/broken"), 500, "server broke", ""},
        {"a redirect gives the final response", http.url("/moved"), 200, "hello", ""},
        {"a body of exactly the cap", http.url("/at-cap"), 200, bytes(kBodyCap), ""},
    });
}

// Takes a request and never answers, until the client gives up.
void neverAnswer(int connection) {
    // Once the head has been read, the client is connected and waiting for an answer, so its limit
    // on the whole request is tested and not the one on connecting.
    RawTestServer::readRequestHead(connection);
    RawTestServer::clientClosesWithin(connection, 10);
}

// Announces a longer body than it sends, then closes.
void truncateTheBody(int connection) {
    RawTestServer::readRequestHead(connection);
    // Five of the 100 announced bytes are sent; the server closes the connection as soon as this
    // handler returns.
    RawTestServer::send(connection, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort");
}

// The status shows how far each transfer got: 0 without an answer, 200 when the body failed, 302
// when a redirect was not followed. The body must be empty in each row, even where some bytes had
// already arrived.
TEST(CurlWeb, AFailedTransferGivesAnErrorAndNoBody) {
    test::TempDir dir;
    const std::string secret = dir.file("secret.txt");
    // The file really exists, so a refusal cannot be put down to a missing file. The unnamed
    // stream closes at the end of the statement, which puts the text on disk before any request.
    std::ofstream(secret) << "a local file";
    HttpTestServer http([&](httplib::Server& server) {
        routes(server);
        // The route refers to the path string, which is declared before the server and so outlives
        // its thread.
        server.Get("/to-file", [&](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("file://" + secret);
        });
    });
    // Without a handler the port is bound but not listened on: connections are refused, and the
    // number stays reserved meanwhile.
    const RawTestServer refusing;
    const RawTestServer silent(neverAnswer);
    const RawTestServer truncating(truncateTheBody);
    expectOutcomes({
        {"nothing listens", refusing.url("/"), 0, "", "Couldn't connect"},
        {"no answer comes", silent.url("/"), 0, "", "Timeout"},
        {"the body is cut short", truncating.url("/"), 200, "", "partial file"},
        {"the announced body is over the cap", http.url("/big"), 200, "",
         "larger than the limit of 4096 bytes"},
        {"the sent body is over the cap", http.url("/big-chunked"), 200, "",
         "larger than the limit of 4096 bytes"},
        {"redirects go round", http.url("/loop"), 302, "", "redirects"},
        {"a local file", "file://" + secret, 0, "", "Unsupported protocol"},
        {"a redirect to a local file", http.url("/to-file"), 302, "", "Unsupported protocol"},
        {"another scheme", "ftp://127.0.0.1/", 0, "", "Unsupported protocol"},
    });
}

// Sends a body a few bytes a second, until the client gives up.
void trickle(int connection) {
    RawTestServer::readRequestHead(connection);
    RawTestServer::send(connection, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
    // One byte every 200 ms is about 5 bytes a second, and 100 rounds last some 20 s: far longer
    // than the stall limit, yet far short of the 1000 announced bytes. MSG_NOSIGNAL turns a write
    // to a closed connection into an error, which ends the loop, where a SIGPIPE would end the
    // process.
    for (int i = 0; i < 100 && ::send(connection, "x", 1, MSG_NOSIGNAL) == 1; ++i) {
        std::this_thread::sleep_for(200ms);
    }
}

// A stalled transfer ends on the stall limit, long before the whole request's.
TEST(CurlWeb, AStalledTransferEndsOnTheStallLimit) {
    CurlWebOptions options;
    options.totalTimeout = 60s;
    options.stalledFor = 1s;
    CurlWeb web(options);
    const RawTestServer silent(neverAnswer);
    const RawTestServer trickling(trickle);
    // The silent server sends nothing and the other a trickle; both must count as stalled.
    for (const std::string& url : {silent.url("/"), trickling.url("/")}) {
        for (const Path path : {Path::FrameLoop, Path::Blocking}) {
            SCOPED_TRACE(url);
            const WebResponse response = fetch(web, path, url);
            EXPECT_NE(response.error.find("too slow"), std::string::npos) << response.error;
            EXPECT_TRUE(response.body.empty());
        }
    }
}

// Never answers the request it takes; tells when it came and whether the
// client then closed the connection. For one connection.
struct HangingServer {
    // The promises are declared before the server, so they exist when its thread starts and are
    // destroyed only after that thread has been joined. A promise can be set just once, hence the
    // single connection.
    std::promise<void> requestCame;
    std::promise<bool> clientClosed;
    RawTestServer server{[this](int connection) {
        RawTestServer::readRequestHead(connection);
        requestCame.set_value();
        clientClosed.set_value(RawTestServer::clientClosesWithin(connection, 10));
    }};
};

TEST(CurlWeb, BlockingGetsRunOnSeveralThreadsAtOnce) {
    HttpTestServer http(routes);
    // The server's backlog is short: a burst of connections may wait for a resent SYN.
    CurlWebOptions options = shortLimits();
    options.totalTimeout = 10s;
    CurlWeb web(options);
    // Sized before the threads start: each thread writes only its own element and the vector never
    // reallocates, so no lock is needed. The index is captured by value because the loop goes on
    // changing it.
    std::vector<WebResponse> responses(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < responses.size(); ++i) {
        threads.emplace_back(
            [&, i] { responses[i] = web.getBlocking(http.url("/echo?n=" + std::to_string(i))); });
    }
    // The responses may be read only once all the writers have ended.
    for (auto& thread : threads) {
        thread.join();
    }
    for (std::size_t i = 0; i < responses.size(); ++i) {
        EXPECT_EQ(responses[i].status, 200) << responses[i].error;
        // Each request must get its own answer, not that of a neighbour on another thread.
        EXPECT_EQ(responses[i].text(), std::to_string(i));
    }
}

TEST(CurlWeb, PostSendsOneFilePartAsGiven) {
    // These are filled on a server thread before the answer is sent, so they are complete once the
    // request is done. They are declared ahead of the server because its handler refers to them.
    httplib::MultipartFormData received;
    std::string contentType;
    std::size_t parts = 0;
    HttpTestServer http([&](httplib::Server& server) {
        server.Post("/test.php", [&](const httplib::Request& request, httplib::Response& response) {
            contentType = request.get_header_value("Content-Type");
            parts = request.files.size();
            if (request.has_file("musicFile")) {
                received = request.get_file_value("musicFile");
            }
            response.set_content("stored", "text/plain");
        });
    });
    // Bytes that a careless form encoder would mangle: a NUL, high bytes and
    // something that looks like a boundary.
    const std::string content = std::string("{\"notes\":[]}\0\xff\xfe\r\n--x--\r\n", 25);
    CurlWeb web(shortLimits());
    auto request = web.postFile(http.url("/test.php"),
                                {"musicFile", "piece.msc", "application/octet-stream",
                                 std::vector<std::uint8_t>(content.begin(), content.end())});
    pollUntilDone(web, *request);

    EXPECT_EQ(request->response().status, 200) << request->response().error;
    EXPECT_EQ(request->response().text(), "stored");
    // A reverse search from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(contentType.rfind("multipart/form-data; boundary=", 0), 0u) << contentType;
    EXPECT_EQ(parts, 1u);
    EXPECT_EQ(received.name, "musicFile");
    EXPECT_EQ(received.filename, "piece.msc");
    EXPECT_EQ(received.content_type, "application/octet-stream");
    EXPECT_EQ(received.content, content);
}

// Fetches its address in a frame routine and keeps what came back.
class Fetcher : public Component {
public:
    explicit Fetcher(std::string url) : url_(std::move(url)) {}
    void start() override { startRoutine(fetch()); }
    const std::optional<WebResponse>& got() const { return got_; }

private:
    Routine fetch() {
        // Held in a local of the coroutine, so the request lives on while the routine is
        // suspended. The result is stored only if the routine is resumed; after an abort it stays
        // empty.
        const auto request = engine().web().get(url_);
        co_await finished(*request);
        got_ = request->response();
    }
    std::string url_;
    std::optional<WebResponse> got_;
};

// Runs frames until the condition holds or a few seconds of real time have passed.
void framesUntil(test::HeadlessEngine& headless, const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // The condition is looked at before each frame and a timeout is not reported, so callers check
    // the condition again afterwards.
    while (!condition() && std::chrono::steady_clock::now() < deadline) {
        headless.frames(1);
        std::this_thread::sleep_for(1ms);
    }
}

TEST(CurlWeb, TheFrameLoopMovesARoutinesRequestOn) {
    HttpTestServer http(routes);
    test::HeadlessEngine headless;
    // Set before the object is built, because the routine asks the engine for its web access when
    // it starts.
    headless.engine().setWeb(std::make_shared<CurlWeb>(shortLimits()));
    Fetcher* fetcher = nullptr;
    headless.build([&](Object& root) {
        fetcher = &root.createChild("fetcher").addComponent<Fetcher>(http.url("/missing"));
    });
    framesUntil(headless, [&] { return fetcher->got().has_value(); });
    ASSERT_TRUE(fetcher->got().has_value());
    EXPECT_EQ(fetcher->got()->status, 404);
    EXPECT_EQ(fetcher->got()->text(), "not here");
}

TEST(CurlWeb, HidingTheObjectOfAWaitingRoutineAbortsItsRequest) {
    HangingServer hanging;
    auto requestCame = hanging.requestCame.get_future();
    auto clientClosed = hanging.clientClosed.get_future();
    test::HeadlessEngine headless;
    // The default limits: only the abort can end this transfer within the test.
    headless.engine().setWeb(std::make_shared<CurlWeb>());
    Object* object = nullptr;
    headless.build([&](Object& root) {
        object = &root.createChild("fetcher");
        object->addComponent<Fetcher>(hanging.server.url("/"));
    });
    // Waiting for zero seconds only looks and does not block, so the frames that move the request
    // on keep running.
    framesUntil(headless, [&] { return requestCame.wait_for(0s) == std::future_status::ready; });
    ASSERT_EQ(requestCame.wait_for(0s), std::future_status::ready);

    // Hidden only after the server has the request, so a transfer in progress is what gets
    // aborted.
    object->setActive(false);
    headless.frames(1);
    ASSERT_EQ(clientClosed.wait_for(10s), std::future_status::ready);
    // The server reports false if its 10 s pass without the client closing.
    EXPECT_TRUE(clientClosed.get());
    EXPECT_FALSE(object->getComponent<Fetcher>()->got().has_value());
}

TEST(CurlWeb, RequestsOutliveTheWebThatStartedThem) {
    HangingServer hanging;
    auto requestCame = hanging.requestCame.get_future();
    auto clientClosed = hanging.clientClosed.get_future();
    auto web = std::make_unique<CurlWeb>();
    auto request = web->get(hanging.server.url("/"));
    // The request has to be under way at the server before its web access is destroyed.
    while (requestCame.wait_for(1ms) != std::future_status::ready) {
        web->poll();
    }

    // Destroying the web access finishes the open request with an error, so that whoever still
    // holds it does not wait for ever, and closes its connection.
    web.reset();
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(request->response().error, "the web access was closed");
    ASSERT_EQ(clientClosed.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(clientClosed.get());
    // The last handle is dropped after its web access is gone, which must work too.
    request.reset();
}

} // namespace
} // namespace ks

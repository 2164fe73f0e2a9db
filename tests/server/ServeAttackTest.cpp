// keysprout-catalogue serve as a process on 127.0.0.1, against the attacks
// that a public server meets: each bounded in connections, bytes and time.

#include "server/CatalogueFiles.h"
#include "server/ChildProcess.h"
#include "server/Inbox.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace ks {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using test::musicText;
using test::upload;
using test::write;

// Starts the catalogue program as a child process, learns its port from what it prints, and then
// meets it over loopback: raw sockets send stalled or oversized requests, an HTTP client sends
// uploads and health checks. The fixture writes a catalogue of one piece into a temporary folder
// before a test starts the process with its limits. Every server is asked for port() first, since
// port 0 leaves the choice to the system. Results are read from the answers, the process output,
// the inbox folder and the kernel's socket tables. Where the exit status or the last output
// matters, the process is waited for first.
class Server : public test::ChildProcess {
public:
    Server(std::vector<std::string> arguments, const std::string& output)
        : ChildProcess(withProgram(std::move(arguments)), output) {}
    // Polls the output for at most 20 seconds. The result is empty both when the process ended
    // without serving and when the time ran out; a test that must tell these apart also checks
    // wait().
    std::optional<int> port() const {
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < deadline) {
            const std::string text = output();
            const auto line = text.find("serving ");
            // If "serving " is not there yet, line is npos and this search from npos finds nothing
            // either. Asking for the line's end as well keeps a half-written line from being read
            // as a shorter port, such as 80 for 8080.
            const auto end = text.find('\n', line);
            if (line != std::string::npos && end != std::string::npos) {
                return std::stoi(text.substr(text.rfind(':', end) + 1));
            }
            // ended() is not const, hence the cast. It stays well defined as long as no Server is
            // itself declared const, which holds for those in these tests.
            if (const_cast<Server*>(this)->ended()) {
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

private:
    static std::vector<std::string> withProgram(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), KS_CATALOGUE_BIN);
        // begin() is asked for again because the first insertion may have moved the storage.
        // {"--port", "0"} ends up as the program, "serve", "--port", "0".
        arguments.insert(arguments.begin() + 1, "serve");
        return arguments;
    }
};

// A raw TCP connection to 127.0.0.1:port from the given loopback address,
// its reads bounded by a time-out. Closed when it goes.
class Socket {
public:
    // Nothing is thrown on failure: connected() and the result of send() tell it. Binding to
    // `from` picks the address the server sees, and so the share the connection counts against.
    Socket(int port, const char* from = "127.0.0.1") : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        // Five seconds for each receive, not for a whole answer.
        timeval timeout{5, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        // The port stays zero, so the kernel picks a free one and many sockets can share one
        // address.
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(static_cast<std::uint16_t>(port));
        ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
        // The kernel completes a connection before the server accepts it, so success here does not
        // mean that the server has counted it.
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0;
    }
    ~Socket() { ::close(fd_); }
    // A copy would close the same descriptor twice, perhaps after the number had been given to
    // another socket.
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool connected() const { return connected_; }
    bool send(const std::string& text) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would
        // end the whole test process. A partly taken text counts as a failure too.
        return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == ssize_t(text.size());
    }
    // Ends only the sending side; the answer can still be read.
    void halfClose() { ::shutdown(fd_, SHUT_WR); }
    // Everything until the server closes or the time-out passes.
    std::string readAll() {
        std::string text;
        char buffer[65536];
        ssize_t got = 0;
        // A close, a reset and a time-out all end the loop, and what came before is returned, so
        // callers judge the text and not how it ended.
        while ((got = ::recv(fd_, buffer, sizeof buffer, 0)) > 0) {
            text.append(buffer, std::size_t(got));
        }
        return text;
    }
    // The server closed the connection (reading gives its end, or a reset).
    bool closedByServer() {
        char byte = 0;
        return ::recv(fd_, &byte, 1, 0) <= 0 && errno != EAGAIN;
    }

private:
    int fd_;
    bool connected_ = false;
};

std::string get(const std::string& path) {
    // "Connection: close" lets readAll() finish with the answer instead of sitting out its
    // time-out on a connection kept open.
    return "GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
}

int statusOf(const std::string& answer) {
    // 9 is the length of "HTTP/1.1 ", and atoi stops at the next space: "HTTP/1.1 503 ..." gives
    // 503. An empty answer gives 0, which no test expects.
    return answer.starts_with("HTTP/1.1 ") ? std::atoi(answer.c_str() + 9) : 0;
}

// Connections the kernel holds for the server's listening socket on `port`
// that the server has not taken yet (its accept queue); none without one.
std::optional<long> notYetAccepted(int port) {
    // The listening socket is in one table or the other, depending on its address family.
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream rows(table);
        std::string row;
        // The first row holds the column titles.
        std::getline(rows, row);
        while (std::getline(rows, row)) {
            std::istringstream fields(row);
            std::string slot, local, remote, state, queues;
            fields >> slot >> local >> remote >> state >> queues;
            // 0A is the kernel's number for a listening socket. Rows of established connections
            // can carry the same local port, so the port alone would not do.
            const bool listening = state == "0A";
            // Address and port are in hexadecimal: port 8080 is written 1F90.
            if (listening && std::stoi(local.substr(local.rfind(':') + 1), nullptr, 16) == port) {
                // The column holds two hexadecimal numbers, sent and received. For a listening
                // socket the second counts the connections waiting to be accepted:
                // "00000000:00000003" gives 3.
                return std::stol(queues.substr(queues.find(':') + 1), nullptr, 16);
            }
        }
    }
    return std::nullopt;
}

// Waits until the server has taken every connection made to it so far: its
// threads take them in no set order, and a share is counted as they do.
bool allAccepted(int port) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    // An empty optional is also unequal to 0, so a missing listening socket is waited for until
    // the deadline and then gives false, not a false success.
    while (notYetAccepted(port) != 0) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::vector<std::string> temporariesIn(const fs::path& inbox) {
    std::vector<std::string> found;
    std::error_code error;
    // With the error argument a missing inbox gives an empty list instead of an exception.
    for (const auto& entry : fs::directory_iterator(inbox, error)) {
        const auto name = entry.path().filename().string();
        if (name.starts_with(".")) {
            found.push_back(name);
        }
    }
    return found;
}

class ServeAttackTest : public ::testing::Test {
protected:
    // One regular piece, which the health check later counts as "pieces": 1.
    ServeAttackTest() {
        write(root() / "packages.json",
              R"({"packages": [{"id": "p", "musics": [{"id": "a", "url": "a.msc"}]}]})");
        write(root() / "a.msc", musicText("", "A"));
    }
    // One level below the temporary folder, so that output, configuration and outside folders lie
    // beside the catalogue and not in it.
    fs::path root() const { return fs::path(dir.path()) / "catalogue"; }
    // A test that starts two processes gives each its own name, which keeps their outputs apart.
    std::string out(const std::string& name) const { return dir.file(name + ".txt"); }

    test::TempDir dir;
};

TEST_F(ServeAttackTest, SlowAndIdleClientsStarveNoOneAndAreCutAtTheHeadDeadline) {
    // Long enough that a loaded machine opens the 64 and probes well inside
    // it: a head cut early would free the share that "beyond" must not get.
    const auto headTimeout = std::chrono::seconds(4);
    Server server({"--root", root().string(), "--port", "0", "--head-timeout",
                   std::to_string(headTimeout.count()), "--max-connections-per-address", "64"},
                  out("serve"));
    const auto port = server.port();
    ASSERT_TRUE(port) << server.output();
    // From another loopback address than the probes: its own share.
    std::vector<std::unique_ptr<Socket>> slow;
    for (int i = 0; i < 64; ++i) {
        // Held by pointer because a Socket can be neither copied nor moved, which a growing vector
        // would need.
        slow.push_back(std::make_unique<Socket>(*port, "127.0.0.2"));
        ASSERT_TRUE(slow.back()->connected());
        // Half the clients stop inside a header name and half send nothing, so neither kind ever
        // completes a head.
        slow.back()->send(i % 2 == 0 ? "GET /packages.json HTTP/1.1\r\nHo" : "");
    }
    // "beyond" must be the 65th connection the server counts. If one of the 64 were still queued,
    // "beyond" could take its place and get a 200.
    ASSERT_TRUE(allAccepted(*port)) << notYetAccepted(*port).value_or(-1) << " not accepted";
    // Taken after the last connection, so a deadline running from any of them has passed by
    // allOpen plus the time-out.
    const auto allOpen = Clock::now();
    // One more beyond the address's share is told so.
    {
        Socket beyond(*port, "127.0.0.2");
        ASSERT_TRUE(beyond.send(get("/packages.json")));
        EXPECT_EQ(statusOf(beyond.readAll()), 503);
    }
    for (int probe = 0; probe < 3; ++probe) {
        Socket normal(*port);
        ASSERT_TRUE(normal.send(get("/packages.json")));
        EXPECT_EQ(statusOf(normal.readAll()), 200) << "probe " << probe;
        for (auto& client : slow) {
            client->send("s"); // a byte now and then keeps no head alive
        }
    }
    // The 800 ms are slack for the server to act on deadlines that have already passed.
    std::this_thread::sleep_until(allOpen + headTimeout + std::chrono::milliseconds(800));
    int closed = 0;
    for (auto& client : slow) {
        closed += client->closedByServer() ? 1 : 0;
    }
    EXPECT_EQ(closed, 64) << "every unfinished head is cut at its deadline";
}

// One server takes all the cases in turn, so the health answer at the end speaks for what they did
// together.
TEST_F(ServeAttackTest, HostileRequestsGetBoundedAnswersAndTheServerStaysUp) {
    Server server({"--root", root().string(), "--port", "0"}, out("serve"));
    const auto port = server.port();
    ASSERT_TRUE(port) << server.output();
    const std::string music = musicText("", "A");
    // Ends up as 1001 ranges, each asking for the whole file.
    std::string ranges = "bytes=0-";
    for (int i = 0; i < 1000; ++i) {
        ranges += ",0-";
    }
    // Well-formed JSON with a valid note, so a refusal can only come from its 100000 nested
    // arrays.
    const std::string deep = R"({"notes": [{"name": "C4"}], "x": )" + std::string(100000, '[') +
                             std::string(100000, ']') + "}";
    const struct {
        const char* attack;
        std::string request;
        bool halfClose;
        int status;
        // The body plus 1024 bytes for the head. With a file of 200 bytes that allows 1224, while
        // sending it once per range would take over 200000.
        std::size_t maxBytes;
    } cases[] = {
        {"a range flood",
         "GET /a.msc HTTP/1.1\r\nHost: x\r\nRange: " + ranges + "\r\nConnection: close\r\n\r\n",
         false, 200, music.size() + 1024},
        {"a half-closed client", get("/a.msc"), true, 200, music.size() + 1024},
        {"a head beyond its memory",
         "GET /a.msc HTTP/1.1\r\nHost: x\r\nX: " + std::string(64 * 1024, 'x') + "\r\n\r\n", false,
         431, 4096},
    };
    for (const auto& c : cases) {
        Socket client(*port);
        ASSERT_TRUE(client.send(c.request)) << c.attack;
        // The request is complete by now, so the server meets the end of input while it still owes
        // the answer.
        if (c.halfClose) {
            client.halfClose();
        }
        const std::string answer = client.readAll();
        EXPECT_EQ(statusOf(answer), c.status) << c.attack << ": " << answer.substr(0, 200);
        EXPECT_LE(answer.size(), c.maxBytes) << c.attack;
    }
    httplib::Client http("127.0.0.1", *port);
    const auto deepUpload = upload(http, deep);
    ASSERT_TRUE(deepUpload);
    EXPECT_EQ(deepUpload->status, 400) << deepUpload->body;
    const auto health = http.Get("/healthz");
    ASSERT_TRUE(health) << "the server lives on";
    EXPECT_EQ(health->status, 200);
    // "uploads" is 0 because the refused upload must not be counted.
    EXPECT_EQ(nlohmann::json::parse(health->body),
              (nlohmann::json{{"pieces", 1}, {"uploads", 0}, {"inboxWritable", true}}));
    EXPECT_TRUE(temporariesIn(root() / "inbox").empty());
}

TEST_F(ServeAttackTest, UploadsStopAtTheRateAndTheInboxCapacity) {
    write(
        dir.file("serve.conf"),
        "[serve]\nroot = " + root().string() +
            "\nport = 0\nuploads-per-minute = 3\ninbox-max-files = 2\ntrusted-proxy = 127.0.0.1\n");
    Server server({"--config", dir.file("serve.conf")}, out("serve"));
    const auto port = server.port();
    ASSERT_TRUE(port) << server.output();
    httplib::Client http("127.0.0.1", *port);
    // Two uploads fill the inbox, the third is within the rate but finds no room, and the fourth
    // is over the rate of 3. So an upload refused with 507 still uses up rate.
    const int expected[] = {201, 201, 507, 429};
    for (const int status : expected) {
        const auto response = upload(http, musicText("", "A"));
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, status) << response->body;
    }
    // Behind the trusted front, each client named by it has its own rate.
    http.set_default_headers({{"X-Real-IP", "192.0.2.7"}});
    const auto another = upload(http, musicText("", "A"));
    ASSERT_TRUE(another);
    EXPECT_EQ(another->status, 507) << "a rate of its own, the same full inbox";
    const auto health = http.Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(nlohmann::json::parse(health->body)["uploads"], 2);
    // Stopped and waited for before the output is searched, so that the request lines are all
    // written.
    server.signal(SIGTERM);
    server.wait();
    // The log must name the client from the header, not the proxy's own address.
    EXPECT_NE(server.output().find(" 192.0.2.7 POST /test.php 507 "), std::string::npos)
        << server.output();
}

TEST_F(ServeAttackTest, AnInboxThatIsALinkIsRefusedAtStart) {
    fs::create_directories(dir.file("elsewhere"));
    write(dir.file("elsewhere/outside.msc"), musicText("", "Outside"));
    fs::create_directory_symlink(dir.file("elsewhere"), root() / "inbox");
    Server server({"--root", root().string(), "--port", "0"}, out("serve"));
    // A time-out would give an empty port as well; the exit status checked next shows that the
    // process ended by itself.
    EXPECT_FALSE(server.port());
    EXPECT_EQ(server.wait(), 1);
    EXPECT_NE(server.output().find("--inbox"), std::string::npos) << server.output();
}

TEST_F(ServeAttackTest, AFailedStoreNamesNoPathAndHealthTellsIt) {
    // A regular file in place of a parent folder makes creating the inbox fail even for root,
    // which permission bits would not.
    write(dir.file("file"), "a file where the inbox's parent should be");
    const std::string inbox = dir.file("file/inbox");
    Server server({"--root", root().string(), "--port", "0", "--inbox", inbox}, out("serve"));
    const auto port = server.port();
    ASSERT_TRUE(port) << server.output();
    httplib::Client http("127.0.0.1", *port);
    const auto response = upload(http, musicText("", "A"));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 500);
    EXPECT_EQ(response->body.find(dir.path()), std::string::npos) << response->body;
    // Stricter than looking for the temporary folder: no path of any kind may show.
    EXPECT_EQ(response->body.find('/'), std::string::npos) << response->body;
    const auto health = http.Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 503);
    server.signal(SIGTERM);
    server.wait();
    EXPECT_NE(server.output().find("POST /test.php 500 "), std::string::npos)
        << "the reason is the operator's: " << server.output();
}

TEST_F(ServeAttackTest, AKilledServerLeavesNoTemporaryAfterItsRestartAndKeepsItsIndex) {
    const fs::path inbox = root() / "inbox";
    std::string firstCatalogue;
    {
        // The block ends the first process and its connections before the second one starts on the
        // same folder.
        Server server({"--root", root().string(), "--port", "0"}, out("first"));
        const auto port = server.port();
        ASSERT_TRUE(port) << server.output();
        httplib::Client http("127.0.0.1", *port);
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(upload(http, musicText("Me", "Piece " + std::to_string(i)))->status, 201);
        }
        firstCatalogue = http.Get("/packages.json.test")->body;
        // Killed while one more is on its way; what a kill mid-write leaves.
        Socket pending(*port);
        // Announces 5000 bytes but sends two, so the request is still unfinished when the kill
        // comes.
        pending.send("POST /test.php HTTP/1.1\r\nHost: x\r\nContent-Length: 5000\r\n\r\n--");
        // Written by hand, since a kill cannot be timed to hit the middle of a write.
        write(inbox / ".upload-AbCdEf", R"({"notes": [)");
        // SIGKILL cannot be caught, so any clearing up has to be done by the next start.
        server.signal(SIGKILL);
        server.wait();
    }
    ASSERT_TRUE(fs::exists(inbox / Inbox::indexName));
    Server again({"--root", root().string(), "--port", "0"}, out("again"));
    const auto port = again.port();
    ASSERT_TRUE(port) << again.output();
    EXPECT_TRUE(temporariesIn(inbox).empty());
    httplib::Client http("127.0.0.1", *port);
    const auto test = http.Get("/packages.json.test");
    ASSERT_TRUE(test);
    const auto listed = nlohmann::json::parse(test->body)["packages"][0]["musics"];
    // The regular piece and three uploads. The last must be "Piece 2", so the order of arrival
    // survives the restart.
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed[3]["name"], "Piece 2");
    // The same entries; only the server's address in their urls differs.
    EXPECT_EQ(listed.size(), nlohmann::json::parse(firstCatalogue)["packages"][0]["musics"].size());
}

TEST(ServiceUnit, PassesSystemdsOwnCheck) {
    if (std::system("command -v systemd-analyze >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "systemd-analyze is not installed: the unit file is not checked";
    }
    test::TempDir dir;
    // The unit names the installed binary; here it is the one just built.
    const std::string unit = dir.file("keysprout-catalogue.service");
    // '#' separates the parts of the sed command because the paths contain slashes. The binary's
    // path is replaced because the check also wants the program to exist.
    const std::string command = "sed 's#/usr/local/bin/keysprout-catalogue#" KS_CATALOGUE_BIN
                                "#' " KS_SOURCE_DIR "/deploy/keysprout-catalogue.service >" +
                                unit + " && systemd-analyze verify " + unit + " >" +
                                dir.file("verify.txt") + " 2>&1";
    // Zero needs both steps to succeed, as they are joined by &&.
    EXPECT_EQ(std::system(command.c_str()), 0);
}

} // namespace
} // namespace ks

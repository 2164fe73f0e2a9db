// The catalogue as deployed beyond one machine: the real nginx serving the
// exported copy and passing uploads to the catalogue server, and the app
// using its library through it.

#include "platform/Files.h"
#include "server/CatalogueFiles.h"
#include "server/CatalogueServer.h"
#include "server/ChildProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ks {
namespace {

namespace fs = std::filesystem;
using test::ChildProcess;
using test::musicText;
using test::write;

// nginx lives in sbin, which a user's PATH often leaves out.
std::optional<std::string> findNginx() {
    // getenv gives null for an unset variable, and a string must not be built from null.
    std::string folders = std::getenv("PATH") ? std::getenv("PATH") : "";
    folders += ":/usr/sbin:/usr/local/sbin:/usr/local/nginx/sbin";
    std::istringstream list(folders);
    for (std::string folder; std::getline(list, folder, ':');) {
        const fs::path program = fs::path(folder) / "nginx";
        // An empty PATH, or a doubled colon in it, yields an empty folder name; it is skipped, so
        // nginx is not looked for relative to the current folder.
        if (!folder.empty() && ::access(program.c_str(), X_OK) == 0) {
            return program.string();
        }
    }
    return std::nullopt;
}

// A port nobody listens on now; nginx cannot be asked which one it took.
int freePort() {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0 here, which makes bind choose a free one; getsockname then reads back which
    // it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(socket);
    // The address holds the port in network byte order.
    return ntohs(address.sin_port);
}

// deploy/nginx.conf with its ${NAME} placeholders filled.
std::string filledTemplate(const std::map<std::string, std::string>& values) {
    std::string text = Files::readText(KS_SOURCE_DIR "/deploy/nginx.conf");
    for (const auto& [name, value] : values) {
        const std::string placeholder = "${" + name + "}";
        // The search goes on after the inserted value, so a value that itself contains the
        // placeholder is not expanded again and the loop ends.
        for (auto at = text.find(placeholder); at != std::string::npos;
             at = text.find(placeholder, at + value.size())) {
            text.replace(at, placeholder.size(), value);
        }
    }
    return text;
}

// nginx in the foreground with a prefix of its own, serving the deployment
// configuration on 127.0.0.1:port.
class Nginx {
public:
    Nginx(const std::string& program, const fs::path& prefix, const fs::path& exportDir,
          const std::string& upstream, int port)
        : port_(port) {
        // The folder has to exist before the configuration is written into it and nginx opens its
        // logs there.
        fs::create_directories(prefix);
        const fs::path conf = prefix / "nginx.conf";
        // Started as root, the workers would become "nobody", which cannot
        // read a private temporary folder.
        Files::writeText(conf.string(),
                         filledTemplate({{"EXPORT_DIR", exportDir.string()},
                                         {"UPSTREAM", upstream},
                                         {"LISTEN", "127.0.0.1:" + std::to_string(port)},
                                         {"PREFIX", prefix.string()},
                                         {"USER_LINE", ::geteuid() == 0 ? "user root;" : ""}}));
        errorLog_ = (prefix / "error.log").string();
        // With "daemon off;" nginx stays the child that was started instead of detaching, so
        // signals reach it and its exit status can be read. The -e option sends even the earliest
        // errors to the file that log() reads, which is where startOn looks for the reason of a
        // failed start.
        process_.emplace(std::vector<std::string>{program, "-p", prefix.string(), "-c",
                                                  conf.string(), "-e", errorLog_, "-g",
                                                  "daemon off;"},
                         (prefix / "out.txt").string());
    }
    // Repeating a stop is harmless: once the process is reaped, stop() sends nothing and returns
    // the stored status.
    ~Nginx() { stop(); }

    // Whether it answers before the deadline; false when it ended instead.
    bool ready() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Asking ended() on each round stops the wait as soon as nginx gives up, for instance
        // because the port is taken, instead of using up the 20 seconds.
        while (std::chrono::steady_clock::now() < deadline && !process_->ended()) {
            httplib::Client client("127.0.0.1", port_);
            client.set_connection_timeout(std::chrono::milliseconds(200));
            // Not another program that took the port meanwhile.
            const auto answer = client.Get("/");
            if (answer && answer->get_header_value("Server").starts_with("nginx")) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // A graceful stop; its exit status.
    int stop() {
        // After the child is reaped its pid is -1, and a kill with -1 would go to every process
        // this user may signal, so signal() must only follow this check.
        if (!process_->ended()) {
            process_->signal(SIGQUIT);
        }
        // This waits until requests under way are finished. The result is -1 if a signal ended the
        // process.
        return process_->wait();
    }
    std::string log() const { return process_->output() + Files::readText(errorLog_); }

private:
    int port_;
    std::string errorLog_;
    std::optional<ChildProcess> process_;
};

class NginxTest : public ::testing::Test {
protected:
    // This is not done in a constructor because GTEST_SKIP and the ASSERT macros return from the
    // function they stand in. After a skip or a fatal failure here the test body does not run.
    void SetUp() override {
        const auto program = findNginx();
        if (!program) {
            GTEST_SKIP() << "nginx is not installed (scripts/install-deps installs it)";
        }
        write(dir.file("catalogue/packages.json"), R"({"packages": [{"id": "p", "musics": [
            {"id": "a", "author": "Trad.", "name": "Alpha", "isfree": "1", "url": "music/a.msc"},
            {"id": "b", "author": "Trad.", "name": "Beta", "isfree": "1", "url": "music/b.msc"},
            {"id": "t", "name": "Trial", "url": "music/t.msc", "isTest": 1}]}]})");
        write(dir.file("catalogue/music/a.msc"), musicText("Trad.", "Alpha"));
        write(dir.file("catalogue/music/b.msc"), musicText("Trad.", "Beta"));
        write(dir.file("catalogue/music/t.msc"), musicText("", "Trial"));
        // The server works on the live catalogue folder, while nginx gets an exported copy. It has
        // to run before startOn, which passes its address to nginx.
        server.emplace(dir.file("catalogue"), "127.0.0.1", 0);

        // The port is free when chosen, but a test beside this one may take
        // it before nginx does: then again on another.
        for (int attempt = 0; attempt < 5 && !http; ++attempt) {
            startOn(*program, freePort());
            // A failed ASSERT inside startOn only leaves startOn, so the loop has to look for it
            // here.
            if (HasFatalFailure()) {
                return;
            }
        }
        ASSERT_TRUE(http) << nginx->log();
    }

    // The export names the port in its urls, so it is made anew for each.
    void startOn(const std::string& program, int port) {
        baseUrl = "http://127.0.0.1:" + std::to_string(port);
        fs::remove_all(dir.file("export"));
        // The export runs as a separate program and must have finished before nginx serves its
        // files, hence the wait.
        ChildProcess exporter({KS_CATALOGUE_BIN, "export", "--root", dir.file("catalogue"),
                               "--base-url", baseUrl + "/", "--out", dir.file("export")},
                              dir.file("export.txt"));
        ASSERT_EQ(exporter.wait(), 0) << exporter.output();
        const std::string upstream = server->baseUrl().substr(std::string("http://").size());
        // The nginx of an earlier attempt must end before its folder is removed. Removing the
        // folder also clears the old error log, so the search below sees only messages of this
        // attempt.
        nginx.reset();
        fs::remove_all(dir.file("nginx"));
        nginx.emplace(program, dir.file("nginx"), dir.file("export"), upstream, port);
        if (nginx->ready()) {
            http.emplace("127.0.0.1", port);
        } else {
            // Only a port taken by someone else justifies another attempt; then http stays empty
            // and SetUp tries again. Any other reason is fatal and shows the log.
            ASSERT_NE(nginx->log().find("Address already in use"), std::string::npos)
                << nginx->log();
        }
    }

    // Members are destroyed in reverse order: the client, nginx, the server it forwards to, and
    // last the folder they all use.
    test::TempDir dir;
    std::optional<CatalogueServer> server;
    std::string baseUrl;
    std::optional<Nginx> nginx;
    std::optional<httplib::Client> http;
};

TEST_F(NginxTest, ServesTheExportAndPassesUploadsToTheServer) {
    const auto catalogue = http->Get("/packages.json");
    ASSERT_TRUE(catalogue);
    EXPECT_EQ(catalogue->status, 200);
    EXPECT_EQ(catalogue->get_header_value("Content-Type"), "application/json");
    // The quotes on both sides make sure that the whole url matches, not just the beginning of a
    // longer one.
    EXPECT_NE(catalogue->body.find('"' + baseUrl + "/music/a.msc\""), std::string::npos)
        << catalogue->body;
    // The trial piece is in the source folder with isTest set, so the export has to leave it out.
    EXPECT_EQ(catalogue->body.find("Trial"), std::string::npos) << "a test entry was published";
    const auto current =
        http->Get("/packages.json", {{"If-None-Match", catalogue->get_header_value("ETag")}});
    ASSERT_TRUE(current);
    EXPECT_EQ(current->status, 304);

    const auto music = http->Get("/music/a.msc");
    ASSERT_TRUE(music);
    EXPECT_EQ(music->status, 200);
    EXPECT_EQ(music->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(music->body, musicText("Trad.", "Alpha"));

    const auto stored = test::upload(*http, musicText("Me", "Mine"));
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->status, 201) << stored->body;
    // The first line of the answer is the name under which the upload was stored; the checks below
    // build its url from it.
    const std::string name = stored->body.substr(0, stored->body.find('\n'));
    // The client must be sent to nginx's address, although the server that wrote the answer
    // listens on another port.
    EXPECT_EQ(stored->get_header_value("Location"), baseUrl + "/inbox/" + name);

    const auto testCatalogue = http->Get("/packages.json.test");
    ASSERT_TRUE(testCatalogue);
    EXPECT_EQ(testCatalogue->status, 200);
    // The upload shows up although the export was made before it, so this document cannot come
    // from the exported copy.
    EXPECT_NE(testCatalogue->body.find('"' + baseUrl + "/inbox/" + name + '"'), std::string::npos)
        << testCatalogue->body;
    EXPECT_NE(testCatalogue->body.find('"' + baseUrl + "/music/t.msc\""), std::string::npos);
    EXPECT_EQ(testCatalogue->body.find(server->baseUrl()), std::string::npos)
        << "the server's own address reached the client";
    const auto upload = http->Get("/inbox/" + name);
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->body, musicText("Me", "Mine"));

    // nginx lets it through, so the reason comes from the server.
    const auto tooLarge = test::upload(*http, std::string(Inbox::maxSize + 1, ' '));
    ASSERT_TRUE(tooLarge);
    EXPECT_EQ(tooLarge->status, 413);
    EXPECT_NE(tooLarge->body.find("larger than"), std::string::npos) << tooLarge->body;

    // The stop is explicit because the destructor would drop the exit status.
    EXPECT_EQ(nginx->stop(), 0) << nginx->log();
}

#ifdef KS_APP_BIN
TEST_F(NginxTest, TheAppListsStoresAndUploadsThroughNginx) {
    write(dir.file("piece.msc"), musicText("Me", "Edited"));
    // The script first shows the list and taps the first entry's second button, which starts the
    // lesson, then opens the local piece in the editor and exports it. The frames between the
    // steps let the app run on before the next one.
    write(dir.file("run.script"), "screen ServerMusic\n"
                                  "frames 2\n"
                                  "text UIServerMusicItem[0]/nameText\n"
                                  "tap UIServerMusicItem[0]/secondButton\n"
                                  "frames 1\n"
                                  "text musicNameText\n"
                                  "editor " +
                                      dir.file("piece.msc") +
                                      "\n"
                                      "frames 2\n"
                                      "tap actionExportXml\n"
                                      "frames 2\n"
                                      "active exportDialog\n");
    // The app is given only nginx's address, so the list, the music and the upload all have to
    // pass through nginx.
    ChildProcess app({KS_APP_BIN, "--headless", "--script", dir.file("run.script"), "--data-dir",
                      dir.file("data"), "--catalogue-url", baseUrl},
                     dir.file("app.txt"));
    ASSERT_EQ(app.wait(), 0) << app.output();
    const std::string output = app.output();
    EXPECT_NE(output.find(baseUrl + "/packages.json"), std::string::npos) << output;
    EXPECT_NE(output.find("= text UIServerMusicItem[0]/nameText \"Trad. - Alpha\""),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("starting lesson"), std::string::npos) << output;
    EXPECT_NE(output.find("= active exportDialog true"), std::string::npos) << output;
    // The upload is looked for in the source catalogue, not in the export, which shows that it
    // reached the server behind nginx.
    const auto uploads = Files::listFiles(dir.file("catalogue/inbox"), "*.msc");
    ASSERT_EQ(uploads.size(), 1u) << output;
    const auto uploaded = nlohmann::json::parse(Files::readText(uploads[0]));
    EXPECT_EQ(uploaded["name"], "Edited");
    EXPECT_EQ(uploaded["notes"].size(), 1u);
}
#endif

} // namespace
} // namespace ks

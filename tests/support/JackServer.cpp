/*
 * Starts a jackd for the test and asks it about its ports by running jack_lsp as a separate
 * program. The constructor returns only once the server has answered, ended or run out of time,
 * and whyNot_ stays empty only in the first case. The queries use the same environment as the
 * server, which carries the name made from the process id, so they reach this server and no other.
 */
#include "support/JackServer.h"

#include "support/CommandOutput.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <unistd.h>

namespace ks::test {

JackServer::JackServer(const std::string& folder)
    : name_("keysprout-test-" + std::to_string(::getpid())) {
    // Checked before anything starts: on this return server_ stays null and whyNot_ names the
    // absent program.
    for (const char* program : {"jackd", "jack_lsp"}) {
        if (std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) != 0) {
            whyNot_ = std::string(program) + " is not installed (scripts/install-deps installs it)";
            return;
        }
    }
    server_ = std::make_unique<ProcessGuard>(
        ProcessGuard::Options{{"jackd", "-n", name_, "-d", "dummy", "-r", "48000", "-p", "256"},
                              clientEnvironment(),
                              folder + "/jackd.log"});
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        if (server_->ended()) {
            whyNot_ = "jackd ended at its start: " + server_->output();
            return;
        }
        // A live process is not yet a server that answers, so readiness is judged by the "system:"
        // ports in the list.
        if (jackLsp("").find("system:") != std::string::npos) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    whyNot_ = "jackd did not answer within 10 s: " + server_->output();
}

std::map<std::string, std::string> JackServer::clientEnvironment() const {
    // No desktop session to ask for the sound card: the dummy driver needs none.
    return {{"JACK_DEFAULT_SERVER", name_}, {"JACK_NO_AUDIO_RESERVATION", "1"}};
}

std::string JackServer::jackLsp(const std::string& arguments) const {
    return commandOutput(clientEnvironment(), "jack_lsp " + arguments + " 2>/dev/null");
}

std::string JackServer::connectionsOf(const std::string& port) const {
    // jack_lsp -c lists the port, then each connection indented below it.
    const std::string list = jackLsp("-c '" + port + "'");
    std::string connections;
    std::size_t at = list.find('\n');
    // `at` stands on the line break before the next line, and the first line without an indent
    // ends the list. The answer "a:out\n   system:playback_1\n" gives "system:playback_1\n"; a
    // port without connections gives an empty string, which waitForConnection() takes as not yet
    // connected.
    while (at != std::string::npos && at + 1 < list.size() && list[at + 1] == ' ') {
        const std::size_t end = list.find('\n', at + 1);
        connections += list.substr(list.find_first_not_of(' ', at + 1),
                                   end - list.find_first_not_of(' ', at + 1)) +
                       "\n";
        at = end;
    }
    return connections;
}

bool JackServer::waitForConnection(const std::string& port, double seconds) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (!connectionsOf(port).empty()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace ks::test

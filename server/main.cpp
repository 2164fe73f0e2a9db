// keysprout-catalogue: serves a catalogue folder, checks it before it is
// published, adds pieces to it from MIDI files, and exports a static copy of it. Each subcommand is
// one add function below and one line in main.

#include "server/CatalogueCheck.h"
#include "server/CatalogueExport.h"
#include "server/CatalogueImport.h"
#include "server/CatalogueServer.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <malloc.h>
#include <pthread.h>

namespace {

// What the chosen subcommand runs once the command line is parsed; its
// result is the exit status.
using Command = std::function<int()>;

// The command line writes straight into these fields, so the values set here are the defaults that
// hold when an option is left out, and the ones that capture_default_str() prints in the help.
struct ServeOptions {
    std::string root;
    std::string host = "127.0.0.1";
    int port = 8080;
    std::string inbox;
    bool jsonLog = false;
    ks::CatalogueServer::Limits limits = servingLimits();

    // A public server's: many clients, each kept to its share.
    static ks::CatalogueServer::Limits servingLimits() {
        ks::CatalogueServer::Limits limits;
        // hardware_concurrency() may return 0 when the count is unknown, so the lower bound keeps
        // at least one thread. A result of 0 gives 1 thread, 4 gives 4 and 32 gives 8.
        limits.threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
        limits.connections = 10000;
        limits.connectionsPerAddress = 256;
        limits.uploadsPerMinute = 10;
        limits.inbox = {10000, std::uintmax_t{1} << 30};
        return limits;
    }
};

// Runs the server until SIGINT or SIGTERM arrives. The order matters: the allocator setting and
// the signal mask come first, then the server, whose constructor is all that starts it, then the
// wait.
int serve(const ServeOptions& options) {
    // Upload bodies are a few MiB: with the default dynamic threshold they
    // would come from the heap once the first is freed and stay there, idle.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // Blocked before the server's threads exist, so they inherit the mask and
    // the signals reach only the wait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Declared before the server because the access callback holds a reference to it: locals are
    // destroyed in reverse order, so the mutex outlives the server.
    std::mutex outputMutex;
    ks::CatalogueServer server(
        options.root, options.host, options.port,
        [&outputMutex, json = options.jsonLog](const ks::AccessRecord& record) {
            // The text is built before the lock is taken, so threads wait for each other just for
            // the write itself. The lock keeps lines from different threads from mixing.
            const std::string line = json ? record.json() : record.line();
            const std::lock_guard lock(outputMutex);
            std::cout << line << '\n' << std::flush;
        },
        options.inbox, options.limits);
    {
        // Access lines may already be coming from the server's threads, so this line takes the
        // lock too. The inner block releases it before the wait below; held any longer, it would
        // stall every request that logs.
        const std::lock_guard lock(outputMutex);
        std::cout << "serving " << options.root << " on " << server.baseUrl() << std::endl;
    }
    int signal = 0;
    // sigwait() needs the signals blocked, as done above. It takes the pending one without a
    // handler and stores its number, so Ctrl+C ends the wait with 2.
    sigwait(&stopSignals, &signal);
    // Stopped before the lock is taken: a server thread that still has an access line to write
    // needs the mutex, and a stop that waits for that thread would not end if this one held it.
    server.stop();
    const std::lock_guard lock(outputMutex);
    std::cout << "stopped by signal " << signal << std::endl;
    return 0;
}

// Declares the serve subcommand. CLI11 keeps references to the option fields and fills them during
// the parse, after this function has returned, so the options live in a shared_ptr that the
// callback's copy keeps alive. limits refers into the same object.
void addServe(CLI::App& app, Command& run) {
    auto* command = app.add_subcommand("serve", "Serve a catalogue folder over HTTP");
    auto options = std::make_shared<ServeOptions>();
    auto& limits = options->limits;
    command->add_option("--root", options->root, "The catalogue folder")
        ->required()
        ->check(CLI::ExistingDirectory);
    command->add_option("--host", options->host, "Address to listen on")->capture_default_str();
    command->add_option("--port", options->port, "Port to listen on; 0 picks a free one")
        ->capture_default_str()
        ->check(CLI::Range(0, 65535));
    command->add_option("--inbox", options->inbox,
                        "The folder uploads go to; default: the folder inbox of the catalogue");
    command->add_option("--threads", limits.threads, "Threads serving connections")
        ->capture_default_str()
        ->check(CLI::Range(1, 256));
    command
        ->add_option("--max-connections", limits.connections,
                     "Open connections in all; beyond them 503 (0: no limit)")
        ->capture_default_str();
    command
        ->add_option("--max-connections-per-address", limits.connectionsPerAddress,
                     "Open connections from one address; beyond them 503 (0: no limit)")
        ->capture_default_str();
    // The target is a duration, so a function converts the whole seconds. servingLimits() leaves
    // this field and idleTimeout as Limits sets them, and the help texts give both defaults by
    // hand: a change to either default needs its text changed too.
    command
        ->add_option_function<int>(
            "--head-timeout",
            [&limits](int seconds) { limits.headDeadline = std::chrono::seconds(seconds); },
            "Seconds a client has to send a request head (default 10)")
        ->check(CLI::Range(1, 3600));
    command
        ->add_option_function<int>(
            "--idle-timeout",
            [&limits](int seconds) { limits.idleTimeout = std::chrono::seconds(seconds); },
            "Seconds a connection may neither send nor take a byte (default 30)")
        ->check(CLI::Range(1, 3600));
    command
        ->add_option("--uploads-per-minute", limits.uploadsPerMinute,
                     "Uploads one address may make in a minute; beyond them 429 (0: no limit)")
        ->capture_default_str();
    command
        ->add_option("--inbox-max-files", limits.inbox.files,
                     "Uploads the inbox may hold; beyond them 507 (0: no limit)")
        ->capture_default_str();
    command
        ->add_option("--inbox-max-bytes", limits.inbox.bytes,
                     "Bytes the inbox may hold; beyond them 507 (0: no limit)")
        ->capture_default_str();
    command->add_option("--trusted-proxy", limits.trustedProxy,
                        "The address of a front whose X-Real-IP names the client");
    command->add_flag("--json-log", options->jsonLog, "Write access lines as JSON");
    // The callback only stores the work in run. main calls it after the whole command line has
    // been accepted, so an exception from serve() reaches main's handler and not the parser's.
    command->callback([&run, options] { run = [options] { return serve(*options); }; });
}

// Declares the check subcommand, which prints one line for each problem. The exit status is 0 for
// no problems and 1 otherwise, so a publishing script can stop on it; main also returns 1 when the
// check throws.
void addCheck(CLI::App& app, Command& run) {
    auto* command = app.add_subcommand("check", "Check a catalogue folder before publishing it");
    auto root = std::make_shared<std::string>();
    command->add_option("--root", *root, "The catalogue folder")
        ->required()
        ->check(CLI::ExistingDirectory);
    command->callback([&run, root] {
        run = [root] {
            const auto problems = ks::CatalogueCheck::problems(*root);
            for (const auto& problem : problems) {
                std::cout << problem << "\n";
            }
            if (problems.empty()) {
                std::cout << *root << ": no problems\n";
            }
            return problems.empty() ? 0 : 1;
        };
    });
}

// The import subcommand's values as typed. transpose stays text because it holds either the word
// auto or a number; importerOptions() turns it into what the importer takes.
struct ImportOptions {
    std::string midiFile;
    std::string root = ".";
    std::string id;
    std::string author;
    std::string name;
    // -1 stands for no track given. It cannot be typed, as the option accepts positive numbers
    // only, and it is passed on to the importer unchanged.
    int track = -1;
    std::string transpose = "auto";
};

ks::MidiImporter::Options importerOptions(const ImportOptions& options) {
    ks::MidiImporter::Options importer;
    importer.track = options.track;
    // For auto the importer's own default is left in place. stoi() needs no handler here, because
    // the check on --transpose has already refused text that it cannot convert in full.
    if (options.transpose != "auto") {
        importer.transpose = std::stoi(options.transpose);
    }
    return importer;
}

void addImport(CLI::App& app, Command& run) {
    auto* command = app.add_subcommand("import", "Add a piece to a catalogue from a MIDI file");
    auto options = std::make_shared<ImportOptions>();
    command->add_option("FILE", options->midiFile, "The standard MIDI file")
        ->required()
        ->check(CLI::ExistingFile);
    command->add_option("--root", options->root, "The catalogue folder")
        ->capture_default_str()
        ->check(CLI::ExistingDirectory);
    command->add_option("--id", options->id, "The piece's id")->required();
    command->add_option("--author", options->author, "The piece's author")->required();
    command->add_option("--name", options->name, "The piece's title")->required();
    command
        ->add_option("--track", options->track,
                     "The melody's track, from 1; else the highest busy one")
        ->check(CLI::PositiveNumber);
    // The check returns an empty string to accept a value and a message to refuse it, which is
    // CLI11's convention for validators.
    command
        ->add_option("--transpose", options->transpose,
                     "Semitones, or auto to move by octaves into C1-B6")
        ->capture_default_str()
        ->check([](const std::string& value) {
            if (value == "auto") {
                return std::string();
            }
            try {
                // stoi() stops at the first character that does not fit, so the count of
                // characters used must equal the length. "-12" uses 3 of 3 and passes; "3x" uses 1
                // of 2 and is refused. Text without a number, or a number too large for int,
                // throws and is refused below.
                std::size_t used = 0;
                std::stoi(value, &used);
                return used == value.size() ? std::string() : "not a number of semitones";
            } catch (const std::exception&) {
                return std::string("not a number of semitones");
            }
        });
    command->callback([&run, options] {
        run = [options] {
            // add() returns the name that is reported as the new piece's file. A failure that it
            // throws skips the message and ends in main's handler with status 1.
            const std::string file =
                ks::CatalogueImport::add(options->root, options->midiFile, options->id,
                                         options->author, options->name, importerOptions(*options));
            std::cout << "imported " << options->midiFile << " as " << file << "\n";
            return 0;
        };
    });
}

struct ExportOptions {
    std::string root;
    std::string baseUrl;
    std::string out;
};

// Declares the export subcommand. The base address must start with a scheme, and its closing
// slashes are removed when the command runs, not when it is parsed, so options->baseUrl keeps what
// was typed.
void addExport(CLI::App& app, Command& run) {
    auto* command =
        app.add_subcommand("export", "Write a static copy of a catalogue for any web server");
    auto options = std::make_shared<ExportOptions>();
    command->add_option("--root", options->root, "The catalogue folder")
        ->required()
        ->check(CLI::ExistingDirectory);
    command
        ->add_option("--base-url", options->baseUrl,
                     "Scheme and host the copy is served on, as http://example.org")
        ->required()
        ->check([](const std::string& url) {
            return url.starts_with("http://") || url.starts_with("https://")
                       ? std::string()
                       : "expected an http:// or https:// address";
        });
    command->add_option("--out", options->out, "The folder to write the copy into")->required();
    command->callback([&run, options] {
        run = [options] {
            // Entry urls are joined to the base with "/".
            std::string base = options->baseUrl;
            while (base.ends_with('/')) {
                base.pop_back();
            }
            const auto copied = ks::CatalogueExport::write(options->root, base, options->out);
            std::cout << "exported " << options->root << " to " << options->out << " for " << base
                      << ": " << copied << " music files\n";
            return 0;
        };
    });
}

} // namespace

// Each add function registers a subcommand whose callback fills run during the parse, and run is
// called once the parse has succeeded. The exit status is the command's own, or 1 with a message
// on stderr when it throws.
int main(int argc, char** argv) {
    CLI::App app{"The keysprout catalogue server"};
    // Exactly one subcommand must be given. Without this rule a bare command line would leave run
    // empty, and calling an empty std::function throws.
    app.require_subcommand(1);
    // "serve --config FILE": the subcommand hands the option up to here. The
    // file holds the options' names as keys under [serve] (or as serve.key).
    app.set_config("--config", "", "Read options from a file: key = value lines under [serve]");
    // Set before the add functions run, because a CLI11 subcommand copies this setting from its
    // parent at the moment it is created.
    app.fallthrough();
    Command run;
    addServe(app, run);
    addCheck(app, run);
    addImport(app, run);
    addExport(app, run);
    // On a parse error, and for --help, this macro prints the text and returns from main with
    // CLI11's exit status, so run is not reached.
    CLI11_PARSE(app, argc, argv);
    try {
        return run();
    } catch (const std::exception& error) {
        std::cerr << "keysprout-catalogue: " << error.what() << std::endl;
        return 1;
    }
}

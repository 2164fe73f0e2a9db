// keysprout-catalogue: serves a catalogue folder, checks it before it is
// published, adds pieces to it from MIDI files, and exports a static copy of it. Each subcommand is
// one add function below and one line in main.

#include "server/CatalogueCheck.h"
#include "server/CatalogueExport.h"
#include "server/CatalogueImport.h"
#include "server/CatalogueServer.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>

#include <pthread.h>

namespace {

// What the chosen subcommand runs once the command line is parsed; its
// result is the exit status.
using Command = std::function<int()>;

struct ServeOptions {
    std::string root;
    std::string host = "127.0.0.1";
    int port = 8080;
};

int serve(const ServeOptions& options) {
    // Blocked before the server's threads exist, so they inherit the mask and
    // the signals reach only the wait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::mutex outputMutex;
    ks::CatalogueServer server(
        options.root, options.host, options.port,
        [&outputMutex](const ks::AccessRecord& record) {
            const std::lock_guard lock(outputMutex);
            std::cout << record.line() << std::endl;
        },
        {}, ks::CatalogueServer::manyClientsWorkers);
    {
        const std::lock_guard lock(outputMutex);
        std::cout << "serving " << options.root << " on " << server.baseUrl() << std::endl;
    }
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.stop();
    const std::lock_guard lock(outputMutex);
    std::cout << "stopped by signal " << signal << std::endl;
    return 0;
}

void addServe(CLI::App& app, Command& run) {
    auto* command = app.add_subcommand("serve", "Serve a catalogue folder over HTTP");
    auto options = std::make_shared<ServeOptions>();
    command->add_option("--root", options->root, "The catalogue folder")
        ->required()
        ->check(CLI::ExistingDirectory);
    command->add_option("--host", options->host, "Address to listen on")->capture_default_str();
    command->add_option("--port", options->port, "Port to listen on; 0 picks a free one")
        ->capture_default_str()
        ->check(CLI::Range(0, 65535));
    command->callback([&run, options] { run = [options] { return serve(*options); }; });
}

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

struct ImportOptions {
    std::string midiFile;
    std::string root = ".";
    std::string id;
    std::string author;
    std::string name;
    int track = -1;
    std::string transpose = "auto";
};

ks::MidiImporter::Options importerOptions(const ImportOptions& options) {
    ks::MidiImporter::Options importer;
    importer.track = options.track;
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
    command
        ->add_option("--transpose", options->transpose,
                     "Semitones, or auto to move by octaves into C1-B6")
        ->capture_default_str()
        ->check([](const std::string& value) {
            if (value == "auto") {
                return std::string();
            }
            try {
                std::size_t used = 0;
                std::stoi(value, &used);
                return used == value.size() ? std::string() : "not a number of semitones";
            } catch (const std::exception&) {
                return std::string("not a number of semitones");
            }
        });
    command->callback([&run, options] {
        run = [options] {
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

int main(int argc, char** argv) {
    CLI::App app{"The keysprout catalogue server"};
    app.set_version_flag("--version", "keysprout-catalogue " KS_VERSION);
    app.require_subcommand(1);
    Command run;
    addServe(app, run);
    addCheck(app, run);
    addImport(app, run);
    addExport(app, run);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // --help and --version end well; every other failure is a usage error.
        return app.exit(error) == 0 ? 0 : 2;
    }
    try {
        return run();
    } catch (const std::exception& error) {
        std::cerr << "keysprout-catalogue: " << error.what() << std::endl;
        return 1;
    }
}

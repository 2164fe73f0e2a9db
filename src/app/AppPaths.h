#pragma once

#include "app/AppOptions.h"

#include <optional>
#include <string>

namespace ks {

// Where the app finds what it ships and where it keeps the learner's files.
//
// What it ships (assets/ and catalogue/) is in the first of: ../share/keysprout
// beside its own executable (an installed copy), $KEYSPROUT_DATA_DIR, the source
// tree it was built from.
// The learner's files follow the XDG base directories: settings in
// $XDG_CONFIG_HOME/keysprout/, the store in $XDG_DATA_HOME/keysprout/, the log
// in $XDG_STATE_HOME/keysprout/; --data-dir puts the store and the settings in
// one folder.
class AppPaths {
public:
    // The folder that holds assets/ and catalogue/, or none when no candidate has them.
    static std::optional<std::string> findShareDirectory();
    // The line to refuse to start with when findShareDirectory() finds none.
    static std::string missingShareDirectoryLine();

    // The bundled assets: the share folder's assets/.
    static std::string assetsDirectory();
    // The bundled demo catalogue: the share folder's catalogue/.
    static std::string catalogueDirectory();
    // --data-dir, else $XDG_DATA_HOME/keysprout.
    static std::string dataDirectory(const AppOptions& options);
    // settings.json in --data-dir, else in $XDG_CONFIG_HOME/keysprout.
    static std::string settingsFile(const AppOptions& options);
    // keysprout.log in $XDG_STATE_HOME/keysprout.
    static std::string logFile();

    // Moves the files of the folder older versions kept everything in
    // ($XDG_DATA_HOME/keysprout/keysprout/) to the XDG places, once, with a log
    // line; nothing is overwritten. Does nothing with --data-dir.
    static void moveOldFolder(const AppOptions& options);

    // --help's closing lines: the folders above as they are on this machine.
    static std::string helpFooter();
};

} // namespace ks

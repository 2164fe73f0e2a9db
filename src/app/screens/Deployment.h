#pragma once

#include <string>

namespace ks {

// The settings chosen for each deployment of the app: the command line, then
// the environment, then these defaults.
struct Deployment {
    // Scheme and host of the catalogue and upload server, without a trailing
    // "/" (--catalogue-url, KEYSPROUT_CATALOGUE_URL). Empty: the app serves
    // its bundled catalogue to itself and puts that server's address here.
    std::string catalogueUrl;
    // Where learners write to (--contact-address, KEYSPROUT_CONTACT_ADDRESS).
    std::string contactAddress = "hello@keysprout.example";
    // Presses of the test-mode control that change nothing; the next one
    // switches test mode on.
    int testModePresses = 7;
};

} // namespace ks

#pragma once

#include <chrono>
#include <cstddef>

namespace ks {

// The limits every request of a CurlWeb runs under.
struct CurlWebOptions {
    // Longest wait for a connection to a server to be set up.
    std::chrono::milliseconds connectTimeout{10'000};
    // Longest a whole request may take, redirects and body included.
    std::chrono::milliseconds totalTimeout{60'000};
    // A transfer slower than this many bytes a second for the time given
    // (no answer at all, or a trickle) is stalled and ends then, whatever
    // the whole request's limit.
    long stalledBelowBytesPerSecond = 100;
    std::chrono::seconds stalledFor{15};
    // Largest response body accepted; a longer one fails the request.
    std::size_t maxBodyBytes = 16 * 1024 * 1024;
};

} // namespace ks

#pragma once

#include <cstdint>
#include <vector>

namespace ks::midi {

// Whether libsmf can be handed the file. Its reader trusts the framing of
// what it reads: it stops on an assertion at a track that ends without its
// end-of-track event and reads past a chunk that the file cuts short. So the
// framing alone is walked first, nothing read from it: every chunk lies
// inside the file, and every track chunk is a run of whole events (a
// delta time, then a channel message, a system-exclusive block or a meta
// event) that ends with the end-of-track event. Headers and what the events
// mean are left to libsmf.
bool isWellFramed(const std::vector<std::uint8_t>& bytes);

} // namespace ks::midi

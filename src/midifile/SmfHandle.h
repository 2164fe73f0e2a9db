#pragma once

#include <memory>
#include <type_traits>

// After the C++ headers: smf.h takes in glib inside extern "C", and glib's
// C++ parts must not be seen for the first time there.
#include <smf.h>

namespace ks::midi {

// libsmf deletes a track's events one at a time, each time searching its
// array for the event and renumbering the rest: quadratic, a tenth of a second
// for a 10,000-note file. This deleter frees the events in one pass, detached
// from their track first, and leaves libsmf empty tracks to delete.
struct SmfDelete {
    void operator()(smf_t* smf) const;
};
using Smf = std::unique_ptr<smf_t, SmfDelete>;

} // namespace ks::midi

/*
 * Empties each track, then hands the bare song to libsmf to delete.
 */
#include "midifile/SmfHandle.h"

namespace ks::midi {

void SmfDelete::operator()(smf_t* smf) const {
    for (int number = 1; number <= smf->number_of_tracks; ++number) {
        smf_track_t* track = smf_get_track_by_number(smf, number);
        for (guint i = 0; i < track->events_array->len; ++i) {
            auto* event = static_cast<smf_event_t*>(g_ptr_array_index(track->events_array, i));
            // An event with no track skips libsmf's search and removal, so the array keeps its
            // length during the loop.
            event->track = nullptr;
            smf_event_delete(event);
        }
        g_ptr_array_set_size(track->events_array, 0);
        track->number_of_events = 0;
    }
    smf_delete(smf);
}

} // namespace ks::midi

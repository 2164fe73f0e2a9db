#pragma once

namespace ks {

class Object;

// Design data of the progress screen "Progress": what the practice journal
// holds, as of the moment the screen opens.
class ProgressScreen {
public:
    static void build(Object& root);
};

} // namespace ks

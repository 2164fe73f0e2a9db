#pragma once

namespace ks {

class Object;
struct ScreenContext;

// The library screen "ServerMusic", the app's home: the stored pieces and
// the catalogue in one scrolling list, each row with its preview and its
// lesson; the info dialog, test mode behind the title, and free play.
class ServerMusicScreen {
public:
    static void build(Object& root, const ScreenContext& context);
};

} // namespace ks

#pragma once

namespace ks {

class Object;
struct ScreenContext;

// Design data of the lesson screen "Game", and of its free-play set-up.
class GameScreen {
public:
    static void build(Object& root, const ScreenContext& context, bool freePlay);
};

} // namespace ks

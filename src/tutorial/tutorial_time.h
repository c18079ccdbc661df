#pragma once
// Who holds the game's time at 0 for the tutorial. Each dialog that stops the game takes a hold and
// gives it back when it is tapped, hidden or destroyed; the game runs again when the last hold goes,
// unless something other than the tutorial had stopped it first. So a tutorial ended from outside
// never leaves the game frozen, and two dialogs shown at once don't let time run under the second.
namespace brellow {

class TutorialTime {
public:
    // Stops the game (time scale 0) on behalf of `holder`; a second hold by the same holder is ignored.
    static void Hold(const void* holder);
    // Gives `holder`'s hold back; nothing when it holds none.
    static void Release(const void* holder);
    static bool Holds(const void* holder);
    static int Holders();
};

} // namespace brellow

#pragma once
// The closing rule of the overlays that wait on a service (a purchase, a sign-in): once closable, the
// overlay closes by itself after a stretch of game time, or on two taps less than DOUBLE_TAP apart.
// A plain piece: the overlay owns one, marks it closable, and asks it every frame.
#include "engine/text/localization.h"

#include <string>

namespace brellow {

// The hint that follows the overlay's status: two line breaks and "Double tap to close." in blue, in
// the player's language.
inline std::string DoubleTapHint() {
    auto* words = engine::Localization::Current();
    const std::string hint =
        words ? words->Get("double_tap_close", "Double tap to close.") : std::string("Double tap to close.");
    return "\n\n<color=#005ed2>" + hint + "</color>";
}

struct DoubleTapClose {
    static constexpr float DOUBLE_TAP = 0.25f; // game seconds between the two taps

    float closeAfter = 45;    // game seconds from becoming closable to closing by itself
    bool autoClose = false;   // closable now
    float timeStamp = 0;      // game time it became closable
    float clickTimeStamp = 0; // game time of the last tap seen while closable

    void MakeClosable(float now) {
        autoClose = true;
        timeStamp = now;
    }
    void Hold() { autoClose = false; }

    // Whether the overlay closes now; it is no longer closable then. Taps count only while closable.
    bool ShouldClose(float now, bool tappedThisFrame) {
        if (!autoClose)
            return false;
        if (now - timeStamp > closeAfter) {
            autoClose = false;
            return true;
        }
        if (!tappedThisFrame)
            return false;
        const bool second = now - clickTimeStamp < DOUBLE_TAP;
        clickTimeStamp = now;
        if (second)
            autoClose = false;
        return second;
    }
};

} // namespace brellow

#pragma once
// "H_L": available from level L of hotel H, the rule of boosts and skins.
#include <string_view>

namespace brellow {

struct LevelData;

struct UnlockAt {
    int hotel = 0;
    int level = 0;
};
// False for anything but two whole numbers from 1 joined by "_".
bool ParseUnlock(std::string_view text, UnlockAt& out);
// Open once the next level to play is in a later hotel, or in hotel H at level L or beyond.
bool IsUnlockedFor(const UnlockAt& at, const LevelData& nextLevel);

} // namespace brellow

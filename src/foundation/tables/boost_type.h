#pragma once
#include "engine/core/reflect.h"

#include <cstdint>

namespace brellow {

// Boost ids are whole millions.
enum class BoostType : int32_t {
    MoveSpeed = 1000000, // "Super Speed"
    WorkSpeed = 2000000, // "Time Machine"
    GoldEarn = 3000000,  // "Coin x2"
    Magic = 4000000,     // "Magic Hat"
    Candy = 5000000,     // "Yummy Candy"
};

constexpr bool IsBoostId(int id) {
    return id >= 1000000 && id <= 5000000 && id % 1000000 == 0;
}

} // namespace brellow

ENUM_NAMES(brellow::BoostType, MoveSpeed, WorkSpeed, GoldEarn, Magic, Candy)

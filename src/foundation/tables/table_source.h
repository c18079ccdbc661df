#pragma once
// Where a design table comes from: the remote value of its key, when there is one that parses and
// that the game can run on, else its built-in asset. A remote value that fails either test is
// logged and left out, so a bad value in the remote configuration never stops the game.
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "foundation/util/services.h"

#include <functional>
#include <string>
#include <string_view>

namespace brellow {

// What makes a parsed table unusable ("" when it is fine). `builtIn` is the built-in table when one
// could be read, for checks that compare a remote table with it; nullptr when checking the built-in.
template <class T>
using TableCheck = std::function<std::string(const T& table, const T* builtIn)>;

template <class T>
bool ReadDesignTable(std::string_view key, std::string_view asset, T& out, const TableCheck<T>& check = {}) {
    T builtIn{};
    bool haveBuiltIn = false;
    std::string error;
    if (auto text = Assets().Load(asset); !text) {
        engine::LogErrorF("the built-in table \"{}\" is missing", asset);
    } else if (!engine::ParseJson(*text, builtIn, error)) {
        engine::LogErrorF("the built-in table \"{}\" doesn't parse: {}", asset, error);
    } else if (auto problem = check ? check(builtIn, nullptr) : std::string(); !problem.empty()) {
        engine::LogErrorF("the built-in table \"{}\" can't be played: {}", asset, problem);
    } else {
        haveBuiltIn = true;
    }

    if (auto remote = Remote().Value(key)) {
        T candidate{};
        if (!engine::ParseJson(*remote, candidate, error)) {
            engine::LogErrorF("the remote value \"{}\" doesn't parse ({}); the built-in table is used", key,
                              error);
        } else if (auto problem = check ? check(candidate, haveBuiltIn ? &builtIn : nullptr) : std::string();
                   !problem.empty()) {
            engine::LogErrorF("the remote value \"{}\" can't be played ({}); the built-in table is used", key,
                              problem);
        } else {
            out = std::move(candidate);
            return true;
        }
    }
    if (!haveBuiltIn)
        return false;
    out = std::move(builtIn);
    return true;
}

} // namespace brellow

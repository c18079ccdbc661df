#pragma once
// The running game's state as the tools that drive it see it. When app/ wires a layer, it publishes
// what that layer owns (the live record, the level's tallies, analytics so far, notifications, the
// open screens) as JSON under a field name; playtest reads the fields by name. Nothing in the game
// reads them back, so publishing changes nothing about how the game runs.
#include "engine/core/json.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace app {

// The field names playtest reads.
namespace board {
inline constexpr std::string_view screens = "screens";             // array: the open popups' class names
inline constexpr std::string_view record = "record";               // object: the live GameData
inline constexpr std::string_view level = "level";                 // object: tallies and RemainTime
inline constexpr std::string_view events = "events";               // array of {name, params}
inline constexpr std::string_view notifications = "notifications"; // array
inline constexpr std::string_view ads = "ads";                     // object: what the ads show and count
// object: the in-house ads: attribution's records, the campaign server's reports, what is on screen
inline constexpr std::string_view inhouse = "inhouse";
inline constexpr std::string_view share = "share"; // object: the last share asked for and its answer
// object: the running tutorial: `running`, its `holder` and `step`, the `taps` its dialogs wait for
// (object paths) and the `points` its hands point at (`target` path, screen `x`, `y`)
inline constexpr std::string_view tutorial = "tutorial";
// An array of ids (numbers or strings): the requests to the online services in flight. A headless
// frame waits until they are answered, two real seconds at most for each, so that a run repeats
// whatever the network's speed.
inline constexpr std::string_view requestsInFlight = "requestsInFlight";
} // namespace board

class StateBoard {
public:
    using Reader = std::function<engine::Json()>;

    // Keeps one field published for as long as it lives.
    class Publication {
    public:
        Publication() = default;
        ~Publication() { Withdraw(); }
        Publication(Publication&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
        Publication& operator=(Publication&& other) noexcept {
            if (this != &other) {
                Withdraw();
                id_ = std::exchange(other.id_, 0);
            }
            return *this;
        }
        void Withdraw() {
            if (id_)
                std::erase_if(Entries(), [this](const Entry& e) { return e.id == id_; });
            id_ = 0;
        }

    private:
        friend class StateBoard;
        explicit Publication(uint64_t id) : id_(id) {}
        uint64_t id_ = 0;
    };

    // Publishes `field`, read by `read` whenever a tool asks. A later publication of the same field
    // hides an earlier one until it ends. Main thread only, as the readers run there.
    [[nodiscard]] static Publication Publish(std::string_view field, Reader read) {
        static uint64_t next = 1;
        Entries().push_back({next, std::string(field), std::move(read)});
        return Publication(next++);
    }

    // The field as published now; none while nothing publishes it.
    static std::optional<engine::Json> Read(std::string_view field) {
        auto& entries = Entries();
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (it->field == field)
                return it->read();
        return std::nullopt;
    }

private:
    struct Entry {
        uint64_t id;
        std::string field;
        Reader read;
    };
    static std::vector<Entry>& Entries() {
        static std::vector<Entry> entries;
        return entries;
    }
};

} // namespace app

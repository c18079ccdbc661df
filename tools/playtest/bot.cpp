#include "playtest/bot.h"

#include "engine/anim/skeleton_animation.h"
#include "engine/anim/skeleton_renderer.h"
#include "engine/core/log.h"
#include "engine/render/radial_fill_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "playtest/navigator.h"

#include <algorithm>
#include <fmt/format.h>

namespace playtest {
namespace {

// What a player knows by looking: the pictures of the hotels' items and where each comes from.
constexpr const char* kCoffee = "items/coffee";
constexpr const char* kCroissant = "items/croissant";
constexpr const char* kDough = "items/dough";
constexpr const char* kCake = "items/cake_slice";
constexpr const char* kCreamCake = "items/cake_cream";
constexpr const char* kSmoothie = "items/smoothie";
constexpr const char* kBurger = "items/burger";
constexpr const char* kPatty = "items/patty";
constexpr const char* kDoughnut = "items/doughnut";
constexpr const char* kMilk = "items/milk";
constexpr const char* kPancakes = "items/pancakes";
constexpr const char* kBatter = "items/batter";
constexpr const char* kCheeseBoard = "items/cheese_board";
constexpr const char* kJuice = "items/juice";
constexpr const char* kGrilledFish = "items/grilled_fish";
constexpr const char* kRawFish = "items/raw_fish";
constexpr const char* kPavlova = "items/pavlova";
constexpr const char* kMintTea = "items/mint_tea";
constexpr const char* kKebab = "items/kebab";
constexpr const char* kBaklava = "items/baklava";
constexpr const char* kGreenTea = "items/green_tea";
constexpr const char* kRamen = "items/ramen";
constexpr const char* kNoodles = "items/noodles";
constexpr const char* kRiceBall = "items/rice_ball";
constexpr const char* kSushi = "items/sushi";
// The souvenir stall: a guest in its line asks for a souvenir; the stall's stock shows on its shelves
// and counter; a box of souvenirs from the storeroom restocks it.
constexpr const char* kSouvenir = "items/souvenir";
constexpr const char* kSouvenirRow = "stations/souvenir_row";
constexpr const char* kSouvenirBox = "items/souvenir_box";
// A room's key: "items/room_key_3", LA's "items/la_room_key_3", "..._pair" for a guest with a companion.
constexpr const char* kRoomKey = "room_key";
constexpr const char* kPairKey = "_pair";
// A stall on the guests' way that sells from a stock, and where the box that restocks it comes from.
struct StockedStop {
    const char* station; // by a part of its name
    const char* request; // the guest's request, and the stock on the stall's counter
    const char* shelf;   // the stock's rows on the stall
    const char* box;     // the box that restocks it
    const char* source;  // the box's station, by a part of its name
};
constexpr StockedStop kStockedStops[] = {
    {"CharmStall", "items/tokyo_charm", "stations/souvenir_row", "items/tokyo_charm_box", "CharmShelf"}};
constexpr const char* kBench = "rooms/room_bench"; // a double room's bench for the pair
constexpr const char* kBill = "items/bill";
constexpr const char* kDirtyBed = "rooms/room_bed_dirty";
constexpr const char* kTowels = "items/towels"; // from the housekeeping cart; a dirty room wants them
// A person drawn on the screen: "figure:" and the look it wears.
constexpr const char* kFigure = "figure:*";
constexpr const char* kTaskBadge = "fx/task_badge";
// The request pictures that guests and rooms show over themselves, and what the bot serves.
constexpr const char* kOrders[] = {kCoffee,  kCroissant,   kCake,    kCreamCake, kSmoothie,
                                   kBurger,  kDoughnut,    kMilk,    kPancakes,  kCheeseBoard,
                                   kJuice,   kGrilledFish, kPavlova, kMintTea,   kKebab,
                                   kBaklava, kGreenTea,    kRamen,   kSushi};
// Dishes cooked on a kitchen's plates from a raw item that a station makes from nothing.
struct Cooked {
    const char* dish;
    const char* raw;
    const char* source; // the raw item's station, by the end of its name
};
constexpr Cooked kCooked[] = {{kCroissant, kDough, "Pantry"},
                              {kBurger, kPatty, "Fridge"},
                              {kPancakes, kBatter, "Pantry"},
                              {kGrilledFish, kRawFish, "Fridge"},
                              {kRamen, kNoodles, "NoodleShelf"}};
// Dishes made at a station from another item in hand.
struct Topped {
    const char* dish;
    const char* base;
    const char* station; // by the end of its name
};
constexpr Topped kTopped[] = {{kCreamCake, kCake, "CreamStation"},
                              {kCheeseBoard, kMilk, "CheeseStation"},
                              {kSushi, kRiceBall, "SalmonCounter"}};
// The stations on the guests' way, each tapped when the guest at the head of its line shows what it
// waits for: a car at the taxi stand, flowers at the garden, the arrival card at the pre-check-in
// desk, a float for the beach, the gate's blessing at the welcome gate, a camellia at the moss garden.
struct RouteStop {
    const char* station; // by the end of its name
    const char* request;
};
constexpr RouteStop kRouteStops[] = {
    {"TaxiStand", "items/taxi_ticket"},       {"FlowerGarden", "items/bouquet"},
    {"PreCheckInDesk", "items/arrival_card"}, {"FloatStorage", "items/float_ring"},
    {"WelcomeGate", "items/tokyo_blessing"},  {"MossGarden", "items/tokyo_camellia"}};
// Dishes a station makes from nothing into a free hand once tapped, by the end of the station's name.
struct MadeOnTap {
    const char* dish;
    const char* source;
};
constexpr MadeOnTap kMadeOnTap[] = {{kKebab, "KebabGrill"}};
// A manual dispenser ("...Bar") hands its items over at its take-away counter, and is tapped to make one.
constexpr const char* kManualDispenser = "Bar";
constexpr const char* kTakeAway = "TakeAway";
// The items a player keeps ready on a manual dispenser's tray between requests.
constexpr size_t kStockedDispenser = 2;

// Seconds the bot waits for a level to begin, and past the level's own time for it to end.
constexpr double kStartSeconds = 30;
constexpr double kOvertimeSeconds = 240;
// Real seconds a screen gets to answer a tap before the bot taps the same button again.
constexpr double kAnswerSeconds = 2;
// Real seconds between the end of play and the result screen, and a little more.
constexpr double kResultSeconds = 4;
// Real seconds a result screen takes to settle and answer its buttons.
constexpr double kResultOpening = 0.5;
// Screen pixels above a room's tap target where its request shows.
constexpr float kRequestAbove = 160;
// Real seconds the bot leaves a desk line alone after tapping it, while the clerk works.
constexpr double kDeskPatience = 1.5;

bool IsRoomKey(const std::string& sprite) {
    return sprite.starts_with("items/") && sprite.find(kRoomKey) != std::string::npos;
}

// A request picture over a guest (a request prop draws its item on its child "Picture"), not the
// item it carries away (a bouquet from the garden).
bool IsRequest(const Picture& p) {
    return p.path.ends_with("/Picture");
}

bool SpriteMatches(std::string_view sprite, std::string_view pattern) {
    if (!pattern.empty() && pattern.back() == '*')
        return sprite.starts_with(pattern.substr(0, pattern.size() - 1));
    return sprite == pattern;
}

std::string LastStep(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A picture whose pivot lies on the target's edge (a bed at the foot of its room) is on it, whatever the
// rounding of the view's scale: a pixel of slack all round.
constexpr float kEdgeSlack = 1;

bool Inside(const engine::ui::Tappable& tap, glm::vec2 at, float above) {
    const glm::vec2 half = tap.size * 0.5f + kEdgeSlack;
    return at.x >= tap.center.x - half.x && at.x <= tap.center.x + half.x &&
           at.y >= tap.center.y - half.y - above && at.y <= tap.center.y + half.y;
}

// The bot's memory between two looks: the room it means to give the guest it has just called, the
// second task of the assistant's trip, and when it last called at each desk line.
struct Plan {
    std::string room;
    std::string next; // the assistant's second task of a trip
    double checkInAt = -1e9, checkOutAt = -1e9;
};

class Bot {
public:
    std::optional<std::string> Next(const ScreenView& v, double now) {
        now_ = now;
        if (!plan_.room.empty()) {
            std::string room = std::exchange(plan_.room, {});
            if (v.Tap(room))
                return room;
        }
        if (!plan_.next.empty()) {
            // The second task of a trip, queued behind the first.
            std::string next = std::exchange(plan_.next, {});
            if (v.Tap(next))
                return next;
        }
        if (auto desk = Desk(v))
            return desk;
        if (v.AssistantBusy())
            return std::nullopt;
        auto first = Assistant(v, v.Held(), {});
        if (!first)
            return std::nullopt;
        if (auto second = Assistant(v, first->held, {first->tap}))
            plan_.next = second->tap;
        return first->tap;
    }

private:
    // The clerk's work: a guest in the check-out line shows the bill; one in the check-in line shows
    // the key of the room it wants.
    std::optional<std::string> Desk(const ScreenView& v) {
        const auto rooms = v.TapsStartingWith("Room");
        auto inRoom = [&](const Picture& p) {
            return std::any_of(rooms.begin(), rooms.end(),
                               [&](auto* r) { return Inside(*r, p.at, kRequestAbove); });
        };
        for (auto& p : v.pictures)
            if (!p.hud && p.sprite == kBill && !inRoom(p) && now_ - plan_.checkOutAt > kDeskPatience)
                if (auto* out = FirstTap(v, "CheckOutLine")) {
                    plan_.checkOutAt = now_;
                    return out->name;
                }
        if (now_ - plan_.checkInAt <= kDeskPatience)
            return std::nullopt;
        for (auto& p : v.pictures) {
            if (p.hud || !IsRoomKey(p.sprite) || inRoom(p))
                continue;
            auto* in = FirstTap(v, "CheckInLine");
            if (!in)
                break;
            // items/room_key_3 and items/room_key_3_pair ask for room 3; items/room_key for any room.
            const std::string rest = p.sprite.substr(p.sprite.find(kRoomKey) + std::string(kRoomKey).size());
            const std::string number = rest.size() > 1 ? rest.substr(1, 1) : "";
            // A pair needs a double room, with its bench.
            const bool pair = p.sprite.ends_with(kPairKey);
            // The room asked for when it is free, else any free room that seats the guest.
            auto free = [&](const engine::ui::Tappable& r) {
                return FreeRoom(v, r) && (!pair || !v.PicturesOn(r, kBench).empty());
            };
            const engine::ui::Tappable* chosen = nullptr;
            for (auto* r : rooms)
                if (free(*r) && (!chosen || LastStep(r->name) == "Room" + number))
                    chosen = r;
            if (chosen) {
                plan_.room = chosen->name;
                plan_.checkInAt = now_;
                return in->name;
            }
        }
        return std::nullopt;
    }

    // A task for the assistant and what its hands hold once it is done.
    struct Step {
        std::string tap;
        std::vector<std::string> held;
    };
    using Claimed = std::vector<std::string>;
    using Taps = std::vector<const engine::ui::Tappable*>;
    // A request of a room, and the item it asks for.
    using Wanted = std::vector<std::pair<const engine::ui::Tappable*, std::string>>;

    // What the hands will hold by the time of a task, and the targets already given one.
    struct Hands {
        const std::vector<std::string>& held;
        const Claimed& claimed;

        bool Holds(const std::string& s) const {
            return std::find(held.begin(), held.end(), s) != held.end();
        }
        bool Open(const engine::ui::Tappable& t) const {
            return std::find(claimed.begin(), claimed.end(), t.name) == claimed.end();
        }
        bool Free() const { return held.size() < 2; }
        std::vector<std::string> Without(const std::string& item) const {
            auto out = held;
            out.erase(std::find(out.begin(), out.end(), item));
            return out;
        }
        std::vector<std::string> With(const std::string& item) const {
            auto out = held;
            out.push_back(item);
            return out;
        }
    };

    // The assistant's next task: serve what is in hand, clean with towels in hand, serve the guests
    // at the stalls, then fetch for the rooms' requests, then fetch towels for a dirty room (before
    // the requests while a guest at the desk waits for a room and none is free), then keep the stalls
    // and dispensers stocked. `held` is what the hands will hold by then; `claimed` the targets
    // already given a task.
    std::optional<Step> Assistant(const ScreenView& v, const std::vector<std::string>& held,
                                  const Claimed& claimed) {
        const Hands hands{held, claimed};
        const auto rooms = v.TapsStartingWith("Room");
        const Wanted wanted = Requests(v, rooms, hands);
        if (auto step = Deliver(v, rooms, wanted, hands))
            return step;
        if (auto step = AtRouteStop(v, rooms, hands))
            return step;
        if (auto step = AtSouvenirStall(v, hands))
            return step;
        if (auto step = AtStockedStall(v, rooms, hands))
            return step;
        if (RoomsWanted(v, rooms))
            if (auto step = Towels(v, rooms, hands))
                return step;
        if (hands.Free())
            if (auto step = FetchMissing(v, wanted, hands))
                return step;
        if (auto step = Towels(v, rooms, hands))
            return step;
        return Restock(v, hands);
    }

    // The rooms' requests not yet given a task, the one whose clock runs out soonest first.
    static Wanted Requests(const ScreenView& v, const Taps& rooms, const Hands& hands) {
        Wanted wanted;
        for (auto* r : rooms) {
            if (!hands.Open(*r))
                continue;
            // What shows over the room, looked through once for each kind of order.
            const auto over = v.PicturesOn(*r, "*", kRequestAbove);
            for (const char* order : kOrders)
                if (std::any_of(over.begin(), over.end(),
                                [&](const Picture* p) { return p->sprite == order; }))
                    wanted.emplace_back(r, order);
        }
        std::stable_sort(wanted.begin(), wanted.end(), [&](auto& a, auto& b) {
            return v.Urgency(*a.first, kRequestAbove) > v.Urgency(*b.first, kRequestAbove);
        });
        return wanted;
    }

    // What is in hand goes where it is wanted: an order to its room, towels to a dirty room.
    static std::optional<Step> Deliver(const ScreenView& v, const Taps& rooms, const Wanted& wanted,
                                       const Hands& hands) {
        for (auto& [room, order] : wanted)
            if (hands.Holds(order))
                return Step{room->name, hands.Without(order)};
        for (auto* r : rooms)
            if (hands.Open(*r) && !v.PicturesOn(*r, kDirtyBed).empty() && hands.Holds(kTowels))
                return Step{r->name, hands.Without(kTowels)};
        return std::nullopt;
    }

    // A guest at a route station (the taxi stand, the flower garden) waits for its service.
    static std::optional<Step> AtRouteStop(const ScreenView& v, const Taps& rooms, const Hands& hands) {
        for (auto& stop : kRouteStops)
            if (auto* stand = FirstTap(v, stop.station); stand && hands.Open(*stand))
                for (auto& p : v.pictures)
                    if (!p.hud && p.sprite == stop.request && IsRequest(p) &&
                        std::none_of(rooms.begin(), rooms.end(),
                                     [&](auto* r) { return Inside(*r, p.at, kRequestAbove); }))
                        return Step{stand->name, hands.held};
        return std::nullopt;
    }

    // A guest in the souvenir stall's line: the stall sells from its stock, restocked first with a
    // box from the storeroom when it has run out.
    static std::optional<Step> AtSouvenirStall(const ScreenView& v, const Hands& hands) {
        const auto* stall = FirstTap(v, "SouvenirStall");
        if (!stall || !hands.Open(*stall) || !SouvenirWanted(v, *stall))
            return std::nullopt;
        if (!v.PicturesOn(*stall, kSouvenirRow).empty() || !v.PicturesOn(*stall, kSouvenir).empty())
            return Step{stall->name, hands.held};
        return RestockFrom(v, *stall, kSouvenirBox, "Storeroom", hands);
    }

    // A guest asks for what a stall sells from its stock: the stall serves it, restocked first with a
    // box from its source when it has run out.
    static std::optional<Step> AtStockedStall(const ScreenView& v, const Taps& rooms, const Hands& hands) {
        for (auto& stop : kStockedStops) {
            const auto* stall = FirstTap(v, stop.station);
            if (!stall || !hands.Open(*stall) || !Asked(v, rooms, stop.request))
                continue;
            const bool stocked =
                !v.PicturesOn(*stall, stop.shelf).empty() ||
                std::any_of(v.pictures.begin(), v.pictures.end(), [&](const Picture& p) {
                    return !p.hud && p.sprite == stop.request && Inside(*stall, p.at, 0) && !IsRequest(p);
                });
            if (stocked)
                return Step{stall->name, hands.held};
            if (auto step = RestockFrom(v, *stall, stop.box, stop.source, hands))
                return step;
        }
        return std::nullopt;
    }

    // A stall that has run out: the box in hand onto it, else with a free hand the box from its
    // source station (by a part of its name).
    static std::optional<Step> RestockFrom(const ScreenView& v, const engine::ui::Tappable& stall,
                                           const std::string& box, const std::string& source,
                                           const Hands& hands) {
        if (hands.Holds(box))
            return Step{stall.name, hands.Without(box)};
        if (hands.Free())
            if (auto* from = FirstTap(v, source); from && hands.Open(*from))
                return Step{from->name, hands.With(box)};
        return std::nullopt;
    }

    // Towels from the housekeeping cart, with a free hand, while a room is dirty.
    static std::optional<Step> Towels(const ScreenView& v, const Taps& rooms, const Hands& hands) {
        for (auto* r : rooms)
            if (!v.PicturesOn(*r, kDirtyBed).empty() && hands.Free() && !hands.Holds(kTowels))
                if (auto* cart = FirstTap(v, "Cart"); cart && hands.Open(*cart))
                    return Step{cart->name, hands.With(kTowels)};
        return std::nullopt;
    }

    // The next step towards what the requests want beyond what the hands hold already.
    std::optional<Step> FetchMissing(const ScreenView& v, const Wanted& wanted, const Hands& hands) {
        std::vector<std::string> missing;
        auto inHand = hands.held;
        for (auto& [room, order] : wanted)
            if (auto it = std::find(inHand.begin(), inHand.end(), order); it != inHand.end())
                inHand.erase(it);
            else
                missing.push_back(order);
        // The how-manieth request for the same item each missing one is, so that a dish already
        // on a plate is not started again for the request it cooks for.
        std::vector<int> nth;
        for (size_t i = 0; i < missing.size(); ++i)
            nth.push_back(int(std::count(missing.begin(), missing.begin() + long(i), missing[i])));
        for (size_t i = 0; i < missing.size(); ++i)
            if (auto step = Fetch(v, missing[i], hands.held, hands.claimed, nth[i]))
                return step;
        return std::nullopt;
    }

    // With nothing else to do: a souvenir stall that has run out is restocked before its next guest,
    // and a manual dispenser is kept stocked.
    static std::optional<Step> Restock(const ScreenView& v, const Hands& hands) {
        if (auto* stall = FirstTap(v, "SouvenirStall");
            stall && hands.Open(*stall) && v.PicturesOn(*stall, "stations/souvenir_locked").empty() &&
            v.PicturesOn(*stall, kSouvenirRow).empty() && v.PicturesOn(*stall, kSouvenir).empty())
            if (auto step = RestockFrom(v, *stall, kSouvenirBox, "Storeroom", hands))
                return step;
        for (auto& t : v.taps)
            if (hands.Open(t) && LastStep(t.name).ends_with(kManualDispenser) &&
                v.PicturesOn(t, "items/*").size() < kStockedDispenser)
                return Step{t.name, hands.held};
        return std::nullopt;
    }

    // The next step towards holding `item`, with a free hand.
    std::optional<Step> Fetch(const ScreenView& v, const std::string& item,
                              const std::vector<std::string>& held, const Claimed& claimed, int nth = 0) {
        auto holds = [&](const std::string& s) {
            return std::find(held.begin(), held.end(), s) != held.end();
        };
        auto open = [&](const engine::ui::Tappable& t) {
            return std::find(claimed.begin(), claimed.end(), t.name) == claimed.end();
        };
        auto swapped = [&](const std::string& from, const std::string& to) {
            auto out = held;
            if (auto it = std::find(out.begin(), out.end(), from); it != out.end())
                *it = to;
            else
                out.push_back(to);
            return out;
        };
        // Whatever station shows the item ready hands it over; a manual dispenser at its take-away.
        for (auto& t : v.taps) {
            if (!open(t) || LastStep(t.name).starts_with("Room") || v.PicturesOn(t, item).empty())
                continue;
            if (!LastStep(t.name).ends_with(kManualDispenser))
                return Step{t.name, swapped("", item)};
            if (auto* takeAway = FirstTap(v, kTakeAway); takeAway && open(*takeAway))
                return Step{takeAway->name, swapped("", item)};
        }
        // A manual dispenser with none ready makes one.
        for (auto& t : v.taps)
            if (open(t) && LastStep(t.name).ends_with(kManualDispenser) &&
                v.PicturesOn(t, "items/*").empty() && ManualDispenserMakes(t, item))
                return Step{t.name, held};
        for (auto& made : kMadeOnTap)
            if (item == made.dish)
                if (auto* source = FirstTap(v, made.source); source && open(*source))
                    return Step{source->name, swapped("", item)};
        for (auto& cooked : kCooked) {
            if (item != cooked.dish)
                continue;
            // The raw item from its station onto an empty plate of the kitchen, which cooks it; a
            // plate cooking one already serves an earlier request.
            const auto plates = v.TapsStartingWith("Plate");
            const long cooking = std::count_if(
                plates.begin(), plates.end(), [&](auto* p) { return !v.PicturesOn(*p, cooked.raw).empty(); });
            if (cooking > nth)
                return std::nullopt;
            for (auto* p : plates)
                if (open(*p) && holds(cooked.raw) && v.PicturesOn(*p, "items/*").empty()) {
                    auto out = held;
                    out.erase(std::find(out.begin(), out.end(), cooked.raw));
                    return Step{p->name, out};
                }
            const bool plateFree = std::any_of(plates.begin(), plates.end(), [&](auto* p) {
                return open(*p) && v.PicturesOn(*p, "items/*").empty();
            });
            if (!holds(cooked.raw) && plateFree)
                if (auto* source = FirstTap(v, cooked.source))
                    return Step{source->name, swapped("", cooked.raw)};
        }
        for (auto& topped : kTopped) {
            if (item != topped.dish)
                continue;
            // The base item made into the dish at its station: a slice of cake topped with cream,
            // a jug of milk made into a cheese board, a rice ball topped with salmon.
            if (holds(topped.base))
                if (auto* station = FirstTap(v, topped.station); station && open(*station))
                    return Step{station->name, swapped(topped.base, topped.dish)};
            if (!holds(topped.base))
                return Fetch(v, topped.base, held, claimed);
        }
        return std::nullopt;
    }

    // Which item a manual dispenser pours, as a player learns it from its look: LA's smoothie bar,
    // Sydney's juice bar.
    static bool ManualDispenserMakes(const engine::ui::Tappable& t, const std::string& item) {
        const std::string name = LastStep(t.name);
        return (item == kSmoothie && name.find("Smoothie") != std::string::npos) ||
               (item == kJuice && name.find("Juice") != std::string::npos);
    }

    // A room that a guest can take: open (its bed shows), clean, empty and asking for nothing.
    static bool FreeRoom(const ScreenView& v, const engine::ui::Tappable& r) {
        return v.PicturesOn(r, "items/*", kRequestAbove).empty() && v.PicturesOn(r, kDirtyBed).empty() &&
               v.PicturesOn(r, kFigure).empty() && !v.PicturesOn(r, "rooms/room_bed_*").empty();
    }

    // Some guest outside the rooms asks for this: its request picture shows over it.
    static bool Asked(const ScreenView& v, const std::vector<const engine::ui::Tappable*>& rooms,
                      const char* request) {
        return std::any_of(v.pictures.begin(), v.pictures.end(), [&](const Picture& p) {
            return !p.hud && p.sprite == request && IsRequest(p) &&
                   std::none_of(rooms.begin(), rooms.end(),
                                [&](auto* r) { return Inside(*r, p.at, kRequestAbove); });
        });
    }

    // A guest waits in the stall's line, left of the stall: its request shows beside the stall, not on
    // the stall's own shelves.
    static bool SouvenirWanted(const ScreenView& v, const engine::ui::Tappable& stall) {
        const glm::vec2 half = stall.size * 0.5f;
        return std::any_of(v.pictures.begin(), v.pictures.end(), [&](const Picture& p) {
            return !p.hud && (p.sprite == kSouvenir || p.sprite == kSouvenirBox) && !Inside(stall, p.at, 0) &&
                   p.at.x >= stall.center.x - 4 * half.x && p.at.x <= stall.center.x + half.x &&
                   p.at.y >= stall.center.y - half.y - kRequestAbove && p.at.y <= stall.center.y + half.y;
        });
    }

    // A guest waits at the desk for a room while none is free: cleaning comes before fetching.
    static bool RoomsWanted(const ScreenView& v, const std::vector<const engine::ui::Tappable*>& rooms) {
        const bool waiting = std::any_of(v.pictures.begin(), v.pictures.end(), [&](const Picture& p) {
            return !p.hud && IsRoomKey(p.sprite) && std::none_of(rooms.begin(), rooms.end(), [&](auto* r) {
                return Inside(*r, p.at, kRequestAbove);
            });
        });
        return waiting && std::none_of(rooms.begin(), rooms.end(), [&](auto* r) { return FreeRoom(v, *r); });
    }

    static const engine::ui::Tappable* FirstTap(const ScreenView& v, const std::string& part) {
        for (auto& t : v.taps)
            if (LastStep(t.name).find(part) != std::string::npos)
                return &t;
        return nullptr;
    }

    Plan plan_;
    double now_ = 0;
};

} // namespace

const engine::ui::Tappable* ScreenView::Tap(const std::string& name) const {
    for (auto& t : taps)
        if (PathEndsWith(t.name, name))
            return &t;
    return nullptr;
}

std::vector<const engine::ui::Tappable*> ScreenView::TapsStartingWith(const std::string& prefix) const {
    std::vector<const engine::ui::Tappable*> out;
    for (auto& t : taps)
        if (LastStep(t.name).starts_with(prefix))
            out.push_back(&t);
    return out;
}

std::vector<const Picture*> ScreenView::PicturesOn(const engine::ui::Tappable& tap, std::string_view sprite,
                                                   float above) const {
    std::vector<const Picture*> out;
    for (auto& p : pictures)
        if (!p.hud && Inside(tap, p.at, above) && SpriteMatches(p.sprite, sprite))
            out.push_back(&p);
    return out;
}

std::vector<std::string> ScreenView::Held() const {
    std::vector<std::string> out;
    for (auto& p : pictures)
        if (p.hud && p.sprite.starts_with("items/") &&
            (p.path.find("HandLeft/") != std::string::npos || p.path.find("HandRight/") != std::string::npos))
            out.push_back(p.sprite);
    return out;
}

float ScreenView::Urgency(const engine::ui::Tappable& tap, float above) const {
    float most = -1;
    for (auto& p : pictures) {
        if (p.hud || p.fill < 0 || !Inside(tap, p.at, above))
            continue;
        // Green, yellow and red by their look; the teal of a work clock is no patience.
        const glm::vec4 c = p.color;
        const int phase = c.b > 0.5f ? -1 : c.g < 0.5f ? 2 : c.r > 0.8f ? 1 : 0;
        if (phase >= 0)
            most = std::max(most, float(phase) + p.fill);
    }
    return most;
}

bool ScreenView::AssistantBusy() const {
    return std::any_of(pictures.begin(), pictures.end(), [](auto& p) { return p.sprite == kTaskBadge; });
}

double Hesitation::Next() {
    // splitmix64: well spread even for neighbouring seeds.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return double(z >> 11) / double(1ull << 53) * kBotMostHesitation;
}

namespace {

// What a player taps to get back to a level's floor that something covers: the pause screen's
// Continue, the quit question's Keep Playing, an advert's close, a reward panel's Collect; none when
// the floor is in sight or only the game moves on (a miss's screens).
const engine::Json* WayBackToTheFloor(const engine::Json& look) {
    if (Showing(look, "QuitState"))
        return FindButton(look, kQuitCancel);
    if (Showing(look, "PauseState"))
        return FindButton(look, kPauseContinue);
    const auto ads = look.find("ads");
    const bool advert =
        ads != look.end() && ads->is_object() && !ads->value("advert", engine::Json()).is_null();
    if (advert || Showing(look, "RewardView"))
        return FindDismiss(look);
    return nullptr;
}

} // namespace

std::optional<std::string> PlayLevel(Seat& seat, const std::function<void(const engine::Json&)>& onLook,
                                     std::optional<double> seconds,
                                     const std::function<bool(const engine::Json&)>& stopWhen) {
    auto seen = [&onLook](const engine::Json& look) {
        if (onLook)
            onLook(look);
    };
    auto stop = [&stopWhen](const engine::Json& look) { return stopWhen && stopWhen(look); };
    const double look = 1 / kBotTapsPerSecond;
    // From the title or the lobby: their play buttons, then the level start panel's, as a player
    // taps them. A level of the development start begins by itself.
    double tapped = -1e9;
    for (const double until = seat.Now() + kStartSeconds; !LevelInPlay(seat.Look());) {
        if (seat.Now() > until || seat.Over())
            return fmt::format("no level began within {} s", kStartSeconds);
        const auto kept = seat.KeptLook(); // kept while the bot's taps renew the seat's look
        const engine::Json& now = *kept;
        const double at = now.value("time", 0.0);
        seen(now);
        if (stop(now))
            return std::nullopt;
        const engine::Json* tap = nullptr;
        if (FollowTutorial(seat, now)) {
            // A tutorial of the lobby or the start panel leads first.
        } else if (Showing(now, "PlayPanelState"))
            tap = FindButton(now, kPanelPlay);
        else if (Showing(now, "UpgradePanelState"))
            // The upgrade screen that Play opens for a recommended upgrade, once its tip is done:
            // closed, which leads on to the start panel.
            tap = FindDismiss(now);
        else if (IdleLobby(now))
            tap = FindButton(now, kLobbyPlay);
        else if (Showing(now, "Splash"))
            tap = FindButton(now, kTitlePlay);
        // A screen gets time to answer before the same button is tapped again.
        if (tap && at - tapped > kAnswerSeconds) {
            tapped = at;
            TapAt(seat, *tap);
        }
        seat.Pass(std::max(0.0, at + look - seat.Now()));
    }
    Bot bot;
    Hesitation hesitation(seat.Seed());
    const double limit = seat.Look()["level"].value("RemainTime", 0.0);
    const double stopAt = seconds ? seat.Now() + *seconds : 0;
    double remain = limit, resumed = -1e9;
    for (double until = seat.Now() + limit + kOvertimeSeconds; LevelInPlay(seat.Look());) {
        if (seconds && seat.Now() >= stopAt)
            return std::nullopt; // stopped mid-level, as asked
        if (seat.Over())
            return "the game quit during the level";
        if (seat.Now() > until)
            return "the level did not end in time (" + Sighting(seat.Look()) + ")";
        // One look, and at most one tap, in each third of a second and a hesitation.
        const auto kept = seat.KeptLook(); // kept while the bot's taps renew the seat's look
        const engine::Json& now = *kept;
        // A second chance taken (the free one the tutorial offers) gives the level more time; a clock
        // that merely stands still (a paused floor) gives none.
        const double left = now["level"].value("RemainTime", 0.0);
        if (left > remain)
            until = std::max(until, seat.Now() + left + kOvertimeSeconds);
        remain = left;
        const double at = now.value("time", 0.0);
        seen(now);
        if (stop(now))
            return std::nullopt;
        if (TutorialRunning(now)) {
            // While a tutorial runs the player taps only where it asks.
            FollowTutorial(seat, now);
        } else if (DeclineSecondChance(seat, now)) {
            // No second chance: the bot closes the offer as a player who keeps their gems.
        } else if (const engine::Json* back = WayBackToTheFloor(now)) {
            // A level left covered (paused, the quit question open, an advert): back to the floor, to
            // play it out.
            if (at - resumed > kAnswerSeconds) {
                resumed = at;
                engine::LogInfoF("playtest: back to the level's floor by {}",
                                 back->value("name", std::string()));
                TapAt(seat, *back);
            }
        } else if (now.value("timeScale", 1.0) > 0) {
            // While the floor stands still (a miss's screens) there is nothing on it to do.
            const ScreenView view{seat.TapsOf(now), seat.Pictures()};
            if (auto tap = bot.Next(view, at))
                if (auto* t = view.Tap(*tap))
                    seat.Tap(t->center);
        }
        seat.Pass(std::max(0.0, at + look + hesitation.Next() - seat.Now()));
    }
    if (stopWhen)
        return std::string("the level ended first");
    // Real seconds between two looks for the result screen.
    constexpr double kResultLook = 0.05;
    for (const double until = seat.Now() + kResultSeconds;
         seat.Now() < until && !ResultShown(seat.Look()) && !seat.Over();)
        seat.Pass(kResultLook);
    if (ResultShown(seat.Look()))
        seat.Pass(kResultOpening);
    // Kept: a listener that lets time pass (a screenshot) renews the seat's look.
    const auto last = seat.KeptLook();
    seen(*last);
    return std::nullopt;
}

} // namespace playtest

#include "playtest/campaign.h"

#include "platform/clock.h"
#include "platform/memory.h"
#include "playtest/bot.h"
#include "playtest/levels.h"
#include "playtest/navigator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <set>

namespace playtest {
namespace {

// A heart comes back after this long away; the campaign waits one out when Play starts nothing.
constexpr double kHeartWait = 1800;
// Heart waits in a row after which Play that starts nothing counts as stuck: by then every heart is back.
constexpr int kMostHeartWaits = 5;
// Real seconds for a screen to answer a tap.
constexpr double kAnswerSeconds = 3;
// Seconds between two looks, as for the bot.
constexpr double kLook = 1 / kBotTapsPerSecond;
// Losses in a row after which the campaign gives up.
constexpr int kMostLossesInARow = 12;
// The most rows of the upgrade screen the campaign buys on one visit.
constexpr int kMostRows = 16;
// Swipes across the map, at most, to bring a hotel's card on the screen.
constexpr int kMostMapSwipes = 6;
// Seconds beyond a delivery's countdown that the campaign stays away.
constexpr double kDeliveryMargin = 5;

// The upgrade screen's buy button shows its price; the recommendation badge on a row is the upgrade arrow.
const Wanted kUpgradeBuy{
    {"Upgrade", "Buy"}, {}, {"Upgrade", "UpgradeBtn", "Buy/Button"}, "UpgradePanelState"};
const Wanted kUpgradeClose{{"Close"}, {"close"}, {"Close"}, "UpgradePanelState"};
const Wanted kMap{{}, {}, {"LobbyState/BottomBar/MapButton"}, {}};
const Wanted kLobbyUpgrades{{"Upgrade"}, {}, {"LobbyState/BottomBar/UpgradeButton"}, {}};
// The badge that marks a row of the upgrade list as recommended, drawn over the row's corner.
constexpr const char* kRecommendBadge = "icons/upgrade";

int OpenHotel(const engine::Json& look) {
    int hotel = 0;
    std::sscanf(look.value("scene", "").c_str(), "Hotel_%d", &hotel);
    return hotel;
}

int LevelsDone(const engine::Json& record, int hotel) {
    const auto done = record.value("levelsDoneByHotel", engine::Json::array());
    return hotel > 0 && int(done.size()) >= hotel ? done[hotel - 1].get<int>() : 0;
}

int Coins(const engine::Json& record) {
    return record.value("coin", 0);
}

int Gems(const engine::Json& record) {
    return record.value("gem", 0);
}

// The player's items as the record holds them: level, and the time stamp of a delivery on its way.
struct Owned {
    int level = 0;
    double stamp = 0;
};

std::map<int, Owned> Items(const engine::Json& record) {
    std::map<int, Owned> items;
    for (auto& item : ListIn(record, "items"))
        items[item.value("id", 0)] = {item.value("level", 0), item.value("timeStamp", 0.0)};
    return items;
}

// The row of the upgrade list that a part of it belongs to: the path without its last step.
std::string RowOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(0, slash);
}

// Waits up to `seconds` for `done` to hold of the seat, a look each third of a second.
template <class Done>
bool WaitFor(Seat& seat, double seconds, Done done) {
    for (const double until = seat.Now() + seconds; !done(seat); seat.Pass(kLook))
        if (seat.Now() > until || seat.Over())
            return false;
    return true;
}

class Campaign {
public:
    Campaign(Seat& seat, int levels) : seat_(seat), goal_(levels) {
        for (auto& [hotel, level] : TableLevels(AssetsBesideProgram(), 0))
            levelsOf_[hotel] = std::max(levelsOf_[hotel], level);
    }

    engine::Json Run() {
        const double started = platform::MonotonicSeconds();
        std::optional<std::string> failure;
        int heartWaits = 0;
        while (!failure && (goal_ == 0 || won_ < goal_)) {
            failure = ToLobby();
            if (failure)
                break;
            NoteBalance();
            // An upgrade recommended earlier that could not be paid then: bought once it can be.
            if (owed_ && FindButton(seat_.Look(), kLobbyUpgrades)) {
                TapAt(seat_, *FindButton(seat_.Look(), kLobbyUpgrades));
                if (WaitFor(seat_, kAnswerSeconds,
                            [](Seat& s) { return Showing(s.Look(), "UpgradePanelState"); }))
                    Upgrade();
                failure = ToLobby();
                if (failure)
                    break;
            }
            const auto kept = seat_.KeptLook(); // kept while the taps below renew the seat's look
            const engine::Json& look = *kept;
            if (!FindButton(look, kLobbyPlay)) {
                // The open hotel has no level left: the first with levels left, on the map.
                if (!NextHotelWanted(look, seat_.Record()))
                    break; // every hotel is complete
                if (!NextHotel()) {
                    std::string seen;
                    for (auto& tap : ListIn(seat_.Look(), "taps"))
                        seen += (seen.empty() ? "" : ", ") + tap.value("name", "");
                    failure = "the lobby offers no Play and the map no next hotel; on the screen: " + seen;
                    break;
                }
                continue;
            }
            const int hotel = OpenHotel(look);
            const int before = LevelsDone(seat_.Record(), hotel);
            TapAt(seat_, *FindButton(look, kLobbyPlay));
            if (!ThroughToTheLevel()) {
                // Play started nothing: no hearts. Come back once one is back, unless that was tried
                // for as long as it takes them all to come back.
                if (++heartWaits > kMostHeartWaits) {
                    failure = "Play in the lobby starts no level, hearts or not";
                    break;
                }
                Away(kHeartWait);
                continue;
            }
            heartWaits = 0;
            failure = PlayAndRecord(hotel, before);
        }
        if (!failure && !ToLobby())
            NoteBalance();
        const double took = std::max(1e-6, platform::MonotonicSeconds() - started);
        engine::Json out = {{"ok", !failure},
                            {"won", won_},
                            {"lost", lost_},
                            {"bought", bought_},
                            {"delivered", delivered_},
                            {"days", (away_ + seat_.Now()) / 86400},
                            {"speed", seat_.Now() / took},
                            {"hotel", OpenHotel(seat_.Look())},
                            {"complete", HotelsComplete(seat_.Record())},
                            {"levels", levels_}};
        if (failure)
            out["error"] = *failure;
        return out;
    }

private:
    // Plays out the level in play, the open hotel's next, and records it: won when the hotel's count
    // of levels done grew. Fails when the level does, or after too many losses in a row.
    std::optional<std::string> PlayAndRecord(int hotel, int before) {
        if (auto failure = PlayLevel(seat_))
            return failure;
        const bool win = LevelsDone(seat_.Record(), hotel) > before;
        win ? ++won_ : ++lost_;
        levels_.push_back({{"hotel", hotel},
                           {"level", before + 1},
                           {"won", win},
                           {"coins", win ? Credit() : 0},
                           {"rssMb", std::lround(platform::ResidentMegabytes())}});
        lossesInARow_ = win ? 0 : lossesInARow_ + 1;
        if (lossesInARow_ >= kMostLossesInARow)
            return "lost " + std::to_string(lossesInARow_) + " levels in a row";
        return std::nullopt;
    }

    // To an idle lobby. A level the game opens on the way (a finished hotel's announcement leads
    // into the next hotel's level) is played and recorded as one started from the lobby's Play.
    std::optional<std::string> ToLobby() {
        return GoToLobby(seat_, 180, {}, [this]() -> std::optional<std::string> {
            const int hotel = OpenHotel(seat_.Look());
            return PlayAndRecord(hotel, LevelsDone(seat_.Record(), hotel));
        });
    }

    // On the win screen: takes its Continue, which credits the win's coins, and answers how many came.
    int Credit() {
        if (!WaitFor(seat_, kAnswerSeconds * 3,
                     [](Seat& s) { return FindButton(s.Look(), kWinContinue) != nullptr; }))
            return 0;
        const int before = Coins(seat_.Record());
        TapAt(seat_, *FindButton(seat_.Look(), kWinContinue));
        WaitFor(seat_, kAnswerSeconds, [before](Seat& s) { return Coins(s.Record()) != before; });
        return Coins(seat_.Record()) - before;
    }

    // The coins and gems at the lobby after a level: the win's coins, the gift boxes and other gifts in.
    void NoteBalance() {
        if (!levels_.empty() && !levels_.back().contains("balance"))
            levels_.back()["balance"] = {Coins(seat_.Record()), Gems(seat_.Record())};
    }

    // After the lobby's Play: answers the screens that come until the level is in play. False when
    // nothing came.
    bool ThroughToTheLevel() {
        bool afterTutorial = false;
        for (const double until = seat_.Now() + kAnswerSeconds * 10; !LevelInPlay(seat_.Look());) {
            const auto& look = seat_.Look();
            const double at = look.value("time", 0.0);
            if (at > until || seat_.Over()) {
                idle_.reset();
                return false;
            }
            const engine::Json* tap = nullptr;
            if (FollowTutorial(seat_, look)) {
                // A tutorial of the lobby leads; the screen it opens is closed afterwards, and Play
                // is tapped again.
                afterTutorial = true;
                idle_.reset();
            } else if (Showing(look, "UpgradePanelState")) {
                Upgrade();
                continue;
            } else if (Showing(look, "PlayPanelState"))
                tap = FindButton(look, kPanelPlay);
            else if (!IdleLobby(look))
                tap = FindDismiss(look);
            else if (afterTutorial && FindButton(look, kLobbyPlay)) {
                afterTutorial = false;
                tap = FindButton(look, kLobbyPlay);
            } else if (at - idleFrom(at) > kAnswerSeconds) {
                idle_.reset();
                return false;
            }
            if (tap)
                TapAt(seat_, *tap);
            seat_.Pass(std::max(0.0, at + kLook - seat_.Now()));
        }
        idle_.reset();
        return true;
    }

    double idleFrom(double at) {
        if (!idle_)
            idle_ = at;
        return *idle_;
    }

    // The upgrade screen: buys each row it marks as recommended, the one it selects first (it selects
    // the recommendation of the level to come when it opens), waiting out each delivery by leaving
    // the game for the countdown, and closes. A row it can't pay for stays owed, for a later visit.
    void Upgrade() {
        seat_.Pass(kAnswerSeconds);
        // The upgrade tip, the first time a recommendation shows, points at its buy button.
        const auto beforeTip = Items(seat_.Record());
        FinishTutorial(seat_, kAnswerSeconds * 10);
        const auto afterTip = Items(seat_.Record());
        for (auto& [id, item] : afterTip)
            if (item.stamp > 0 && beforeTip.contains(id) && beforeTip.at(id).stamp <= 0) {
                ++bought_;
                onItsWay_[id] = item.level + 1;
                if (const double wait = LongestCountdown(seat_.Look()["texts"]); wait > 0)
                    Away(wait + kDeliveryMargin);
                seat_.Pass(kAnswerSeconds);
                CountDeliveries();
            }
        std::set<std::string> tried;
        for (int n = 0; n < kMostRows && Showing(seat_.Look(), "UpgradePanelState"); ++n) {
            const std::string row = NextMarkedRow(tried);
            if (row.empty())
                break;
            tried.insert(row);
            // Short of coins or gems: this campaign spends no money, so the offer that opened is
            // closed on the way out and the row waits for a later visit.
            const Bought bought = BuyShownRow();
            if (bought.id < 0)
                continue;
            ++bought_;
            onItsWay_[bought.id] = bought.level + 1;
            if (const double wait = LongestCountdown(seat_.Look()["texts"]); wait > 0)
                Away(wait + kDeliveryMargin);
            seat_.Pass(kAnswerSeconds);
            CountDeliveries();
        }
        // Rows still marked are owed: unpaid, or still on their way (the screen hands a delivered
        // level over when it shows its row).
        if (Showing(seat_.Look(), "UpgradePanelState"))
            owed_ = !MarkedRows(seat_.Pictures()).empty();
        if (auto* close = FindButton(seat_.Look(), kUpgradeClose))
            TapAt(seat_, *close);
        seat_.Pass(kAnswerSeconds);
        CountDeliveries();
    }

    // The next marked row of the upgrade screen not yet tried: the one the screen selects, else the
    // first other marked row, which is tapped to select it. Empty when none is left.
    std::string NextMarkedRow(const std::set<std::string>& tried) {
        const auto pictures = seat_.Pictures();
        const auto marked = MarkedRows(pictures);
        const auto selected = SelectedRow(pictures);
        if (selected.has_value() && marked.contains(*selected) && !tried.contains(*selected))
            return *selected;
        for (auto& tap : seat_.Look()["taps"]) {
            const std::string name = tap.value("name", "");
            if (name.ends_with("/Bg") && marked.contains(RowOf(name)) && !tried.contains(RowOf(name))) {
                TapAt(seat_, tap);
                seat_.Pass(kAnswerSeconds / 3);
                return RowOf(name);
            }
        }
        return {};
    }

    // An item bought on the upgrade screen and the level it was at; id -1 when nothing was bought.
    struct Bought {
        int id = -1;
        int level = 0;
    };

    // Taps the selected row's buy button and tells what the record then holds as bought.
    Bought BuyShownRow() {
        Bought bought;
        auto* buy = FindButton(seat_.Look(), kUpgradeBuy);
        if (!buy)
            return bought;
        const auto before = Items(seat_.Record());
        TapAt(seat_, *buy);
        seat_.Pass(kAnswerSeconds);
        for (auto& [id, item] : Items(seat_.Record()))
            if (item.stamp > 0 && before.contains(id) && before.at(id).stamp <= 0)
                bought = {id, item.level};
        return bought;
    }

    // The levels bought that the record now holds.
    void CountDeliveries() {
        const auto items = Items(seat_.Record());
        for (auto it = onItsWay_.begin(); it != onItsWay_.end();)
            if (items.contains(it->first) && items.at(it->first).level >= it->second) {
                ++delivered_;
                it = onItsWay_.erase(it);
            } else {
                ++it;
            }
    }

    // The first hotel, in the hotels' order, with levels left beside the open one; 0 when none has.
    // Hotels open in order, so the first with levels left is always open.
    int NextHotelWanted(const engine::Json& look, const engine::Json& record) const {
        const int open = OpenHotel(look);
        for (auto& [hotel, levels] : levelsOf_)
            if (hotel != open && LevelsDone(record, hotel) < levels)
                return hotel;
        return 0;
    }

    // The hotels whose every level is done.
    int HotelsComplete(const engine::Json& record) const {
        int complete = 0;
        for (auto& [hotel, levels] : levelsOf_)
            complete += LevelsDone(record, hotel) >= levels;
        return complete;
    }

    // The card of a hotel on the map: its picture, where it can be tapped.
    static const engine::Json* CardOf(const engine::Json& look, int hotel) {
        const std::string picture = "map/map_card_" + std::to_string(hotel);
        const auto taps = look.find("taps");
        if (taps == look.end())
            return nullptr;
        for (auto& tap : *taps) {
            if (tap.value("name", "").find("/SelectHotelState/") == std::string::npos)
                continue;
            for (auto& icon : ListIn(tap, "icons"))
                if (icon == picture)
                    return &tap;
        }
        return nullptr;
    }

    // The map, and the card of the first hotel with levels left: the map is swiped across until the
    // card is on the screen.
    bool NextHotel() {
        const int hotel = NextHotelWanted(seat_.Look(), seat_.Record());
        if (!hotel || !FindButton(seat_.Look(), kMap))
            return false;
        TapAt(seat_, *FindButton(seat_.Look(), kMap));
        if (!WaitFor(seat_, kAnswerSeconds * 3,
                     [](Seat& s) { return Showing(s.Look(), "SelectHotelState"); }))
            return false;
        // Hotels further on lie to the right: the map moves left under the finger to show them.
        const auto size = seat_.Look().value("screen", engine::Json::array({1280, 720}));
        const float w = size[0].get<float>(), h = size[1].get<float>();
        const bool further = hotel > OpenHotel(seat_.Look());
        const glm::vec2 from{w * (further ? 0.75f : 0.25f), h * 0.5f},
            to{w * (further ? 0.25f : 0.75f), h * 0.5f};
        for (int swipes = 0; !CardOf(seat_.Look(), hotel) && swipes < kMostMapSwipes; ++swipes) {
            seat_.Drag(from, to);
            seat_.Pass(kAnswerSeconds / 3);
        }
        const engine::Json* card = CardOf(seat_.Look(), hotel);
        if (!card)
            return false;
        TapAt(seat_, *card);
        return WaitFor(seat_, 60, [hotel](Seat& s) { return OpenHotel(s.Look()) == hotel; });
    }

    void Away(double seconds) {
        away_ += seconds;
        seat_.Background(seconds);
        seat_.Pass(kLook);
    }

    Seat& seat_;
    int goal_;
    std::map<int, int> levelsOf_; // levels of each hotel, by its number
    int won_ = 0, lost_ = 0, lossesInARow_ = 0;
    int bought_ = 0, delivered_ = 0;
    // Bought levels not yet delivered: item id, the level on its way.
    std::map<int, int> onItsWay_;
    // A recommended upgrade is still to buy.
    bool owed_ = false;
    engine::Json levels_ = engine::Json::array();
    double away_ = 0;
    std::optional<double> idle_;
};

} // namespace

double LongestCountdown(const engine::Json& texts) {
    static const std::regex clock(R"((^|[^\d:])(\d{1,2}):(\d{2})(?::(\d{2}))?($|[^\d:]))");
    static const std::regex units(R"((\d+)\s*([dhms])\b)");
    double longest = 0;
    for (auto& t : texts) {
        if (!t.is_string())
            continue;
        const std::string s = t.get<std::string>();
        for (std::sregex_iterator it(s.begin(), s.end(), clock), end; it != end; ++it) {
            const auto& m = *it;
            const double a = std::stod(m[2]), b = std::stod(m[3]);
            longest = std::max(longest, m[4].matched ? a * 3600 + b * 60 + std::stod(m[4]) : a * 60 + b);
        }
        double total = 0;
        for (std::sregex_iterator it(s.begin(), s.end(), units), end; it != end; ++it) {
            const double n = std::stod((*it)[1]);
            const char u = (*it)[2].str()[0];
            total += n * (u == 'd' ? 86400 : u == 'h' ? 3600 : u == 'm' ? 60 : 1);
        }
        longest = std::max(longest, total);
    }
    return longest;
}

namespace {
bool OnUpgradeScreen(const Picture& picture) {
    return picture.path.find("/UpgradePanelState/") != std::string::npos;
}
} // namespace

std::set<std::string> MarkedRows(const std::vector<Picture>& pictures) {
    std::set<std::string> rows;
    for (auto& p : pictures)
        if (p.sprite == kRecommendBadge && OnUpgradeScreen(p))
            rows.insert(RowOf(p.path));
    return rows;
}

std::optional<std::string> SelectedRow(const std::vector<Picture>& pictures) {
    for (auto& p : pictures)
        if (OnUpgradeScreen(p) && p.path.ends_with("/Selection"))
            return RowOf(p.path);
    return std::nullopt;
}

engine::Json PlayCampaign(Seat& seat, int levels) {
    return Campaign(seat, levels).Run();
}

} // namespace playtest

#include "playtest/campaign.h"

#include "platform/clock.h"
#include "playtest/bot.h"
#include "playtest/navigator.h"

#include <algorithm>
#include <cstdio>
#include <regex>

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
// Seconds beyond a delivery's countdown that the campaign stays away.
constexpr double kDeliveryMargin = 5;

// The upgrade screen's buy button shows its price; the recommendation badge on a row is the upgrade arrow.
const Wanted kUpgradeBuy{
    {"Upgrade", "Buy"}, {}, {"Upgrade", "UpgradeBtn", "Buy/Button"}, "UpgradePanelState"};
const Wanted kRecommendedRow{{}, {"recommend", "icons/upgrade"}, {}, "UpgradePanelState"};
const Wanted kUpgradeClose{{"Close"}, {"close"}, {"Close"}, "UpgradePanelState"};
const Wanted kMap{{}, {}, {"LobbyState/BottomBar/MapButton"}, {}};

int OpenHotel(const engine::Json& look) {
    int hotel = 0;
    std::sscanf(look.value("scene", "").c_str(), "Hotel_%d", &hotel);
    return hotel;
}

int LevelsDone(const engine::Json& look, int hotel) {
    const auto done = look["record"].value("levelsDoneByHotel", engine::Json::array());
    return hotel > 0 && int(done.size()) >= hotel ? done[hotel - 1].get<int>() : 0;
}

// Waits up to `seconds` for `done` to hold, a look each third of a second.
template <class Done>
bool WaitFor(Seat& seat, double seconds, Done done) {
    for (const double until = seat.Now() + seconds; !done(seat.Look()); seat.Pass(kLook))
        if (seat.Now() > until || seat.Over())
            return false;
    return true;
}

class Campaign {
public:
    Campaign(Seat& seat, int levels) : seat_(seat), goal_(levels) {}

    engine::Json Run() {
        const double started = platform::MonotonicSeconds();
        std::optional<std::string> failure;
        int lossesInARow = 0, heartWaits = 0;
        while (!failure && (goal_ == 0 || won_ < goal_)) {
            if ((failure = GoToLobby(seat_)))
                break;
            const auto look = seat_.Look();
            if (!FindButton(look, kLobbyPlay)) {
                // The open hotel has no level left: the next one, on the map.
                if (!NextHotel()) {
                    std::string seen;
                    for (auto& tap : seat_.Look().value("taps", engine::Json::array()))
                        seen += (seen.empty() ? "" : ", ") + tap.value("name", "");
                    failure = "the lobby offers no Play and the map no next hotel; on the screen: " + seen;
                    break;
                }
                continue;
            }
            const int hotel = OpenHotel(look);
            const int before = LevelsDone(look, hotel);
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
            if ((failure = PlayLevel(seat_)))
                break;
            const bool win = LevelsDone(seat_.Look(), hotel) > before;
            win ? ++won_ : ++lost_;
            lossesInARow = win ? 0 : lossesInARow + 1;
            if (lossesInARow >= kMostLossesInARow) {
                failure = "lost " + std::to_string(lossesInARow) + " levels in a row";
                break;
            }
        }
        const double took = std::max(1e-6, platform::MonotonicSeconds() - started);
        engine::Json out = {{"ok", !failure},
                            {"won", won_},
                            {"lost", lost_},
                            {"days", (away_ + seat_.Now()) / 86400},
                            {"speed", seat_.Now() / took},
                            {"hotel", OpenHotel(seat_.Look())}};
        if (failure)
            out["error"] = *failure;
        return out;
    }

private:
    // After the lobby's Play: answers the screens that come until the level is in play. False when
    // nothing came.
    bool ThroughToTheLevel() {
        for (const double until = seat_.Now() + kAnswerSeconds * 10; !LevelInPlay(seat_.Look());) {
            const auto& look = seat_.Look();
            const double at = look.value("time", 0.0);
            if (at > until || seat_.Over()) {
                idle_.reset();
                return false;
            }
            if (Showing(look, "UpgradePanelState")) {
                Upgrade();
                continue;
            }
            const engine::Json* tap = nullptr;
            if (Showing(look, "PlayPanelState"))
                tap = FindButton(look, kPanelPlay);
            else if (!IdleLobby(look))
                tap = FindButton(look, kDismiss);
            else if (at - idleFrom(at) > kAnswerSeconds) {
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

    // The upgrade screen, opened for a recommendation with the recommended item selected: buys it,
    // then each row still marked as recommended, waits out the deliveries, and closes.
    void Upgrade() {
        for (int row = 0; row < kMostRows && Showing(seat_.Look(), "UpgradePanelState"); ++row) {
            if (row > 0) {
                // The screen selects the recommended item when it opens; the others it marks.
                auto* marked = FindButton(seat_.Look(), kRecommendedRow);
                if (!marked)
                    break;
                TapAt(seat_, *marked);
                seat_.Pass(kLook);
            }
            auto* buy = FindButton(seat_.Look(), kUpgradeBuy);
            if (!buy)
                continue;
            TapAt(seat_, *buy);
            seat_.Pass(kAnswerSeconds);
            // A popup of missing coins: this campaign spends no money; the popup is closed below.
            if (!Showing(seat_.Look(), "UpgradePanelState"))
                break;
            if (const double wait = LongestCountdown(seat_.Look()["texts"]); wait > 0)
                Away(wait + kDeliveryMargin);
        }
        if (auto* close = FindButton(seat_.Look(), kUpgradeClose))
            TapAt(seat_, *close);
        seat_.Pass(kAnswerSeconds);
    }

    // The map, and the card of the hotel after the open one.
    bool NextHotel() {
        const int hotel = OpenHotel(seat_.Look());
        if (!FindButton(seat_.Look(), kMap))
            return false;
        TapAt(seat_, *FindButton(seat_.Look(), kMap));
        if (!WaitFor(seat_, kAnswerSeconds * 3, [](auto& l) { return Showing(l, "SelectHotelState"); }))
            return false;
        // The cards stand in the hotels' order, those already open first: the one after the open
        // hotel's is the next.
        std::vector<const engine::Json*> cards;
        for (auto& tap : seat_.Look()["taps"]) {
            const std::string name = tap.value("name", "");
            if (name.find("/SelectHotelState/") != std::string::npos && name.ends_with("/Card"))
                cards.push_back(&tap);
        }
        const engine::Json* card =
            hotel >= 1 && size_t(hotel) < cards.size() ? cards[size_t(hotel)] : nullptr;
        if (!card)
            return false;
        TapAt(seat_, *card);
        return WaitFor(seat_, 60, [hotel](auto& l) { return OpenHotel(l) > hotel; });
    }

    void Away(double seconds) {
        away_ += seconds;
        seat_.Background(seconds);
        seat_.Pass(kLook);
    }

    Seat& seat_;
    int goal_;
    int won_ = 0, lost_ = 0;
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

engine::Json PlayCampaign(Seat& seat, int levels) {
    return Campaign(seat, levels).Run();
}

} // namespace playtest

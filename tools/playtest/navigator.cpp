#include "playtest/navigator.h"

#include "playtest/bot.h"

#include <algorithm>
#include <cctype>
#include <fmt/format.h>

namespace playtest {
namespace {

// Seconds the lobby must stay idle before the way to it counts as done: the popups of a visit come
// a moment after the entry.
constexpr double kIdleHold = 2;
// Seconds between two looks of the navigator, as for the bot.
constexpr double kLookSeconds = 1 / kBotTapsPerSecond;
// Real seconds before a tutorial's hand is followed again to the same target.
constexpr double kSameTargetWait = 3;

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string LastStep(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name as a player would say it: "BtnClose", "CloseButton" and "Close" are all "close".
std::string Bare(const std::string& name) {
    std::string s = Lower(name);
    for (const char* affix : {"btn", "button", "_", " "}) {
        const std::string a = affix;
        if (s.size() > a.size() && s.starts_with(a))
            s = s.substr(a.size());
        if (s.size() > a.size() && s.ends_with(a))
            s = s.substr(0, s.size() - a.size());
    }
    return s;
}

bool CaptionStartsWith(const std::string& caption, const std::string& word) {
    const std::string c = Lower(caption), w = Lower(word);
    return c.starts_with(w) &&
           (c.size() == w.size() || !std::isalnum(static_cast<unsigned char>(c[w.size()])));
}

bool Describes(const Wanted& wanted, const engine::Json& tap) {
    const std::string name = tap.value("name", "");
    if (!wanted.within.empty() && name.find("/" + wanted.within + "/") == std::string::npos &&
        !name.starts_with(wanted.within + "/"))
        return false;
    const std::string bare = Bare(LastStep(name));
    for (auto& n : wanted.names)
        if (n.find('/') != std::string::npos ? PathEndsWith(name, n) : bare == Bare(n))
            return true;
    const std::string caption = tap.value("label", "");
    for (auto& c : wanted.captions)
        if (CaptionStartsWith(caption, c))
            return true;
    for (auto& icon : ListIn(tap, "icons"))
        for (auto& i : wanted.icons)
            if (icon.is_string() && icon.get<std::string>().find(i) != std::string::npos)
                return true;
    return false;
}

bool ScreenOpen(const engine::Json& look, const std::string& name) {
    for (auto& s : ListIn(look, "screens"))
        if (s == name)
            return true;
    return false;
}

} // namespace

const Wanted kLobbyPlay{{}, {}, {"LobbyState/PlayButton"}, {}};
const Wanted kPanelPlay{{"Play", "Start"}, {}, {"Play"}, "PlayPanelState"};
const Wanted kTitlePlay{{"Play"}, {}, {"SplashCanvas/PlayButton"}, {}};
const Wanted kDismiss{{"Continue", "Collect", "Claim", "OK", "Close", "Later", "Not now", "No thanks", "Skip",
                       "Got it", "Tap to continue", "Cancel"},
                      {"close"},
                      {"Close", "Ok", "Collect", "Claim", "Continue", "Later", "Skip", "Cancel"},
                      {}};
const Wanted kConfirmClose{{}, {}, {"ConfirmPopup/Window/ConfirmButton"}, {}};
constexpr const char* kShopClose = "Sub2Canvas/ShopPanel/Panel/CloseButton";
const Wanted kNewHotelNext{{"Next"}, {}, {"Next"}, "NewHotelState"};
const Wanted kDecline{{"No thanks", "Give up", "Close"}, {"close"}, {"Close"}, {}};
const Wanted kWinContinue{{"Continue", "Collect"}, {}, {"Continue"}, "WinState"};
const Wanted kLoseRetry{{"Retry", "Try again"}, {}, {"Retry"}, "LoseState"};
const Wanted kPauseContinue{{"Continue"}, {}, {"Continue"}, "PauseState"};
const Wanted kQuitCancel{{"Keep playing", "Cancel"}, {"close"}, {"Cancel", "Close"}, "QuitState"};
const Wanted kLoseClose{{"Close", "Quit", "Home"}, {"close"}, {"Close", "Quit"}, "LoseState"};

const engine::Json* FindButton(const engine::Json& look, const Wanted& wanted) {
    auto taps = look.find("taps");
    if (taps == look.end())
        return nullptr;
    for (auto& tap : *taps)
        if (Describes(wanted, tap))
            return &tap;
    return nullptr;
}

const engine::Json* FindDismiss(const engine::Json& look) {
    if (const auto* yes = FindButton(look, kConfirmClose))
        return yes;
    if (const auto* close = FindButton(look, kDismiss))
        return close;
    // An unseen catcher over the whole screen, as behind a bubble: a tap beside the bubble closes it.
    const auto screen = look.value("screen", engine::Json::array());
    auto taps = look.find("taps");
    if (screen.size() != 2 || taps == look.end())
        return nullptr;
    for (auto& tap : *taps)
        if (!tap.contains("label") && !tap.contains("icons") &&
            tap.value("w", 0.0) >= screen[0].get<double>() && tap.value("h", 0.0) >= screen[1].get<double>())
            return &tap;
    return nullptr;
}

std::string Sighting(const engine::Json& look) {
    std::string screens, taps;
    for (auto& s : ListIn(look, "screens"))
        screens += (screens.empty() ? "" : ", ") + s.get<std::string>();
    for (auto& tap : ListIn(look, "taps"))
        taps += (taps.empty() ? "" : ", ") + tap.value("name", std::string());
    return fmt::format("scene {}; screens: {}; taps: {}", look.value("scene", std::string()),
                       screens.empty() ? "none" : screens, taps.empty() ? "none" : taps);
}

void TapAt(Seat& seat, const engine::Json& tap) {
    const glm::vec2 at{tap.value("x", 0.0f), tap.value("y", 0.0f)};
    seat.Tap(at);
}

std::optional<std::string> TapButton(Seat& seat, const Wanted& wanted) {
    const auto* tap = FindButton(seat.Look(), wanted);
    if (!tap) {
        std::string what;
        for (auto& n : wanted.names)
            what += (what.empty() ? "" : " or ") + n;
        for (auto& c : wanted.captions)
            what += (what.empty() ? "\"" : " or \"") + c + "\"";
        return "nothing on the screen is " + what;
    }
    TapAt(seat, *tap);
    return std::nullopt;
}

bool Showing(const engine::Json& look, const std::string& name) {
    return look.value("scene", "") == name || ScreenOpen(look, name);
}

bool IdleLobby(const engine::Json& look) {
    const auto& screens = ListIn(look, "screens");
    if (screens.size() != 1 || screens[0] != "LobbyState")
        return false;
    // A popup of the lobby's queue covers the lobby's own buttons: only they, when one can be
    // tapped, make it idle.
    for (auto& tap : ListIn(look, "taps")) {
        const std::string name = tap.value("name", "");
        if (name.find("/LobbyState/") != std::string::npos && name.find("/PopupQueue/") == std::string::npos)
            return true;
    }
    return false;
}

bool ResultShown(const engine::Json& look) {
    return ScreenOpen(look, "WinState") || ScreenOpen(look, "LoseState");
}

bool SecondChanceShown(const engine::Json& look) {
    return ScreenOpen(look, "SecondChanceState") || ScreenOpen(look, "AdsSecondChanceState");
}

bool LevelInPlay(const engine::Json& look) {
    auto level = look.find("level");
    return level != look.end() && level->value("inPlay", false);
}

bool TutorialRunning(const engine::Json& look) {
    auto tutorial = look.find("tutorial");
    return tutorial != look.end() && tutorial->value("running", false);
}

std::optional<glm::vec2> TutorialTap(const engine::Json& look) {
    auto tutorial = look.find("tutorial");
    if (tutorial == look.end())
        return std::nullopt;
    const auto& taps = ListIn(look, "taps");
    auto find = [&taps](const std::string& path, bool inside) -> const engine::Json* {
        for (auto& tap : taps) {
            const std::string name = tap.value("name", "");
            if (name == path || (inside && name.starts_with(path + "/")))
                return &tap;
        }
        return nullptr;
    };
    auto centre = [](const engine::Json& tap) {
        return glm::vec2{tap.value("x", 0.0f), tap.value("y", 0.0f)};
    };
    // A dialog's own control first: while it shows, nothing else can be tapped.
    for (auto& path : ListIn(*tutorial, "taps"))
        if (auto* tap = find(path.get<std::string>(), false))
            return centre(*tap);
    for (auto& point : ListIn(*tutorial, "points")) {
        const std::string target = point.value("target", "");
        if (auto* tap = find(target, false))
            return centre(*tap);
        if (auto* tap = find(target, true))
            return centre(*tap);
        return glm::vec2{point.value("x", 0.0f), point.value("y", 0.0f)};
    }
    return std::nullopt;
}

namespace {

// The gem shop's close button, when the shop stands over a tutorial that asks for nothing in it: a
// short purse at a second chance, or a stray tap on the gem button, opened it over the tutorial's ask.
const engine::Json* ShopOverTheTutorial(const engine::Json& look) {
    if (!ScreenOpen(look, "ShopPanel"))
        return nullptr;
    const auto& tutorial = look["tutorial"];
    auto inShop = [](const std::string& path) { return path.starts_with("Sub2Canvas/"); };
    bool asks = false; // a step that points at nothing yet may be waiting for the shop's own parts
    for (auto& path : ListIn(tutorial, "taps")) {
        asks = true;
        if (inShop(path.get<std::string>()))
            return nullptr;
    }
    for (auto& point : ListIn(tutorial, "points")) {
        asks = true;
        if (inShop(point.value("target", "")))
            return nullptr;
    }
    if (!asks)
        return nullptr;
    const auto taps = look.find("taps"); // by reference: the tap handed back lives in the look
    if (taps == look.end() || !taps->is_array())
        return nullptr;
    for (auto& tap : *taps)
        if (tap.value("name", "") == kShopClose)
            return &tap;
    return nullptr;
}

} // namespace

bool FollowTutorial(Seat& seat, const engine::Json& look) {
    if (!TutorialRunning(look))
        return false;
    if (const auto* close = ShopOverTheTutorial(look)) {
        // Closed first, as a player would, to get back to what the tutorial asks for.
        TapAt(seat, *close);
        return true;
    }
    auto at = TutorialTap(look);
    if (!at)
        return true;
    // A hand that still points at what was just tapped waits for the game to answer (a boost is
    // used once, a guest walks over), as a player waits; a dialog's control is tapped at once.
    static std::string lastTarget;
    static double lastAt = -1e9;
    const auto& tutorial = look["tutorial"];
    const bool dialog = !ListIn(tutorial, "taps").empty();
    const auto& points = ListIn(tutorial, "points");
    const std::string target = dialog || points.empty() ? std::string() : points[0].value("target", "");
    const double now = look.value("time", 0.0);
    if (!target.empty() && target == lastTarget && now - lastAt < kSameTargetWait && now >= lastAt)
        return true;
    lastTarget = target;
    lastAt = now;
    seat.Tap(*at);
    return true;
}

std::optional<std::string> FinishTutorial(Seat& seat, double seconds) {
    for (const double until = seat.Now() + seconds; !seat.Over();) {
        const auto kept = seat.KeptLook(); // kept while the tutorial's taps renew the seat's look
        const engine::Json& look = *kept;
        const double at = look.value("time", 0.0);
        if (!FollowTutorial(seat, look))
            return std::nullopt;
        if (at > until)
            return fmt::format("the tutorial still runs after {} s", seconds);
        seat.Pass(std::max(0.0, at + kLookSeconds - seat.Now()));
    }
    return std::string("the game quit during a tutorial");
}

bool DeclineSecondChance(Seat& seat, const engine::Json& look) {
    if (!SecondChanceShown(look))
        return false;
    if (auto* decline = FindButton(look, kDecline))
        TapAt(seat, *decline);
    return true;
}

std::optional<std::string> GoToLobby(Seat& seat, double seconds,
                                     const std::function<void(const engine::Json&)>& onLook,
                                     const std::function<std::optional<std::string>()>& playLevel) {
    std::optional<double> idleSince;
    for (const double until = seat.Now() + seconds; !seat.Over();) {
        if (onLook)
            onLook(seat.Look());
        const auto& look = seat.Look();
        const double at = look.value("time", 0.0);
        if (at > until)
            return fmt::format("no idle lobby within {} s ({})", seconds, Sighting(look));
        if (!LevelInPlay(look) && FollowTutorial(seat, look)) {
            // A tutorial leads: only where it asks (a level in play follows it in PlayLevel).
            idleSince.reset();
        } else if (IdleLobby(look)) {
            if (!idleSince)
                idleSince = at;
            if (at - *idleSince >= kIdleHold)
                return std::nullopt;
        } else {
            idleSince.reset();
            if (LevelInPlay(look)) {
                // A level under way is played out; its result screen leads back.
                if (auto failure = playLevel ? playLevel() : PlayLevel(seat, onLook))
                    return failure;
                continue;
            }
            const engine::Json* tap = nullptr;
            if (ResultShown(look)) {
                tap = FindButton(look, kWinContinue);
                if (!tap)
                    tap = FindButton(look, kLoseClose);
                // An advert shown over the result screen is closed first.
                if (!tap)
                    tap = FindDismiss(look);
            } else if (look.value("scene", "") == "Splash") {
                tap = FindButton(look, kTitlePlay);
            } else if (!IdleLobby(look)) {
                tap = FindDismiss(look);
                // A finished hotel's announcement leads on to the next hotel.
                if (!tap && Showing(look, "NewHotelState"))
                    tap = FindButton(look, kNewHotelNext);
            }
            if (tap)
                TapAt(seat, *tap);
        }
        seat.Pass(std::max(0.0, at + kLookSeconds - seat.Now()));
    }
    return std::string("the game quit on the way to the lobby");
}

} // namespace playtest

// Any text as the reply to every request the game sends its servers: the remote configuration and
// the values kept from it between runs, the backend's sign-in, the cloud node, the desktop's test
// sign-ins (their account list, logins and Apple's credential state) and a gift code's answer. Reading
// never crashes, hangs or allocates without bound; a reply that reads leaves the game something it can
// use, and a gift never takes a balance below zero.
#include "fuzz_game.h"
#include "platform/desktop_sign_in.h"
#include "platform/http_backend.h"
#include "screens/common/reward/reward_rules.h"
#include "services/api/api_controller.h"

#include <fstream>

using namespace brellow;

namespace {

const std::string kServer = "http://127.0.0.1:9";

// Every request gets `body` as a 200 reply, at once.
class Replies final : public platform::HttpClient {
public:
    std::string body;
    engine::Future<platform::HttpResponse> Send(platform::HttpRequest) override {
        engine::Completer<platform::HttpResponse> done;
        done.Complete(platform::HttpResponse{200, body, {}});
        return done.GetFuture();
    }
};

// Picks the first account offered.
class FirstAccount final : public platform::AccountChooser {
public:
    engine::Future<std::optional<std::string>> Choose(std::string,
                                                      std::vector<platform::TestAccount> accounts) override {
        engine::Completer<std::optional<std::string>> done;
        done.Complete(accounts.empty() ? std::nullopt : std::optional<std::string>(accounts.front().id));
        return done.GetFuture();
    }
};

struct World {
    fuzz::Game game{[](engine::Object& root) { root.AddComponent<APIController>(); }};
    Replies http;
    FirstAccount chooser;
    const std::filesystem::path cache = game.folder / "remote.json";
    platform::HttpBackend backend{http, {kServer, cache, 2}};

    World() {
        game.controller->LoadNow();
        APIController::Connect({&http, kServer, {}, {}});
    }

    // Frames until `done`; an answered request always ends.
    void Until(const std::function<bool()>& done) {
        for (int i = 0; i < 30 && !done(); ++i)
            game.Frames(1);
        if (!done())
            std::abort();
    }
    template <class T>
    T Await(engine::Future<T> future) {
        Until([&] { return future.Ready(); });
        return future.Value();
    }

    void Backend() {
        backend.SignOut();
        const bool fetched = Await(backend.Fetch(0)).ok();
        if (Await(backend.Activate()) && !fetched)
            std::abort(); // only a fetch that read brings values to activate
        for (const auto& key : backend.Keys())
            if (!backend.GetString(key))
                std::abort();
        const auto signedIn =
            Await(backend.SignIn({platform::BackendCredential::Kind::SocialToken, "t", {}, {}}));
        if ((signedIn.outcome == platform::SignInResult::Outcome::Succeeded) !=
            backend.CurrentUser().has_value())
            std::abort();
        if (backend.CurrentUser()) {
            if (backend.CurrentUser()->userId.empty())
                std::abort();
            Await(backend.ReadNode(backend.CurrentUser()->userId));
            Await(backend.WriteNode(backend.CurrentUser()->userId, "{}"));
        }
        // The next run reads the values kept, or any bytes in their place.
        platform::HttpBackend next(http, {kServer, cache, 2});
        for (const auto& key : next.Keys())
            next.GetString(key);
        std::ofstream(cache, std::ios::binary | std::ios::trunc) << http.body;
        platform::HttpBackend damaged(http, {kServer, cache, 2});
        for (const auto& key : damaged.Keys())
            damaged.GetString(key);
    }

    void SignIns() {
        game.prefs.SetString(platform::kSocialAccountKey, "remembered");
        auto social = platform::OpenDesktopSocialLogin(http, game.prefs, kServer, chooser);
        bool ready = false;
        social->Init([&] { ready = true; }, {});
        Until([&] { return ready; });
        if (social->IsLoggedIn() && social->AccessToken().empty())
            std::abort();
        social->LogOut(); // the interactive login starts from nobody
        const auto login = Await(social->LogIn({}));
        if (login.ok() !=
            (social->IsLoggedIn() && !social->AccessToken().empty() && !social->UserId().empty()))
            std::abort();
        social->LogOut();

        auto apple = platform::OpenDesktopAppleSignIn(http, kServer, chooser);
        const auto state = Await(apple->GetCredentialState("someone"));
        if (state.state.has_value() == state.error.has_value())
            std::abort();
        const auto logged = Await(apple->LogIn(std::string(64, 'a')));
        if (logged.credential.has_value() == logged.error.has_value() ||
            (logged.credential &&
             (logged.credential->userId.empty() || logged.credential->identityToken.empty())))
            std::abort();
    }

    void GiftCode() {
        bool answered = false;
        APIController::Instance()->RedeemGiftCode(
            "CODE",
            [&](const Pack& pack) {
                answered = true;
                const Pack checked = CheckRewardPack(pack).pack;
                for (const auto& shown : RewardsToShow(checked, 1))
                    RewardAmountText(shown);
                GrantPack(checked, 1);
            },
            [&](const std::string&) { answered = true; });
        Until([&] { return answered; });
        const GameData& record = game.controller->gameData();
        if (record.coin < 0 || record.gem < 0 || record.unlimitedHeartDuration < 0)
            std::abort();
        for (const auto& boost : record.boosts)
            if (boost.quantity < 0)
                std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    // Each backend made adds a step to the engine's frame for good: a fresh world now and then keeps
    // the frames short.
    static World* world = nullptr;
    static int runs = 0;
    if (runs++ % 256 == 0) {
        delete world;
        world = new World();
    }
    world->http.body.assign(reinterpret_cast<const char*>(bytes), size);
    world->Backend();
    world->SignIns();
    world->GiftCode();
    world->game.ClearFolder();
    world->game.controller->ResetData();
    return 0;
}

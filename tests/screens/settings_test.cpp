// The settings screen, its language and account panels, the subscribe page and the lobby's login
// button, on their real templates over the foundation's save; and the rules behind them: the
// version check and the feedback mail's link.
#include "../monetization/support.h"
#include "../simulation/templates.h"
#include "engine/anim/animation_library.h"
#include "engine/scene/scene_library.h"
#include "engine/scene/type_registry.h"
#include "engine/text/localization.h"
#include "engine/ui/canvas.h"
#include "engine/ui/register_ui.h"
#include "engine/ui/state_machine.h"
#include "foundation/audio/button_click_audio.h"
#include "foundation/view/button_effect.h"
#include "foundation/view/skeleton_graphic.h"
#include "screen_types.h"
#include "screens/common/popup/queue_popup.h"
#include "screens/common/popups/popups.h"
#include "screens/common/register.h"
#include "screens/level/register.h"
#include "screens/lobby/lobby_state.h"
#include "screens/lobby/register.h"
#include "screens/lobby/subscribe/subscribe_state.h"
#include "screens/settings/register.h"
#include "screens/settings/setting_state.h"
#include "screens/settings/settings_services.h"

using namespace brellow;
using namespace brellow::test;

namespace {

// Each row pairs a built-in version with a remote one and says whether the remote counts as newer.
// A string comparison would put "1.4.10" before "1.4.2", so the first row passes only when 10 and
// 2 are compared as numbers.
TEST(SettingsRules, TheBadgeShowsOnlyForAHigherRemoteVersion) {
    struct Case {
        const char* builtIn;
        const char* remote;
        bool newer;
    };
    // The other rows fix the edges. The same numbers with a build suffix are equal, an empty
    // remote version is never newer, and an earlier part outweighs a later one: 1.3.99 is below
    // 1.4.2, and 1.999.999 is below 2.0.0. In the last row the higher patch wins even though its
    // build number is lower.
    for (const Case& c : {Case{"1.4.2b37", "1.4.10", true}, // the patch compares as a number, not as text
                          Case{"1.4.2b37", "1.4.2", false}, Case{"1.4.2b37", "", false},
                          Case{"1.4.2b37", "1.5.0", true}, Case{"1.4.2b37", "1.3.99", false},
                          Case{"2.0.0", "1.999.999", false}, Case{"1.0.0b1", "1.0.1b0", true}}) {
        SCOPED_TRACE(std::string(c.builtIn) + " / " + c.remote);
        EXPECT_EQ(IsNewerVersion(c.builtIn, c.remote), c.newer);
    }
}

TEST(SettingsRules, TheFeedbackMailEncodesWhatTheDeviceAndBackendReport) {
    // The fields are filled by position: recipient, device id, user id, model, version and type.
    // The order must match the struct, because several neighbours are strings and a swap would
    // still compile.
    FeedbackFields f{
        "team@hotel.example", "dev 1", FirebaseServiceController::NOT_SIGNED_IN, "Pixel 7", "1.0.0", 3};
    EXPECT_EQ(SettingsMailUrl(f),
              "mailto:team@hotel.example?subject=BrellowRestaurant%20Feedback_id__dev%201"
              "_fbid_Not_Logged_In_Device_Pixel%207_1.0.0_Type:3&body=Your%20Feedback%20here:");
    // A reported field can't end the subject or add fields of its own.
    f.deviceId = "a&body=x";
    f.userId = "u?cc=evil@x#";
    f.model = "M\r\nBcc: y";
    const std::string url = SettingsMailUrl(f);
    // The first and the last match fall on the same position when the separator occurs once, so
    // the "&body=" inside the device id must not have survived as a second one.
    EXPECT_EQ(url.find("&body="), url.rfind("&body=")) << url;
    for (const char* raw : {"?cc", "#", "\r", "\n", " "})
        EXPECT_EQ(url.find(raw), std::string::npos) << raw << " in " << url;
    // Traced through the fields: "a&body=x" becomes a%26body%3Dx, "u?cc=evil@x#" becomes
    // u%3Fcc%3Devil%40x%23, and the line break in the model becomes %0D%0A. The underscores and
    // names between them come from the subject's fixed text and stay as they are.
    EXPECT_NE(url.find("a%26body%3Dx_fbid_u%3Fcc%3Devil%40x%23_M%0D%0ABcc%3A%20y_"), std::string::npos)
        << url;
}

// Paris with `done` levels passed, and the lobby with its sub-screen machine holding the settings
// screen and the subscribe page from their templates. The account is a flag the test sets.
struct SettingsWorld : AnimatedScreenAssets, AdsWorld {
    // The current localization is a plain pointer to this member, so the destructor has to clear
    // it before the member goes.
    engine::Localization words;
    // Links the screens ask to open, in order of the requests. No browser is involved, and the
    // stub reports success each time.
    std::vector<std::string> opened;
    // The settings and the lobby both ask for this flag through lambdas, so a test can change it
    // after construction and the next query sees the new value.
    bool signedIn = false;
    // These count service calls, so that a test can press a button twice and still expect one
    // call. The social sign-in only counts and leaves signedIn as it was.
    int logOuts = 0, socialLogins = 0;
    // The scene builder in the constructor fills these three pointers. The scene owns the objects.
    engine::ui::StateMachine* machine = nullptr;
    engine::Object* canvas = nullptr;
    engine::Object* queue = nullptr;

    // The service lambdas and the scene builder capture this, so the world must stay at one
    // address for its whole life. With the default of 3 passed levels, the current level is number
    // 4 of hotel 1.
    explicit SettingsWorld(int done = 3) {
        std::vector<std::string> problems;
        EXPECT_TRUE(words.LoadFolder((SourceDir() / "assets" / "text").string(), problems));
        engine::Localization::SetCurrent(&words);
        Popups().openUrl = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
        auto& s = Settings();
        s.isLoggedIn = [this] { return signedIn; };
        // Signing out also clears the flag, so whatever is redrawn afterwards sees a player who is
        // signed out.
        s.logOut = [this] {
            ++logOuts;
            signedIn = false;
        };
        s.loginSocial = [this] { ++socialLogins; };
        s.deviceId = "device-7";
        // The namespace has to be spelled out, because inside this struct plain Lobby() means the
        // member function below, which returns the screen and not its services.
        brellow::Lobby().isLoggedIn = [this] { return signedIn; };
        auto& data = Boot();
        EXPECT_TRUE(library->Install(world.engine));
        data.gameData().levelsDoneByHotel = {done};
        auto& levels = *LevelDataController::Instance();
        levels.currentLevel = levels.GetLevelData(1, done + 1);
        world.engine.RegisterScene("Hotel_1", [this](engine::Scene& scene) {
            queue = scene.CreateRoot("Queue");
            queue->AddComponent<QueuePopupController>();
            canvas = scene.CreateRoot("Canvas");
            canvas->AddComponent<engine::ui::Canvas>();
            auto* lobbyObject = canvas->AddChild("LobbyState");
            // The lobby stays inactive while its children and references are put together and is
            // switched on as the last step, so it doesn't become active with half of its fields
            // unset.
            lobbyObject->SetActive(false);
            auto* menu = lobbyObject->AddChild("SubCanvasMenu");
            machine = menu->AddComponent<engine::ui::StateMachine>();
            // This is the machine's first child, so index 0 stands for no open sub-screen. The
            // tests read CurrentIndex() == 0 as closed.
            menu->AddChild("EmptyState");
            auto& e = world.engine;
            e.Instantiate(*library->FindTemplate("settings"), menu)->SetActive(false);
            e.Instantiate(*library->FindTemplate("subscribe"), menu)->SetActive(false);
            auto* lobby = lobbyObject->AddComponent<LobbyState>();
            lobby->subStateMachine = machine;
            auto* login = lobbyObject->AddChild("LoginButton");
            lobby->facebookBtn = login;
            // The lobby borrows its two account panels from the settings screen's own templates,
            // so the settings must be instantiated before this lookup.
            auto* templates = menu->Find("SettingState/Templates");
            lobby->loginPrefab = templates->Find("LoginPanel");
            lobby->logoutPrefab = templates->Find("LogoutPanel");
            lobbyObject->SetActive(true);
        });
        world.engine.LoadScene("Hotel_1");
        world.engine.SetActiveScene(world.engine.FindScene("Hotel_1"));
        Frames(0.1);
    }
    // The services outlive a single test and hold lambdas that point into this object. Without
    // these resets the next test would call into a destroyed world.
    ~SettingsWorld() {
        engine::Localization::SetCurrent(nullptr);
        ResetLobbyServices();
        ResetSettingsServices();
        ResetPopupServices();
    }
    void Frames(double seconds) { world.Frames(seconds); }
    LobbyState& Lobby() { return *canvas->Find("LobbyState")->GetComponent<LobbyState>(); }
    // Opens the screen the way a player does, through the lobby's button, then runs 0.4 seconds so
    // that the opening is over before a test presses anything. The settings must be the machine's
    // current state by then.
    SettingState& OpenSettings() {
        Lobby().OnClickSetting();
        Frames(0.4);
        return *machine->CurrentState()->GetComponent<SettingState>();
    }
    engine::Object& In(SettingState& s, const std::string& path) {
        auto* o = s.GetObject().Find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    std::string AccountLabel(SettingState& s) {
        return In(s, "Window/AccountButton/Label").GetComponent<engine::ui::Label>()->text;
    }
    // Copies of a panel made at the scene root, shown.
    int Shown(const std::string& root) {
        // Only root objects are looked at, so the panel templates kept inside the settings screen
        // don't count. Each match adds 1, which lets a test tell one panel from a doubled one.
        int n = 0;
        for (auto& r : world.engine.FindScene("Hotel_1")->roots())
            n += r->name == root && r->activeInHierarchy();
        return n;
    }
};

TEST(SettingsScreen, TheGiftCodeButtonShowsFromTheSixthPassedLevel) {
    // Each count gets a world of its own, because the number of passed levels is written to the
    // save before the scene is built.
    for (auto [done, shown] : {std::pair{5, false}, {6, true}}) {
        SettingsWorld w(done);
        auto& s = w.OpenSettings();
        EXPECT_EQ(w.In(s, "Window/GiftCodeButton").activeSelf(), shown) << done;
    }
}

TEST(SettingsScreen, SwitchesFlipTheStoredSettingAndShowTheMatchingFace) {
    SettingsWorld w;
    auto& s = w.OpenSettings();
    struct Case {
        void (SettingState::*flip)();
        const char* key;
        const char* tile;
    };
    for (const Case& c :
         {Case{&SettingState::ChangeMusic, AudioController::MUSIC_KEY, "MusicSwitch"},
          Case{&SettingState::ChangeSfx, AudioController::SFX_KEY, "SoundSwitch"},
          Case{&SettingState::ChangeVibration, AudioController::VIBRATION_KEY, "VibrationSwitch"}}) {
        SCOPED_TRACE(c.key);
        const std::string tile = std::string("Window/") + c.tile;
        EXPECT_TRUE(w.In(s, tile + "/On").activeSelf());
        (s.*c.flip)();
        // The fallback is the opposite of the expected value here and in the check after the
        // second flip. A setting that was never stored would read as 1 here and as 0 there, and
        // fail both times.
        EXPECT_EQ(w.world.prefs.GetInt(c.key, 1), 0);
        EXPECT_FALSE(w.In(s, tile + "/On").activeSelf());
        EXPECT_TRUE(w.In(s, tile + "/Off").activeSelf());
        (s.*c.flip)();
        EXPECT_EQ(w.world.prefs.GetInt(c.key, 0), 1);
        EXPECT_TRUE(w.In(s, tile + "/On").activeSelf());
    }
    // Another opening reads the settings again.
    s.ChangeMusic();
    s.OnClickCloseBtn();
    w.Frames(0.4);
    // The loop left music on, so the single flip before closing stored it as off. The reopened
    // screen has to show that value and not the face it starts with.
    auto& again = w.OpenSettings();
    EXPECT_TRUE(w.In(again, "Window/MusicSwitch/Off").activeSelf());
}

TEST(SettingsScreen, TheAccountButtonFollowsTheSignInAndClosesTheScreenAtOnce) {
    struct Case {
        bool signedIn;
        const char* label;
        const char* panel;
        const char* sprite;
    };
    for (const Case& c : {Case{false, "Save Progress", "LoginPanel", "ui/button_green"},
                          Case{true, "Sign Out", "LogoutPanel", "ui/button_red"}}) {
        SCOPED_TRACE(c.panel);
        SettingsWorld w;
        w.signedIn = c.signedIn;
        auto& s = w.OpenSettings();
        EXPECT_EQ(w.AccountLabel(s), c.label);
        EXPECT_EQ(w.In(s, "Window/AccountButton").GetComponent<engine::ui::Image>()->sprite, c.sprite);
        s.OnClickLogBtn();
        s.OnClickLogBtn(); // a quick second press while the screen goes
        EXPECT_EQ(w.machine->CurrentIndex(), 0) << "no closing motion: the screen is gone at once";
        w.Frames(0.3);
        // Exactly one panel, although the button was pressed twice: the second press must not
        // queue another.
        EXPECT_EQ(w.Shown(c.panel), 1);
    }
}

TEST(SettingsScreen, SigningOutRelabelsTheButtonAndTheLobbyShowsItsLoginButtonAgain) {
    SettingsWorld w;
    w.signedIn = true;
    // The lobby decides on its login button when its side interface is shown, so the test calls
    // this again after the sign-out to have the button reconsidered.
    w.Lobby().SetUIActive(true);
    EXPECT_FALSE(w.Lobby().facebookBtn.Get()->activeSelf());
    w.Lobby().OnClickLogBtn();
    w.Frames(0.3);
    ASSERT_EQ(w.Shown("LogoutPanel"), 1);
    auto* panel = w.world.engine.FindObjectOfType<SaveProgressPanel>();
    ASSERT_NE(panel, nullptr);
    panel->OnClickSignOut();
    panel->OnClickSignOut();
    w.Frames(0.4);
    // Both presses came before any frame ran, so the panel itself has to ignore the second one
    // while it closes.
    EXPECT_EQ(w.logOuts, 1);
    EXPECT_EQ(w.Shown("LogoutPanel"), 0);
    w.Lobby().SetUIActive(true);
    EXPECT_TRUE(w.Lobby().facebookBtn.Get()->activeSelf());
    // While the side interface hides, so does the login button.
    w.Lobby().SetUIActive(false);
    EXPECT_FALSE(w.Lobby().facebookBtn.Get()->activeSelf());

    // The sign-in panel offers Apple only where it is connected, and starts the social sign-in.
    w.Lobby().OnClickLogBtn();
    w.Frames(0.3);
    auto* login = w.world.engine.FindObjectOfType<SaveProgressPanel>();
    ASSERT_NE(login, nullptr);
    EXPECT_FALSE(login->appleSignInBtn.Get()->activeSelf());
    login->OnClickSignIn();
    login->OnClickSignIn();
    EXPECT_EQ(w.socialLogins, 1);
}

TEST(LanguagePanel, ALanguageChangeRedrawsTheOpenSettingsAndIsRemembered) {
    SettingsWorld w;
    // The French table holds a single key, the one behind the account button's label, which is
    // enough to see the open screen being redrawn.
    w.words.SetTable("French", {{"save_progress", "Sauvegarder"}});
    auto& s = w.OpenSettings();
    ASSERT_EQ(w.AccountLabel(s), "Save Progress");
    s.OnClickLanguageBtn();
    w.Frames(0.3);
    auto* panel = w.world.engine.FindObjectOfType<LanguagePanel>();
    ASSERT_NE(panel, nullptr);
    // Joins the names of all ticked languages, so comparing with one name also proves that the
    // others are off. Two ticks would give something like "EnglishFrench", and none an empty
    // string.
    auto ticked = [&] {
        std::string on;
        for (auto& [language, toggle] : panel->items)
            if (toggle.Get()->isOn)
                on += language;
        return on;
    };
    ASSERT_EQ(panel->items.size(), 3u);
    EXPECT_EQ(ticked(), "English");
    panel->OnClickChangeLanguage("French");
    EXPECT_EQ(w.AccountLabel(s), "Sauvegarder");
    EXPECT_EQ(ticked(), "French");
    EXPECT_EQ(w.world.prefs.GetString(LANGUAGE_KEY), "French");
    // A language without texts (here Spanish, emptied) still switches, and every text shows in English.
    w.words.SetTable("Spanish", {});
    panel->OnClickChangeLanguage("Spanish");
    EXPECT_EQ(w.words.Language(), "Spanish");
    EXPECT_EQ(w.AccountLabel(s), "Save Progress");
    EXPECT_EQ(ticked(), "Spanish");
    // A language the game doesn't offer changes nothing.
    EXPECT_FALSE(ChooseLanguage("Klingon"));
    EXPECT_EQ(w.words.Language(), "Spanish");
    // The next start puts the choice back.
    w.words.SetLanguage("English");
    RestoreLanguage();
    // Setting the language directly on the texts didn't touch the stored choice, so restoring
    // brings back Spanish and not English.
    EXPECT_EQ(w.words.Language(), "Spanish");
    panel->OnClickClose();
    w.Frames(0.4);
    EXPECT_EQ(w.Shown("LanguagePanel"), 0);
}

TEST(SettingsScreen, TheFeedbackMailNamesAPlayerNotSignedInToTheBackend) {
    SettingsWorld w;
    auto& s = w.OpenSettings();
    s.OnClickContactBtn();
    ASSERT_EQ(w.opened.size(), 1u);
    // A search with rfind from position 0 can only match at the very start, so a result of 0 means
    // the link begins with this text.
    EXPECT_EQ(w.opened[0].rfind("mailto:" + Popups().feedbackMail + "?subject=", 0), 0u) << w.opened[0];
    EXPECT_NE(w.opened[0].find("Feedback_id__device-7_fbid_Not_Logged_In_Device_desktop_"), std::string::npos)
        << w.opened[0];
    s.OnClickVersionBtn();
    EXPECT_EQ(w.opened.back(), StorePageUrl());
}

TEST(SettingsScreen, TheTopBarComesBackHoweverTheScreenCloses) {
    SettingsWorld w;
    auto& s = w.OpenSettings();
    s.OnClickCloseBtn();
    s.OnClickCloseBtn();
    w.Frames(0.1);
    // After 0.1 seconds the closing motion still runs and the settings remain the current state.
    // After 0.4 seconds in all, the machine is back at index 0, and the second press has not
    // disturbed that.
    EXPECT_EQ(w.machine->CurrentStateName(), "SettingState") << "it waits for its closing motion";
    w.Frames(0.3);
    EXPECT_EQ(w.machine->CurrentIndex(), 0);
}

TEST(SubscribePage, SendWaitsForConsentOpensThePageAndCloses) {
    SettingsWorld w(6);
    w.Lobby().OnClickSubscribe();
    w.Frames(0.3);
    auto* page = w.machine->CurrentState()->GetComponent<SubscribeState>();
    ASSERT_NE(page, nullptr);
    auto& send = *page->sendBtn.Get();
    EXPECT_FALSE(page->confirm.Get()->isOn);
    EXPECT_FALSE(send.interactable);
    page->OnClickSend();
    EXPECT_TRUE(w.opened.empty()) << "no consent, no page";
    page->confirm.Get()->SetIsOn(true);
    EXPECT_TRUE(send.interactable);
    page->OnClickPolicy();
    EXPECT_EQ(w.opened, std::vector<std::string>{Popups().privacyPage});
    page->OnClickSend();
    page->OnClickSend();
    // One link is the policy page and the other the subscribe page. The second press on send adds
    // no third.
    EXPECT_EQ(w.opened.size(), 2u);
    EXPECT_EQ(w.opened.back(), Popups().subscribePage);
    w.Frames(0.4);
    EXPECT_EQ(w.machine->CurrentIndex(), 0);

    // Opened again, the box is empty again; the close button opens nothing.
    w.Lobby().OnClickSubscribe();
    w.Frames(0.3);
    // The same page object is used again after closing, since the machine keeps its states. The
    // tick from the first visit would still be there if opening didn't clear it.
    EXPECT_FALSE(page->confirm.Get()->isOn);
    EXPECT_FALSE(send.interactable);
    page->OnClickCloseBtn();
    w.Frames(0.4);
    EXPECT_EQ(w.opened.size(), 2u);
    EXPECT_EQ(w.machine->CurrentIndex(), 0);
}

} // namespace

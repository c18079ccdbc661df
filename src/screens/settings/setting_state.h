#pragma once
// The settings screen, the state "SettingState" of the lobby's sub-screens, and its three small
// panels.
//
// SettingState holds the music, sound and vibration switches, the account button (save progress by
// signing in, or sign out), the language, rating, feedback-mail, store-page and gift-code buttons,
// and the new-version badge. It hides the currency bar while it is open and gives the previous set
// back when it goes, whichever way.
//
// LanguagePanel lists the game's languages with a toggle each: a row's press makes its language the
// current one at once, remembers it, and tells every listening screen to redraw (OnDataChange).
// SaveProgressPanel is the sign-in panel (social, and Apple where the platform offers it) and the
// sign-out panel. VersionText is a label showing the build's version.
//
// The panels are copies of hidden templates, made at the scene root on each press; each destroys
// itself when it closes, and a closing or acting button acts once however often it is pressed.
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "foundation/bus/message.h"
#include "screens/common/currency/currency_state.h"

#include <map>
#include <string>
#include <vector>

namespace brellow {

// A copy of a hidden panel template at the scene root, shown; none without a template.
engine::Object* SpawnAtRoot(engine::Object* panelTemplate);

class SettingState : public engine::Component, public IMessageHandle {
    COMPONENT(SettingState, engine::Component)
public:
    static constexpr double CLOSE_DELAY = 0.25; // real seconds from "Disappear" to the empty state

    engine::Ref<engine::ui::Image> logBtn; // its first child holds the label
    engine::Ref<engine::Object> updateBtn;
    engine::Ref<engine::Object> giftCodeBtn;
    engine::Ref<engine::Object> languagePanel;
    engine::Ref<engine::Object> giftCodePanelPrefab;
    engine::Ref<engine::Object> goodRatePrefab, ratePrefab;
    engine::Ref<engine::Object> loginPrefab, logoutPrefab;
    engine::Ref<engine::Object> newVerNoti;
    std::string logInSprite, logOutSprite;
    engine::Ref<engine::Object> logInIcon, logOutIcon; // the account button's two pictures
    engine::Ref<engine::Object> stateMusicOn, stateMusicOff;
    engine::Ref<engine::Object> stateSfxOn, stateSfxOff;
    engine::Ref<engine::Object> stateVibrationOn, stateVibrationOff;
    std::string openClip;
    FIELDS(logBtn, updateBtn, giftCodeBtn, languagePanel, giftCodePanelPrefab, goodRatePrefab, ratePrefab,
           loginPrefab, logoutPrefab, newVerNoti, logInSprite, logOutSprite, logInIcon, logOutIcon,
           stateMusicOn, stateMusicOff, stateSfxOn, stateSfxOff, stateVibrationOn, stateVibrationOff,
           openClip)

    void ChangeMusic();
    void ChangeSfx();
    void ChangeVibration();
    void OnClickLogBtn();
    void OnClickLanguageBtn();
    void OnClickRateBtn();
    void OnClickContactBtn();
    void OnClickVersionBtn();
    void OnClickGiftCode();
    void OnClickCloseBtn();
    OPERATIONS(ChangeMusic, ChangeSfx, ChangeVibration, OnClickLogBtn, OnClickLanguageBtn, OnClickRateBtn,
               OnClickContactBtn, OnClickVersionBtn, OnClickGiftCode, OnClickCloseBtn)

    // The backend announces a build newer than the built-in "build_version".
    static bool HasNewerVersion();
    // The built-in "build_version" text, whole ("1.0.0b1").
    static std::string BuiltInVersion();
    // The feedback mail's link for this device and player.
    static std::string FeedbackMail();

    void Handle(const Message& message) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void ShowAccount();
    void ShowSwitches();
    void LeaveNow();
    engine::Async<> Close();
    bool closing_ = false;
    TopBarTurn barTurn_;
};

class LanguagePanel : public engine::Component {
    COMPONENT(LanguagePanel, engine::Component)
public:
    std::vector<engine::Ref<engine::Object>> toggles; // one row each; its first child holds the toggle
    std::vector<std::string> languages = GameLanguagesCopy();
    std::string openClip;
    FIELDS(toggles, languages, openClip)

    std::map<std::string, engine::Ref<engine::ui::Toggle>> items;

    void OnClickChangeLanguage(const std::string& language);
    void InitPanel();
    void OnClickClose();
    OPERATIONS(OnClickChangeLanguage, InitPanel, OnClickClose)

    void OnEnable() override;

private:
    static std::vector<std::string> GameLanguagesCopy();
    bool closing_ = false;
};

class SaveProgressPanel : public engine::Component {
    COMPONENT(SaveProgressPanel, engine::Component)
public:
    engine::Ref<engine::Object> appleSignInBtn; // shown only where Sign in with Apple is offered
    std::string openClip;
    FIELDS(appleSignInBtn, openClip)

    void OnClickSignIn();
    void OnClickAppleSignIn();
    void OnClickSignOut();
    void OnClickClose();
    OPERATIONS(OnClickSignIn, OnClickAppleSignIn, OnClickSignOut, OnClickClose)

    void OnEnable() override;

private:
    bool closing_ = false;
};

// "Ver " and the whole built-in version text, written once as it starts.
class VersionText : public engine::Component {
    COMPONENT(VersionText, engine::Component)
public:
    void Start() override;
};

// Makes `language` current (a language the game offers but has no texts for yet shows English) and
// remembers it; false, and no change, for a language the game doesn't offer.
bool ChooseLanguage(const std::string& language);
// Puts back the remembered language at start-up.
void RestoreLanguage();

} // namespace brellow

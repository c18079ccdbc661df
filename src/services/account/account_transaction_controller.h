#pragma once
// The account overlay of an interactive sign-in: a "Processing" panel that turns into a status with a
// double-tap hint. It may be closed 15 s after it opens, or as soon as a status shows; then a double tap
// (two taps within 0.25 s of game time) closes it, and so do 60 s of game time without one. Closing it
// after a first sign-in hands out the first-login reward, else reloads the latest hotel. It also answers
// whether the player is signed in, and signs the player out. Whenever the signed-in state changes,
// however it came about (an interactive or silent sign-in, a sign-out), it sends OnDataChange, so that
// the screens showing it (the settings' account button, the lobby's login button) show it anew.
#include "engine/anim/animator.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "foundation/tables/pack.h"
#include "foundation/util/double_tap_close.h"
#include "foundation/util/registered_controller.h"

#include <string>

namespace brellow {

class AccountTransactionController : public RegisteredController<AccountTransactionController> {
    COMPONENT(AccountTransactionController, RegisteredController<AccountTransactionController>)
public:
    static constexpr double CLOSABLE_AFTER = 15;  // real seconds from opening
    static constexpr float AUTO_CLOSE_AFTER = 60; // game seconds from the last restart of the clock
    static constexpr int LOGIN_REWARD_GEMS = 20;
    static constexpr const char* LOGIN_REWARD_ID = "login_reward";
    static constexpr const char* DOUBLE_TAP_HINT = "\n\n<color=#005ed2>Double tap to close.</color>";

    engine::Ref<engine::ui::Label> transactionStatus;
    engine::Ref<engine::ui::Label> detailStatus;
    engine::Ref<engine::Object> panel;
    engine::Ref<engine::Animator> animator;
    FIELDS(transactionStatus, detailStatus, panel, animator)

    bool isOverlayActive = false;
    // Closable once its wait is over or a status shows; then 60 s or a double tap close it.
    DoubleTapClose closer{AUTO_CLOSE_AFTER};
    // Whether the last completed interactive sign-in found no cloud copy; cleared once rewarded.
    bool isFirstTimeLoggedIn = false;
    // What the overlay shows now.
    std::string title, detail;

    // Opens the overlay, not closable for its first 15 s; each opening starts that wait afresh.
    void OpenTransactionOverlay();
    void ShowStatus(const std::string& tittle, const std::string& message);
    void CloseOverlay();

    static bool IsLoggedIn();
    static void LogOut();
    // Back to the latest level's hotel, saving first.
    static void LoadLatestScene();
    static Pack LoginReward();

    void Update() override;

protected:
    void Register() override;

private:
    engine::Async<> BecomeClosable(int opening);
    engine::Routine HideAfterDisappear();
    void SetTexts(const std::string& newTitle, const std::string& newDetail);
    int opening_ = 0;       // counts the openings, so a wait of an earlier one does nothing
    bool signedIn_ = false; // the signed-in state last told on the bus
};

} // namespace brellow

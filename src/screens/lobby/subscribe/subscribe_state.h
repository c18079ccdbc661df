#pragma once
// The subscribe page, the state "SubscribeState" of the lobby's sub-screens: the player ticks the
// consent box, then Send opens the hotel's subscribe page in the browser; a second link opens the
// privacy policy. It opens from the lobby's subscribe button, or from the popup chain, which hands
// it the queue's holder to remove when it closes so that the chain goes on. Subscribing itself is
// recorded elsewhere (a gift code of the subscriber kind).
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/selectable.h"
#include "screens/common/currency/currency_state.h"
#include "screens/common/popup/popup_animation.h"

namespace brellow {

class SubscribeState : public engine::Component {
    COMPONENT(SubscribeState, engine::Component)
public:
    static constexpr double CLOSE_DELAY = 0.25; // real seconds from "Disappear" to the empty state

    engine::Ref<engine::ui::Toggle> confirm;
    engine::Ref<engine::ui::Button> sendBtn;
    engine::Ref<PopupAnimation> motion;
    FIELDS(confirm, sendBtn, motion)

    // The queue's holder that opened the page, or none when the lobby's button did.
    engine::Ref<engine::Object> popupHolder;

    void OnChangeConfirmValue();
    void OnClickSend();
    void OnClickPolicy();
    void OnClickCloseBtn();
    OPERATIONS(OnChangeConfirmValue, OnClickSend, OnClickPolicy, OnClickCloseBtn)

    void OnEnable() override;
    void OnDisable() override;
    bool closing() const { return closing_; }

private:
    engine::Async<> Close();
    bool closing_ = false;
    TopBarTurn barTurn_;
};

// Stands where a device asks the player's leave to track them across apps. This game asks nothing
// of the kind, so it does nothing.
class ATTController : public engine::Component {
    COMPONENT(ATTController, engine::Component)
};

} // namespace brellow

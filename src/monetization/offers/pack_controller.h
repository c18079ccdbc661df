#pragma once
// The offer popup: one store product with its purchase button, a title, the product's contents, and
// either a countdown of the offer's lifetime or, with a stock counter, a countdown to midnight. Its
// lifetime counts from the first time the offer was shown (a preferences stamp under the product id).
// A purchase doesn't close it; the close button does, asking first when the popup has a confirm
// template. Closing acts once: the top bar comes back, the caller's close action runs, the popup
// plays "Disappear" and goes.
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "monetization/store/kiv_iap_button.h"

#include <functional>
#include <string>
#include <vector>

namespace brellow {

class PackController : public engine::Component {
    COMPONENT(PackController, engine::Component)
public:
    static constexpr double TICK = 1;         // real seconds between countdown updates
    static constexpr double STOCK_EVERY = 60; // real seconds between stock updates
    static constexpr float CLOSE_WAIT = 0.25f;

    std::function<void()> onClose;                    // run once when the popup closes
    std::function<void(const std::string&)> onBought; // added to the purchase button's completion
    std::string packId = "com.lumetra.hotel.lumbrel.hoteloffer1";
    engine::Ref<engine::ui::Label> countDownText;
    engine::Ref<engine::ui::Label> countLeftText;
    engine::Ref<engine::ui::Label> textTitleName;
    std::string confirmPanelPrefab; // root of the confirm popup's template; empty: close at once
    engine::Ref<KivIAPButton> buyButton;
    FIELDS(packId, countDownText, countLeftText, textTitleName, confirmPanelPrefab, buyButton)

    float packLifeTime = 0;
    float timeStamp = 0;
    bool hasClose = false;
    std::string packIdSuffix;

    // Called right after the popup is made, before it starts: its title, and the suffix ("_" and the
    // text) that its first-showing key carries.
    void Init(const std::string& title, const std::string& suffix);
    void OnClickClose();
    void ClosePanel();
    OPERATIONS(OnClickClose, ClosePanel)

    // The preferences key of the first showing.
    std::string FirstSpawnKey() const;
    // Appends an action to the close action.
    void AppendOnClose(std::function<void()> action);

    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

    // Makes a popup from the template whose root is `root`, queued with the lobby's popups (shown at once
    // without a queue); none (logged) when there is no such template.
    static PackController* Spawn(const std::string& root);

private:
    // Shows the time to `deadline()` (Unix seconds) on the countdown every tick; closes the popup when
    // it is reached.
    engine::Routine CountdownRoutine(std::function<double()> deadline);
    engine::Routine StockRoutine();
    bool started_ = false;
    int boughtListener_ = 0;
};

// Shows the contents of the popup's product from the catalogue: gems, unlimited-heart time and each
// boost, one slot each (an "Icon" image and an "Amount" label), in that order; spare slots hide.
class PackContents : public engine::Component {
    COMPONENT(PackContents, engine::Component)
public:
    engine::Ref<PackController> pack;
    std::vector<engine::Ref<engine::Object>> slots;
    FIELDS(pack, slots)

    void Start() override;
};

} // namespace brellow

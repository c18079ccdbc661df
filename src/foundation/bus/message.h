#pragma once
// What travels on the message bus: a kind and an optional list of values.
#include "engine/core/reflect.h"

#include <any>
#include <cstdint>
#include <vector>

namespace brellow {

// The numbers are stored in tutorial data: never renumber.
enum class KivMessageType : int32_t {
    OnGameStart = 0,
    OnGameEnd = 1,
    OnWinGame = 2,
    OnLoseGame = 3,
    OnDataChange = 4,
    OnCustomerBecameFirst = 5,
    OnCompleteOrder = 6,
    OnGamePlay = 7,
    OnGamePause = 8,
    OnCustomerOrder = 9,
    OnCustomerCheckout = 10,
    OnCustomerCheckin = 11,
    OnCloseQueuePopup = 12,
    OnChangeScene = 13,
    OnFullHand = 14,
    OnCompleteTutorial = 15,
    OnProgressingMission = 16,
    OnCompleteMission = 17,
    OnReceiveReward = 18,
    OnBuyIAP = 19,
    OnActivateEnergyBuff = 20,
    OnGoToHomeScreen = 21,
    OnClickPlay = 22,
    OnReceiveHappy = 23,
    OnStartLevel = 24,
};

// One message, made anew for each send. The kind fixes what `data` holds, by position.
struct Message {
    KivMessageType type;
    std::vector<std::any> data;
    bool hasData = false;

    explicit Message(KivMessageType t) : type(t) {}
    Message(KivMessageType t, std::vector<std::any> values)
        : type(t), data(std::move(values)), hasData(true) {}

    // The value at `index` as T, or nullptr when it is missing or of another type.
    template <class T>
    const T* Get(size_t index) const {
        return index < data.size() ? std::any_cast<T>(&data[index]) : nullptr;
    }
};

// Every bus subscriber.
class IMessageHandle {
public:
    virtual ~IMessageHandle() = default;
    virtual void Handle(const Message& message) = 0;
};

} // namespace brellow

ENUM_NAMES(brellow::KivMessageType, OnGameStart, OnGameEnd, OnWinGame, OnLoseGame, OnDataChange,
           OnCustomerBecameFirst, OnCompleteOrder, OnGamePlay, OnGamePause, OnCustomerOrder,
           OnCustomerCheckout, OnCustomerCheckin, OnCloseQueuePopup, OnChangeScene, OnFullHand,
           OnCompleteTutorial, OnProgressingMission, OnCompleteMission, OnReceiveReward, OnBuyIAP,
           OnActivateEnergyBuff, OnGoToHomeScreen, OnClickPlay, OnReceiveHappy, OnStartLevel)

#pragma once
// The level's room orders, handed out in the level file's order: every item of a group one after
// another, then a pause before the next group, then round again from the first group.
#include "engine/core/single_instance.h"
#include "foundation/bus/message.h"
#include "foundation/tables/level_data.h"

#include <vector>

namespace brellow {

class OrderFactory : public engine::SingleInstance<OrderFactory>, public IMessageHandle {
    COMPONENT(OrderFactory, engine::SingleInstance<OrderFactory>)
public:
    const std::vector<OrderData>* orders = nullptr; // the current level's groups, not a copy
    float orderInterval = 0; // game seconds after a group's last item before the next group opens
    double timeStamp = 0;    // game time at which the pause began
    int orderIndex = -1;     // position of the last item handed out, in all groups read in order
    int orderCount = 0;      // items in all groups

    void Awake() override;
    void OnDestroy() override;
    void OnEnable() override;
    void OnDisable() override;
    // Loads the level's groups on OnGameStart.
    void Handle(const Message& message) override;

    // A room may take an order now: more than `orderInterval` of game time since the pause began.
    bool CanGetOrder() const;
    // The next item id, whether or not CanGetOrder; after a group's last item the pause begins again.
    // -1 when the level has no items.
    int GetOrderData();
    void ResetOrderFactory();
};

} // namespace brellow

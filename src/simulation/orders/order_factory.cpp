#include "simulation/orders/order_factory.h"

#include "engine/core/engine.h"
#include "foundation/bus/message_manager.h"
#include "foundation/tables/level_data_controller.h"
#include "simulation/help/pass_helper_controller.h"

namespace brellow {

namespace {
double Now() {
    return engine::GameTime().time;
}
} // namespace

void OrderFactory::Awake() {
    ReplaceInstance();
}

void OrderFactory::OnDestroy() {
    ClearInstance();
}

void OrderFactory::OnEnable() {
    if (auto* bus = MessageManager::Instance())
        bus->AddSubcriber(KivMessageType::OnGameStart, this);
}

void OrderFactory::OnDisable() {
    if (auto* bus = MessageManager::Instance())
        bus->RemoveSubcriber(KivMessageType::OnGameStart, this);
}

void OrderFactory::Handle(const Message& message) {
    if (message.type != KivMessageType::OnGameStart)
        return;
    auto* levels = LevelDataController::Instance();
    const LevelData* level = levels ? levels->currentLevel : nullptr;
    if (!level)
        return;
    orders = &level->orders;
    orderInterval =
        level->orderInterval + static_cast<float>(PassHelperController::Current().orderIntervalPlus);
    // The first group is open as soon as game time moves on.
    timeStamp = Now() - orderInterval;
    // Counted afresh: the lobby resets the schedule before every later level, so this is the same as
    // adding to a count of zero, and a level started without the lobby can't read past its groups.
    orderCount = 0;
    for (auto& group : *orders)
        orderCount += static_cast<int>(group.orderIds.size());
}

bool OrderFactory::CanGetOrder() const {
    return Now() - timeStamp > orderInterval;
}

int OrderFactory::GetOrderData() {
    if (!orders || orderCount <= 0)
        return -1;
    const int next = (orderIndex + 1) % orderCount;
    int position = 0;
    for (auto& group : *orders)
        for (size_t i = 0; i < group.orderIds.size(); ++i, ++position) {
            if (position != next)
                continue;
            orderIndex = next;
            if (i + 1 == group.orderIds.size())
                timeStamp = Now();
            return group.orderIds[i];
        }
    return -1;
}

void OrderFactory::ResetOrderFactory() {
    orderIndex = -1;
    orderCount = 0;
}

} // namespace brellow

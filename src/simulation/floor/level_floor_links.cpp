#include "simulation/floor/level_floor_links.h"

#include "simulation/clocks/round_clock_controller.h"
#include "simulation/energy/energy_buff_controller.h"
#include "simulation/foods/food_factory.h"
#include "simulation/guests/customer_controller.h"
#include "simulation/guests/customer_factory.h"
#include "simulation/help/pass_helper_controller.h"
#include "simulation/level/game_controller.h"

namespace brellow {

void LevelFloorLinks::CountThrownItem() {
    GameController::CountOn(&GameController::throwCount, 1, GameController::CurrentTicket());
}

float LevelFloorLinks::EnergyBuff() {
    return EnergyBuffController::EnergyBuff;
}

PassHelp LevelFloorLinks::GetHelperData(int lostCount) {
    auto* helper = PassHelperController::Instance();
    const HelperData* entry = helper ? helper->GetHelperData(lostCount) : nullptr;
    return entry ? PassHelp{entry->speedMult, entry->workTimeMult, entry->greenTimePlus} : PassHelp{};
}

int LevelFloorLinks::FoodId(const engine::Object& food) {
    auto* f = food.GetComponent<Food>();
    return f ? f->FoodId() : -1;
}

engine::Object* LevelFloorLinks::SpawnFoodById(int id, engine::Object& parent) {
    auto* factory = FoodFactory::Instance();
    Food* food = factory ? factory->SpawnFoodById(id, &parent) : nullptr;
    return food ? &food->GetObject() : nullptr;
}

void LevelFloorLinks::DisposeFood(engine::Object& food) {
    if (auto* f = food.GetComponent<Food>()) {
        f->DisposeFood();
        return;
    }
    FloorLinks::DisposeFood(food);
}

engine::Object* LevelFloorLinks::SpawnProductById(int id, engine::Object& parent) {
    auto* factory = ProductFactory::Instance();
    HotelProduct* product = factory ? factory->SpawnFoodById(id, &parent) : nullptr;
    return product ? &product->GetObject() : nullptr;
}

void LevelFloorLinks::DisposeProduct(engine::Object& product) {
    if (auto* p = product.GetComponent<HotelProduct>()) {
        p->DisposeFood();
        return;
    }
    FloorLinks::DisposeProduct(product);
}

void LevelFloorLinks::SetWorkFill(engine::Object& clock, float fill, bool isCooking) {
    if (auto* c = clock.GetComponent<RoundClockController>())
        c->SetFillAmount(fill, isCooking);
}

void LevelFloorLinks::SetClockFill(engine::Object& clock, float fill, int face) {
    if (auto* c = clock.GetComponent<RoundClockController>())
        c->SetFillAmount(fill, face);
}

void LevelFloorLinks::HideClock(engine::Object& clock) {
    if (auto* c = clock.GetComponent<RoundClockController>())
        c->HideClock();
}

void LevelFloorLinks::AddCustomerToQueue(engine::Object& customer) {
    auto* desk = CustomerFactory::Instance();
    if (auto* guest = customer.GetComponent<CustomerController>(); desk && guest)
        desk->AddCustomerToQueue(*guest);
}

void LevelFloorLinks::AddCustomerToWaiting(CustomerController& customer) {
    if (auto* desk = CustomerFactory::Instance())
        desk->AddCustomerToWaiting(customer);
}

void LevelFloorLinks::DisposeCustomer(CustomerController& customer) {
    if (auto* desk = CustomerFactory::Instance())
        desk->DisposeCustomer(customer);
}

std::shared_ptr<MoveCommand> LevelFloorLinks::GetMoveOutCommand() {
    auto* desk = CustomerFactory::Instance();
    return desk ? desk->GetMoveOutCommand() : nullptr;
}

int LevelFloorLinks::GetQueueIndex(const CustomerController& customer) {
    auto* desk = CustomerFactory::Instance();
    return desk ? desk->GetQueueIndex(customer) : -1;
}

void FloorLinksConnector::Awake() {
    ConnectFloorLinks(&links_);
}

void FloorLinksConnector::OnDestroy() {
    if (&Links() == &links_)
        ConnectFloorLinks(nullptr);
}

} // namespace brellow

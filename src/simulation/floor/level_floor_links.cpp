#include "simulation/floor/level_floor_links.h"

#include "simulation/clocks/round_clock_controller.h"
#include "simulation/energy/energy_buff_controller.h"
#include "simulation/foods/food_factory.h"
#include "simulation/guests/customer_controller.h"
#include "simulation/guests/customer_factory.h"
#include "simulation/help/pass_helper_controller.h"
#include "simulation/level/game_controller.h"

#include "engine/anim/animator.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"

#include <utility>

#include <vector>

namespace brellow {
namespace {
// How far in front of the body it stands on an item on a station is drawn, in ground units.
constexpr float kOnSurface = 0.01f;
// Bubbles, task numbers, clocks and smoke draw from this sorting order up; bodies below it.
constexpr int kOverlayOrder = 20;

std::function<engine::Object*()>& IconFinder() {
    static std::function<engine::Object*()> find;
    return find;
}

// The objective icon while the HUD shows it.
engine::Object* TargetIcon() {
    auto& find = IconFinder();
    engine::Object* icon = find ? find() : nullptr;
    return icon && icon->activeInHierarchy() ? icon : nullptr;
}

const engine::Renderer* BodyOf(const engine::Object& o) {
    auto* r = o.GetComponent<engine::Renderer>();
    return r && r->IsActiveAndEnabled() && r->sortingOrder < kOverlayOrder ? r : nullptr;
}

// The body `item`, set down at `place`, stands on: the nearest one drawn at or above the place, on the
// place's own ancestors or on the shown looks beside them (a station drawn anew for each level).
const engine::Renderer* BodyUnder(const engine::Object& item, const engine::Object& place) {
    for (const engine::Object* o = &place; o; o = o->parent()) {
        if (auto* body = BodyOf(*o))
            return body;
        for (auto& child : o->children())
            if (child.get() != &item && child->activeInHierarchy())
                if (auto* body = BodyOf(*child))
                    return body;
    }
    return nullptr;
}

// An item set down on a station (a tray place, a plate) is drawn with the body it stands on: at the
// body's sorting order and just in front of its ground y, so the counter never hides it and a figure
// in front of the station still covers it. An item put straight into a hand takes the order of the
// figure beside the hand, and the hand sorts it by the figure.
void SitOnSurface(engine::Object& item, const engine::Object& place) {
    const engine::Renderer* body = BodyUnder(item, place);
    if (!body)
        return;
    std::vector<engine::Renderer*> renderers;
    item.GetComponentsInChildren<engine::Renderer>(renderers, true);
    for (auto* r : renderers) {
        r->sortingOrder = body->sortingOrder;
        r->useSortPoint = true;
        r->sortPointY = body->SortY() - kOnSurface;
    }
}
} // namespace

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
    if (!food)
        return nullptr;
    SitOnSurface(food->GetObject(), parent);
    return &food->GetObject();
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

std::optional<glm::vec3> LevelFloorLinks::TargetIconPosition(float z) {
    const engine::Object* icon = TargetIcon();
    if (!icon)
        return std::nullopt;
    return glm::vec3(engine::ui::UiToWorld(*icon), z);
}

void LevelFloorLinks::ShakeTargetIcon() {
    if (engine::Object* icon = TargetIcon())
        if (auto* animator = icon->GetComponent<engine::Animator>())
            animator->Play("Shake", true);
}

void ConnectTargetIcon(std::function<engine::Object*()> find) {
    IconFinder() = std::move(find);
}

void FloorLinksConnector::Awake() {
    ConnectFloorLinks(&links_);
}

void FloorLinksConnector::OnDestroy() {
    if (&Links() == &links_)
        ConnectFloorLinks(nullptr);
}

} // namespace brellow

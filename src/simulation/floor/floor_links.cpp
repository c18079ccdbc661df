/*
 * Holds one program-wide pointer to the connected links; Links falls back to a neutral object, so
 * callers need no null check.
 */
#include "simulation/floor/floor_links.h"

#include "engine/core/engine.h"

namespace brellow {
namespace {
FloorLinks gNeutral;
FloorLinks* gConnected = nullptr;

void LeaveHolder(engine::Object& item) {
    // Detached first, so the holder is free whenever the destruction takes effect.
    item.SetParent(nullptr);
    engine::Engine::Get().Destroy(&item);
}
} // namespace

void FloorLinks::DisposeFood(engine::Object& food) {
    LeaveHolder(food);
}

void FloorLinks::DisposeProduct(engine::Object& product) {
    LeaveHolder(product);
}

FloorLinks& Links() {
    return gConnected ? *gConnected : gNeutral;
}

void ConnectFloorLinks(FloorLinks* links) {
    gConnected = links;
}

} // namespace brellow

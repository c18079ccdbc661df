#pragma once
// The catalogue of packs sold in the store, by store product id. Built in only; no remote value.
#include "foundation/tables/pack.h"
#include "foundation/util/registered_controller.h"

namespace brellow {

class IAPPackController : public RegisteredController<IAPPackController> {
    COMPONENT(IAPPackController, RegisteredController<IAPPackController>)
public:
    Packs packs;

    const Pack* GetPackById(std::string_view packId) const { return packs.GetPackById(packId); }

    // Reads the catalogue "iap_packs".
    static Packs ReadCatalogue();

protected:
    void Register() override { packs = ReadCatalogue(); }
};

// "" when every pack has an id and hands out only what CheckPacks allows, and none sold for money
// holds coins (a purchase doesn't credit them).
std::string CheckCatalogue(const Packs& packs);

} // namespace brellow

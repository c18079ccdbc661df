#pragma once
// What the purchase flow reaches outside itself; app/ fills it in. An empty seam does nothing: with
// no store every purchase button is inert, and without a tracker no purchase is tracked.
#include "platform/store.h"

#include <functional>
#include <string>

namespace brellow {

struct StoreServices {
    platform::Store* store = nullptr;
    // The tracking server's purchase record: product id, "iapstart" / "iapsuccess" / "iapfailed",
    // the failure reason's value, and the price text.
    std::function<void(const std::string& name, const std::string& value, int num, const std::string& numstr)>
        trackIAP;
    // The desktop store's sheet answers through this (a DesktopStore::Answer value).
    std::function<void(int answer)> answerSheet;
};
StoreServices& StoreLinks();
void ResetStoreServices();

} // namespace brellow

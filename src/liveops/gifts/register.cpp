/*
 * Enters the gift box popup and the gift code panel in the engine's type registry.
 */
#include "liveops/gifts/register.h"

#include "liveops/gifts/gift_code_panel.h"
#include "liveops/gifts/panel_full_gift_box.h"

namespace brellow {

void RegisterGiftsComponents(engine::TypeRegistry& types) {
    types.Add<PanelFullGiftBox>();
    types.Add<GiftCodePanel>();
}

} // namespace brellow

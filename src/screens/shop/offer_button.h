#pragma once
// The two looks of an offer button on the energy and free-gem panels. Its caption is its first child
// and its mark (gem or video) its second. Enabled: it takes taps, both are drawn fully opaque and its
// image has the normal look of its press feedback. Disabled: no taps, both at half opacity, and the
// locked look (the kit's grey button).
#include "engine/core/object.h"

namespace brellow {

inline constexpr float OFFER_DISABLED_ALPHA = 0.5f;

void EnableOfferButton(engine::Object* button);
void DisableOfferButton(engine::Object* button);
// Whether the button takes taps now.
bool OfferButtonEnabled(const engine::Object* button);

} // namespace brellow

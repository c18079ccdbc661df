/*
 * Adds the VIP clock, popup and badge types to the caller's registry.
 */
#include "monetization/vip/register.h"

#include "monetization/vip/vip_member.h"

namespace brellow {

void RegisterVipComponents(engine::TypeRegistry& types) {
    types.Add<VipMemberData>();
    types.Add<VipMember>();
    types.Add<VipIcon>();
}

} // namespace brellow

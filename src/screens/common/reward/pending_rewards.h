#pragma once
// Rewards the player has been given but not yet received: each is pending from the moment it is paid
// for or taken (when its panel is asked for), and granted exactly once: by the panel's collect, or,
// when the panel never gets that far, when it is destroyed (a change of scene), when it can no longer
// appear, or when the app quits.
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "foundation/tables/pack.h"

namespace brellow {

class PendingRewards {
public:
    // A new pending reward; returns its ticket.
    static int Add(Pack pack);
    static bool IsPending(int ticket);
    // The multiplier reached so far (2 after a watched doubling video).
    static void SetMultiplier(int ticket, int multiplier);
    // Grants the reward, once; false when it was no longer pending.
    static bool Grant(int ticket);
    static void GrantAll();
    static int Count();
};

// The one object, kept across scenes, that holds a panel's wait before it appears and grants what
// is pending when the app quits.
class PendingRewardsKeeper : public engine::Component {
    COMPONENT(PendingRewardsKeeper, engine::Component)
public:
    // The keeper, made on first use.
    static PendingRewardsKeeper& Get();
    void OnApplicationQuit() override;
};

} // namespace brellow

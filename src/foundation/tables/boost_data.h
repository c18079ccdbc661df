#pragma once
// The boosts: which exist and from which level each is available.
#include "foundation/tables/boost_type.h"
#include "foundation/util/registered_controller.h"

#include <string>
#include <vector>

namespace brellow {

struct BoostData {
    int id = 0;         // a BoostType value
    std::string unlock; // "H_L": from level L of hotel H
    std::string name;
    RECORD(BoostData, id, unlock, name)
};

struct BoostWrap {
    std::vector<BoostData> boosts;
    RECORD(BoostWrap, boosts)
};

// "" when the table holds each of the five boosts once with an unlock of the form H_L.
std::string CheckBoosts(const BoostWrap& table);

class BoostDataController : public RegisteredController<BoostDataController> {
    COMPONENT(BoostDataController, RegisteredController<BoostDataController>)
public:
    BoostWrap boosts;

    const std::vector<BoostData>& Boosts() const { return boosts.boosts; }
    const BoostData* GetBoostData(int boostType) const;
    // Whether the next level to play has reached the boost's unlock.
    bool IsBoostUnlocked(int boostType) const;
    std::vector<BoostData> UnlockedBoosts() const;
    // "Unlock at Level 5 of Paris." in the current language.
    std::string GetBoostUnlockMessage(int boostType) const;

    void LoadTable();

protected:
    void Register() override { LoadTable(); }
};

} // namespace brellow

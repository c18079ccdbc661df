#pragma once
// An easier floor for a player who keeps losing: one entry of help per loss streak, read once from
// the table "guarantee_pass_data" (remote value or built-in) when the controller registers.
#include "foundation/util/registered_controller.h"

#include <string>
#include <vector>

namespace brellow {

// One streak's help. A field at 0 leaves the floor as the level and the upgrades make it.
struct HelperData {
    int id = 0;                // the loss streak it serves; entry 4 also serves longer ones
    int speedMult = 0;         // percent onto the assistant's walking speed
    int maxQueue = 0;          // most guests waiting unchecked before spawning holds; 0: the level's
    int orderIntervalPlus = 0; // seconds onto the pause between order groups
    int workTimeMult = 0;      // percent off every station's work time
    int greenTimePlus = 0;     // seconds onto the green phase of every guest wait
    RECORD(HelperData, id, speedMult, maxQueue, orderIntervalPlus, workTimeMult, greenTimePlus)
};

struct PassHelper {
    std::vector<HelperData> passHelpers;
    RECORD(PassHelper, passHelpers)
};

// "" when the table has an entry for streaks 0 to 4 and no value that would break the floor (a
// negative number, or work cut by 100 percent or more).
std::string CheckPassHelpers(const PassHelper& table);

class PassHelperController : public RegisteredController<PassHelperController> {
    COMPONENT(PassHelperController, RegisteredController<PassHelperController>)
public:
    static constexpr const char* TABLE = "guarantee_pass_data";
    static constexpr int LONGEST_STREAK = 4; // the entry that also serves every longer streak

    PassHelper passHelpers;

    // The first entry, in table order, for the streak (entry 4 for 5 and beyond); nullptr for none.
    const HelperData* GetHelperData(int lostCount) const;

    // The help for the player's streak now, as every floor reader applies it: zeros when there is no
    // controller, no record yet, or no entry for the streak.
    static HelperData Current();

    void LoadTable();

protected:
    void Register() override { LoadTable(); }
};

} // namespace brellow

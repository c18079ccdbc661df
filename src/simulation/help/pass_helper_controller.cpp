/*
 * Reads the loss-streak help table through a check and hands out the entry for the player's
 * current streak. The check demands entries 0 to 4, on which the look-up relies to serve longer
 * streaks. Current() returns a copy, so its callers hold no pointer into the table.
 */
#include "simulation/help/pass_helper_controller.h"

#include "foundation/save/data_controller.h"
#include "foundation/tables/table_source.h"

#include <fmt/format.h>

namespace brellow {

namespace {
constexpr int kWholeWork = 100; // percent
}

std::string CheckPassHelpers(const PassHelper& table) {
    for (int streak = 0; streak <= PassHelperController::LONGEST_STREAK; ++streak) {
        bool found = false;
        // Duplicate ids pass this check; the look-up then takes the first.
        for (auto& h : table.passHelpers)
            found |= h.id == streak;
        if (!found)
            return fmt::format("no entry for a loss streak of {}", streak);
    }
    for (auto& h : table.passHelpers) {
        if (h.speedMult < 0 || h.maxQueue < 0 || h.orderIntervalPlus < 0 || h.workTimeMult < 0 ||
            h.greenTimePlus < 0)
            return fmt::format("entry {} has a negative value", h.id);
        // At 100 percent no work time would be left; 99 still passes.
        if (h.workTimeMult >= kWholeWork)
            return fmt::format("entry {} takes {} percent off the work", h.id, h.workTimeMult);
    }
    return {};
}

void PassHelperController::LoadTable() {
    passHelpers = {};
    ReadDesignTable<PassHelper>(TABLE, TABLE, passHelpers,
                                [](const PassHelper& t, const PassHelper*) { return CheckPassHelpers(t); });
}

const HelperData* PassHelperController::GetHelperData(int lostCount) const {
    // A streak of 7 takes entry 4, unless an entry with id 7 stands earlier in the table.
    for (auto& h : passHelpers.passHelpers)
        if (h.id == lostCount || (h.id == LONGEST_STREAK && lostCount > LONGEST_STREAK))
            return &h;
    return nullptr;
}

HelperData PassHelperController::Current() {
    auto* self = Instance();
    auto* data = DataController::Instance();
    if (!self || !data || !data->HasGameData())
        return {};
    const HelperData* h = self->GetHelperData(data->gameData().lostCount);
    return h ? *h : HelperData{};
}

} // namespace brellow

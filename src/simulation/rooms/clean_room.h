#pragma once
// The housekeeping cart: the station that hands out the cleaning item. The player taps the cart, the
// assistant walks there and takes one cleaning item into a free hand, then carries it to a dirty room,
// whose tap starts the cleaning. The cart's own upgrade level does not change the cart: it sets how
// long the rooms take to clean, since each room reads the work time of the cart's record.
#include "simulation/stations/pattern_machine.h"

namespace brellow {

class CleanRoom : public PatternMachine {
    COMPONENT(CleanRoom, PatternMachine)
public:
    int itemId = 0; // the item it hands out: the cleanItemId of the rooms it serves
    FIELDS(itemId)

    // The player's tap on the cart.
    void OnSelectRoom();
    OPERATIONS(OnSelectRoom)
    // The walk's check: the assistant has a free hand (the argument is not read).
    bool CanCharacterHoldItem(int id);
    // The hand-out, at once; with both hands full, the pattern's refusal.
    void Work() override;
    // The magic hat leaves the cart as it is.
    void CompleteWork() override {}
    // The cart plays from the level's start message to its end message, pauses included.
    void Handle(const Message& message) override;

protected:
    void TapHandler() override { OnSelectRoom(); }
    std::optional<Refusal> CheckJob() override;
};

} // namespace brellow

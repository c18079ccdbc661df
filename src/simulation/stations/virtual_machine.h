#pragma once
// The receipt table behind the front desk: a station with no work of its own. A tap sends the
// assistant to it; the work fires the table's event, which the scene binds to the desk's line taps,
// and lasts until no check-out runs, so the assistant stays at the table while a guest pays. The
// table's item level sets the desk's patience.
#include "engine/core/signal.h"
#include "simulation/stations/pattern_machine.h"

#include <vector>

namespace brellow {

class VirtualMachine : public PatternMachine {
    COMPONENT(VirtualMachine, PatternMachine)
public:
    static constexpr float AT_TABLE = 0.2f; // nearer than this the assistant needs no walk

    engine::Event workEvent; // fired as each work starts; its look per level is the pattern's levelLooks
    FIELDS(workEvent)

    VirtualMachine();

    void OnSelectReceiptTable();
    OPERATIONS(OnSelectReceiptTable)

    // Fires workEvent; done on the first later frame on which no check-out runs.
    void Work() override;
    void CompleteWork() override {}
    void InitMachine() override;
    // OnGameStart (play, and the upgrade pop) and OnGameEnd; an upgrade delivered meanwhile changes the
    // look.
    void Handle(const Message& message) override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    void TapHandler() override { OnSelectReceiptTable(); }
    std::optional<Refusal> CheckJob() override { return std::nullopt; }

private:
    engine::Routine WorkWhileCheckingOut();
    void ShowLevelLook();
    engine::RoutineId work_;
};

} // namespace brellow

/*
 * Holds rewards that are owed but not yet paid out, each under a ticket number. Add stores a pack,
 * SetMultiplier can change its factor until Grant pays it and removes the ticket, and
 * PendingRewardsKeeper grants what is left when the application quits. The entries live in the one
 * Ledger behind Book(), which empties at engine shutdown.
 */
#include "screens/common/reward/pending_rewards.h"

#include "engine/core/engine.h"
#include "screens/common/reward/reward_rules.h"

#include <algorithm>
#include <vector>

namespace brellow {
namespace {

struct Entry {
    int ticket;
    Pack pack;
    int multiplier = 1;
};

struct Ledger {
    std::vector<Entry> entries;
    int next = 1;
    bool hooked = false;
};

Ledger& Book() {
    static Ledger ledger;
    if (!ledger.hooked && engine::Engine::Exists()) {
        // Set before registering and cleared by the hook's fresh Ledger, so a later engine gets
        // its own hook and tickets start at 1 again.
        ledger.hooked = true;
        engine::Engine::Get().AtShutdown([] { Book() = Ledger{}; });
    }
    return ledger;
}

Entry* Find(int ticket) {
    auto& e = Book().entries;
    auto it = std::find_if(e.begin(), e.end(), [ticket](const Entry& x) { return x.ticket == ticket; });
    // Points into the vector, so it is good only until the next Add or Grant.
    return it == e.end() ? nullptr : &*it;
}

} // namespace

int PendingRewards::Add(Pack pack) {
    auto& book = Book();
    const int ticket = book.next++;
    book.entries.push_back({ticket, std::move(pack)});
    return ticket;
}

bool PendingRewards::IsPending(int ticket) {
    return Find(ticket) != nullptr;
}

void PendingRewards::SetMultiplier(int ticket, int multiplier) {
    if (Entry* e = Find(ticket))
        e->multiplier = multiplier;
}

bool PendingRewards::Grant(int ticket) {
    Entry* e = Find(ticket);
    if (!e)
        return false;
    // Taken out before GrantPack runs, so a repeated Grant of this ticket, even from inside that
    // call, finds nothing and pays nothing.
    Entry taken = std::move(*e);
    std::erase_if(Book().entries, [ticket](const Entry& x) { return x.ticket == ticket; });
    GrantPack(taken.pack, taken.multiplier);
    return true;
}

void PendingRewards::GrantAll() {
    // Grant erases the front entry, so the loop reads it afresh each time; packs added meanwhile
    // are granted too.
    while (!Book().entries.empty())
        Grant(Book().entries.front().ticket);
}

int PendingRewards::Count() {
    return static_cast<int>(Book().entries.size());
}

PendingRewardsKeeper& PendingRewardsKeeper::Get() {
    auto& engine = engine::Engine::Get();
    auto& scene = engine.persistentScene();
    if (auto* root = scene.FindRoot("PendingRewards"))
        if (auto* keeper = root->GetComponent<PendingRewardsKeeper>())
            return *keeper;
    return *scene.CreateRoot("PendingRewards")->AddComponent<PendingRewardsKeeper>();
}

void PendingRewardsKeeper::OnApplicationQuit() {
    PendingRewards::GrantAll();
}

} // namespace brellow

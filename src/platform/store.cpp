/*
 * Sells products and routes each outcome to its listeners. The base class holds the product list
 * and the listener tables; the desktop store decides the outcomes and keeps paid transactions in a
 * file. A purchase passes its checks, gets an answer from the sheet or the mode, and is resolved
 * in posted work, where a bought item is written to the file before it is reported. It stays there
 * until confirmed, and Initialize reads the file back and delivers what is left.
 */
#include "platform/store.h"

#include "engine/core/log.h"

#include <algorithm>
#include <chrono>
#include <fmt/format.h>
#include <optional>

namespace platform {
namespace {

// A pending-file field: no separators, no control characters.
bool PlainField(std::string_view s) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be -61 there, fall
    // below 0x20 and be refused as a control character.
    return !s.empty() && std::none_of(s.begin(), s.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
}

} // namespace

std::string_view PurchaseFailureName(PurchaseFailureReason reason) {
    switch (reason) {
    case PurchaseFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
    case PurchaseFailureReason::ExistingPurchasePending: return "ExistingPurchasePending";
    case PurchaseFailureReason::ProductUnavailable: return "ProductUnavailable";
    case PurchaseFailureReason::SignatureInvalid: return "SignatureInvalid";
    case PurchaseFailureReason::UserCancelled: return "UserCancelled";
    case PurchaseFailureReason::PaymentDeclined: return "PaymentDeclined";
    case PurchaseFailureReason::DuplicateTransaction: return "DuplicateTransaction";
    case PurchaseFailureReason::Unknown: break;
    }
    return "Unknown";
}

// --- routing

const StoreProduct* Store::FindProduct(std::string_view productId) const {
    // The pointer leads into products_, so it holds only until the next SetProducts.
    for (const auto& p : products_)
        if (p.id == productId)
            return &p;
    return nullptr;
}

void Store::SetProducts(std::vector<StoreProduct> products) {
    products_ = std::move(products);
}

// The pointer isn't owned and is later called without a check, so a button must be non-null and
// unregister before it is destroyed.
void Store::RegisterButton(const std::string& productId, PurchaseListener* button) {
    buttons_[productId] = button;
}

void Store::UnregisterButton(const std::string& productId, PurchaseListener* button) {
    // When button A and then B register for one product, A's late unregistering finds B in the map
    // and leaves it there.
    if (auto it = buttons_.find(productId); it != buttons_.end() && it->second == button)
        buttons_.erase(it);
}

void Store::AddCatchAll(PurchaseListener* listener) {
    if (std::find(catchAll_.begin(), catchAll_.end(), listener) == catchAll_.end())
        catchAll_.push_back(listener);
}

void Store::RemoveCatchAll(PurchaseListener* listener) {
    std::erase(catchAll_, listener);
}

// Returns a copy, so a listener may register or unregister while an outcome is handed out; the
// change counts from the next report.
std::vector<PurchaseListener*> Store::Receivers(const std::string& productId) const {
    if (auto it = buttons_.find(productId); it != buttons_.end())
        return {it->second};
    return catchAll_;
}

StoreProduct Store::ProductOrId(const std::string& productId) const {
    if (const auto* p = FindProduct(productId))
        return *p;
    StoreProduct bare;
    bare.id = productId;
    return bare;
}

// The product is a copy too, so it stays valid if a listener causes the product list to be
// replaced.
bool Store::ReportComplete(const StoreTransaction& transaction) {
    const auto receivers = Receivers(transaction.productId);
    const StoreProduct product = ProductOrId(transaction.productId);
    for (auto* r : receivers)
        r->OnStorePurchaseComplete(transaction, product);
    if (receivers.empty())
        engine::LogWarningF(
            "store: nobody takes transaction {} of {} now; it stays pending for the next start",
            transaction.transactionId, transaction.productId);
    return !receivers.empty();
}

bool Store::ReportFailed(const std::string& productId, PurchaseFailureReason reason) {
    const auto receivers = Receivers(productId);
    const StoreProduct product = ProductOrId(productId);
    for (auto* r : receivers)
        r->OnStorePurchaseFailed(product, reason);
    return !receivers.empty();
}

// --- the desktop's store

bool DesktopStore::ParseMode(std::string_view text, Mode& mode) {
    static const std::pair<std::string_view, Mode> kModes[] = {
        {"sheet", Mode::Sheet},           {"buy", Mode::AlwaysBuy},   {"cancel", Mode::AlwaysCancel},
        {"decline", Mode::AlwaysDecline}, {"fail", Mode::AlwaysFail}, {"stall", Mode::Stall}};
    for (auto& [name, m] : kModes)
        if (text == name) {
            mode = m;
            return true;
        }
    return false;
}

DesktopStore::DesktopStore(std::vector<Offer> offers, std::filesystem::path pendingFile,
                           std::function<void(std::function<void()>)> post, Mode mode)
    : offers_(std::move(offers)), file_(std::move(pendingFile)), post_(std::move(post)), mode_(mode) {
    // Seeding from the clock keeps a new run's ids apart from those still in the pending file, as
    // long as the clock has moved on. Resolve increments first: a seed of 255 gives "desk-100" as
    // the first id.
    counter_ = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

void DesktopStore::Initialize(const std::vector<std::string>& productIds) {
    std::vector<StoreProduct> products;
    for (const auto& id : productIds) {
        // An id with no offer is left out of the list, so a later Purchase of it is refused as
        // ProductUnavailable.
        auto offer = std::find_if(offers_.begin(), offers_.end(), [&](const Offer& o) { return o.id == id; });
        if (offer == offers_.end()) {
            engine::LogWarningF("store: no product \"{}\" is for sale", id);
            continue;
        }
        products.push_back({offer->id, offer->title, offer->description, offer->price});
    }
    SetProducts(std::move(products));
    ReadPending();
    // Posted, so listeners added right after Initialize still get the pending transactions. The
    // flag is set first, so a listener may start a purchase during the delivery. post_ is called
    // unchecked and must be set, and the store must outlive the work it posts.
    post_([this] {
        SetInitialized();
        DeliverPending();
    });
}

void DesktopStore::DeliverPending() {
    // A copy: a listener may confirm (and so remove) transactions while they are handed out.
    const auto pending = pending_;
    for (const auto& t : pending)
        ReportComplete(t);
}

void DesktopStore::Purchase(const std::string& productId) {
    // The first reason that applies wins: before initialization even an unknown product gives
    // PurchasingUnavailable. Only sheet mode fills waiting_, so the fixed modes never refuse a
    // purchase as already pending.
    auto refusal = [&]() -> std::optional<PurchaseFailureReason> {
        if (!IsInitialized())
            return PurchaseFailureReason::PurchasingUnavailable;
        if (!HasProduct(productId))
            return PurchaseFailureReason::ProductUnavailable;
        if (!waiting_.empty())
            return PurchaseFailureReason::ExistingPurchasePending;
        if (mode_ == Mode::Sheet && !showSheet)
            return PurchaseFailureReason::PurchasingUnavailable;
        return std::nullopt;
    }();
    if (refusal) {
        // The id is captured by value, because the caller's string may be gone when the posted
        // work runs.
        post_([this, productId, refused = *refusal] { ReportFailed(productId, refused); });
        return;
    }
    switch (mode_) {
    case Mode::Sheet:
        // Set before the sheet shows, since AnswerSheet ignores an answer while this is empty.
        // FindProduct can't return null here: the refusal checks have already found the product.
        waiting_ = productId;
        showSheet(*FindProduct(productId));
        return;
    case Mode::AlwaysBuy: post_([this, productId] { Resolve(productId, Answer::Buy); }); return;
    case Mode::AlwaysCancel: post_([this, productId] { Resolve(productId, Answer::Cancel); }); return;
    case Mode::AlwaysDecline: post_([this, productId] { Resolve(productId, Answer::Decline); }); return;
    case Mode::AlwaysFail: post_([this, productId] { Resolve(productId, Answer::Fail); }); return;
    case Mode::Stall: engine::LogInfoF("store: the purchase of {} is left unanswered", productId); return;
    }
}

void DesktopStore::AnswerSheet(Answer answer) {
    if (waiting_.empty())
        return;
    // Cleared before the outcome is posted, so a second answer to the same sheet does nothing and
    // a new purchase may start at once.
    std::string productId = std::exchange(waiting_, {});
    if (answer == Answer::LeaveUnanswered) {
        engine::LogInfoF("store: the purchase of {} is left unanswered", productId);
        return;
    }
    post_([this, productId, answer] { Resolve(productId, answer); });
}

void DesktopStore::Resolve(const std::string& productId, Answer answer) {
    switch (answer) {
    case Answer::Buy: {
        StoreTransaction t{fmt::format("desk-{:x}", ++counter_), productId};
        // Saved before it is reported, so a purchase the game hears of is already on disk if the
        // run ends before it is confirmed.
        pending_.push_back(t);
        if (auto written = WritePending(); !written) {
            // Not kept, so not paid: the player loses nothing.
            pending_.pop_back();
            engine::LogErrorF("store: the purchase of {} is refused: {}", productId, written.error());
            ReportFailed(productId, PurchaseFailureReason::Unknown);
            return;
        }
        // `t` is separate from the entry in pending_, so it stays valid when a listener confirms
        // the purchase inside this call and the entry is erased.
        ReportComplete(t);
        return;
    }
    case Answer::Cancel: ReportFailed(productId, PurchaseFailureReason::UserCancelled); return;
    case Answer::Decline: ReportFailed(productId, PurchaseFailureReason::PaymentDeclined); return;
    case Answer::Fail: ReportFailed(productId, PurchaseFailureReason::Unknown); return;
    case Answer::LeaveUnanswered: return;
    }
}

// An id that isn't pending, such as one confirmed before, returns without touching the file. After
// a failed write the transaction is gone from memory, so RestoreTransactions doesn't deliver it
// again in this run, and the next write that works drops it from the file too.
void DesktopStore::ConfirmPendingPurchase(const std::string& transactionId) {
    // Every copy: the store may have listed one transaction twice.
    if (std::erase_if(pending_,
                      [&](const StoreTransaction& t) { return t.transactionId == transactionId; }) == 0)
        return;
    if (auto written = WritePending(); !written) {
        // Still on disk, so delivered again at the next start, where the game sees it was granted.
        engine::LogWarningF("store: transaction {} stays pending: {}", transactionId, written.error());
    }
}

void DesktopStore::RestoreTransactions(std::function<void(bool)> done) {
    post_([this, done = std::move(done)] {
        // Delivers from memory without reading the file again, and before `done`, so the caller
        // has seen each transaction when `done` runs.
        DeliverPending();
        if (done)
            done(true);
    });
}

// One transaction a line: its id, a tab, the product id.
void DesktopStore::ReadPending() {
    pending_.clear();
    auto read = ReadFile(file_);
    if (!read) {
        if (!read.notFound())
            engine::LogErrorF("store: the pending purchases can't be read: {}", read.error());
        return;
    }
    bool damaged = false;
    // A view into `read`, which must stay alive for the whole loop.
    std::string_view text = *read;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline gives npos: the line is then all that is left, and the
        // empty view ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty())
            continue;
        const size_t tab = line.find('\t');
        // "desk-1f", a tab and "gems" split at position 7. A second tab lands in the product id
        // and fails PlainField as a control character, as does a carriage return at the line's
        // end.
        if (tab == std::string_view::npos || !PlainField(line.substr(0, tab)) ||
            !PlainField(line.substr(tab + 1))) {
            damaged = true;
            continue;
        }
        pending_.push_back({std::string(line.substr(0, tab)), std::string(line.substr(tab + 1))});
    }
    if (damaged) {
        // Keep the file as it was, and go on with the lines that read.
        (void)KeepAside(file_, "a line of the pending purchases doesn't read");
        // Rewriting drops the damaged lines, so the next start doesn't set the same file aside
        // again.
        if (auto written = WritePending(); !written)
            engine::LogErrorF("store: the pending purchases can't be rewritten: {}", written.error());
    }
}

Status DesktopStore::WritePending() const {
    std::string text;
    // With nothing pending this writes an empty file, which ReadPending takes as no transactions.
    for (const auto& t : pending_)
        text += t.transactionId + "\t" + t.productId + "\n";
    return WriteFileAtomic(file_, text);
}

} // namespace platform

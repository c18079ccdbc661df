#pragma once
// The store's purchase service: the products for sale with the store's own texts, purchases, and the
// transactions that were paid for but not yet confirmed by the game. A paid transaction stays pending
// until ConfirmPendingPurchase, and a pending one is delivered again at the next start.
//
// Each outcome goes to the active purchase button of its product, else to the catch-all listeners.
// With neither, the transaction simply stays pending. All reports arrive on the main thread, never from
// inside the call that caused them.
#include "platform/files.h"
#include "platform/result.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The store's reasons for a failed purchase; the values are the ones the game logs and tracks.
enum class PurchaseFailureReason {
    PurchasingUnavailable = 0,
    ExistingPurchasePending = 1,
    ProductUnavailable = 2,
    SignatureInvalid = 3,
    UserCancelled = 4,
    PaymentDeclined = 5,
    DuplicateTransaction = 6,
    Unknown = 7,
};
// "UserCancelled", ...; "Unknown" for a value outside the list.
std::string_view PurchaseFailureName(PurchaseFailureReason reason);

struct StoreProduct {
    std::string id;
    std::string localizedTitle;
    std::string localizedDescription;
    std::string localizedPriceString; // as the store formats it, currency sign included
};

struct StoreTransaction {
    std::string transactionId;
    std::string productId;
};

class PurchaseListener {
public:
    virtual ~PurchaseListener() = default;
    virtual void OnStorePurchaseComplete(const StoreTransaction& transaction,
                                         const StoreProduct& product) = 0;
    // `product` holds only the id when the store doesn't sell it.
    virtual void OnStorePurchaseFailed(const StoreProduct& product, PurchaseFailureReason reason) = 0;
};

class Store {
public:
    virtual ~Store() = default;

    // Asks the store for these products. Once it has answered, IsInitialized() holds and every pending
    // transaction is delivered.
    virtual void Initialize(const std::vector<std::string>& productIds) = 0;
    // Starts a purchase; its outcome is reported later.
    virtual void Purchase(const std::string& productId) = 0;
    // The game has granted and saved this transaction: it is finished and never delivered again.
    virtual void ConfirmPendingPurchase(const std::string& transactionId) = 0;
    // Asks the store to deliver earlier purchases again; `done` gets whether the store could.
    virtual void RestoreTransactions(std::function<void(bool)> done) = 0;

    bool IsInitialized() const { return initialized_; }
    // The product of this id, or nullptr.
    const StoreProduct* FindProduct(std::string_view productId) const;
    bool HasProduct(std::string_view productId) const { return FindProduct(productId) != nullptr; }

    // The button that takes this product's outcomes while it is active; the last one registered wins.
    void RegisterButton(const std::string& productId, PurchaseListener* button);
    // Only `button` itself is removed; a later registration stays.
    void UnregisterButton(const std::string& productId, PurchaseListener* button);
    // Listeners for outcomes with no active button, in the order added.
    void AddCatchAll(PurchaseListener* listener);
    void RemoveCatchAll(PurchaseListener* listener);

protected:
    void SetProducts(std::vector<StoreProduct> products);
    void SetInitialized() { initialized_ = true; }
    // Hands the outcome to the active button or the catch-all listeners; false when nobody took it.
    bool ReportComplete(const StoreTransaction& transaction);
    bool ReportFailed(const std::string& productId, PurchaseFailureReason reason);

private:
    std::vector<PurchaseListener*> Receivers(const std::string& productId) const;
    StoreProduct ProductOrId(const std::string& productId) const;

    std::vector<StoreProduct> products_;
    bool initialized_ = false;
    std::map<std::string, PurchaseListener*> buttons_;
    std::vector<PurchaseListener*> catchAll_;
};

// The desktop's store. Nothing is paid: the game shows a purchase sheet that says so, and the player
// answers it (or a mode set at start answers every purchase alike). Paid transactions are kept in a
// file of the player's folder, replaced whole at each change, until the game confirms them.
class DesktopStore final : public Store {
public:
    // What the sheet answers, or what every purchase gets in the modes without a sheet.
    enum class Answer { Buy, Cancel, Decline, Fail, LeaveUnanswered };
    enum class Mode { Sheet, AlwaysBuy, AlwaysCancel, AlwaysDecline, AlwaysFail, Stall };
    // "sheet", "buy", "cancel", "decline", "fail", "stall"; false for any other text.
    static bool ParseMode(std::string_view text, Mode& mode);

    struct Offer {
        std::string id, title, description, price;
    };

    // `post` runs work on the main thread after the current call (the engine's Post); `pendingFile`
    // holds the paid transactions.
    DesktopStore(std::vector<Offer> offers, std::filesystem::path pendingFile,
                 std::function<void(std::function<void()>)> post, Mode mode = Mode::Sheet);

    // Shows the sheet for a product (Mode::Sheet); the sheet answers through AnswerSheet.
    std::function<void(const StoreProduct&)> showSheet;

    void Initialize(const std::vector<std::string>& productIds) override;
    void Purchase(const std::string& productId) override;
    void ConfirmPendingPurchase(const std::string& transactionId) override;
    void RestoreTransactions(std::function<void(bool)> done) override;

    // The open sheet's answer; ignored when no purchase waits for one.
    void AnswerSheet(Answer answer);
    bool WaitingForAnswer() const { return !waiting_.empty(); }
    // The paid transactions not yet confirmed, oldest first.
    const std::vector<StoreTransaction>& Pending() const { return pending_; }

private:
    void Resolve(const std::string& productId, Answer answer);
    void ReadPending();
    Status WritePending() const;
    void DeliverPending();

    std::vector<Offer> offers_;
    std::filesystem::path file_;
    std::function<void(std::function<void()>)> post_;
    Mode mode_;
    std::string waiting_; // the product whose purchase waits for an answer
    std::vector<StoreTransaction> pending_;
    uint64_t counter_ = 0;
};

} // namespace platform

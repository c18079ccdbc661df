#pragma once
// The desktop's stand-ins for the social login and Sign in with Apple, over the local server's test
// accounts. A drawn sheet lists the accounts and says that this is a test sign-in with no real account;
// the one picked is signed in. The social login remembers the account's id in the preferences (never its
// token) and signs in afresh with it at the next start.
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "platform/apple_sign_in.h"
#include "platform/http.h"
#include "platform/preferences.h"
#include "platform/social_login.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct TestAccount {
    std::string id;
    std::string displayName;
    RECORD(TestAccount, id, displayName)
};

// Asks the player to pick an account; completes with its id, or none when the player cancels.
class AccountChooser {
public:
    virtual ~AccountChooser() = default;
    virtual engine::Future<std::optional<std::string>> Choose(std::string title,
                                                              std::vector<TestAccount> accounts) = 0;
};

// The drawn sheet: a copy of the template "account_sheet" in the active scene, gone once answered.
class AccountSheet : public engine::Component {
    COMPONENT(AccountSheet, engine::Component)
public:
    static constexpr const char* TEMPLATE = "account_sheet";
    engine::Ref<engine::ui::Label> titleText;
    engine::Ref<engine::Object> list;        // the rows' parent
    engine::Ref<engine::Object> rowTemplate; // one hidden row: a button with a child "Label"
    FIELDS(titleText, list, rowTemplate)

    void Open(std::string title, const std::vector<TestAccount>& accounts,
              engine::Completer<std::optional<std::string>> answer);
    void OnClickCancel();
    OPERATIONS(OnClickCancel)
    void OnDestroy() override;

private:
    void Answer(std::optional<std::string> id);
    std::optional<engine::Completer<std::optional<std::string>>> answer_;
};

std::unique_ptr<AccountChooser> OpenSheetChooser();

// The preferences key of the remembered social account.
inline constexpr const char* kSocialAccountKey = "social_account_id";

std::unique_ptr<SocialLogin> OpenDesktopSocialLogin(HttpClient& http, Preferences& preferences,
                                                    std::string serverUrl, AccountChooser& chooser);
std::unique_ptr<AppleSignIn> OpenDesktopAppleSignIn(HttpClient& http, std::string serverUrl,
                                                    AccountChooser& chooser);

} // namespace platform

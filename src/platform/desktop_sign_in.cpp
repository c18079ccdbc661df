#include "platform/desktop_sign_in.h"

#include "engine/core/engine.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/text/localization.h"
#include "engine/ui/selectable.h"

namespace platform {
namespace {

// Runs the services' waits: an object of its own, kept across scenes, made on first use.
class ServiceRunner : public engine::Component {
    COMPONENT(ServiceRunner, engine::Component)
};

ServiceRunner& Runner() {
    static engine::Ref<ServiceRunner> runner;
    if (auto* r = runner.Get())
        return *r;
    auto& e = engine::Engine::Get();
    engine::Scene* scene = e.activeScene();
    if (!scene)
        throw engine::ScriptError("the sign-in services start before any scene");
    engine::Object* object = scene->CreateRoot("DesktopSignIn");
    e.DontDestroyOnLoad(*object);
    auto* r = object->AddComponent<ServiceRunner>();
    runner = engine::Ref<ServiceRunner>(r);
    return *r;
}

HttpRequest Post(const std::string& url, const engine::Json& body) {
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = {{"Content-Type", "application/json"}};
    request.body = body.dump();
    return request;
}

HttpRequest Get(const std::string& url) {
    HttpRequest request;
    request.url = url;
    return request;
}

// A text field of a JSON reply; empty when the reply isn't an object holding it.
std::string Field(const std::string& body, const char* key) {
    const auto json = engine::Json::parse(body, nullptr, false);
    if (!json.is_object() || !json.contains(key) || !json[key].is_string())
        return {};
    return json[key].get<std::string>();
}

struct AccountList {
    std::vector<TestAccount> accounts;
    RECORD(AccountList, accounts)
};

engine::Async<std::optional<std::vector<TestAccount>>> FetchAccounts(HttpClient* http, std::string url) {
    const HttpResponse reply = co_await http->Send(Get(url + "/v1/social/accounts"));
    AccountList list;
    std::string error;
    if (!reply.ok() || !engine::ParseJson(reply.body, list, error) || list.accounts.empty()) {
        engine::LogWarningF("the test accounts can't be listed: {}", reply.ok() ? error : reply.error);
        co_return std::nullopt;
    }
    co_return list.accounts;
}

// --- the social login

class DesktopSocialLogin final : public SocialLogin {
public:
    DesktopSocialLogin(HttpClient& http, Preferences& prefs, std::string url, AccountChooser& chooser)
        : http_(http), prefs_(prefs), url_(std::move(url)), chooser_(chooser) {}

    void Init(std::function<void()> onInitialized, std::function<void(bool)> onVisibility) override {
        onVisibility_ = std::move(onVisibility);
        initialized_ = true;
        const std::string remembered = prefs_.GetString(kSocialAccountKey);
        if (remembered.empty()) {
            if (onInitialized)
                onInitialized();
            return;
        }
        Runner().StartAsync(SilentLogin(this, remembered, std::move(onInitialized)));
    }
    bool IsInitialized() const override { return initialized_; }
    void ActivateApp() override {}
    bool IsLoggedIn() const override { return !token_.empty(); }
    std::string AccessToken() const override { return token_; }
    std::string UserId() const override { return token_.empty() ? "" : accountId_; }
    engine::Future<SocialLoginResult> LogIn(std::vector<std::string>) override {
        engine::Completer<SocialLoginResult> done;
        Runner().StartAsync(Interactive(this, done));
        return done.GetFuture();
    }
    void LogOut() override {
        token_.clear();
        accountId_.clear();
        prefs_.DeleteKey(kSocialAccountKey);
    }

private:
    // Signs in as `account`; the error, or "" when it worked.
    static engine::Async<std::string> SignInAs(DesktopSocialLogin* self, std::string account) {
        const HttpResponse reply =
            co_await self->http_.Send(Post(self->url_ + "/v1/social/login", {{"account", account}}));
        if (!reply.ok())
            co_return reply.error;
        std::string token = Field(reply.body, "accessToken");
        if (token.empty())
            co_return "the sign-in reply can't be read";
        self->token_ = std::move(token);
        self->accountId_ = Field(reply.body, "accountId");
        if (self->accountId_.empty())
            self->accountId_ = account;
        co_return "";
    }
    static engine::Async<> SilentLogin(DesktopSocialLogin* self, std::string account,
                                       std::function<void()> onInitialized) {
        const std::string error = co_await SignInAs(self, account);
        if (!error.empty())
            engine::LogWarningF("the remembered test account could not sign in: {}", error);
        if (onInitialized)
            onInitialized();
    }
    static engine::Async<> Interactive(DesktopSocialLogin* self, engine::Completer<SocialLoginResult> done) {
        self->Shown(false);
        SocialLoginResult result;
        auto accounts = co_await FetchAccounts(&self->http_, self->url_);
        if (!accounts) {
            result.error = "the sign-in server can't be reached";
        } else {
            auto* words = engine::Localization::Current();
            auto picked = co_await self->chooser_.Choose(
                words ? words->Get("account_sheet_title", "Sign in") : std::string("Sign in"), *accounts);
            if (!picked) {
                result.cancelled = true;
            } else {
                result.error = co_await SignInAs(self, *picked);
                if (result.error.empty())
                    self->prefs_.SetString(kSocialAccountKey, *picked);
            }
        }
        self->Shown(true);
        done.Complete(result);
    }
    void Shown(bool shown) {
        if (onVisibility_)
            onVisibility_(shown);
    }

    HttpClient& http_;
    Preferences& prefs_;
    std::string url_;
    AccountChooser& chooser_;
    std::function<void(bool)> onVisibility_;
    bool initialized_ = false;
    std::string token_, accountId_;
};

// --- Sign in with Apple

class DesktopAppleSignIn final : public AppleSignIn {
public:
    DesktopAppleSignIn(HttpClient& http, std::string url, AccountChooser& chooser)
        : http_(http), url_(std::move(url)), chooser_(chooser) {}

    engine::Future<AppleCredentialStateResult> GetCredentialState(std::string appleUserId) override {
        engine::Completer<AppleCredentialStateResult> done;
        Runner().StartAsync(State(this, std::move(appleUserId), done));
        return done.GetFuture();
    }
    engine::Future<AppleLoginResult> LogIn(std::string nonceDigest) override {
        engine::Completer<AppleLoginResult> done;
        Runner().StartAsync(Interactive(this, std::move(nonceDigest), done));
        return done.GetFuture();
    }
    // The desktop remembers no Apple login outside the sheet.
    engine::Future<AppleLoginResult> QuickLogIn(std::string) override {
        engine::Completer<AppleLoginResult> done;
        done.Complete(AppleLoginResult{
            std::nullopt, AppleError{AppleAuthorizationError::NotHandled, "nothing is remembered"}});
        return done.GetFuture();
    }

private:
    static engine::Async<> State(DesktopAppleSignIn* self, std::string userId,
                                 engine::Completer<AppleCredentialStateResult> done) {
        const HttpResponse reply =
            co_await self->http_.Send(Post(self->url_ + "/v1/apple/state", {{"userId", userId}}));
        AppleCredentialStateResult result;
        const std::string state = reply.ok() ? Field(reply.body, "state") : "";
        AppleCredentialState value{};
        if (!state.empty() && engine::EnumFromName(state, value))
            result.state = value;
        else
            result.error = AppleError{AppleAuthorizationError::Failed,
                                      reply.ok() ? "the state reply can't be read" : reply.error};
        done.Complete(result);
    }
    static engine::Async<> Interactive(DesktopAppleSignIn* self, std::string digest,
                                       engine::Completer<AppleLoginResult> done) {
        AppleLoginResult result;
        auto accounts = co_await FetchAccounts(&self->http_, self->url_);
        if (!accounts) {
            result.error = AppleError{AppleAuthorizationError::Failed, "the sign-in server can't be reached"};
        } else if (auto picked = co_await self->chooser_.Choose("Sign in with Apple", *accounts); !picked) {
            result.error = AppleError{AppleAuthorizationError::Canceled, "the sign-in was cancelled"};
        } else {
            const HttpResponse reply = co_await self->http_.Send(
                Post(self->url_ + "/v1/apple/login", {{"account", *picked}, {"nonce", digest}}));
            AppleIdCredential credential{Field(reply.body, "userId"), Field(reply.body, "identityToken"),
                                         Field(reply.body, "authorizationCode")};
            if (!reply.ok())
                result.error = AppleError{AppleAuthorizationError::Failed, reply.error};
            else if (credential.userId.empty() || credential.identityToken.empty())
                result.error =
                    AppleError{AppleAuthorizationError::InvalidResponse, "the reply can't be read"};
            else
                result.credential = std::move(credential);
        }
        done.Complete(result);
    }

    HttpClient& http_;
    std::string url_;
    AccountChooser& chooser_;
};

class SheetChooser final : public AccountChooser {
public:
    engine::Future<std::optional<std::string>> Choose(std::string title,
                                                      std::vector<TestAccount> accounts) override {
        engine::Completer<std::optional<std::string>> answer;
        auto& e = engine::Engine::Get();
        const engine::Object* templ = nullptr;
        for (const auto& root : e.templates().roots())
            if (root->GetComponent<AccountSheet>())
                templ = root.get();
        engine::Object* copy =
            templ ? e.Instantiate(*templ, nullptr, [](engine::Object& o) { o.SetActive(true); }) : nullptr;
        auto* sheet = copy ? copy->GetComponent<AccountSheet>() : nullptr;
        if (!sheet) {
            engine::LogErrorF("there is no sign-in sheet template \"{}\"", AccountSheet::TEMPLATE);
            answer.Complete(std::nullopt);
            return answer.GetFuture();
        }
        sheet->Open(std::move(title), accounts, answer);
        return answer.GetFuture();
    }
};

} // namespace

void AccountSheet::Open(std::string title, const std::vector<TestAccount>& accounts,
                        engine::Completer<std::optional<std::string>> answer) {
    answer_ = std::move(answer);
    if (auto* t = titleText.Get())
        t->SetText(std::move(title));
    auto* row = rowTemplate.Get();
    auto* parent = list.Get();
    if (!row || !parent)
        return;
    row->SetActive(false);
    auto& e = engine::Engine::Get();
    for (const auto& account : accounts) {
        engine::Object* copy = e.Instantiate(*row, parent, [&](engine::Object& o) {
            o.name = account.displayName.empty() ? account.id : account.displayName;
            o.SetActive(true);
        });
        if (!copy)
            continue;
        if (auto* label = copy->Child("Label"))
            if (auto* text = label->GetComponent<engine::ui::Label>())
                text->SetText(copy->name);
        if (auto* button = copy->GetComponent<engine::ui::Button>()) {
            engine::Ref<AccountSheet> self(this);
            button->onClick.AddListener([self, id = account.id] {
                if (auto* s = self.Get())
                    s->Answer(id);
            });
        }
    }
}

void AccountSheet::OnClickCancel() {
    Answer(std::nullopt);
}

void AccountSheet::Answer(std::optional<std::string> id) {
    if (!answer_)
        return;
    auto answer = std::move(*answer_);
    answer_.reset();
    answer.Complete(std::move(id));
    engine::Engine::Get().Destroy(&GetObject());
}

void AccountSheet::OnDestroy() {
    if (answer_) {
        answer_->Complete(std::nullopt);
        answer_.reset();
    }
}

std::unique_ptr<AccountChooser> OpenSheetChooser() {
    return std::make_unique<SheetChooser>();
}

std::unique_ptr<SocialLogin> OpenDesktopSocialLogin(HttpClient& http, Preferences& preferences,
                                                    std::string serverUrl, AccountChooser& chooser) {
    return std::make_unique<DesktopSocialLogin>(http, preferences, std::move(serverUrl), chooser);
}

std::unique_ptr<AppleSignIn> OpenDesktopAppleSignIn(HttpClient& http, std::string serverUrl,
                                                    AccountChooser& chooser) {
    return std::make_unique<DesktopAppleSignIn>(http, std::move(serverUrl), chooser);
}

} // namespace platform

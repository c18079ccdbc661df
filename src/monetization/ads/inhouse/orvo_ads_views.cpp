#include "monetization/ads/inhouse/orvo_ads_views.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "foundation/tables/level_data_controller.h"
#include "monetization/ads/inhouse/inhouse_services.h"
#include "monetization/ads/inhouse/orvo_ads_controller.h"
#include "services/backend/firebase_service_controller.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace brellow {
namespace {

void SetShown(engine::Ref<engine::Object>& ref, bool shown) {
    if (auto* object = ref.Get())
        object->SetActive(shown);
}

template <class T>
void SetShown(engine::Ref<T>& ref, bool shown) {
    if (auto* component = ref.Get())
        component->GetObject().SetActive(shown);
}

void ReportReturn(bool& shouldUpdate, const AdsElement& element) {
    if (!shouldUpdate)
        return;
    shouldUpdate = false;
    if (auto* controller = OrvoAdsController::Instance())
        controller->UpdateAdsCampaign(element.id, 2, element.Kind());
}

template <class T>
T* SpawnCopy(const engine::Object& prefab) {
    engine::Object* copy = engine::Engine::Get().Instantiate(prefab, nullptr);
    T* ad = copy ? copy->GetComponent<T>() : nullptr;
    if (!ad) {
        engine::LogErrorF("the ad template \"{}\" has no {}", prefab.name, T::StaticType().name);
        if (copy)
            engine::Engine::Get().Destroy(copy);
    }
    return ad;
}

} // namespace

// --- pictures

void CreativeImage::SetImage(const engine::Image& image) {
    auto* device = engine::Engine::Get().device();
    if (!device || image.width <= 0 || image.height <= 0)
        return;
    if (texture_ && image.width == width_ && image.height == height_) {
        device->UpdateTexture(texture_, 0, 0, image);
        return;
    }
    Release();
    texture_ = device->CreateTexture(image, true);
    width_ = image.width;
    height_ = image.height;
}

void CreativeImage::Release() {
    if (texture_)
        if (auto* device = engine::Engine::Get().device())
            device->DestroyTexture(texture_);
    texture_ = {};
    width_ = height_ = 0;
}

void CreativeImage::OnDestroy() {
    Release();
}

void CreativeImage::Draw(engine::ui::UiDrawContext& ctx) {
    if (!texture_)
        return;
    engine::ui::UiRect r = ctx.rect;
    if (preserveAspect && width_ > 0 && height_ > 0) {
        const glm::vec2 box = r.Size();
        const float scale = std::min(box.x / width_, box.y / height_);
        const glm::vec2 size{width_ * scale, height_ * scale};
        const glm::vec2 centre = r.Center();
        r.min = centre - size * 0.5f;
        r.max = centre + size * 0.5f;
    }
    auto toScreen = [&](float x, float y) { return glm::vec2(ctx.toScreen * glm::vec3(x, y, 1)); };
    // The node's units have y up: its top edge is at max.y.
    const glm::vec2 corners[4] = {toScreen(r.min.x, r.max.y), toScreen(r.max.x, r.max.y),
                                  toScreen(r.max.x, r.min.y), toScreen(r.min.x, r.min.y)};
    engine::Color c = color * tint_;
    c.a = std::clamp(c.a * ctx.alpha, 0.0f, 1.0f);
    if (c.a <= 0)
        return;
    ctx.list.SetTexture(texture_);
    ctx.list.SetBlend(engine::BlendMode::Alpha);
    ctx.list.AddQuad(corners, glm::vec4(0, 0, 1, 1), c.ToRGBA8());
}

void CreativeVideo::Play(std::unique_ptr<platform::VideoPlayer> player, std::filesystem::path source) {
    player_ = std::move(player);
    source_ = std::move(source);
    played_ = 0;
    if (player_)
        SetImage(player_->Frame());
}

void CreativeVideo::Update() {
    if (!player_)
        return;
    const double step = engine::GameTime().unscaledDeltaTime;
    played_ += step;
    if (!player_->Advance(step)) {
        // A short clip plays again from the start; one that can't be opened again keeps its last frame.
        auto again = platform::OpenVideo(source_);
        if (!again) {
            engine::LogWarningF("the video {} stopped: {}", source_.string(), again.error());
            SetImage(player_->Frame());
            player_.reset();
            return;
        }
        player_ = std::move(*again);
    }
    SetImage(player_->Frame());
}

// --- the interstitial

OrvoInterstitialAds* OrvoInterstitialAds::Spawn(const engine::Object& prefab, const AdsElement& element,
                                                const engine::Image& picture) {
    auto* ad = SpawnCopy<OrvoInterstitialAds>(prefab);
    if (ad)
        ad->Init(element, picture);
    return ad;
}

void OrvoInterstitialAds::Init(const AdsElement& element, const engine::Image& picture) {
    adsData = element;
    if (auto* image = adsImage.Get()) {
        image->SetImage(picture);
        image->GetObject().SetActive(image->HasImage());
    }
    StartRoutine(CountDown());
}

engine::Routine OrvoInterstitialAds::CountDown() {
    eslapseTime = 0;
    SetShown(closeBtn, false);
    SetShown(countDownCircle, true);
    while (eslapseTime < waitTime) {
        if (auto* text = countDownText.Get())
            text->SetText(std::to_string(static_cast<int>(std::floor(waitTime - eslapseTime))));
        if (auto* circle = countDownCircle.Get())
            circle->SetFillAmount(1 - eslapseTime / waitTime);
        co_await engine::RealSeconds(1);
        eslapseTime += 1;
    }
    SetShown(countDownCircle, false);
    SetShown(closeBtn, true);
}

void OrvoInterstitialAds::OnClickAds() {
    shouldUpdateAdsStatus = true;
    if (auto* controller = OrvoAdsController::Instance())
        controller->OnClickAd("interstitial");
}

void OrvoInterstitialAds::OnClickClose() {
    engine::Engine::Get().Destroy(&GetObject());
}

void OrvoInterstitialAds::OnApplicationPause(bool paused) {
    if (!paused)
        ReportReturn(shouldUpdateAdsStatus, adsData);
}

// --- the rewarded video

OrvoVideoAds* OrvoVideoAds::Spawn(const engine::Object& prefab, const AdsElement& element,
                                  std::unique_ptr<platform::VideoPlayer> video,
                                  IAdsInterface::Callback onCloseAndReward, IAdsInterface::Callback onClose) {
    auto* ad = SpawnCopy<OrvoVideoAds>(prefab);
    if (ad)
        ad->Init(element, std::move(video), std::move(onCloseAndReward), std::move(onClose));
    else if (onClose)
        onClose();
    return ad;
}

void OrvoVideoAds::Init(const AdsElement& element, std::unique_ptr<platform::VideoPlayer> video,
                        IAdsInterface::Callback reward, IAdsInterface::Callback closed) {
    adsData = element;
    onCloseAndReward = std::move(reward);
    onClose = std::move(closed);
    if (auto* player = videoPlayer.Get())
        player->Play(std::move(video), element.GetAdsPath());
    StartRoutine(CountDown());
}

engine::Routine OrvoVideoAds::CountDown() {
    eslapseTime = 0;
    waitTime = WAIT_TIME;
    SetShown(closeBtn, false);
    while (eslapseTime < waitTime) {
        if (auto* text = countDownText.Get())
            text->SetText(fmt::format("{}", waitTime - eslapseTime));
        if (auto* circle = countDownCircle.Get())
            circle->SetFillAmount(1 - eslapseTime / waitTime);
        co_await engine::RealSeconds(1);
        eslapseTime += 1;
    }
    SetShown(countDownCircle, false);
    SetShown(closeBtn, true);
    SetShown(installBtn, true);
}

void OrvoVideoAds::OnClickClose() {
    if (closed_)
        return;
    closed_ = true;
    // Only a video watched to the end of its countdown earns the reward.
    if (eslapseTime > waitTime - 1 && onCloseAndReward)
        onCloseAndReward();
    if (onClose)
        onClose();
    engine::Engine::Get().Destroy(&GetObject());
}

void OrvoVideoAds::OnClickAds() {
    shouldUpdateAdsStatus = true;
    if (auto* controller = OrvoAdsController::Instance())
        controller->OnClickAd("reward");
}

void OrvoVideoAds::OnApplicationPause(bool paused) {
    if (!paused)
        ReportReturn(shouldUpdateAdsStatus, adsData);
}

// --- the lobby icon

bool OrvoAdsIcon::IsUnlocked(const std::string& rule, int hotel, int level) {
    int needHotel = 1, needLevel = 10;
    const auto cut = rule.find('_');
    if (cut != std::string::npos) {
        try {
            size_t a = 0, b = 0;
            const int h = std::stoi(rule.substr(0, cut), &a);
            const int l = std::stoi(rule.substr(cut + 1), &b);
            if (a == cut && b == rule.size() - cut - 1) {
                needHotel = h;
                needLevel = l;
            }
        } catch (const std::exception&) {
        }
    }
    return hotel > needHotel || (hotel == needHotel && level >= needLevel);
}

void OrvoAdsIcon::Hide() {
    SetShown(icon, false);
}

void OrvoAdsIcon::OnEnable() {
    auto* controller = OrvoAdsController::Instance();
    std::vector<AdsElement> candidates;
    if (controller)
        candidates = controller->GetAdsElementWithType(creative::ICON);
    if (candidates.empty() || !OrvoAdsController::IsReachable())
        return Hide();
    const int i = engine::Engine::Get().random().Range(0, static_cast<int>(candidates.size()));
    adsData = candidates[i];
    auto* backend = FirebaseServiceController::Instance();
    const std::string rule = backend ? backend->GetAdsInhouseUnlockData() : std::string("1_10");
    auto* levels = LevelDataController::Instance();
    const LevelData* latest = levels ? levels->GetLatestLevel() : nullptr;
    if (!latest || !IsUnlocked(rule, latest->chapter, latest->id))
        return Hide();
    auto picture = platform::DecodeImageFile(adsData.GetAdsPath());
    if (!picture) {
        engine::LogWarningF("skipping the lobby icon \"{}\": {}", adsData.name, picture.error());
        return Hide();
    }
    if (auto* image = adsImage.Get())
        image->SetImage(*picture);
    SetShown(icon, true);
    controller->UpdateAdsCampaign(adsData.id, 1, adsData.Kind());
    controller->LogCrossPromoteImpression("icon", adsData.pknId);
}

void OrvoAdsIcon::OnClickAds() {
    shouldUpdateAdsStatus = true;
    if (auto* controller = OrvoAdsController::Instance())
        controller->OpenStore("icon", adsData.pknId);
}

void OrvoAdsIcon::OnApplicationPause(bool paused) {
    if (!paused)
        ReportReturn(shouldUpdateAdsStatus, adsData);
}

// --- store links

void WorkaroundAdIOS::Awake() {
    if (!GetObject().parent())
        engine::Engine::Get().DontDestroyOnLoad(GetObject());
}

bool WorkaroundAdIOS::OpenStoreLink(const std::string& link) {
    if (!IsWebOrStoreLink(link)) {
        engine::LogWarningF("not opening \"{}\": only web and store links open", link.substr(0, 200));
        return false;
    }
    auto& open = Inhouse().openUrl;
    return open && open(link);
}

void WorkaroundAdIOS::onOpenStoreLinkGenerated(const std::string& link) {
    OpenStoreLink(link);
}

void WorkaroundAdIOS::onInviteLinkGenerated(const std::string& link) {
    engine::LogInfo("onInviteLinkGenerated: " + link);
}

void WorkaroundAdIOS::onInviteLinkGeneratedFailure(const std::string& error) {
    engine::LogInfo("onInviteLinkGeneratedFailure: " + error);
}

} // namespace brellow

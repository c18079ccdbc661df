/*
 * Decides what the timed events show and hand out, as plain functions of a record and the numbers
 * passed in; nothing here keeps state or reads a clock. A record's progress counts wins, its
 * milestone the stars reached, and its rewardProgress lists the stars already collected. Most
 * decisions compare the last two. Stars are numbered from 1, while the panel's stars and boxes are
 * indexed from 0.
 */
#include "liveops/events/event_rules.h"

#include "foundation/util/utils.h"

#include <algorithm>
#include <fmt/format.h>

namespace brellow::events {

EventLists SplitEvents(const std::vector<EventProgress>& records, double now) {
    // These point into `records`, which stays unchanged for the whole call; only ids leave the
    // function.
    std::vector<const EventProgress*> active, outdated;
    for (const auto& e : records) {
        if (e.isDone)
            continue;
        (HasTimeLeft(e, now) ? active : outdated).push_back(&e);
    }
    auto byStart = [](const EventProgress* a, const EventProgress* b) {
        return a->firstSpawn < b->firstSpawn;
    };
    // Stable, so events that started at the same moment keep the order of the records.
    std::stable_sort(active.begin(), active.end(), byStart);
    std::stable_sort(outdated.begin(), outdated.end(), byStart);
    EventLists lists;
    for (auto* e : active)
        lists.active.push_back(e->id);
    for (auto* e : outdated)
        lists.outdated.push_back(e->id);
    return lists;
}

int StarsCounted(int milestone, int maxStars) {
    // The inner max keeps the upper bound from falling below 0, which std::clamp doesn't allow.
    return std::clamp(milestone, 0, std::max(0, maxStars));
}

bool IsCollected(const EventProgress& e, int star) {
    return std::find(e.rewardProgress.begin(), e.rewardProgress.end(), star) != e.rewardProgress.end();
}

bool StarWaits(const EventProgress& e) {
    // Zero is a multiple of anything, so an event without wins has to be excluded first.
    return e.progress > 0 && e.progress % WINS_PER_STAR == 0 &&
           static_cast<int>(e.rewardProgress.size()) < e.milestone && !e.isDone;
}

bool ShouldOpenPanel(const EventProgress& e, int lastOpenedDay, int today) {
    return lastOpenedDay != today || StarWaits(e);
}

// Returns a star's number, or 0 for nothing. Only the star at the milestone is looked at: with
// milestone 3 the answer is 3 or 0, whatever the state of stars 1 and 2.
int RewardToHandOut(const EventProgress& e, int maxStars) {
    if (e.progress % WINS_PER_STAR != 0 || e.milestone <= 0 || e.isDone)
        return 0;
    const int star = StarsCounted(e.milestone, maxStars);
    return star > 0 && !IsCollected(e, star) ? star : 0;
}

bool AllRewardsCollected(const EventProgress& e, int maxStars) {
    for (int star = 1; star <= maxStars; ++star)
        if (!IsCollected(e, star))
            return false;
    return true;
}

bool IsWinningEnd(int milestone, int maxStars) {
    // A milestone past the maximum still counts as a winning end, because it is capped before the
    // comparison.
    return StarsCounted(milestone, maxStars) == maxStars;
}

float PanelBarFill(int progress) {
    // The full bar is given as exactly 1 instead of relying on the steps to add up to it.
    return progress >= WINS_PER_STAR * MAX_STARS ? 1.0f : std::max(0, progress) * BAR_STEP;
}

float ConfirmBarFill(int progress) {
    return std::clamp(static_cast<float>(progress) / (WINS_PER_STAR * MAX_STARS), 0.0f, 1.0f);
}

bool PanelStarLit(const EventProgress& e, int i) {
    // Star i needs both to have been reached and i + 1 collected rewards: the second star (i = 1)
    // needs milestone 2 and two entries.
    return e.milestone >= i + 1 && i < static_cast<int>(e.rewardProgress.size());
}

bool RewardBoxShown(const EventProgress& e, int k) {
    // Box k holds the reward of star k + 1.
    return !IsCollected(e, k + 1);
}

bool RewardBoxGlows(const EventProgress& e, int k) {
    return k < e.milestone && !IsCollected(e, k + 1);
}

std::string PanelCountdownText(double left, const std::string& ended) {
    if (left <= 0)
        return ended;
    const float s = static_cast<float>(left);
    // The limits are strict: 90000 seconds take the day form, but exactly 86400 still take the
    // hour form.
    if (left / 86400 > 1)
        return fmt::format("{}d {:02}h", Utils::GetDays(s), Utils::GetHoursInDay(s));
    if (left / 3600 > 1)
        return fmt::format("{}h {:02}m", Utils::GetHours(s), Utils::GetMinutes(s));
    return fmt::format("{:02}m", Utils::GetMinutes(s));
}

std::string LobbyCountdownText(double left) {
    // Unlike the panel's text there is no "ended" wording; time that has run out counts as zero.
    // Under an hour this form shows seconds.
    const float s = static_cast<float>(std::max(0.0, left));
    if (left > 86400)
        return fmt::format("{}d{:02}h", Utils::GetDays(s), Utils::GetHoursInDay(s));
    if (left > 3600)
        return fmt::format("{}h{:02}m", Utils::GetHours(s), Utils::GetMinutes(s));
    return fmt::format("{}:{:02}", Utils::GetMinutes(s), Utils::GetSeconds(s));
}

ButtonView ReputationButton(const EventProgress* record, bool propInFlight, int maxStars) {
    ButtonView view;
    if (!record)
        return view;
    // A win whose prop is still flying is held back, so the number rises when the prop lands. With
    // no earlier win this gives -1 and the button stays hidden.
    const int p = record->progress - (propInFlight ? 1 : 0);
    if (p < 0 || p >= WINS_PER_STAR * maxStars)
        return view;
    // Number and goal both run from the event's start, not from the last star: at milestone 1 the
    // goal is twice WINS_PER_STAR.
    const int goal =
        std::clamp(WINS_PER_STAR * record->milestone + WINS_PER_STAR, 0, WINS_PER_STAR * maxStars);
    const int fillGoal = WINS_PER_STAR * std::clamp(record->milestone + 1, 0, maxStars);
    view.shown = true;
    view.number = fmt::format("{}/{}", p, goal);
    view.fill = fillGoal > 0 ? static_cast<float>(p) / fillGoal : 0;
    // The milestone doubles as the index of the next reward, held at the last sprite.
    view.rewardSprite = std::clamp(record->milestone, 0, maxStars - 1);
    return view;
}

ButtonView ReputationNotiButton(int levelsUntilUnlock, bool propInFlight, int openHotel) {
    ButtonView view;
    // The sum stays in range however large the "no unlock" number is.
    const long long n = NOTICE_LEAD - static_cast<long long>(levelsUntilUnlock) - (propInFlight ? 1 : 0);
    if (n < 0 || n > NOTICE_LEAD - 1 || openHotel == 1)
        return view;
    view.shown = true;
    view.number = fmt::format("{}/{}", n, NOTICE_LEAD);
    view.fill = static_cast<float>(n) / NOTICE_LEAD;
    return view;
}

bool LikePropFlies(const EventProgress* record, bool hasTime, int levelsUntilUnlock, int maxStars) {
    // The limit is inclusive, so the win that completes the last star still sends its prop.
    if (record)
        return record->progress <= WINS_PER_STAR * maxStars && hasTime && !record->isDone;
    // Without a record the prop belongs to the notice, and the time left plays no part.
    return levelsUntilUnlock >= 1 && levelsUntilUnlock <= NOTICE_LEAD - 1;
}

bool MapBadgeShown(const MapBadgeInput& in) {
    // The map itself opens at level 13 of the first hotel.
    if (in.currentHotel == 1 && in.currentLevel < 13)
        return false;
    for (int h = 1; h <= in.hotels; ++h) {
        // The open hotel's own event doesn't raise the badge, though its bonus below can. A
        // callback that isn't set counts as "no".
        if (h != in.openHotel && in.eventInProgress && in.eventInProgress(h))
            return true;
        if (in.bonusDue && in.bonusDue(h) && in.hotelReady && in.hotelReady(h))
            return true;
    }
    return false;
}

int LevelsUntilUnlock(const std::vector<UnlockLevel>& table, int hotel, int levelsDone) {
    for (const auto& entry : table)
        if (entry.hotelId == hotel)
            return entry.level - levelsDone - 1;
    return NO_UNLOCK;
}

} // namespace brellow::events

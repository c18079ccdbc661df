#pragma once
// One level of the hotel, from the play button to the win or lose screen: the level's tallies, the
// target screen, the clock and the guest spawner, the per-frame test of time, guests and conditions,
// the violation and second-chance protocol, and the result, recorded in the player's progress.
//
// The tallies are plain fields that the screens read. Guests, rooms, stations and the assistant add
// to them through Count(), which takes the ticket of the level a wait or a job began in: once that
// level has ended, or another has begun, the write changes nothing.
#include "engine/core/single_instance.h"
#include "engine/ui/state_machine.h"
#include "foundation/bus/message.h"
#include "foundation/tables/level_data.h"

#include <cstdint>
#include <string>

namespace brellow {

class IGuestSpawner;

// Which level a wait or a job belongs to. Empty between levels.
struct LevelTicket {
    uint64_t serial = 0;
    explicit operator bool() const { return serial != 0; }
    bool operator==(const LevelTicket&) const = default;
};

class GameController : public engine::SingleInstance<GameController>, public IMessageHandle {
    COMPONENT(GameController, engine::SingleInstance<GameController>)
public:
    static constexpr int MAX_RETRY = 6;               // the sixth miss ends the level whatever is chosen
    static constexpr double TARGET_DELAY = 1.5;       // game seconds from the play button to the target
    static constexpr float ZOOM_IN_DELAY = 0.5f;      // real seconds before the camera closes in
    static constexpr double VIOLATION_TIME = 3;       // real seconds the violation screen shows
    static constexpr double SECOND_CHANCE_POLL = 0.1; // real seconds between looks at the second chance
    static constexpr double RESULT_DELAY = 2;         // game seconds from the end to the result screen
    static constexpr float TIME_OUT_WARNING = 2;      // seconds left when the time-out sound plays
    static constexpr const char* LEVEL_START_EVENT = "level_start";
    static constexpr const char* LEVEL_END_EVENT = "level_end";

    std::string timeOutClip;       // once per play run, under 2 s left
    std::string objectiveGainClip; // once per play run, when the objective is reached
    std::string endGameClip;       // a won level
    // "TargetState", "LobbyState", "WinState", "LoseState"
    engine::Ref<engine::ui::StateMachine> mainStateMachine;
    // "ViolateState", "SecondChanceState", "AdsSecondChanceState"; state 0 is no popup
    engine::Ref<engine::ui::StateMachine> subStateMachine;
    FIELDS(timeOutClip, objectiveGainClip, endGameClip, mainStateMachine, subStateMachine)

    // --- the level's tallies
    int servedGain = 0;    // guests who took the very room they asked for
    int likeGain = 0;      // waits that ended while the guest still liked it
    int happyGain = 0;     // guests who paid at check-out still happy
    int guestOut = 0;      // guests lost before check-in or in the check-out line
    int throwCount = 0;    // items the assistant threw away
    int noServeCount = 0;  // waits that ran out anywhere else, and missed room orders
    int violatedId = 0;    // the last broken condition the condition test found
    int retryCount = 0;    // misses in this level
    int bonusCustomer = 0; // guests added by second chances and by a tutorial level's set-up
    int bonusTime = 0;     // seconds added by second chances
    int coinGain = 0;      // coins earned in this level

    double startTimeStamp = 0; // game time at which the level clock started
    bool waitForSecondChance = false;
    LevelData* currentLevel = nullptr;

    // --- derived
    // Seconds left on the scaled game clock: it stands still while the game is paused.
    float RemainTime() const;
    float TotalTime() const;
    int TotalCustomers() const;
    int TotalConditions() const;

    // --- the tallies' one way in
    // The level in play now: from its start step to its end (second-chance screens included).
    LevelTicket Ticket() const { return LevelTicket{playSerial_}; }
    bool InPlay() const { return playSerial_ != 0; }
    // Adds `amount` to a tally of the level in play (&GameController::coinGain, ...) when `ticket` is
    // that level's; returns whether it counted.
    bool Count(int GameController::*tally, int amount, LevelTicket ticket);
    // The same on the level's controller, if there is one.
    static bool CountOn(int GameController::*tally, int amount, LevelTicket ticket);
    // The ticket of the level in play now, or an empty one.
    static LevelTicket CurrentTicket();

    // --- what the screens call
    // Resets the level and shows the target screen 1.5 s of game time later.
    void StartGame();
    // The play screen, once per level: runs the level loop to its result.
    void StartGameLoop();
    int GetObjectiveGain() const;
    // Time or guests have run out.
    bool LimitReach() const;
    // A condition of the level is broken; sets violatedId to the last broken one in the level's order.
    bool IsConditionViolate();
    // Clears the broken conditions and lets the loop go on.
    void SecondChance();
    // Adds guests and seconds (a spawn run of `totalCustomer` more guests) and lets the loop go on.
    void AddCustomerAndTime(int totalCustomer, int totalTime);
    // Lets the loop go on without a second chance.
    void OnPlayerCloseSecondChancePanel();
    // Back to the lobby: its screen, the currency bar, the wide camera, staff and spawner reset.
    void ShowLobbyState();
    OPERATIONS(StartGame, StartGameLoop, SecondChance, OnPlayerCloseSecondChancePanel, ShowLobbyState)

    void ResetGame();
    void ResetFactories();
    // OnGameStart and OnGoToHomeScreen: every station readies itself for the coming level.
    void Handle(const Message& message) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The level's name in analytics and tracking: "2_14".
    std::string LevelName() const;

private:
    engine::Routine StartGameAfterDelay();
    engine::Routine GameLoop();
    engine::Routine GameStart();
    engine::Routine GamePlay();
    engine::Routine GameEnd();
    bool Won();
    void EnterMain(const char* state);
    // Pages the frame after a change between the lobby and the level does not draw are given back.
    static void LetGoPastScreenPages();
    void EnterSub(const char* state);
    void Send(KivMessageType type);
    void HearGameStartFirst();
    void InitMachines();
    void ResetStaff();
    void SetTimeScale(double scale);
    // The scene's guest spawner; `search` looks for it when none is known.
    IGuestSpawner* Spawner(bool search) const;

    uint64_t playSerial_ = 0;
    bool pausedByLoop_ = false;
    engine::RoutineId loop_;
    mutable engine::Ref<engine::Component> spawner_;
    static inline uint64_t lastSerial_ = 0;
};

} // namespace brellow

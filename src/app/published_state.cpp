#include "app/published_state.h"

#include "foundation/save/data_controller.h"
#include "simulation/level/game_controller.h"

namespace app {

PublishedState::PublishedState() {
    // The live record, once the data controller has loaded it.
    publications_.push_back(StateBoard::Publish(board::record, [] {
        auto* data = brellow::DataController::Instance();
        return data && data->HasGameData() ? engine::ToJson(data->gameData()) : engine::Json::object();
    }));
    // The level's tallies by their field names, its clock, and whether it is in play, while a hotel
    // scene's level controller lives.
    publications_.push_back(StateBoard::Publish(board::level, [] {
        auto* game = brellow::GameController::Instance();
        if (!game)
            return engine::Json::object();
        engine::Json level = {
            {"servedGain", game->servedGain},       {"likeGain", game->likeGain},
            {"happyGain", game->happyGain},         {"guestOut", game->guestOut},
            {"throwCount", game->throwCount},       {"noServeCount", game->noServeCount},
            {"violatedId", game->violatedId},       {"retryCount", game->retryCount},
            {"bonusCustomer", game->bonusCustomer}, {"bonusTime", game->bonusTime},
            {"coinGain", game->coinGain},           {"inPlay", game->InPlay()},
        };
        if (game->currentLevel) {
            level["RemainTime"] = game->RemainTime();
            level["chapter"] = game->currentLevel->chapter;
            level["id"] = game->currentLevel->id;
            level["objectiveId"] = game->currentLevel->objectiveId;
            level["objective"] = game->currentLevel->objective;
            level["objectiveGain"] = game->GetObjectiveGain();
        }
        return level;
    }));
}

} // namespace app

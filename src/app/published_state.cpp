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
        // Field by field, into room made for them all: a braced list builds each pair as an array first.
        engine::Json level = engine::Json::object();
        auto& fields = level.get_ref<engine::Json::object_t&>();
        fields.reserve(18); // the tallies and inPlay, then the current level's own
        fields.emplace_back("servedGain", game->servedGain);
        fields.emplace_back("likeGain", game->likeGain);
        fields.emplace_back("happyGain", game->happyGain);
        fields.emplace_back("guestOut", game->guestOut);
        fields.emplace_back("throwCount", game->throwCount);
        fields.emplace_back("noServeCount", game->noServeCount);
        fields.emplace_back("violatedId", game->violatedId);
        fields.emplace_back("retryCount", game->retryCount);
        fields.emplace_back("bonusCustomer", game->bonusCustomer);
        fields.emplace_back("bonusTime", game->bonusTime);
        fields.emplace_back("coinGain", game->coinGain);
        fields.emplace_back("inPlay", game->InPlay());
        if (game->currentLevel) {
            fields.emplace_back("RemainTime", game->RemainTime());
            fields.emplace_back("chapter", game->currentLevel->chapter);
            fields.emplace_back("id", game->currentLevel->id);
            fields.emplace_back("objectiveId", game->currentLevel->objectiveId);
            fields.emplace_back("objective", game->currentLevel->objective);
            fields.emplace_back("objectiveGain", game->GetObjectiveGain());
        }
        return level;
    }));
}

} // namespace app

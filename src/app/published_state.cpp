#include "app/published_state.h"

#include "foundation/save/data_controller.h"

namespace app {

PublishedState::PublishedState() {
    // The live record, once the data controller has loaded it.
    publications_.push_back(StateBoard::Publish(board::record, [] {
        auto* data = brellow::DataController::Instance();
        return data && data->HasGameData() ? engine::ToJson(data->gameData()) : engine::Json::object();
    }));
}

} // namespace app

#pragma once
// A decor sprite of the hotel that shows its item's upgrade level, such as the desk's tip jar.
#include "engine/core/object.h"
#include "foundation/bus/message.h"

#include <string>
#include <vector>

namespace brellow {

// `sprites` holds one picture per level, level 1 first. It follows the level as upgrades arrive and
// as a level starts.
class SpriteLevelController : public engine::Component, public IMessageHandle {
    COMPONENT(SpriteLevelController, engine::Component)
public:
    int id = 0;
    std::vector<std::string> sprites;
    FIELDS(id, sprites)

    void OnEnable() override;
    void OnDisable() override;
    void Handle(const Message& message) override;

private:
    void ShowLevel();
    bool subscribed_ = false;
};

} // namespace brellow

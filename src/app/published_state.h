#pragma once
// What app/ publishes on the StateBoard of the layers it wires, for as long as it lives: each part
// as its owner holds it at the moment a tool reads it.
#include "app/state_board.h"

#include <vector>

namespace app {

class PublishedState {
public:
    PublishedState();

private:
    std::vector<StateBoard::Publication> publications_;
};

} // namespace app

#include "screens/lobby/register.h"

#include "screens/lobby/lobby_state.h"

namespace brellow {

void RegisterLobbyComponents(engine::TypeRegistry& types) {
    types.Add<LobbyState>();
    types.Add<LobbyEffect>();
    types.Add<SpriteHotelController>();
}

} // namespace brellow

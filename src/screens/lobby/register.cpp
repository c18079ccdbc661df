#include "screens/lobby/register.h"

#include "screens/lobby/lobby_state.h"
#include "screens/lobby/select_hotel_state.h"

namespace brellow {

void RegisterLobbyComponents(engine::TypeRegistry& types) {
    types.Add<LobbyState>();
    types.Add<LobbyEffect>();
    types.Add<SpriteHotelController>();
    types.Add<OpenPlayPanel>();
    types.Add<SelectHotelState>();
    types.Add<SelectHotelElement>();
    types.Add<NewHotelState>();
    types.Add<ComingSoonState>();
    types.Add<AutoChangeWorld>();
}

} // namespace brellow

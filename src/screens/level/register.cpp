#include "screens/level/register.h"

namespace brellow {

void RegisterLevelScreenComponents(engine::TypeRegistry& types) {
    (void)types;
}

} // namespace brellow

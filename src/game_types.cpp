// Registers the component types that scene files may name: the engine's own and the game's.
#include "game_types.h"

namespace sbs {

void registerGameTypes() {}

}  // namespace sbs

#include "track/create_terrain.h"

namespace sbs {

const TypeInfo& CreateTerrain::staticType() {
  static const TypeInfo type = TypeBuilder<CreateTerrain>("CreateTerrain").build();
  return type;
}

}  // namespace sbs

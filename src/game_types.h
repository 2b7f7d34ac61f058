#pragma once

namespace sbs {
// Makes every game behaviour known to the scene loader by its type name.
void registerGameTypes();
}  // namespace sbs

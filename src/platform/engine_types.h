// Registers the engine's own component types (colliders, animators, UI, renderers) with the
// type registry, so scene files can name them. Each system registers its own.
#pragma once

namespace sbs {
void registerEngineTypes();
void registerPhysicsTypes();
void registerAnimationTypes();
void registerUiTypes();
void registerRenderTypes();
void registerAudioTypes();
}  // namespace sbs

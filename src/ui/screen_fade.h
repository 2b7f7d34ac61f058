// ScreenFade: a short fade over the whole screen where play would otherwise jump in one frame.
// Continue: the screen dims over the last part of the second before the next level, and that
// level's scene opens under the same colour and clears. Retry: the couple goes back to the start
// under the colour, which then clears. On the overlay's node "Fade", the last of its children, so
// its child "Cover" (a full-screen image, shown only while it fades) is drawn over everything.
//
// Cosmetic only: the Continue and Retry steps run when they always did; the cover takes no taps.
// Nothing fades when the player asks for reduced motion: the cut stays a cut.
#pragma once

#include <cstdint>

#include "platform/scene/node.h"
#include "shared/scene_singleton.h"

namespace sbs {

class Image;
class World;

class ScreenFade : public SceneSingleton<ScreenFade> {
  SBS_COMPONENT(ScreenFade)

 public:
  static constexpr float kDimSeconds = 0.35f;
  static constexpr float kClearSeconds = 0.4f;

  // Continue was clicked and the level changes `secondsLeft` from now: dim to the cover by then,
  // and have the next level's scene open under it.
  static void DimBeforeLevelChange(float secondsLeft);
  // Retry: covered at once, cleared over kClearSeconds.
  static void CoverAndClear();

  // 0 clear, 1 covered.
  float cover() const { return cover_; }
  bool fading() const { return phase_ != Phase::Idle; }
  // "idle", "waiting" (for the dim to start), "dimming", "covered", "clearing".
  const char* phaseName() const;

  void onCreate() override;
  void onStart() override;
  void onDestroy() override;
  void onUpdate() override;

 private:
  enum class Phase { Idle, Waiting, Dimming, Covered, Clearing };
  void show(float amount);
  void startClearing();

  // Left by a fade that goes with its scene while dimmed: the scene that replaces it in the same
  // world and frame opens covered. Any other start (a new world, a later frame) opens clear.
  struct HandOver {
    const World* world;
    uint64_t frame;
  };
  static inline HandOver handOver{nullptr, 0};

  NodeRef coverNode_;
  Image* coverImage_ = nullptr;
  float coverAlpha_ = 1.0f;  // the scene's colour for the cover at full
  Phase phase_ = Phase::Idle;
  float clock_ = 0.0f;
  float wait_ = 0.0f;
  float cover_ = 0.0f;
  bool holdFrame_ = false;
};

}  // namespace sbs

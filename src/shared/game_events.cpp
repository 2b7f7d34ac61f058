#include "shared/game_events.h"

#include <memory>

#include "platform/audio/audio.h"
#include "platform/loop/world.h"
#include "platform/services/services.h"
#include "shared/love_stage.h"
#include "shared/sound_names.h"

namespace sbs {

const char* loveStageName(LoveStage stage) {
  switch (stage) {
    case LoveStage::Strangers: return "strangers";
    case LoveStage::Friends: return "friends";
    case LoveStage::Lovers: return "lovers";
  }
  return "?";
}

namespace {

// The sounds of the game's events; the pages and buttons play their own.
class SoundCues final : public GameListener {
 public:
  explicit SoundCues(Audio& audio) : audio_(audio) {}

  void onGameEvent(const GameEventInfo& e) override {
    switch (e.what) {
      case GameEvent::OutfitsChanged:
        // A closer stage is a flourish, a cooler one a sigh; no sound from or to the wedding's.
        if (e.from >= 0 && e.to >= 0 && e.from != e.to)
          audio_.play(e.to > e.from ? sounds::kStageUp : sounds::kStageDown);
        break;
      case GameEvent::DiamondTaken: audio_.play(sounds::kDiamond); break;
      case GameEvent::PoolEntered:
        // One splash for the couple: the man's.
        if (e.byMan) audio_.play(sounds::kSplash);
        break;
      case GameEvent::PoolDrained: audio_.play(sounds::kDrain); break;
      case GameEvent::FellInPit: audio_.play(sounds::kPit); break;
      case GameEvent::EndReached:
        switch (static_cast<LoveStage>(e.to)) {
          case LoveStage::Lovers: audio_.play(sounds::kWedding); break;
          case LoveStage::Strangers: audio_.play(sounds::kParting); break;
          case LoveStage::Friends: audio_.play(sounds::kDance); break;
        }
        break;
      default: break;
    }
  }

 private:
  Audio& audio_;
};

// Each world's cues, kept with its list.
struct KeptCues {
  std::unique_ptr<SoundCues> cues;
};

}  // namespace

GameEvents& GameEvents::of(World& world) {
  GameEvents& events = world.services().kept<GameEvents>();
  if (!events.world_) events.bind(world);
  return events;
}

void GameEvents::bind(World& world) {
  world_ = &world;
  KeptCues& kept = world.services().kept<KeptCues>();
  kept.cues = std::make_unique<SoundCues>(world.audio());
  subscribe(Listener::Sounds, *kept.cues, nullptr);
}

void GameEvents::subscribe(Listener order, GameListener& listener, Component* owner) {
  unsubscribe(listener);
  if (count_ == entries_.size()) {
    if (world_) world_->services().log.error("GameEvents: no room for another listener");
    return;
  }
  // After every listener of the same or an earlier place: the order of answers is the places'.
  size_t at = count_;
  while (at > 0 && entries_[at - 1].order > order) {
    entries_[at] = entries_[at - 1];
    --at;
  }
  entries_[at] = {order, &listener, Handle<Component>(owner), owner != nullptr};
  ++count_;
}

void GameEvents::unsubscribe(const GameListener& listener) {
  size_t kept = 0;
  for (size_t i = 0; i < count_; ++i)
    if (entries_[i].listener != &listener) entries_[kept++] = entries_[i];
  count_ = kept;
}

void GameEvents::raise(const GameEventInfo& event) {
  // A listener whose component has gone (destroyed without leaving) is skipped.
  for (size_t i = 0; i < count_; ++i) {
    const Entry& e = entries_[i];
    if (e.owned && !e.owner.get()) continue;
    e.listener->onGameEvent(event);
  }
}

void listenWhileAlive(Component& self, Listener order, GameListener& listener) {
  if (World* w = self.world()) GameEvents::of(*w).subscribe(order, listener, &self);
}

void stopListening(Component& self, GameListener& listener) {
  if (World* w = self.world()) GameEvents::of(*w).unsubscribe(listener);
}

}  // namespace sbs

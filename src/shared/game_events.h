// What happens in play, told to whoever listens: the contacts and the couple raise an event where
// it happens, and the overlay, the effects and the sounds answer it, so none of them calls another.
//
//   GameEvents::of(*world()).raise({GameEvent::DiamondTaken, node()});
//   // the diamond's sound, then the overlay's counter
//
// Listeners answer in a fixed order, by their place in Listener (the sounds first, the overlay
// last), whatever order they subscribed in, so an event's sound, effects and pages come as they
// always did. The list has a fixed room and nothing is made when an event is raised.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace sbs {

class Node;
class World;

enum class GameEvent : uint8_t {
  LoveChanged,     // the meter moved or is to be shown again: the gauge is redrawn
  OutfitsChanged,  // the couple (at) now wears another stage's outfits: from (-1 for none), to
  HeartTaken,      // at (a character) took a gift that suits them: a heart flies to the gauge
  DiamondTaken,    // a diamond, counted already: its sound, the counter
  PoolEntered,     // at (a character) stepped into the pool `place`: the man's splash, the ripple
  PoolDrained,     // the pool took love from at (the man): the drain's sound
  FellInPit,       // at (the man) fell into a pit: the sound, the dust, the shake, the retry page
  EndReached,      // the gate, with the ending of stage `to`: its sound, the wedding's confetti over
                   // `place`, the headline `text` and the end page
  LevelShown,      // the couple's first frame: the level label
  Pressed,         // a press that steers the couple: the hint to tap goes
};

// Who raised what where. The fields an event does not name are left empty.
struct GameEventInfo {
  GameEvent what;
  const Node* at = nullptr;
  const Node* place = nullptr;
  int from = -1;
  int to = -1;
  bool byMan = false;
  const char* text = nullptr;
};

// The listeners, in the order they answer an event.
enum class Listener : uint8_t {
  Sounds,
  Flourish,     // the stage's sparkles over the couple
  Ripple,       // the pool's splash
  Dust,         // the pit's dust
  Shake,        // the camera's shake
  Confetti,     // the wedding's confetti
  HeartFlight,  // the heart's flight to the gauge
  Overlay,      // the gauge, the counter, the labels and the pages
};

class GameListener {
 public:
  virtual void onGameEvent(const GameEventInfo& event) = 0;

 protected:
  ~GameListener() = default;
};

class GameEvents {
 public:
  // Room for every listener a level has (one of each kind) and then some.
  static constexpr size_t kRoom = 16;

  // The world's list, made on its first use with the world's sounds already listening.
  static GameEvents& of(World& world);

  // `owner` is the component the listener lives in: once it is gone the listener is skipped, even
  // if it never unsubscribed. A listener subscribed twice is listed once.
  void subscribe(Listener order, GameListener& listener, Component* owner);
  void unsubscribe(const GameListener& listener);
  void raise(const GameEventInfo& event);

  size_t listeners() const { return count_; }

 private:
  struct Entry {
    Listener order;
    GameListener* listener;
    Handle<Component> owner;
    bool owned;
  };
  void bind(World& world);

  std::array<Entry, kRoom> entries_{};
  size_t count_ = 0;
  World* world_ = nullptr;
};

// The subscription of a component for its life in a world: subscribes when the component is
// created, leaves when it is destroyed.
void listenWhileAlive(Component& self, Listener order, GameListener& listener);
void stopListening(Component& self, GameListener& listener);

}  // namespace sbs

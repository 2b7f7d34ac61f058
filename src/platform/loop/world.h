// The world: one running game. It owns the current scene and every engine system, and runs the
// frame loop:
//
//   frame(dt):  dt capped at maxFrameTime
//     1. input: the pointer sample queued by the front end becomes this frame's state;
//        UI buttons see presses and releases
//     2. physics steps while the accumulator holds a fixed step; each step runs onFixedUpdate of
//        every live behaviour, then the contact pass
//     3. onUpdate of every live behaviour, then animators
//     4. tweens, then delayed calls and waiting routines
//     5. a pending scene load (the old scene's behaviours are disabled and destroyed, the new
//        one's all created, then each starts), then pending destroys; a loaded scene (or a
//        restartStepClock()) starts the step clock afresh
//   (drawing is the front end's, after frame() returns: a scene loaded in step 5 is drawn as it
//   starts, and gets its first per-frame and physics calls in the next frame)
//
// Frame time is the frame's length, or the fixed step inside a physics step. Game time is seconds
// since start, the fixed step's time inside a physics step.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/scene.h"
#include "platform/ui/rect.h"

namespace sbs {

class EventSink;
class Services;
class Resources;
class Input;
class Physics;
class Tweens;
class Scheduler;
class Animation;
class UiSystem;
class Render;
class Audio;
class FixedStepMotion;
class ReplayRecorder;
struct Replay;

struct WorldSettings {
  float fixedStep = 0.02f;
  float maxFrameTime = 0.1f;
  // "Mouse X" = pointer movement in window widths times this: with the drag factor of 0.2, half the
  // window's width takes the man across the whole lane (x from -2 to 2), whatever its size.
  float axisScale = 40.0f;
  Vec2 screenSize{540.0f, 960.0f};  // window pixels
  Insets safeArea;                  // window pixels the notch and rounded corners take at each side
  std::string assetsDir;            // empty: the built-in assets folder
  std::string storePath;            // empty: the user's data folder
  bool persistentStore = true;      // false: the store lives in memory only (headless runs)
  uint32_t seed = 0;                // shared random generator; 0 = seeded from the clock
  bool touchDevice = false;         // haptics only play on touch devices
  // The player's system asks for less motion: the game leaves out its purely cosmetic motion
  // (flights, bursts, shakes, fades), never anything the rules decide.
  bool reducedMotion = false;
  // Every level played is recorded as a replay (World::recorder()).
  bool recordReplays = false;
  // Game time at the start, rounded to whole fixed steps: a test of what happens far into a long
  // play need not play up to it.
  double startTime = 0.0;
};

class World {
 public:
  World(WorldSettings settings, EventSink& sink);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  const WorldSettings& settings() const { return settings_; }
  // The window front end calls this when the window is resized (UI layout and the movement axis
  // follow the new size from the next frame on).
  void setScreenSize(Vec2 size);
  // The browser front end calls this with the page's safe-area insets (a desktop window has none).
  void setSafeArea(const Insets& insets);
  EventSink& sink() { return sink_; }

  // --- systems -------------------------------------------------------------------------------
  Services& services() { return *services_; }
  Resources& resources() { return *resources_; }
  Input& input() { return *input_; }
  Physics& physics() { return *physics_; }
  Tweens& tweens() { return *tweens_; }
  Scheduler& scheduler() { return *scheduler_; }
  Animation& animation() { return *animation_; }
  UiSystem& ui() { return *ui_; }
  Render& render() { return *render_; }
  Audio& audio() { return *audio_; }
  // Null unless settings().recordReplays.
  ReplayRecorder* recorder() { return recorder_.get(); }

  // The game's own values a replay carries beside the store's (class-wide progress, say): saved
  // when a level starts, restored in the fresh world that replays it. Set by the game; either may
  // be empty.
  struct ReplayState {
    std::function<std::vector<std::pair<std::string, int32_t>>()> save;
    std::function<void(const std::vector<std::pair<std::string, int32_t>>&)> restore;
  };
  ReplayState replayState;
  // What the front end does with a finished run the player shares (the page: a link to it; the
  // window: a file). Empty where nothing can be shared: the game then offers no Share button.
  std::function<void(const Replay&)> shareReplay;
  // Where the front end keeps each level's best run (the page: its localStorage; the window: a
  // file beside the store). `offer` hands it a run and its score, kept if higher than the one it
  // has; `has` says whether a level has one; `play` shows it. Empty: no best runs here.
  struct BestRuns {
    std::function<void(const Replay&, double score)> offer;
    std::function<bool(const std::string& scene)> has;
    std::function<void(const std::string& scene)> play;
  };
  BestRuns bestRuns;

  // --- scene ---------------------------------------------------------------------------------
  Scene* scene() const { return scene_.get(); }
  // Replaces the current scene (null: none): the old one's behaviours are disabled and destroyed,
  // the new one's are all created, then each starts before its first frame call. Called from
  // outside a frame it does so now, and the new scene starts at the next frame. Called while a
  // frame, the quit steps or another swap runs (from any hook), it waits for the end of the frame
  // as requestScene does, so no hook outlives the scene it runs in.
  void setScene(std::unique_ptr<Scene> scene);
  // From outside a frame: sets the scene as a load at the end of a frame does, its behaviours
  // started at once and what they destroy gone (how a replay of a level reached by a level change
  // opens it).
  void setSceneAsLoaded(std::unique_ptr<Scene> scene);
  // Loads the named scene at the end of the current frame, after the running handler returns; its
  // behaviours are created and started before that frame is drawn. The last request or deferred
  // setScene of a frame wins.
  void requestScene(const std::string& name);
  // How a scene name becomes a scene; set by the assets layer (or by tests).
  std::function<std::unique_ptr<Scene>(const std::string& name)> sceneLoader;

  // Destroys a node (with its subtree) or a component at the end of the frame.
  void destroy(Node* node);
  void destroy(Component* component);

  // --- loop ----------------------------------------------------------------------------------
  void frame(float dt);
  // The application-quit steps: onQuit of every live behaviour.
  void quit();

  float deltaTime() const { return deltaTime_; }
  double time() const { return time_; }
  float fixedStep() const { return settings_.fixedStep; }
  // How many physics steps frame(dt) would run now: what a bot must know to size its input, since
  // a queued axis acts once in each step of its frame and not at all in a frame without one.
  int fixedStepsFor(float dt) const;
  // The next frame runs its physics steps as the first frame of a newly loaded scene does: what the
  // accumulator holds is dropped at the end of this frame (at once, outside a frame). A scene load
  // does the same, so the same input from a scene's first frame gives the same steps however long
  // the frames before it were; a game restarting a level in place calls this for the same.
  void restartStepClock();
  // Before the first frame: the clocks go on from where a recorded world's stood (frames run, game
  // time, physics steps), so a replay's lines carry the recording's frame numbers and times.
  void resumeClocks(uint64_t frames, double time, uint64_t steps);
  uint64_t fixedStepCount() const { return fixedSteps_; }
  double frameTime() const { return frameTime_; }
  uint64_t frameCount() const { return frameCount_; }
  // How far the time left in the accumulator is into the next step, 0 to 1: drawing places what
  // the steps move that far from its pose before the last step to its pose now.
  float stepAlpha() const;
  // What the last fixed step moved, with the poses from before it (for drawing between steps).
  FixedStepMotion& motion() { return *motion_; }

  // --- lifecycle plumbing (used by Node) -----------------------------------------------------
  void activationChanged(const std::vector<Handle<Node>>& nodes);
  // The one way into this world: `node`'s subtree has just joined this world's scene. Its active
  // components are created (once in their life), enabled and listed for their calls.
  void enterSubtree(Node& node);
  // The one way out short of destruction: `node`'s subtree is about to leave this world. Its live
  // components are disabled, and nothing of the world keeps them: per-frame list, pending starts,
  // delayed calls, routines, tweens, drawing between steps.
  void leaveSubtree(Node& node);
  void activateComponent(Component& component);
  void deactivateComponent(Component& component);
  // Runs onStart if the behaviour has not started; every per-frame, step and contact call goes
  // through here first.
  void ensureStarted(Component& component);

  // Live behaviours in creation order (entries may be null until the end of the frame).
  const std::vector<Behaviour*>& behaviours() const { return behaviours_; }

 private:
  void loadMaterials();
  void runPendingStarts();
  void fixedStep();
  void updateBehaviours();
  void finishFrame();
  // The end of a frame after its scene load: the step clock restarted if asked, pending destroys.
  void afterScene();
  bool busy() const { return inFrame_ || swapping_ || quitting_; }
  void swapScene(std::unique_ptr<Scene> scene);
  void applyPendingScene();
  void destroyNow(Node& node);
  // Destroy hooks of the subtree deepest first, each component then let go (see release); the
  // caller has deactivated it and frees it after.
  void retireSubtree(Node& node);
  void destroyComponentNow(Component& component);
  void unloadScene();
  // Takes a component off every list of the world: what leaving and destruction share.
  void release(Component& component);
  void forgetBehaviour(Component& component);
  void compactBehaviours();
  // Puts the behaviour at `index` of behaviours_ into the walks' lists for the hooks it has.
  void listCallers(Behaviour& behaviour, uint32_t index);
  // One walk of the per-frame or the step calls (see walkCallers in world.cpp).
  template <class Call>
  void walkCallers(const std::vector<uint32_t>& callers, Call&& call);
  bool inThisWorld(const Node& node) const { return scene_ && node.scene() == scene_.get(); }

  WorldSettings settings_;
  EventSink& sink_;
  std::unique_ptr<Services> services_;
  std::unique_ptr<Resources> resources_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<Physics> physics_;
  std::unique_ptr<Tweens> tweens_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<Animation> animation_;
  std::unique_ptr<UiSystem> ui_;
  std::unique_ptr<Render> render_;
  std::unique_ptr<Audio> audio_;
  std::unique_ptr<FixedStepMotion> motion_;
  std::unique_ptr<ReplayRecorder> recorder_;
  bool levelStartPending_ = false;  // a scene was loaded inside this frame: the recorder hears at its end

  std::unique_ptr<Scene> scene_;
  // The scene swap waiting for the end of the frame: a name for the loader, or a scene given.
  struct PendingScene {
    enum class Kind { None, Named, Given } kind = Kind::None;
    std::string name;
    std::unique_ptr<Scene> scene;
  };
  PendingScene pendingScene_;
  bool inFrame_ = false;
  bool swapping_ = false;
  bool quitting_ = false;

  std::vector<Behaviour*> behaviours_;
  // Where in behaviours_ the behaviours are that may have a per-frame (updaters_) or step
  // (fixedUpdaters_) hook, in its order: most behaviours have neither, and a long course has many.
  // A behaviour whose default hook ran stays listed until the lists are rebuilt at the end of the
  // frame, and so does the place of a forgotten one (behaviours_ holds a null there).
  std::vector<uint32_t> updaters_;
  std::vector<uint32_t> fixedUpdaters_;
  bool callersStale_ = false;  // an entry above has no hook after all
  std::vector<Handle<Component>> pendingStart_;
  bool startsQueued_ = false;  // something joined pendingStart_ since its last walk
  std::vector<Handle<Node>> pendingNodeDestroy_;
  std::vector<Handle<Component>> pendingComponentDestroy_;
  bool behavioursHaveHoles_ = false;

  double accumulator_ = 0.0;
  bool restartStepClock_ = false;  // see restartStepClock
  double time_ = 0.0;
  double frameTime_ = 0.0;
  uint64_t fixedSteps_ = 0;
  float deltaTime_ = 0.0f;
  uint64_t frameCount_ = 0;
};

}  // namespace sbs

#include "platform/loop/world.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/anim/animation.h"
#include "platform/assets/material_library.h"
#include "platform/assets/resources.h"
#include "platform/audio/audio.h"
#include "platform/core/assert.h"
#include "platform/core/scratch.h"
#include "platform/input/input.h"
#include "platform/input/replay_recorder.h"
#include "platform/loop/fixed_step_motion.h"
#include "platform/loop/scheduler.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/services/event_sink.h"
#include "platform/services/services.h"
#include "platform/tween/tweens.h"
#include "platform/ui/ui_system.h"

namespace sbs {

World::World(WorldSettings settings, EventSink& sink) : settings_(std::move(settings)), sink_(sink) {
  services_ = std::make_unique<Services>(settings_, sink_);
  resources_ = std::make_unique<Resources>(*this);
  input_ = std::make_unique<Input>(*this);
  physics_ = std::make_unique<Physics>(*this);
  tweens_ = std::make_unique<Tweens>(*this);
  scheduler_ = std::make_unique<Scheduler>(*this);
  animation_ = std::make_unique<Animation>(*this);
  ui_ = std::make_unique<UiSystem>(*this);
  render_ = std::make_unique<Render>();
  audio_ = std::make_unique<Audio>(*this);
  motion_ = std::make_unique<FixedStepMotion>();
  if (settings_.recordReplays) recorder_ = std::make_unique<ReplayRecorder>(*this);
  fixedSteps_ = static_cast<uint64_t>(std::llround(std::max(0.0, settings_.startTime) / settings_.fixedStep));
  time_ = frameTime_ = static_cast<double>(fixedSteps_) * settings_.fixedStep;
  loadMaterials();
  behaviours_.reserve(1024);
  updaters_.reserve(1024);
  fixedUpdaters_.reserve(1024);
  pendingStart_.reserve(1024);
}

void World::loadMaterials() {
  // The shared materials every renderer names; a missing library leaves the built-in default.
  const std::string path = resources_->assetsDir() + "/materials.json";
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return;
  for (const Problem& p : loadMaterialLibrary(path, *render_)) services_->log.error(formatProblem(p));
}

World::~World() {
  swapping_ = true;  // a hook's setScene now has no frame to wait for: it is dropped
  unloadScene();
  audio_.reset();
  render_.reset();
  ui_.reset();
  animation_.reset();
  scheduler_.reset();
  tweens_.reset();
  physics_.reset();
}

// --- lifecycle -------------------------------------------------------------------------------

void World::activateComponent(Component& c) {
  if (c.destroyed_ || !c.node_ || !c.node_->activeInHierarchy()) return;
  if (c.isBehaviour() && !c.listed_) {
    // Listed at its first activation in this world: at creation, or when it comes back to it.
    c.listed_ = true;
    auto* b = static_cast<Behaviour*>(&c);
    listCallers(*b, static_cast<uint32_t>(behaviours_.size()));
    behaviours_.push_back(b);
  }
  if (!c.created_) {
    c.created_ = true;
    c.onCreate();
    // onCreate may have deactivated its own node or disabled itself.
    if (c.destroyed_ || !c.node_->activeInHierarchy()) return;
  }
  if (c.enabled_ && !c.live_) {
    c.live_ = true;
    if (!c.started_) {
      pendingStart_.push_back(&c);
      startsQueued_ = true;
    }
    c.onEnable();
  }
}

void World::deactivateComponent(Component& c) {
  if (!c.live_) return;
  c.live_ = false;
  c.onDisable();
}

void World::activationChanged(const std::vector<Handle<Node>>& nodes) {
  // The list is a snapshot: a hook below may change the tree again, so each node is handled by
  // the state it has when its turn comes, and a node destroyed meanwhile is skipped.
  Scratch<Handle<Component>> comps;
  for (const auto& h : nodes) {
    Node* n = h.get();
    if (!n) continue;
    comps->clear();
    for (const auto& c : n->components()) comps->emplace_back(c.get());
    const bool active = n->activeInHierarchy();
    if (!active) scheduler_->stopRoutinesOf(*n);
    for (const auto& ch : *comps) {
      Component* c = ch.get();
      if (!c) continue;
      if (c->node_->activeInHierarchy())
        activateComponent(*c);
      else
        deactivateComponent(*c);
    }
  }
}

namespace {
void collectActive(Node& n, std::vector<Handle<Node>>& out) {
  if (!n.activeInHierarchy()) return;
  out.emplace_back(&n);
  for (const auto& c : n.children()) collectActive(*c, out);
}

void collectAll(Node& n, std::vector<Handle<Node>>& out) {
  out.emplace_back(&n);
  for (const auto& c : n.children()) collectAll(*c, out);
}
}  // namespace

void World::enterSubtree(Node& node) {
  SBS_ASSERT(inThisWorld(node));
  Scratch<Handle<Node>> nodes;
  collectActive(node, *nodes);
  activationChanged(*nodes);
}

void World::leaveSubtree(Node& node) {
  SBS_ASSERT(inThisWorld(node));
  Scratch<Handle<Node>> subtree;
  collectAll(node, *subtree);
  Scratch<Handle<Component>> comps;
  for (const auto& h : *subtree) {
    Node* n = h.get();
    if (!n) continue;
    comps->clear();
    for (const auto& c : n->components()) comps->emplace_back(c.get());
    for (const auto& ch : *comps)
      if (Component* c = ch.get()) {
        deactivateComponent(*c);
        release(*c);
      }
  }
  // What a hook left behind, and what the world keeps by node rather than by component.
  for (const auto& h : *subtree)
    if (Node* n = h.get()) {
      scheduler_->stopRoutinesOf(*n);
      tweens_->kill(*n);
      n->motionStep_ = 0;  // its entry in this world's motion list means nothing elsewhere
    }
  std::erase_if(pendingStart_, [&node](const Handle<Component>& h) {
    Component* c = h.get();
    return !c || c->node_->isDescendantOf(&node);
  });
}

void World::release(Component& c) {
  forgetBehaviour(c);
  if (!c.isBehaviour()) return;
  auto& b = static_cast<Behaviour&>(c);
  scheduler_->cancelInvokes(b);
  scheduler_->stopRoutines(b);
}

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  World* w = world();
  if (!w) return;
  if (on)
    w->activateComponent(*this);
  else
    w->deactivateComponent(*this);
}

bool Component::isActiveAndEnabled() const { return live_; }

World* Component::world() const { return node_ && node_->scene() ? node_->scene()->world() : nullptr; }

void World::ensureStarted(Component& c) {
  if (c.started_ || !c.live_) return;
  c.started_ = true;
  c.onStart();
}

void World::runPendingStarts() {
  // What waits here without a new arrival is switched off (an arrival is the only way back on):
  // nothing to start, so no walk over it.
  if (!startsQueued_) return;
  startsQueued_ = false;
  // Index loop: a start hook may create behaviours, which queue themselves behind.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i].get();
    if (c) ensureStarted(*c);
  }
  // Keep the ones that were not live (they start at their activation).
  std::erase_if(pendingStart_, [](const Handle<Component>& h) {
    Component* c = h.get();
    return !c || c->started();
  });
}

// --- scene -----------------------------------------------------------------------------------

void World::setScene(std::unique_ptr<Scene> scene) {
  if (busy()) {
    // A hook is running on the scene being replaced: the swap waits for the end of the frame.
    pendingScene_.kind = PendingScene::Kind::Given;
    pendingScene_.name.clear();
    pendingScene_.scene = std::move(scene);
    return;
  }
  swapScene(std::move(scene));
  if (recorder_ && scene_) recorder_->levelStarted(false);
  levelStartPending_ = false;
}

void World::setSceneAsLoaded(std::unique_ptr<Scene> scene) {
  SBS_ASSERT(!busy());
  if (busy()) return;
  inFrame_ = true;
  swapScene(std::move(scene));
  runPendingStarts();
  afterScene();
  inFrame_ = false;
  if (recorder_ && scene_) recorder_->levelStarted(true);
  levelStartPending_ = false;
}

void World::setScreenSize(Vec2 size) {
  if (recorder_ && size != settings_.screenSize) {
    ReplayEvent e;
    e.kind = ReplayEventKind::Resize;
    e.x = size.x;
    e.y = size.y;
    recorder_->record(e);
  }
  settings_.screenSize = size;
}

void World::setSafeArea(const Insets& insets) {
  const Insets& was = settings_.safeArea;
  if (recorder_ && (insets.top != was.top || insets.right != was.right || insets.bottom != was.bottom ||
                    insets.left != was.left)) {
    ReplayEvent e;
    e.kind = ReplayEventKind::SafeArea;
    e.x = insets.top;
    e.y = insets.right;
    e.z = insets.bottom;
    e.w = insets.left;
    recorder_->record(e);
  }
  settings_.safeArea = insets;
}

void World::resumeClocks(uint64_t frames, double time, uint64_t steps) {
  SBS_ASSERT(!busy());
  frameCount_ = frames;
  frameTime_ = time_ = time;
  fixedSteps_ = steps;
}

void World::requestScene(const std::string& name) {
  pendingScene_.kind = PendingScene::Kind::Named;
  pendingScene_.name = name;
  pendingScene_.scene.reset();
}

void World::swapScene(std::unique_ptr<Scene> scene) {
  SBS_ASSERT(!scene || !scene->world_);
  const bool wasSwapping = swapping_;
  swapping_ = true;  // a hook's setScene below waits for the end of the frame
  unloadScene();
  scene_ = std::move(scene);
  // A scene's first frame steps as it would after a fresh start, whatever phase the last scene's
  // steps had reached.
  accumulator_ = 0.0;
  if (scene_) {
    scene_->world_ = this;
    Json line = {{"event", "scene"}, {"name", scene_->name()}};
    sink_.emit(line);
    // Each level's numbers follow from a seed of its own, which its replay carries.
    services_->random.freshLevel();
    if (recorder_) {
      recorder_->levelStarting(scene_->name());
      levelStartPending_ = true;
    }
    // All behaviours of the scene are created (and enabled) before any of them starts.
    for (size_t i = 0; i < scene_->roots().size(); ++i) enterSubtree(*scene_->roots()[i]);
  }
  swapping_ = wasSwapping;
}

void World::applyPendingScene() {
  if (pendingScene_.kind == PendingScene::Kind::None) return;
  // Taken first: a hook of the swap may ask for another, which then waits for the next frame.
  PendingScene pending = std::move(pendingScene_);
  pendingScene_ = PendingScene{};
  std::unique_ptr<Scene> next = std::move(pending.scene);
  if (pending.kind == PendingScene::Kind::Named) {
    if (sceneLoader) next = sceneLoader(pending.name);
    if (!next) return;  // the loader has said why; the current scene stays
  }
  swapScene(std::move(next));
  // The front end draws as soon as this frame returns, and what it draws is the new scene: its
  // behaviours start now, so that picture is the scene as it starts (labels written, pages
  // hidden), not as the file left it. Their first per-frame and physics calls still come in the
  // next frame; a scene opened by setScene from outside a frame starts at the next frame.
  runPendingStarts();
}

void World::unloadScene() {
  motion_->forget();
  if (!scene_) return;
  // Disable every behaviour of the old scene, then destroy them all, so their hooks see a whole
  // scene; the same steps as a destroyed node's, over all the roots at once.
  for (size_t i = 0; i < scene_->roots().size(); ++i)
    if (Node* root = scene_->roots()[i].get(); root->activeSelf()) root->setActive(false);
  for (size_t i = 0; i < scene_->roots().size(); ++i) retireSubtree(*scene_->roots()[i]);
  behaviours_.clear();
  updaters_.clear();
  fixedUpdaters_.clear();
  behavioursHaveHoles_ = false;
  callersStale_ = false;
  pendingStart_.clear();
  startsQueued_ = false;
  pendingNodeDestroy_.clear();
  pendingComponentDestroy_.clear();
  scene_->world_ = nullptr;
  scene_.reset();
}

void World::destroy(Node* node) {
  SBS_ASSERT(!node || inThisWorld(*node));
  if (!node || node->pendingDestroy_ || !inThisWorld(*node)) return;
  node->pendingDestroy_ = true;
  pendingNodeDestroy_.emplace_back(node);
}

void World::destroy(Component* component) {
  SBS_ASSERT(!component || (component->node_ && inThisWorld(*component->node_)));
  if (!component || component->destroyed_ || !component->node_ || !inThisWorld(*component->node_)) return;
  pendingComponentDestroy_.emplace_back(component);
}

void World::destroyComponentNow(Component& c) {
  Node* n = c.node_;
  if (!inThisWorld(*n)) return;  // taken out of the world since: no longer the world's to destroy
  deactivateComponent(c);
  if (c.created_) c.onDestroy();
  c.destroyed_ = true;
  release(c);
  auto& list = n->components_;
  auto it = std::find_if(list.begin(), list.end(), [&c](const auto& p) { return p.get() == &c; });
  if (it != list.end()) list.erase(it);
}

void World::destroyNow(Node& node) {
  if (!inThisWorld(node)) {
    node.pendingDestroy_ = false;  // moved out of the world since: its new owner decides
    return;
  }
  // Deactivate first (disable hooks, contacts end), then destroy hooks deepest first.
  const Handle<Node> handle(&node);
  if (node.activeSelf()) node.setActive(false);
  if (Node* n = handle.get(); n && inThisWorld(*n)) {
    retireSubtree(*n);
    std::unique_ptr<Node> owned = n->takeFromOwner();  // freed here
  }
}

void World::retireSubtree(Node& node) {
  Scratch<Handle<Node>> subtree;
  collectAll(node, *subtree);
  Scratch<Handle<Component>> comps;
  for (auto it = subtree->rbegin(); it != subtree->rend(); ++it) {
    Node* n = it->get();
    if (!n) continue;
    comps->clear();
    for (const auto& c : n->components()) comps->emplace_back(c.get());
    for (const auto& h : *comps) {
      Component* c = h.get();
      if (!c || c->destroyed_) continue;
      if (c->created_) c->onDestroy();
      c->destroyed_ = true;
      release(*c);
    }
  }
}

void World::forgetBehaviour(Component& c) {
  if (!c.isBehaviour()) return;
  // A null keeps the per-frame walk's indices valid; the hole is swept at the end of the frame.
  if (!c.listed_) return;
  c.listed_ = false;
  auto it = std::find(behaviours_.begin(), behaviours_.end(), static_cast<Behaviour*>(&c));
  if (it != behaviours_.end()) {
    *it = nullptr;
    behavioursHaveHoles_ = true;
  }
}

void World::compactBehaviours() {
  if (!behavioursHaveHoles_ && !callersStale_) return;
  std::erase(behaviours_, nullptr);
  behavioursHaveHoles_ = false;
  callersStale_ = false;
  updaters_.clear();
  fixedUpdaters_.clear();
  for (size_t i = 0; i < behaviours_.size(); ++i) listCallers(*behaviours_[i], static_cast<uint32_t>(i));
}

void World::listCallers(Behaviour& b, uint32_t index) {
  if (b.callsUpdate_) updaters_.push_back(index);
  if (b.callsFixedUpdate_) fixedUpdaters_.push_back(index);
}

// The walk calls the listed behaviours in the order of behaviours_, each started first, as a walk
// over all of them would: a behaviour leaves a list only once its default hook has run, so after it
// started, and every one that has not started yet is still listed and starts in its turn.
// Behaviours listed during the walk wait for the next one.
template <class Call>
void World::walkCallers(const std::vector<uint32_t>& callers, Call&& call) {
  const size_t listed = callers.size();  // `callers` may grow meanwhile
  for (size_t k = 0; k < listed; ++k) {
    Behaviour* b = behaviours_[callers[k]];
    if (!b || !b->isActiveAndEnabled()) continue;
    ensureStarted(*b);
    if (!call(*b)) callersStale_ = true;
  }
}

// --- loop ------------------------------------------------------------------------------------

void World::fixedStep() {
  motion_->beginStep();
  deltaTime_ = settings_.fixedStep;
  runPendingStarts();
  // Behaviours added during the pass wait for the next step; removed ones leave a null.
  walkCallers(fixedUpdaters_, [](Behaviour& b) {
    if (b.callsFixedUpdate_) b.onFixedUpdate();
    return b.callsFixedUpdate_;
  });
  physics_->step();
  motion_->endStep();
}

void World::updateBehaviours() {
  runPendingStarts();
  walkCallers(updaters_, [](Behaviour& b) {
    if (b.callsUpdate_) b.onUpdate();
    return b.callsUpdate_;
  });
}

int World::fixedStepsFor(float dt) const {
  double accumulator = accumulator_ + std::clamp(dt, 0.0f, settings_.maxFrameTime);
  // A small tolerance keeps 1/50 s of 1/60 s frames from falling a step behind through rounding.
  const double step = settings_.fixedStep;
  int steps = 0;
  while (accumulator + 1e-9 >= step) {
    accumulator -= step;
    ++steps;
  }
  return steps;
}

void World::restartStepClock() {
  if (busy())
    restartStepClock_ = true;
  else
    accumulator_ = 0.0;
}

float World::stepAlpha() const {
  return std::clamp(static_cast<float>(accumulator_ / settings_.fixedStep), 0.0f, 1.0f);
}

void World::frame(float dt) {
  SBS_ASSERT(!busy());  // a frame from inside a hook would run hooks of a frame still running
  if (busy()) return;
  inFrame_ = true;
  dt = std::clamp(dt, 0.0f, settings_.maxFrameTime);
  if (recorder_) recorder_->frameStarting(dt);
  const int steps = fixedStepsFor(dt);
  input_->beginFrame(dt, steps);
  ui_->processPointer();

  accumulator_ += dt;
  const double step = settings_.fixedStep;
  input_->beginSteps(steps);
  for (int i = 0; i < steps; ++i) {
    accumulator_ -= step;
    ++fixedSteps_;
    time_ = static_cast<double>(fixedSteps_) * step;
    input_->beginStep();
    fixedStep();
  }
  input_->endSteps();
  frameTime_ += dt;
  time_ = frameTime_;
  deltaTime_ = dt;

  updateBehaviours();
  animation_->update(dt);
  tweens_->update(dt);
  audio_->update(dt);
  scheduler_->update(dt);
  finishFrame();
  ++frameCount_;
  inFrame_ = false;
  if (recorder_) {
    recorder_->frameEnded();
    if (levelStartPending_) recorder_->levelStarted(true);
  }
  levelStartPending_ = false;
}

void World::finishFrame() {
  applyPendingScene();
  afterScene();
}

void World::afterScene() {
  if (restartStepClock_) {
    restartStepClock_ = false;
    accumulator_ = 0.0;
  }
  for (size_t i = 0; i < pendingComponentDestroy_.size(); ++i)
    if (Component* c = pendingComponentDestroy_[i].get()) destroyComponentNow(*c);
  pendingComponentDestroy_.clear();
  for (size_t i = 0; i < pendingNodeDestroy_.size(); ++i)
    if (Node* n = pendingNodeDestroy_[i].get()) destroyNow(*n);
  pendingNodeDestroy_.clear();
  compactBehaviours();
}

void World::quit() {
  const bool wasQuitting = quitting_;
  quitting_ = true;  // a hook's setScene waits for the end of the next frame
  const size_t count = behaviours_.size();
  for (size_t i = 0; i < count; ++i) {
    Behaviour* b = behaviours_[i];
    if (b && b->isActiveAndEnabled()) b->onQuit();
  }
  quitting_ = wasQuitting;
}

void Behaviour::invoke(const std::string& method, float seconds) {
  if (World* w = world()) w->scheduler().invoke(*this, method, seconds);
}

void Behaviour::cancelInvoke() {
  if (World* w = world()) w->scheduler().cancelInvokes(*this);
}

}  // namespace sbs

// A couple scene built in code for the couple's tests: the root tagged "Player" with its two
// carriers, the animators on "Man/Man" and "Woman/Women" (the shipped "man" and "woman"
// controllers), the eight outfit nodes, the camera under the root, a "UIM" overlay with a level
// label and a touch hint, and an "End" node. A test may add nodes of its own (end marks, stair
// flights) before the scene starts. Steps are one physics step per frame.
#pragma once

#include <memory>
#include <string>

#include "couple/player_control.h"
#include "couple/player_info.h"
#include "platform/anim/animator.h"
#include "platform/input/input.h"
#include "platform/scene/scene.h"
#include "platform/services/services.h"
#include "platform/ui/ui_components.h"
#include "support/test_support.h"
#include "ui/ui_manager.h"

namespace sbs::test {

struct CoupleScene {
  static constexpr float kStep = 0.02f;

  TestWorld tw;
  Node* root = nullptr;
  Node* man = nullptr;
  Node* woman = nullptr;
  Node* camera = nullptr;
  Node* end = nullptr;
  Node* hint = nullptr;
  Text* levelText = nullptr;
  Image* loveLine = nullptr;
  Animator* manAm = nullptr;
  Animator* womanAm = nullptr;
  PlayerControl* pc = nullptr;

  // `beforeLoad` runs on the world before the scene starts (to fill the store, say).
  template <class Fn>
  explicit CoupleScene(Fn&& beforeLoad) {
    beforeLoad(*tw.world);
    build([](Scene&, CoupleScene&) {});
  }
  CoupleScene() : CoupleScene([](World&) {}) {}
  // `addToScene(scene, *this)` runs once the couple, the overlay and the end area are built, before
  // the scene starts: the nodes it adds are created with the rest.
  template <class Fn, class Add>
  CoupleScene(Fn&& beforeLoad, Add&& addToScene) {
    beforeLoad(*tw.world);
    build(addToScene);
  }

  World& world() { return *tw.world; }
  Node* outfit(const std::string& carrierPath) { return root->find(carrierPath); }

  // One frame of one physics step, with the pointer as given.
  void step() { tw.frames(1, kStep); }
  void steps(int n) { tw.frames(n, kStep); }
  void press() {
    world().input().queuePointerDown(Vec2(270.0f, 480.0f));
    step();
  }
  void release() {
    world().input().queuePointerUp();
    step();
  }
  // One step whose horizontal pointer movement is `axis`.
  void drag(float axis) {
    world().input().queueAxis(axis);
    step();
  }

 private:
  template <class Add>
  void build(Add&& addToScene) {
    auto scene = std::make_unique<Scene>("couple");
    root = scene->addRoot("Couple");
    root->tag = "Player";

    man = root->addChild("Man");
    Node* manRig = man->addChild("Man");
    manAm = manRig->addComponent<Animator>();
    manAm->setController("man");
    Node* manBody = manRig->addChild("Genesis8Male");
    for (const char* name : {"Wedding_Suit", "TshiftMan", "sailor_suit_man", "Shift_jersey"})
      manBody->addChild(name);

    woman = root->addChild("Woman");
    Node* womanRig = woman->addChild("Women");
    womanAm = womanRig->addComponent<Animator>();
    womanAm->setController("woman");
    Node* womanBody = womanRig->addChild("Genesis8Female");
    for (const char* name : {"Wedding_dress", "TshiftWomen", "sailor_suit", "ShiftDress"})
      womanBody->addChild(name);

    camera = root->addChild("Main Camera");
    camera->tag = "MainCamera";

    Node* uim = scene->addRoot("UIM");
    uim->tag = "UIM";
    Node* gemaWate = uim->addChild("GemaWate");
    hint = gemaWate->addChild("TAPTOPLAY");
    levelText = gemaWate->addChild("Level")->addChild("LevelText")->addComponent<Text>();
    loveLine = uim->addChild("Slider")->addChild("Love_Fill")->addChild("RightLine")->addComponent<Image>();
    uim->addComponent<UIManager>();

    end = scene->addRoot("End");
    end->tag = "End";

    pc = root->addComponent<PlayerControl>();
    addToScene(*scene, *this);
    world().setScene(std::move(scene));
  }
};

}  // namespace sbs::test

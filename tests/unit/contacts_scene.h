// The scene the contact tests touch things in: the couple (PlayerControl, the two carriers with
// ManContacts and WomanContacts, their animators and outfits), an overlay with the love line, the
// diamond counter and the end page's headline, a track (CreateTerrain with its end area and doors)
// and the pool. On a touch device, so haptic pulses are reported. Tests hand contacts to the
// behaviours directly (`touchMan(node)`) on nodes they add with `add(tag)`.
#pragma once

#include <memory>
#include <string>

#include "contacts/man_contacts.h"
#include "contacts/woman_contacts.h"
#include "couple/player_control.h"
#include "couple/player_info.h"
#include "platform/anim/animator.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui_components.h"
#include "support/test_support.h"
#include "track/create_terrain.h"
#include "track/object_pool_manager.h"
#include "ui/ui_manager.h"

namespace sbs::test {

// A phone's world; `startTime` starts its clock that far into a play.
inline WorldSettings phone(double startTime = 0.0) {
  WorldSettings s;
  s.touchDevice = true;
  s.startTime = startTime;
  return s;
}

struct ContactsScene {
  static constexpr float kStep = 0.02f;

  TestWorld tw{phone()};
  Node* root = nullptr;
  Node* man = nullptr;
  Node* woman = nullptr;
  Node* track = nullptr;
  Node* endArea = nullptr;
  Image* loveLine = nullptr;
  Text* diamonds = nullptr;
  Text* headline = nullptr;
  PlayerControl* pc = nullptr;
  ManContacts* manColider = nullptr;
  WomanContacts* womanColider = nullptr;
  CreateTerrain* ct = nullptr;
  ObjectPoolManager* pool = nullptr;
  Animator* manAm = nullptr;
  Animator* womanAm = nullptr;

  explicit ContactsScene(double startTime = 0.0) : tw(phone(startTime)) {
    auto scene = std::make_unique<Scene>("contacts");
    root = scene->addRoot("Couple");
    root->tag = "Player";
    man = carrier("Man", "Man", "Genesis8Male",
                  {"Wedding_Suit", "TshiftMan", "sailor_suit_man", "Shift_jersey"}, "man", manAm);
    woman = carrier("Woman", "Women", "Genesis8Female",
                    {"Wedding_dress", "TshiftWomen", "sailor_suit", "ShiftDress"}, "woman", womanAm);
    root->addChild("Main Camera")->tag = "MainCamera";
    pc = root->addComponent<PlayerControl>();
    manColider = man->addComponent<ManContacts>();
    womanColider = woman->addComponent<WomanContacts>();

    Node* uim = scene->addRoot("Canvas");
    uim->tag = "UIM";
    loveLine = uim->addChild("Slider")->addChild("Love_Fill")->addChild("RightLine")->addComponent<Image>();
    Node* gemaWate = uim->addChild("GemaWate");
    diamonds = gemaWate->addChild("ZuanShi")->addChild("NumText")->addComponent<Text>();
    Node* page = uim->addChild("Game Interface");
    headline = page->addChild("Text")->addComponent<Text>();
    uim->addComponent<UIManager>();

    track = scene->addRoot("Track");
    track->tag = "Terrain";
    track->addChild("ZhangAi");
    endArea = track->addChild("End");
    endArea->tag = "End";
    for (const char* s : {"Scence1", "Scence2", "Scence3"}) endArea->addChild(s);
    Node* men = endArea->addChild("Door")->addChild("Men1");
    men->addChild("pCylinder18");
    men->addChild("pCylinder17");
    ct = track->addComponent<CreateTerrain>();

    pool = scene->addRoot("Pool")->addComponent<ObjectPoolManager>();
    world().setScene(std::move(scene));
    step();  // first-frame steps: the man's look-ups and the haptics set-up
  }

  World& world() { return *tw.world; }
  Scene& scene() { return *world().scene(); }
  void step() { tw.frames(1, kStep); }
  void steps(int n) { tw.frames(n, kStep); }

  // A node with `tag` on the track, at `z`.
  Node* add(const std::string& tag, const std::string& name = "Thing", float z = 10.0f) {
    Node* n = track->addChild(name);
    n->tag = tag;
    n->setPosition({0.0f, 0.0f, z});
    return n;
  }
  void touchMan(Node& n) { manColider->onContactBegin(n); }
  void touchWoman(Node& n) { womanColider->onContactBegin(n); }

  size_t haptics(const std::string& kind) const {
    size_t count = 0;
    for (const auto& line : tw.sink.of("haptic")) count += line.value("kind", "") == kind ? 1 : 0;
    return count;
  }
  // The effects named `name` hanging under `character`, active.
  size_t effectsOver(const Node& character, const std::string& name) const {
    size_t count = 0;
    for (const auto& c : character.children()) count += (c->name == name && c->activeSelf()) ? 1 : 0;
    return count;
  }
  Node* effectOver(const Node& character, const std::string& name) const {
    for (const auto& c : character.children())
      if (c->name == name && c->activeSelf()) return c.get();
    return nullptr;
  }
  // Which outfit set the man wears, by the name of his shown outfit ("" if none or several).
  std::string manOutfit() const {
    std::string shown;
    Node* body = man->find("Man/Genesis8Male");
    for (const auto& c : body->children())
      if (c->activeSelf()) shown = shown.empty() ? c->name : "several";
    return shown;
  }

 private:
  Node* carrier(const char* name, const char* rigName, const char* bodyName,
                std::initializer_list<const char*> outfits, const char* controller, Animator*& am) {
    Node* n = root->addChild(name);
    n->setLocalPosition({std::string(name) == "Man" ? -0.5f : 0.5f, 0.0f, 0.0f});
    Node* rig = n->addChild(rigName);
    am = rig->addComponent<Animator>();
    am->setController(controller);
    Node* body = rig->addChild(bodyName);
    for (const char* o : outfits) body->addChild(o);
    return n;
  }
};

}  // namespace sbs::test

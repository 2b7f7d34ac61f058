// The bot's kept tagged nodes: a frame sees exactly what a search of the tree would find then (the
// active nodes still carrying the tag, in scene order), though the search runs only when a kept
// node is gone or the scene is another.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/autoplay.h"
#include "platform/scene/scene.h"
#include "support/test_support.h"

namespace sbs {
namespace {

std::vector<std::string> seen(TaggedNodes& kept, const Scene& scene) {
  std::vector<std::string> names;
  kept.forEach(scene, [&](const Node& n) { names.push_back(n.name); });
  return names;
}

std::vector<std::string> searched(const Scene& scene, const char* tag) {
  std::vector<Node*> found;
  scene.findAllWithTag(tag, found);
  std::vector<std::string> names;
  names.reserve(found.size());
  for (const Node* n : found) names.push_back(n->name);
  return names;
}

Node* tagged(Node* parent, const char* name, const char* tag) {
  Node* n = parent->addChild(name);
  n->tag = tag;
  return n;
}

TEST(AutoplayTaggedNodes, EachFrameSeesWhatASearchFinds) {
  test::TestWorld t;
  auto owned = std::make_unique<Scene>("kept");
  Scene& scene = *owned;
  Node* track = scene.addRoot("Track");
  Node* a = tagged(track, "A", "ManItem");
  Node* group = track->addChild("Group");
  Node* b = tagged(group, "B", "ManItem");
  tagged(track, "Other", "WomanItem");
  Node* c = tagged(track, "C", "ManItem");
  t.world->setScene(std::move(owned));
  TaggedNodes kept("ManItem");

  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  const std::vector<Change> changes = {
      {"as built", [] {}},
      {"a node switched off", [&] { a->setActive(false); }},
      {"its parent switched off", [&] { group->setActive(false); }},
      {"both on again",
       [&] {
         a->setActive(true);
         group->setActive(true);
       }},
      {"a tag taken away", [&] { c->tag = "Untagged"; }},
      {"the tag given back", [&] { c->tag = "ManItem"; }},
      // Gone: the next frame searches again and so also finds the node added meanwhile.
      {"a node destroyed after another was added",
       [&] {
         tagged(track, "D", "ManItem");
         t.world->destroy(b);
         t.frames(1);
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.apply();
    EXPECT_EQ(seen(kept, scene), searched(scene, "ManItem"));
  }
  EXPECT_EQ(seen(kept, scene), (std::vector<std::string>{"A", "C", "D"}));
}

TEST(AutoplayTaggedNodes, AnotherSceneIsSearchedAfresh) {
  test::TestWorld t;
  auto first = std::make_unique<Scene>("first");
  tagged(first->addRoot("Track"), "Old", "Button");
  t.world->setScene(std::move(first));
  TaggedNodes kept("Button");
  EXPECT_EQ(seen(kept, *t.world->scene()), (std::vector<std::string>{"Old"}));

  auto second = std::make_unique<Scene>("second");
  tagged(second->addRoot("Track"), "New", "Button");
  t.world->setScene(std::move(second));
  t.frames(1);
  EXPECT_EQ(seen(kept, *t.world->scene()), (std::vector<std::string>{"New"}));
}

}  // namespace
}  // namespace sbs

// The handle types that fields and systems use most.
#pragma once

#include "platform/scene/object.h"

namespace sbs {
class Node;
class Component;
class Behaviour;
using NodeRef = Handle<Node>;
using ComponentRef = Handle<Component>;
using BehaviourRef = Handle<Behaviour>;
}  // namespace sbs

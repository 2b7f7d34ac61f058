// Scratch lists for code that needs a temporary vector on a hot path (activation walks, destroy
// walks) without allocating each time. A Scratch<T> leases a cleared vector from a process-wide
// stack of them; nested leases get their own vector. Vectors keep their capacity between leases,
// so after the first few calls steady play allocates nothing. Single-threaded, like the engine.
//
//   Scratch<Handle<Node>> changed;
//   changed->push_back(node);
//   for (auto& h : *changed) ...
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace sbs {

template <class T>
class Scratch {
 public:
  Scratch() : list_(acquire()) {}
  ~Scratch() {
    list_.clear();
    --depth();
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  std::vector<T>& operator*() { return list_; }
  std::vector<T>* operator->() { return &list_; }

 private:
  static std::vector<std::unique_ptr<std::vector<T>>>& pool() {
    static std::vector<std::unique_ptr<std::vector<T>>> lists;
    return lists;
  }
  static size_t& depth() {
    static size_t d = 0;
    return d;
  }
  static std::vector<T>& acquire() {
    auto& lists = pool();
    size_t& d = depth();
    if (d == lists.size()) lists.push_back(std::make_unique<std::vector<T>>());
    std::vector<T>& v = *lists[d++];
    v.clear();
    return v;
  }

  std::vector<T>& list_;
};

}  // namespace sbs

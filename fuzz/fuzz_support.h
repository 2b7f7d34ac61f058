// What the fuzz targets share: the game's types registered once, a scratch assets folder of this
// process, and a check that stops the process where a promise of the code under test is broken
// (libFuzzer, and the replay test, take the abort as a finding).
//
// Every target is a plain function, so the libFuzzer entry (entry.cpp) and the replay test of the
// kept inputs (replay_test.cpp) run the same code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/loop/world.h"

namespace sbs::fuzz {

using Target = int (*)(const uint8_t* data, size_t size);

struct NamedTarget {
  const char* name;
  Target run;
};

// Every target, by the name its kept inputs and its executable (fuzz_NAME) go by.
const std::vector<NamedTarget>& targets();

int sceneTarget(const uint8_t* data, size_t size);
int prefabTarget(const uint8_t* data, size_t size);
int controllerTarget(const uint8_t* data, size_t size);
int meshTarget(const uint8_t* data, size_t size);
int materialsTarget(const uint8_t* data, size_t size);
int storeTarget(const uint8_t* data, size_t size);
int scriptTarget(const uint8_t* data, size_t size);
int launchTarget(const uint8_t* data, size_t size);
int soundTarget(const uint8_t* data, size_t size);
int replayTarget(const uint8_t* data, size_t size);

// The engine's and the game's component types, registered on the first call.
void registerTypes();

// A copy of the built-in assets folder made for this process on the first call (removed when the
// process exits normally), so a target may add and change files in it without touching the tree.
const std::string& scratchAssets();
// A folder of this process for files that are not assets (stores, single files); empty on return.
const std::string& scratchFolder();

// A world's settings for a target: assets from `assetsDir`, the store in memory, a fixed seed, so
// an input plays the same every time.
WorldSettings scratchWorldSettings(const std::string& assetsDir);

// Writes `text` to `path`, replacing it.
void writeFile(const std::string& path, std::string_view text);

// The input split at lines holding only "%%": the first part is the file under test, the others
// are files it may name (the prefabs F1, F2, ... of a scene or prefab input).
std::vector<std::string_view> splitParts(std::string_view input);

// Aborts with `what` on stderr when `ok` is false.
void require(bool ok, const char* what);

}  // namespace sbs::fuzz

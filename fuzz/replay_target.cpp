// A replay's text, as a link or a file may bring it (cut short by a chat program, edited, made
// up): read as the game reads one. The reader's promise: it refuses with a line that says why, or
// what it reads writes back to a text that reads the same again (nothing is read half). An input
// whose first byte is 0xff stands for the binary form after "SBR" and the format byte: it is given
// its check and made text, so the fuzzer reaches the reader behind the check.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/input/replay.h"

namespace sbs::fuzz {

int replayTarget(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  if (size > 0 && data[0] == 0xff) {
    std::vector<uint8_t> bytes{'S', 'B', 'R', 1};
    bytes.insert(bytes.end(), data + 1, data + size);
    text = replayTextOf(std::move(bytes));
  }
  Replay replay;
  std::string error;
  if (!decodeReplay(text, replay, error)) {
    require(!error.empty(), "a refused replay says why");
    return 0;
  }
  require(error.empty(), "a replay that reads has no error");
  require(!replay.scene.empty() && replay.frames <= kMaxReplayFrames,
          "a replay that reads is within its caps");
  const std::string again = encodeReplay(replay);
  Replay second;
  require(decodeReplay(again, second, error), "what a replay reads writes back to a replay that reads");
  require(encodeReplay(second) == again, "and reads back the same");
  checkReplayVersion(replay, "0.1.0", error);
  return 0;
}

}  // namespace sbs::fuzz

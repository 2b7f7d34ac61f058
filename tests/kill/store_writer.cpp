// A game's store writer and nothing else, for the kill test: opens the store at PATH with the
// game's own FileStore and raises "Level" by one on every set, for ever, until it is killed.
//
//   store_writer PATH     prints "start N" (the level it read), then N+1, N+2, ... each on its own line
//                         once that set has returned (so the value is on disk)
//
// A store it cannot read cleanly (the kill test's promise broken) prints "damaged TEXT" and exits 3.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/services/event_sink.h"
#include "platform/services/file_store.h"
#include "platform/services/services.h"

namespace {

void say(const std::string& line) {
  const std::string text = line + "\n";
  // write(2), not stdio: nothing may sit in a buffer when the kill comes.
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n <= 0) _exit(4);
    done += static_cast<size_t>(n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: store_writer PATH\n", stderr);
    return 2;
  }
  sbs::CollectingSink sink;
  sbs::Log log(sink);
  sbs::FileStore store(argv[1], log);
  for (const auto& e : sink.of("error")) {
    say("damaged " + e.value("text", ""));
    return 3;
  }
  int level = store.get("Level", 0);
  if (!store.has("Teaching")) store.set("Teaching", 0);
  say("start " + std::to_string(level));
  for (;;) {
    store.set("Level", ++level);
    if (!sink.of("error").empty()) {
      say("failed " + sink.of("error").front().value("text", ""));
      return 3;
    }
    say(std::to_string(level));
  }
}

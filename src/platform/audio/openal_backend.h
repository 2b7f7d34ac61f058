// The sound device through OpenAL: OpenAL Soft on the desktop, emscripten's OpenAL (Web Audio) in
// the browser. Only the window and browser front ends link it.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/audio_backend.h"

namespace sbs {

// Opens the default device with `sources` sources; null with `why` set when there is no device.
std::unique_ptr<AudioBackend> openOpenAl(int sources, std::string& why);

}  // namespace sbs

// Where this WebAssembly program finds its assets, set before main() runs. cmake/Web.cmake gives
// each program its own SBS_BUILTIN_ASSETS_DIR: the node runner reads the source tree through the
// host's file system; the browser bundle reads its packaged files at their mount point, so the
// site it makes names no folder of the machine that built it.
#include "platform/assets/resources.h"

namespace {

// NOLINTNEXTLINE(cert-err58-cpp): a short string, set once at start-up.
const bool kAssetsDirSet = (sbs::setBuiltInAssetsDir(SBS_BUILTIN_ASSETS_DIR), true);

}  // namespace

# Cross build to WebAssembly with Debian's emscripten (3.1.6: clang 14 and its own libc++).
# Used by the "wasm" preset; by hand: cmake -S . -B build/wasm --toolchain cmake/emscripten-toolchain.cmake
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# emcc's JavaScript passes load acorn, which Debian ships as a node module outside node's own
# search path. Configure-time checks link through emcc too, so the variable is set here as well
# as on every link line (a build started by plain `ninja` has no preset environment).
set(SBS_NODE_PATH "/usr/share/nodejs" CACHE PATH "Where Debian's node-acorn modules live")
set(ENV{NODE_PATH} "${SBS_NODE_PATH}")
set(CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${SBS_NODE_PATH}")

# The JSON reader reports bad files by throwing; emscripten turns exception catching off unless
# asked, which would make every bad scene file an abort instead of one clear error line.
# WebAssembly's own exceptions (every browser with WebGL 2 and node 18 have them) make a smaller
# and faster bundle than emscripten's JavaScript ones, which wrap every call that may throw.
# Built for size: -Oz and link-time optimisation (tools/wasm-size.sh prints the result). The
# "wasm" preset sets the same, so a build folder made before this file changed follows too.
set(CMAKE_CXX_FLAGS_INIT "-fwasm-exceptions")
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-Oz -flto -DNDEBUG")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1")

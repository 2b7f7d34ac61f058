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
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1")

# The WebAssembly front ends, built from the same sbs_core as the desktop:
#
#   sidebyside.js (+ .wasm)             the headless runner for node. NODERAWFS gives it the host's
#                                       files, so --script, --store and --scene-file take ordinary
#                                       paths and the assets are read from the source tree, exactly
#                                       as the native runner reads them.
#   sidebyside_web.js (+ .wasm, .data)  the bundle for the browser: the assets are packaged into
#                                       the .data file and mounted where the engine looks for them;
#                                       the store lives in localStorage. It also runs under node
#                                       (the store is then a file), which is how ./test checks the
#                                       packaged assets.
#
# emcc's HTML output needs a minifier that fails with this emscripten, so both emit plain .js and
# the page is our own web/index.html.in. Node 20 runs the output with --no-experimental-fetch.

# The window and the screenshot command draw with desktop GL; until the browser window exists the
# runner links a stand-in that says so (web/no_window.cpp).
set(SBS_WEB_FRONTEND_SOURCES "")
if(EXISTS "${CMAKE_SOURCE_DIR}/src/platform/app/window.h")
  list(APPEND SBS_WEB_FRONTEND_SOURCES web/no_window.cpp)
endif()

foreach(_runner sidebyside sidebyside_web)
  add_executable(${_runner} src/main.cpp ${SBS_WEB_FRONTEND_SOURCES})
  target_link_libraries(${_runner} PRIVATE sbs_core sbs_warnings)
endforeach()

target_link_options(sidebyside PRIVATE -sENVIRONMENT=node -sNODERAWFS=1)

# The engine's built-in assets folder is the compiled SBS_ASSETS_DIR; the package mounts the files
# at that same path, so the engine has no browser-only way of finding them.
file(GLOB_RECURSE SBS_ASSET_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
target_link_options(sidebyside_web PRIVATE -sENVIRONMENT=web,node -sFORCE_FILESYSTEM=1
                    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@${CMAKE_SOURCE_DIR}/assets")
set_property(TARGET sidebyside_web APPEND PROPERTY LINK_DEPENDS ${SBS_ASSET_FILES})

# Our page (emcc's own HTML output needs a minifier that fails here), beside the bundle.
set(SBS_ASSETS_DIR "${CMAKE_SOURCE_DIR}/assets")
configure_file(web/index.html.in index.html @ONLY)

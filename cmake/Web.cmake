# The WebAssembly front ends, built from the same sbs_core as the desktop:
#
#   sidebyside.js (+ .wasm)             the headless runner for node. NODERAWFS gives it the host's
#                                       files, so --script, --store and --scene-file take ordinary
#                                       paths and the assets are read from the source tree, exactly
#                                       as the native runner reads them.
#   site/                               the browser game, a static site: index.html (our page,
#                                       web/index.html.in) and the bundle sidebyside_web.js, .wasm
#                                       and .data. The game draws with the desktop's OpenGL ES 3
#                                       renderer on WebGL 2 (web/browser_window.cpp); the assets are
#                                       packaged into the .data file at /assets; the store lives in
#                                       localStorage. Nothing in it names a folder of this machine,
#                                       so the folder can go on any web server as it is. The bundle
#                                       also runs headless under node (the store is then a file),
#                                       which is how ./test checks the packaged assets.
#
# emcc's HTML output needs a minifier that fails with this emscripten, so both emit plain .js and
# the page is our own. Node 20 runs the output with --no-experimental-fetch. docs/web.md has more.

# The renderer, as on the desktop; the browser gets its WebGL 2 context from html5.h, not GLFW.
# The sound device is the desktop's OpenAL code on emscripten's OpenAL (Web Audio, -lopenal).
file(GLOB SBS_WEB_GL_SOURCES CONFIGURE_DEPENDS src/platform/render/gl/*.cpp src/platform/audio/openal*.cpp)
list(REMOVE_ITEM SBS_WEB_GL_SOURCES ${SBS_CPU_GL_SOURCES})  # in sbs_platform
add_library(sbs_render_gl STATIC ${SBS_WEB_GL_SOURCES})
target_link_libraries(sbs_render_gl PUBLIC sbs_platform PRIVATE sbs_warnings)

# Each program sets its own assets folder at start-up (web/assets_dir.cpp).
add_executable(sidebyside src/main.cpp ${SBS_VERSION_SOURCE} web/assets_dir.cpp web/browser_window.cpp)
add_executable(sidebyside_web src/main.cpp ${SBS_VERSION_SOURCE} web/assets_dir.cpp web/browser_window.cpp)
foreach(_runner sidebyside sidebyside_web)
  target_link_libraries(${_runner} PRIVATE sbs_core sbs_render_gl sbs_warnings)
  target_link_options(${_runner} PRIVATE -lopenal -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
                      "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/browser.js")
  set_property(TARGET ${_runner} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/browser.js)
endforeach()

target_compile_definitions(sidebyside PRIVATE SBS_BUILTIN_ASSETS_DIR="${CMAKE_SOURCE_DIR}/assets")
target_link_options(sidebyside PRIVATE -sENVIRONMENT=node -sNODERAWFS=1)

set(SBS_SITE_DIR "${CMAKE_BINARY_DIR}/site")
file(GLOB_RECURSE SBS_ASSET_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
# The package holds the assets with their JSON minified (web/pack_assets.py); assets/ stays as
# people edit it. The levels' music is not in it: it goes beside the page as site/sounds/*.ogg,
# which the page fetches once the game runs (the level's own first); so does the font's licence
# (site/fonts/), which the game never reads. emcc comes with Python, so the build needs nothing more.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(SBS_PACKED_ASSETS "${CMAKE_BINARY_DIR}/packed-assets")
add_custom_command(
  OUTPUT "${SBS_PACKED_ASSETS}.stamp"
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/web/pack_assets.py ${CMAKE_SOURCE_DIR}/assets ${SBS_PACKED_ASSETS}
          ${SBS_SITE_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch "${SBS_PACKED_ASSETS}.stamp"
  DEPENDS ${SBS_ASSET_FILES} web/pack_assets.py
  COMMENT "Packing the assets for the browser")
add_custom_target(sbs_packed_assets DEPENDS "${SBS_PACKED_ASSETS}.stamp")
add_dependencies(sidebyside_web sbs_packed_assets)
set_target_properties(sidebyside_web PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${SBS_SITE_DIR}")
# The page's bundle leaves the level tools (solve, playtest) to the node runner: every player
# downloads it.
target_compile_definitions(sidebyside_web PRIVATE SBS_BUILTIN_ASSETS_DIR="/assets" SBS_PAGE_BUNDLE)
target_link_options(sidebyside_web PRIVATE -sENVIRONMENT=web,node -sFORCE_FILESYSTEM=1
                    -sEXPORTED_RUNTIME_METHODS=ccall,FS
                    "SHELL:--preload-file ${SBS_PACKED_ASSETS}@/assets")
set_property(TARGET sidebyside_web APPEND PROPERTY LINK_DEPENDS "${SBS_PACKED_ASSETS}.stamp")
# One more -Oz pass of binaryen over what emcc linked finds about 3 KB more (gzipped) of what the
# phone downloads; imports and exports keep their names, so the loader is unchanged.
find_program(SBS_WASM_OPT wasm-opt)
if(SBS_WASM_OPT)
  add_custom_command(TARGET sidebyside_web POST_BUILD
                     COMMAND ${SBS_WASM_OPT} -Oz --enable-exception-handling --enable-bulk-memory
                             --enable-sign-ext --enable-mutable-globals --enable-nontrapping-float-to-int
                             "${SBS_SITE_DIR}/sidebyside_web.wasm" -o "${SBS_SITE_DIR}/sidebyside_web.wasm"
                     COMMENT "Shrinking sidebyside_web.wasm once more")
endif()

# The page knows the download sizes for its progress bar (a server that compresses sends no
# usable length), so it is written once the bundle is linked.
add_custom_command(
  OUTPUT "${SBS_SITE_DIR}/index.html"
  COMMAND ${CMAKE_COMMAND} -DPAGE=${CMAKE_SOURCE_DIR}/web/index.html.in -DSITE=${SBS_SITE_DIR}
          -P ${CMAKE_SOURCE_DIR}/web/page.cmake
  DEPENDS sidebyside_web web/index.html.in web/page.cmake
  COMMENT "Writing site/index.html")
# The app's files beside it (web/app.js, the manifest and its icons, made by tools/make_icon.py),
# then the service worker, which lists every file of the site with its hash: written last.
set(SBS_APP_FILES app.js manifest.webmanifest icons/icon-192.png icons/icon-512.png)
set(SBS_APP_OUTPUTS "")
foreach(_file IN LISTS SBS_APP_FILES)
  add_custom_command(OUTPUT "${SBS_SITE_DIR}/${_file}"
                     COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/web/${_file}" "${SBS_SITE_DIR}/${_file}"
                     DEPENDS "web/${_file}")
  list(APPEND SBS_APP_OUTPUTS "${SBS_SITE_DIR}/${_file}")
endforeach()
add_custom_command(
  OUTPUT "${SBS_SITE_DIR}/sw.js"
  COMMAND ${CMAKE_COMMAND} -DWORKER=${CMAKE_SOURCE_DIR}/web/sw.js.in -DSITE=${SBS_SITE_DIR}
          -P ${CMAKE_SOURCE_DIR}/web/offline.cmake
  DEPENDS sidebyside_web "${SBS_SITE_DIR}/index.html" ${SBS_APP_OUTPUTS} web/sw.js.in web/offline.cmake
  COMMENT "Writing site/sw.js")
add_custom_target(sbs_web_page ALL DEPENDS "${SBS_SITE_DIR}/index.html" "${SBS_SITE_DIR}/sw.js")

# `cmake --install build/wasm --prefix P` puts the site, a static folder, in P/share/sidebyside/web
# (component "web"): any static web server serves it as it is.
install(DIRECTORY "${SBS_SITE_DIR}/" DESTINATION share/sidebyside/web COMPONENT web)

# Writes SITE/index.html from PAGE (web/index.html.in) with the sizes of the files the page
# downloads, for its progress bar, and the music it fetches after the start (SITE/sounds/*.ogg):
#   cmake -DPAGE=... -DSITE=... -P web/page.cmake
foreach(_file wasm data)
  file(SIZE "${SITE}/sidebyside_web.${_file}" _size)
  string(TOUPPER "${_file}" _name)
  set(SBS_${_name}_BYTES ${_size})
endforeach()
file(GLOB _files RELATIVE "${SITE}/sounds" "${SITE}/sounds/*.ogg")
list(SORT _files)
set(_later "")
foreach(_file IN LISTS _files)
  string(REGEX REPLACE "\\.ogg$" "" _clip "${_file}")
  list(APPEND _later "'${_clip}'")
endforeach()
list(JOIN _later ", " SBS_LATER_CLIPS)
configure_file("${PAGE}" "${SITE}/index.html" @ONLY)

# Writes SITE/index.html from PAGE (web/index.html.in) with the sizes of the files the page
# downloads, for its progress bar:  cmake -DPAGE=... -DSITE=... -P web/page.cmake
foreach(_file wasm data)
  file(SIZE "${SITE}/sidebyside_web.${_file}" _size)
  string(TOUPPER "${_file}" _name)
  set(SBS_${_name}_BYTES ${_size})
endforeach()
configure_file("${PAGE}" "${SITE}/index.html" @ONLY)

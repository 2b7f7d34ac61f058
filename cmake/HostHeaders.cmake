# The header-only libraries (glm, nlohmann-json, stb) for a cross build such as emscripten.
#
# A cross toolchain looks for packages in its own sysroot only, and the host's /usr/include must
# not be put on its include path: the host's C library headers there would shadow the target's.
# So each library's own folder is linked into one build-local folder, and that folder alone is
# added as a system include directory. The targets are named as the libraries' own CMake packages
# name them, so the rest of the build links them the same way in native and cross builds.
set(SBS_HOST_INCLUDE "/usr/include" CACHE PATH "Where the host's header-only libraries live")
set(_sbs_host_headers "${CMAKE_BINARY_DIR}/host-include")
file(MAKE_DIRECTORY "${_sbs_host_headers}")

foreach(_lib nlohmann glm stb)
  set(_from "${SBS_HOST_INCLUDE}/${_lib}")
  if(NOT IS_DIRECTORY "${_from}")
    message(FATAL_ERROR "${_from} is missing: install the Debian packages listed in tools/ensure-packages.sh")
  endif()
  file(CREATE_LINK "${_from}" "${_sbs_host_headers}/${_lib}" SYMBOLIC)
endforeach()

add_library(sbs_host_headers INTERFACE)
target_include_directories(sbs_host_headers SYSTEM INTERFACE "${_sbs_host_headers}")
add_library(nlohmann_json::nlohmann_json ALIAS sbs_host_headers)
add_library(glm::glm ALIAS sbs_host_headers)

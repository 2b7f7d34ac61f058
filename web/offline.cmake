# Writes SITE/sw.js from WORKER (web/sw.js.in): the list of the site's files with their SHA-256
# hashes (as subresource integrity strings), and a version named by a hash of them all, so any
# change to any file is a new version of the offline copy.
#   cmake -DWORKER=... -DSITE=... -P web/offline.cmake

# Subresource integrity wants the hash in base64; CMake only gives hex.
function(hex_to_base64 hex out)
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  string(LENGTH "${hex}" length)
  set(text "")
  set(i 0)
  while(i LESS length)
    string(SUBSTRING "${hex}" ${i} 6 group)  # three bytes, or what is left
    string(LENGTH "${group}" digits)
    math(EXPR value "0x${group} << (24 - ${digits} * 4)")
    math(EXPR chars "${digits} * 4 / 6 + 1")  # 6 digits: 4, 4 digits: 3, 2 digits: 2
    foreach(shift 18 12 6 0)
      if(chars GREATER 0)
        math(EXPR index "(${value} >> ${shift}) & 63")
        string(SUBSTRING "${alphabet}" ${index} 1 char)
        string(APPEND text "${char}")
        math(EXPR chars "${chars} - 1")
      else()
        string(APPEND text "=")
      endif()
    endforeach()
    math(EXPR i "${i} + 6")
  endwhile()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE _files RELATIVE "${SITE}" "${SITE}/*")
list(REMOVE_ITEM _files sw.js)
list(SORT _files)
set(_entries "")
set(_all "")
foreach(_file IN LISTS _files)
  file(SHA256 "${SITE}/${_file}" _hex)
  hex_to_base64("${_hex}" _base64)
  list(APPEND _entries "  {\"url\": \"${_file}\", \"integrity\": \"sha256-${_base64}\"}")
  string(APPEND _all "${_file} ${_hex}\n")
endforeach()
list(JOIN _entries ",\n" _entries)
set(SBS_SITE_FILES "[\n${_entries}\n]")
string(SHA256 _version "${_all}")
string(SUBSTRING "${_version}" 0 16 SBS_SITE_VERSION)
configure_file("${WORKER}" "${SITE}/sw.js" @ONLY)

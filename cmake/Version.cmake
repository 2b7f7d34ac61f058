# The commit the build is configured from, for `sidebyside --version`: `git describe` of this
# source tree at configure time (a tag once releases are tagged, the short hash before), "unknown"
# outside git. A new commit or checkout runs configure again (see the watched files below). Only
# configure writes it, and configure_file leaves the file untouched while the text is the same, so a
# build never triggers itself again.
set(SBS_COMMIT "unknown")
find_package(Git QUIET)
if(GIT_FOUND)
  # Only this tree's own repository: a source tree unpacked inside some other checkout must not
  # report that checkout's commit.
  execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --show-toplevel
                  WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}" RESULT_VARIABLE _top_status
                  OUTPUT_VARIABLE _top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(_top_status EQUAL 0 AND EXISTS "${_top}")
    file(REAL_PATH "${_top}" _top)
    file(REAL_PATH "${CMAKE_SOURCE_DIR}" _source)
  endif()
  if(_top_status EQUAL 0 AND _top STREQUAL _source)
    execute_process(COMMAND "${GIT_EXECUTABLE}" describe --tags --always --dirty
                    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}" RESULT_VARIABLE _describe_status
                    OUTPUT_VARIABLE _describe OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    # A commit or a checkout changes HEAD or the branch it names: configure runs again at the next
    # build then, so a developer's build does not go on naming the commit it was first set up from.
    execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --absolute-git-dir --git-common-dir --symbolic-full-name HEAD
                    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}" RESULT_VARIABLE _dirs_status
                    OUTPUT_VARIABLE _dirs OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(_dirs_status EQUAL 0)
      string(REPLACE "\n" ";" _dirs "${_dirs}")
      list(GET _dirs 0 _git_dir)
      list(GET _dirs 1 _common_dir)
      if(NOT IS_ABSOLUTE "${_common_dir}")
        set(_common_dir "${CMAKE_SOURCE_DIR}/${_common_dir}")
      endif()
      set(_watched "${_git_dir}/HEAD" "${_common_dir}/packed-refs")
      list(LENGTH _dirs _count)
      if(_count GREATER 2)
        list(GET _dirs 2 _branch)
        list(APPEND _watched "${_common_dir}/${_branch}")
      endif()
      foreach(_file IN LISTS _watched)
        if(EXISTS "${_file}")
          set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_file}")
        endif()
      endforeach()
    endif()
    if(_describe_status EQUAL 0 AND NOT _describe STREQUAL "")
      # A tag name may hold characters a C++ string literal would take as its own; keep to the
      # ones a describe of our tags uses.
      string(REGEX REPLACE "[^A-Za-z0-9._+-]" "_" SBS_COMMIT "${_describe}")
    endif()
  endif()
endif()
configure_file("${CMAKE_SOURCE_DIR}/cmake/version.cpp.in" "${CMAKE_BINARY_DIR}/generated/version.cpp" @ONLY)
set(SBS_VERSION_SOURCE "${CMAKE_BINARY_DIR}/generated/version.cpp")

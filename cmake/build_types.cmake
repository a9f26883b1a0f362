# The build types' flags. "Check" is what ./dev test builds; RelWithDebInfo is the release client
# and its package. The program's own code (the top folder's targets and the transport library)
# compiles alike in both, optimised and hardened as the package ships it: the tests run the code
# users get, and a release build after a test build (CI's package, `./dev run` after `./dev
# test`) takes every object from the compiler cache instead of compiling it again. Test code
# compiles for a quick build instead (quorvane_test_code, below). The sanitizer builds are Check
# builds of everything at -Og: compiled for their checks, not to ship.
#
# The release client keeps line tables only: enough for profiles and backtraces, at a fraction
# of the compile time and memory that full debug information costs the template-heavy sources.
# It builds with the hardening Debian builds its packages with, as dpkg-buildflags gives them
# (fortified functions, a strong stack protector, a read-only relocation table resolved at
# start); -g and -O2 are the build type's own (CMAKE_CXX_FLAGS_RELWITHDEBINFO).
set(QUORVANE_PROGRAM_OPTIONS -g1)
set(QUORVANE_PROGRAM_LINK_OPTIONS)
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(DPKG_BUILDFLAGS)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
      ${DPKG_BUILDFLAGS} --get ${kind} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(g|O[0-9s]?)$")
    if(kind STREQUAL "LDFLAGS")
      list(APPEND QUORVANE_PROGRAM_LINK_OPTIONS ${flags})
    else()
      list(APPEND QUORVANE_PROGRAM_OPTIONS ${flags})
    endif()
  endforeach()
endif()
if(QUORVANE_SANITIZE STREQUAL "")
  # The Check build's program code takes the release build type's own flags (-O2 -g -DNDEBUG),
  # in the same place on the command line, so that both builds' commands are one and the same.
  # A folder's variable, not the cache entry: project() has already made that one, empty.
  set(CMAKE_CXX_FLAGS_CHECK "${CMAKE_CXX_FLAGS_RELWITHDEBINFO}")
  set(quorvane_program_configs RelWithDebInfo,Check)
else()
  add_compile_options($<$<CONFIG:Check>:-Og>)
  set(quorvane_program_configs RelWithDebInfo)
endif()
add_compile_options("$<$<CONFIG:${quorvane_program_configs}>:${QUORVANE_PROGRAM_OPTIONS}>")
add_link_options("$<$<CONFIG:${quorvane_program_configs}>:${QUORVANE_PROGRAM_LINK_OPTIONS}>")

# Test code, the calling folder's targets (tests, benchmarks, the loopback backend): in the Check
# build at -Og and without debug information. -Og keeps the warnings that need data-flow analysis
# (-Wuninitialized sees little at -O0) and compiles a tenth to a quarter faster than -O1. A macro,
# so that the flags are the calling folder's; its subfolders inherit them.
#
# Its programs link without the program code's line tables too: each test and benchmark holds a
# copy of the whole program, whose names alone (.debug_str) are over 100 MB, and three dozen such
# copies filled a CI machine's disk. The release build's benchmarks keep them for profiles.
macro(quorvane_test_code)
  set(CMAKE_CXX_FLAGS_CHECK "")
  add_compile_options($<$<CONFIG:Check>:-Og> $<$<CONFIG:Check>:-g0>)
  add_link_options($<$<CONFIG:Check>:-Wl,--strip-debug>)
endmacro()

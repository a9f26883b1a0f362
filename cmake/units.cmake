# Compiles named groups of a target's sources as one unit each (CMake's unity build in groups):
# files that include the same headers share their parsing and template instances, so four of
# them take about half their time apart. A file in no group compiles alone, so a new file never
# meets another's names unasked; within a group, names in anonymous namespaces and `static`
# helpers must differ from file to file.
function(quorvane_unit target group)
  quorvane_unit_build(${target})
  quorvane_unit_sources(${target} ${group} ${ARGN})
endfunction()

# QUORVANE_UNITS=OFF compiles every file alone, to measure what one file costs; CI finds a file
# that compiles only inside its unit with scripts/check-alone (docs/toolchain.md, "Build weight").
option(QUORVANE_UNITS "Compile the named groups of sources as one unit each" ON)

# Turns the grouped unity build on for `target`; its groups come from quorvane_unit_sources.
function(quorvane_unit_build target)
  if(NOT QUORVANE_UNITS)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # In a unit g++ counts each file as a header, and a type in an anonymous namespace used by a
  # class of another file as a type with no linkage.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()

# Names `group` of `target`'s sources, for a target defined later in the same directory (the
# layers' sources.cmake files run before quorvane_core exists).
function(quorvane_unit_sources target group)
  set_source_files_properties(${ARGN} PROPERTIES UNITY_GROUP ${target}_${group})
endfunction()

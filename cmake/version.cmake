# The one version: NEWS's newest heading ("0.1.19 (2026-12-29)") is what the program says and
# updates from. A build from git history adds the commits made since that heading was written,
# so every commit's package orders after the one before it as dpkg orders versions:
# 0.1.19 < 0.1.19+git1 < 0.1.19+git2 < 0.1.20.
#
# As a script it prints the build version of a source tree:
#   cmake -DSOURCE_DIR=… -P version.cmake

# The newest release NEWS lists, and the line of NEWS its heading is on (counted from 1).
function(quorvane_news_version out_version out_line news)
  file(READ "${news}" text)
  string(REGEX MATCH "(^|\n)([0-9]+\\.[0-9]+\\.[0-9]+) \\([0-9]+-[0-9]+-[0-9]+\\)\n" heading "${text}")
  if(heading STREQUAL "")
    message(FATAL_ERROR "no \"VERSION (YYYY-MM-DD)\" heading in ${news}")
  endif()
  set(version ${CMAKE_MATCH_2})
  string(FIND "${text}" "${heading}" at)
  string(SUBSTRING "${text}" 0 ${at} before)
  string(REGEX MATCHALL "\n" breaks "${before}\n${CMAKE_MATCH_1}")
  list(LENGTH breaks line)
  set(${out_version} ${version} PARENT_SCOPE)
  set(${out_line} ${line} PARENT_SCOPE)
endfunction()

# The version of this build of `source_dir`: NEWS's version, followed by "+git" and the number
# of commits since the one that last changed its heading line. The plain NEWS version when that
# number is 0 (the release's own commit) or cannot be known: no git, a tree that is not its own
# repository (a tarball), a heading not committed yet, or a shallow clone that stops before it.
function(quorvane_build_version out source_dir)
  quorvane_news_version(version line "${source_dir}/NEWS")
  set(${out} ${version} PARENT_SCOPE)
  find_program(QUORVANE_GIT git)
  if(NOT QUORVANE_GIT)
    return()
  endif()
  set(git ${QUORVANE_GIT} -C "${source_dir}")
  execute_process(COMMAND ${git} rev-parse --show-toplevel OUTPUT_VARIABLE top RESULT_VARIABLE failed
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  file(REAL_PATH "${source_dir}" source_dir)
  if(failed AND EXISTS "${source_dir}/.git")
    # A clone git will not read (one another user owns, say) would quietly make older packages.
    message(WARNING "git cannot read the history of ${source_dir}, so the version is ${version}")
  endif()
  if(failed OR NOT top STREQUAL source_dir)
    return()
  endif()
  # The commit that wrote the heading line as it stands (all zeros: not committed yet).
  execute_process(COMMAND ${git} blame --porcelain -L ${line},${line} -- NEWS
    OUTPUT_VARIABLE blame RESULT_VARIABLE failed ERROR_QUIET)
  if(failed OR NOT blame MATCHES "^([0-9a-f]+) ")
    return()
  endif()
  set(written ${CMAKE_MATCH_1})
  if(written MATCHES "^0+$")
    return()
  endif()
  # A shallow clone's oldest commits stand in for all history before them.
  execute_process(COMMAND ${git} rev-parse --git-path shallow OUTPUT_VARIABLE shallow
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(shallow AND NOT IS_ABSOLUTE "${shallow}")
    set(shallow "${source_dir}/${shallow}")
  endif()
  if(shallow AND EXISTS "${shallow}")
    file(STRINGS "${shallow}" cut)
    list(FIND cut ${written} at)  # not IN_LIST: cpack and scripts run without the policy
    if(at GREATER -1)
      message(WARNING "A shallow clone: the commits since NEWS's heading are not known, so the version is ${version}")
      return()
    endif()
  endif()
  execute_process(COMMAND ${git} rev-list --count ${written}..HEAD OUTPUT_VARIABLE since
    RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(failed OR NOT since MATCHES "^[0-9]+$" OR since EQUAL 0)
    return()
  endif()
  set(${out} ${version}+git${since} PARENT_SCOPE)
endfunction()

# NEWS's releases as the metainfo's <release> elements, newest first: each "  * " line and the
# lines under it become one item of its description.
function(quorvane_metainfo_releases out news)
  file(STRINGS "${news}" lines)
  set(xml "")
  set(open_item OFF)
  foreach(line IN LISTS lines)
    string(REPLACE "&" "&amp;" line "${line}")
    string(REPLACE "<" "&lt;" line "${line}")
    string(REPLACE ">" "&gt;" line "${line}")
    if(line MATCHES "^([0-9]+\\.[0-9]+\\.[0-9]+) \\(([0-9]+-[0-9]+-[0-9]+)\\)$")
      if(open_item)
        string(APPEND xml "</li>\n        </ul>\n      </description>\n    </release>\n")
      endif()
      string(APPEND xml "    <release version=\"${CMAKE_MATCH_1}\" date=\"${CMAKE_MATCH_2}\">\n"
        "      <description>\n        <ul>\n")
      set(open_item OFF)
      set(in_release ON)
    elseif(in_release AND line MATCHES "^  \\* (.*)$")
      if(open_item)
        string(APPEND xml "</li>\n")
      endif()
      string(APPEND xml "          <li>${CMAKE_MATCH_1}")
      set(open_item ON)
    elseif(open_item AND line MATCHES "^ +(.*)$")
      string(APPEND xml " ${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(NOT open_item)
    message(FATAL_ERROR "no release with a \"  * \" item in ${news}")
  endif()
  string(APPEND xml "</li>\n        </ul>\n      </description>\n    </release>")
  set(${out} "${xml}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  quorvane_build_version(version "${SOURCE_DIR}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${version})
endif()

# Our own code builds with warnings as errors; third-party headers come in as system headers.
# -Winit-self with -Wuninitialized reports a variable or member initialised from itself where the
# optimiser sees it read (the Check build's -O1; nothing at -O0). A member read only inside a
# coroutine frame stays hidden from g++, so a settings struct's defaults are also read by a test.
# -Wmismatched-new-delete is off: g++ 12 reports asio's own coroutine frame allocator wherever
# the optimiser inlines it, a different file with every change (g++ 12 rule 4, docs/toolchain.md).
# -Winvalid-pch turns a precompiled header that a file cannot use into an error rather than a
# silently slower build; with precompiled headers, g++ 12's false -Warray-bounds and
# -Wstringop-overflow reports from inside the standard library come through, so those two are off
# there (rule 14).
function(quorvane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Winit-self -Wuninitialized -Werror -Winvalid-pch
    -Wno-mismatched-new-delete)
  if(QUORVANE_PRECOMPILED_HEADERS)
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow)
  endif()
endfunction()

# Our own code builds with warnings as errors; third-party headers come in as system headers.
# -Winit-self with -Wuninitialized reports a variable or member initialised from itself where the
# optimiser sees it read (at -Og and above; little at -O0). A member read only inside a
# coroutine frame stays hidden from g++, so a settings struct's defaults are also read by a test.
# -Wmismatched-new-delete is off: g++ 12 reports asio's own coroutine frame allocator wherever
# the optimiser inlines it, a different file with every change (g++ 12 rule 4, docs/toolchain.md).
# -Winvalid-pch turns a precompiled header that a file cannot use into an error rather than a
# silently slower build; with precompiled headers, g++ 12's false -Warray-bounds and
# -Wstringop-overflow reports from inside the standard library come through, so those two are off
# in a target that uses them (rule 14; the program's own code never does).
function(quorvane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Winit-self -Wuninitialized -Werror -Winvalid-pch
    -Wno-mismatched-new-delete)
  set(pch "$<OR:$<BOOL:$<TARGET_PROPERTY:PRECOMPILE_HEADERS>>,$<BOOL:$<TARGET_PROPERTY:PRECOMPILE_HEADERS_REUSE_FROM>>>")
  target_compile_options(${target} PRIVATE "$<${pch}:-Wno-array-bounds>" "$<${pch}:-Wno-stringop-overflow>")
endfunction()

# Runs every benchmark, so that all figures are printed, then reports.
# A benchmark exits 0 when its goals are met, 1 when one is missed (its
# output says MISSED), 2 when it could not measure. Only a failed
# measurement fails this target: a missed goal is reported, not fatal.

cmake_policy(VERSION 3.25)

# One line per benchmark: its name, then its command line, separated by |.
set(benchmarks
  "frame_bytes_bench|${FRAME_BYTES}"
  "title_picture_bench|${TITLE_PICTURE}|${PROGRAM}"
  "idle_bench|${IDLE}|${PROGRAM}"
  "start_bench|${START}|${PROGRAM}|${NCURSES_START}|${VALGRIND}"
  "slow_link_bench|${SLOW_LINK}|${PROGRAM}"
  "syscall_bench|${SYSCALLS}|${STRACE}|${PROGRAM}"
  "micro_bench|${MICRO}|--benchmark_min_time=0.2"
  "table_bench|${TABLE}|--benchmark_min_time=0.5|${PROGRAM}|${VALGRIND}"
)
if(WEB_PAGE)
  list(APPEND benchmarks "web_page_bench|${NODE}|${WEB_BENCH}|${WEB_PAGE}")
endif()
# Benchmarks with figures only and no goals: any exit but 0 is a failure.
set(without_goals micro_bench)

set(failed "")
set(missed "")
set(summary "")
foreach(entry IN LISTS benchmarks)
  string(REPLACE "|" ";" command "${entry}")
  list(POP_FRONT command name)
  # The output is shown as it comes and kept, for the summary lines.
  set(log ${CMAKE_CURRENT_BINARY_DIR}/${name}.out)
  execute_process(COMMAND ${command} COMMAND ${TEE} ${log} RESULTS_VARIABLE rcs)
  list(GET rcs 0 rc)
  file(STRINGS ${log} lines REGEX "^summary: ")
  list(APPEND summary ${lines})
  if(rc EQUAL 1 AND NOT name IN_LIST without_goals)
    list(APPEND missed ${name})
  elseif(NOT rc EQUAL 0)
    list(APPEND failed ${name})
  endif()
endforeach()

# The goals that are held side by side: each benchmark's "summary:" lines.
message(STATUS "side by side:")
foreach(line IN LISTS summary)
  string(REGEX REPLACE "^summary: " "  " line "${line}")
  message(STATUS "${line}")
endforeach()
if(missed)
  message(STATUS "goals MISSED in: ${missed}")
endif()
if(failed)
  message(FATAL_ERROR "benchmarks that could not measure: ${failed}")
endif()

# Runs every benchmark, so that all figures are printed, then reports.
# A benchmark exits 0 when its goals are met, 1 when one is missed (its
# output says MISSED), 2 when it could not measure. Only a failed
# measurement fails this target: a missed goal is reported, not fatal.

set(failed "")
set(missed "")

execute_process(COMMAND ${FRAME_BYTES} RESULT_VARIABLE rc)
if(rc EQUAL 1)
  list(APPEND missed frame_bytes_bench)
elseif(NOT rc EQUAL 0)
  list(APPEND failed frame_bytes_bench)
endif()

execute_process(COMMAND ${IDLE} ${PROGRAM} RESULT_VARIABLE rc)
if(rc EQUAL 1)
  list(APPEND missed idle_bench)
elseif(NOT rc EQUAL 0)
  list(APPEND failed idle_bench)
endif()

execute_process(COMMAND ${SYSCALLS} ${STRACE} ${PROGRAM} RESULT_VARIABLE rc)
if(rc EQUAL 1)
  list(APPEND missed syscall_bench)
elseif(NOT rc EQUAL 0)
  list(APPEND failed syscall_bench)
endif()

execute_process(COMMAND ${MICRO} --benchmark_min_time=0.2 RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  list(APPEND failed micro_bench)
endif()

execute_process(COMMAND ${TABLE} --benchmark_min_time=0.5 ${PROGRAM} RESULT_VARIABLE rc)
if(rc EQUAL 1)
  list(APPEND missed table_bench)
elseif(NOT rc EQUAL 0)
  list(APPEND failed table_bench)
endif()

if(WEB_PAGE)
  execute_process(COMMAND ${NODE} ${WEB_BENCH} ${WEB_PAGE} RESULT_VARIABLE rc)
  if(rc EQUAL 1)
    list(APPEND missed web_page_bench)
  elseif(NOT rc EQUAL 0)
    list(APPEND failed web_page_bench)
  endif()
endif()

if(missed)
  message(STATUS "goals MISSED in: ${missed}")
endif()
if(failed)
  message(FATAL_ERROR "benchmarks that could not measure: ${failed}")
endif()

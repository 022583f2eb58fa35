# Fails unless the tool prints the same bytes, with the same status, for a
# container of many dump rows when run under FEWER (an emulated processor
# with fewer features) as under EMULATOR (the suite's own; empty: none).
# Both are command lines with "|" between their words.
# Usage: cmake -DEMULATOR=... -DFEWER=... -DTOOL=pelmar
#              -DMAKE_ROWS=make_rows_container -DWORK=dir -P same_dump.cmake
string(REPLACE "|" ";" emulator "${EMULATOR}")
string(REPLACE "|" ";" fewer "${FEWER}")
file(MAKE_DIRECTORY "${WORK}")
set(container "${WORK}/rows.ctr")
execute_process(COMMAND ${emulator} ${MAKE_ROWS} ${container} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${MAKE_ROWS} failed: ${status}")
endif()
foreach(run suite fewer)
  if(run STREQUAL "suite")
    set(command ${emulator} ${TOOL} ${container})
  else()
    set(command ${fewer} ${TOOL} ${container})
  endif()
  # The writer is the processor's choice, whatever the caller's environment asks.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=PELMAR_ROW_WRITER ${command}
                  OUTPUT_FILE "${WORK}/${run}.out" RESULT_VARIABLE status_${run})
endforeach()
if(NOT status_suite EQUAL 0 OR NOT status_fewer EQUAL 0)
  message(FATAL_ERROR "status ${status_suite} on the suite's processor, ${status_fewer} with fewer features")
endif()
file(SHA256 "${WORK}/suite.out" suite)
file(SHA256 "${WORK}/fewer.out" fewer_sum)
file(SIZE "${WORK}/suite.out" size)
if(size LESS 10000 OR NOT suite STREQUAL fewer_sum)
  message(FATAL_ERROR "the dumps differ (or are short: ${size} bytes): ${WORK}/suite.out ${WORK}/fewer.out")
endif()
message(STATUS "the same ${size} bytes on both processors")

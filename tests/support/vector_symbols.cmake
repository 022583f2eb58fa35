# Fails when an object of a vector row writer (rows_sse2, rows_ssse3,
# rows_neon) defines any external code but its writer: each is compiled with
# its instruction set, and the linker could pick such a function's code (an
# inline function's, say) for callers on processors without it. Data, such as
# the type information the sanitizers emit, runs nothing.
# Usage: cmake -DNM=nm -DARCHIVE=libpelmar_viewer.a -P vector_symbols.cmake
execute_process(COMMAND ${NM} -A -g --defined-only ${ARCHIVE}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${ARCHIVE}")
endif()
string(REPLACE "\n" ";" symbols "${symbols}")
set(writers 0)
foreach(line IN LISTS symbols)
  if(NOT line MATCHES "rows_(sse2|ssse3|neon)\\.cc\\.o(bj)?:" OR NOT line MATCHES " [TW] ")
    continue()
  endif()
  if(line MATCHES " T _?_ZN6pelmar[0-9]+PutFullRows(Sse2|Ssse3|Neon)E")
    math(EXPR writers "${writers} + 1")
  elseif(line MATCHES " T __x86\\.get_pc_thunk\\.")
    # 32-bit x86's position-independent code: the same few instructions in
    # every object, without vector instructions.
  else()
    message(FATAL_ERROR "a vector row writer's object defines more than its writer: ${line}")
  endif()
endforeach()
message(STATUS "${writers} vector row writers, nothing else defined in their objects")

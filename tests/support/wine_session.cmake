# Starts or ends the wine session a Windows suite runs in, in the tree's own
# prefix (WINEPREFIX, from the test's environment).
# start: ends a server left in the prefix, starts one that stays up for a
#   minute after its last program, and starts wine's own services
#   (wineboot, which also makes the prefix the first time). The services live
#   as long as the server, and keep open whatever output they were started
#   with: started by a test, they would hold that test's pipe to CTest until
#   the server ended, and the test would seem to run until then.
# stop: ends the server and the services.
# Usage: cmake -DWINE=wine -DWINESERVER=wineserver -DACTION=start|stop -P wine_session.cmake
if(NOT DEFINED ENV{WINEPREFIX})
  message(FATAL_ERROR "WINEPREFIX is not set: the session would be the user's own")
endif()
set(quiet INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null)
execute_process(COMMAND ${WINESERVER} -k ${quiet})
execute_process(COMMAND ${WINESERVER} -w ${quiet})
if(ACTION STREQUAL "stop")
  return()
endif()
file(MAKE_DIRECTORY "$ENV{WINEPREFIX}")
execute_process(COMMAND ${WINESERVER} -p60 ${quiet} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${WINESERVER} -p60 failed in $ENV{WINEPREFIX}")
endif()
# No prompt for the .NET and HTML engines when the prefix is made.
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=")
execute_process(COMMAND ${WINE} wineboot -i ${quiet} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "wineboot failed in $ENV{WINEPREFIX}")
endif()

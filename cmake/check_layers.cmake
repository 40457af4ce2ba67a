# The layers of the program (doc/architecture.md), checked on its sources:
# every file of a folder under SOURCE_DIR includes our own headers only from
# the folders listed for it, and the folders that do no I/O include no header
# of the system's I/O. Prints one line per include out of place and fails.
# Run as: cmake -DSOURCE_DIR=… -P check_layers.cmake

cmake_minimum_required(VERSION 3.25)

# Each folder and the folders it may include from, lowest layer first.
set(layer_design "")
set(layer_common "")
set(layer_console common)
set(layer_screens common console design)
set(layer_commands common design)
set(layer_terminal common console)
set(layer_app common console design screens commands terminal)
set(layer_web common console design screens app)

# The pure folders, and the headers that would bring I/O into them.
set(pure_folders design common console screens commands)
set(io_headers "unistd.h|fcntl.h|termios.h|poll.h|signal.h|time.h|sys/[a-z_]+.h|cstdio|stdio.h|fstream|iostream|ctime|chrono|thread|filesystem")

file(GLOB folders RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
set(faults "")
foreach(folder ${folders})
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/${folder})
    continue()
  endif()
  if(NOT DEFINED layer_${folder})
    list(APPEND faults "${folder}/: a folder with no place among the layers")
    continue()
  endif()
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${includes})
      if(line MATCHES "#[ \t]*include[ \t]*\"([^\"/]+)/")
        set(from ${CMAKE_MATCH_1})
        if(NOT from STREQUAL folder AND NOT from IN_LIST layer_${folder})
          list(APPEND faults "${source} includes ${from}/, which ${folder}/ may not")
        endif()
      elseif(folder IN_LIST pure_folders AND line MATCHES "#[ \t]*include[ \t]*<(${io_headers})>")
        list(APPEND faults "${source} includes <${CMAKE_MATCH_1}>, I/O in ${folder}/, which does none")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "Includes out of their layer:\n${text}")
endif()

# Installs the engine, the foundation library and the kit from a build into a fresh prefix,
# checks that every installed header includes only installed headers, then configures, builds
# and runs tests/install/consumer against that prefix alone.
#   cmake -DBUILD_DIR=<build> -DWORK_DIR=<scratch> -DCONSUMER_DIR=<consumer source>
#         -DGENERATOR=<generator> -DCXX_COMPILER=<compiler> -P run_consumer.cmake
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}\n${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

run("installing ${BUILD_DIR}" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

foreach(gone game apps tests bench)
  if(EXISTS ${prefix}/include/bricktown/${gone})
    message(FATAL_ERROR "the install holds ${gone}/: only the engine, the foundation library and the kit are installed")
  endif()
endforeach()
file(GLOB_RECURSE headers RELATIVE ${prefix}/include/bricktown ${prefix}/include/bricktown/*.h)
if(NOT headers)
  message(FATAL_ERROR "no headers under ${prefix}/include/bricktown")
endif()
set(dangling "")
foreach(header ${headers})
  file(STRINGS ${prefix}/include/bricktown/${header} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  get_filename_component(here ${header} DIRECTORY)
  foreach(line ${includes})
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" path "${line}")
    if(NOT EXISTS ${prefix}/include/bricktown/${path} AND NOT EXISTS ${prefix}/include/bricktown/${here}/${path})
      list(APPEND dangling "${header}: ${path}")
    endif()
  endforeach()
endforeach()
if(dangling)
  list(JOIN dangling "\n  " text)
  message(FATAL_ERROR "installed headers include headers that are not installed:\n  ${text}")
endif()

run("configuring the consumer" ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/consumer -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=RelWithDebInfo)
run("building the consumer" ${CMAKE_COMMAND} --build ${WORK_DIR}/consumer)
run("running the consumer" ${WORK_DIR}/consumer/consumer)
message(STATUS "${output}")

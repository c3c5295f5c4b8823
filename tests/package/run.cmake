# Installs the built library into a scratch prefix, then builds and runs a host
# project against it with find_package, as a host would.
# Needs: BUILD_DIR, SOURCE_DIR, WORK_DIR, EXAMPLE.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix
    RESULT_VARIABLE result OUTPUT_QUIET)
if(result)
    message(FATAL_ERROR "install failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build -G Ninja
    -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix RESULT_VARIABLE result)
if(result)
    message(FATAL_ERROR "configuring the host project failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/build RESULT_VARIABLE result)
if(result)
    message(FATAL_ERROR "building the host project failed")
endif()
execute_process(COMMAND ${WORK_DIR}/build/consumer ${EXAMPLE} RESULT_VARIABLE result OUTPUT_VARIABLE out)
message("${out}")
if(result OR NOT out MATCHES "store 12, 2 floors, validated")
    message(FATAL_ERROR "the host program failed: ${out}")
endif()

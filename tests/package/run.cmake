# Installs the built library into a scratch prefix, then builds the example host project
# against it with find_package, as a host would, and runs it on a copy of a store.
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
# The host adds the tiles it supplies to the store's folder: give it a copy.
file(COPY ${EXAMPLE}/ DESTINATION ${WORK_DIR}/store)
execute_process(COMMAND ${WORK_DIR}/build/host ${WORK_DIR}/store ${WORK_DIR}/host.png
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
foreach(expected "store 12, 2 floors, validated" "tiles supplied: [1-9]" "route: [1-9][0-9]* control points, 3 sections, 3 pins"
        "tap at map point" "loaded: yes, taps heard: 1, picture 780x1688")
    if(NOT out MATCHES "${expected}")
        message(FATAL_ERROR "the host program did not say \"${expected}\"")
    endif()
endforeach()
if(result OR NOT EXISTS ${WORK_DIR}/host.png)
    message(FATAL_ERROR "the host program failed")
endif()

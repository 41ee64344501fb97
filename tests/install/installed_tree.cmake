# Installs BUILD into a temporary folder, builds EXAMPLE against it with COMPILER and, when RUN is
# set, has it load the installed library. A program without the sanitizers cannot load a library
# that has them.
if(DEFINED ENV{TMPDIR})
    set(temporary $ENV{TMPDIR})
else()
    set(temporary /tmp)
endif()
string(RANDOM LENGTH 12 name)
set(prefix ${temporary}/korvex-installed-${name})

function(step)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output
                    ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        file(REMOVE_RECURSE ${prefix})
        message(FATAL_ERROR "${ARGN}\nfailed (${status}):\n${output}")
    endif()
    set(output ${output} PARENT_SCOPE)
endfunction()

# What `cmake --install` runs, except that it would leave its list of files in the build tree.
file(READ ${BUILD}/cmake_install.cmake script)
string(REPLACE "file(WRITE \"${BUILD}/" "file(WRITE \"${prefix}/" script "${script}")
file(WRITE ${prefix}/install.cmake "${script}")
step(${CMAKE_COMMAND} -DCMAKE_INSTALL_PREFIX=${prefix} -P ${prefix}/install.cmake)
step(${COMPILER} -std=c++20 -Wall -Wextra -Werror -I ${prefix}/include ${EXAMPLE}
     -o ${prefix}/load_library)
if(RUN)
    step(${prefix}/load_library ${prefix}/lib/libvlbuiltins.so)
    if(NOT output STREQUAL "155 handlers\n")
        file(REMOVE_RECURSE ${prefix})
        message(FATAL_ERROR "The example printed: ${output}")
    endif()
endif()
file(REMOVE_RECURSE ${prefix})

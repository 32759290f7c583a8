# cmake --install of a build into a fresh prefix, then a look at what it put there: both
# programs (orvane-batch runs from there), the desktop entry naming them and the icon, and the
# Python package when it was built.
#
#   cmake -DBUILD_DIR=<build> -DWORK_DIR=<scratch> -DBIN_DIR=bin -DDATA_DIR=share
#         [-DPYTHON_DIR=<package dir>] -P install_test.cmake
#
# DESTDIR keeps every file under WORK_DIR, also one whose destination is an absolute path
# (the Python package's, when the prefix does not hold the interpreter's site directory).

cmake_minimum_required(VERSION 3.25)

foreach(variable BUILD_DIR WORK_DIR BIN_DIR DATA_DIR)
    if(NOT ${variable})
        message(FATAL_ERROR "install_test.cmake needs -D${variable}=...")
    endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
set(stage ${WORK_DIR}/stage)
set(root ${stage}${prefix})

execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${stage}
            ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${status}):\n${out}${err}")
endif()

set(problems "")
macro(expect_file path)
    if(NOT EXISTS ${path} OR IS_DIRECTORY ${path})
        string(APPEND problems "missing: ${path}\n")
    endif()
endmacro()

# Step: the programs, and orvane-batch runs from the prefix
expect_file(${root}/${BIN_DIR}/orvane)
expect_file(${root}/${BIN_DIR}/orvane-batch)
if(EXISTS ${root}/${BIN_DIR}/orvane-batch)
    execute_process(COMMAND ${root}/${BIN_DIR}/orvane-batch --help
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 0 OR NOT out MATCHES "orvane-batch trace")
        string(APPEND problems "the installed orvane-batch --help failed (${status}):\n${err}\n")
    endif()
endif()

# Step: the desktop entry starts the installed program with the installed icon
set(entry ${root}/${DATA_DIR}/applications/orvane.desktop)
set(icon ${root}/${DATA_DIR}/icons/hicolor/scalable/apps/orvane.svg)
expect_file(${entry})
expect_file(${icon})
if(EXISTS ${entry})
    file(STRINGS ${entry} lines)
    foreach(wanted "[Desktop Entry]" "Type=Application" "Exec=orvane" "Icon=orvane")
        if(NOT wanted IN_LIST lines)
            string(APPEND problems "orvane.desktop lacks the line ${wanted}\n")
        endif()
    endforeach()
endif()
if(EXISTS ${icon})
    file(READ ${icon} svg)
    if(NOT svg MATCHES "<svg[^>]*viewBox=")
        string(APPEND problems "orvane.svg is not a scalable SVG picture\n")
    endif()
endif()

# Step: the Python package, where the build made one
if(PYTHON_DIR)
    if(IS_ABSOLUTE ${PYTHON_DIR})
        set(package ${stage}${PYTHON_DIR})
    else()
        set(package ${root}/${PYTHON_DIR})
    endif()
    expect_file(${package}/__init__.py)
    file(GLOB module ${package}/_orvane*.so)
    if(NOT module)
        string(APPEND problems "missing: ${package}/_orvane*.so\n")
    endif()
endif()

if(problems)
    message(FATAL_ERROR "cmake --install into ${prefix} (DESTDIR ${stage}):\n${problems}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})

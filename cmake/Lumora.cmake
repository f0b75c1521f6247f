# Build helpers shared by every subsystem library, the executable, the tests and the benchmarks.

set(LUMORA_QT_LIBS Qt5::Core Qt5::Gui Qt5::Widgets Qt5::Svg Qt5::PrintSupport Qt5::Network Qt5::Concurrent)
set(LUMORA_SYSTEM_LIBS
    PkgConfig::FFMPEG PkgConfig::V4L2 PkgConfig::ALSA PkgConfig::TIFF PkgConfig::USB lumora_opencv
    Threads::Threads)
set_property(GLOBAL PROPERTY LUMORA_LIBRARIES "")

# Precompiled Qt headers, built once and reused by every library and test.
function(lumora_pch_target)
    file(WRITE "${CMAKE_BINARY_DIR}/pch/pch_dummy.cpp" "// precompiled header carrier\n")
    add_library(lumora_pch STATIC "${CMAKE_BINARY_DIR}/pch/pch_dummy.cpp")
    set_target_properties(lumora_pch PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    target_link_libraries(lumora_pch PUBLIC ${LUMORA_QT_LIBS} Qt5::Test)
    target_precompile_headers(lumora_pch PRIVATE
        <QtCore> <QtGui> <QtWidgets> <QtConcurrent> <QtTest> <memory> <vector> <functional> <atomic> <mutex>)
endfunction()

# lumora_subsystem(<name>): the static library of one subsystem folder, made of every
# source, header and form in it (listed again whenever a file is added).
function(lumora_subsystem name)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h" "${CMAKE_CURRENT_SOURCE_DIR}/*.ui")
    list(FILTER sources EXCLUDE REGEX "/app/main\\.cpp$")
    if(NOT sources)
        return()
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}")
    target_link_libraries(${name} PUBLIC ${LUMORA_QT_LIBS} Qt5::Test ${LUMORA_SYSTEM_LIBS})
    set_target_properties(${name} PROPERTIES AUTOUIC_SEARCH_PATHS "${CMAKE_CURRENT_SOURCE_DIR}")
    target_precompile_headers(${name} REUSE_FROM lumora_pch)
    set_property(GLOBAL APPEND PROPERTY LUMORA_LIBRARIES ${name})
endfunction()

# lumora_all: every subsystem library (they call each other, so the linker rescans the
# group) plus the compiled-in resources.
function(lumora_link_group)
    get_property(libs GLOBAL PROPERTY LUMORA_LIBRARIES)
    list(JOIN libs "," joined)
    add_library(lumora_all INTERFACE)
    target_link_libraries(lumora_all INTERFACE "$<LINK_GROUP:RESCAN,${joined}>" lumora_resources
        ${LUMORA_QT_LIBS} ${LUMORA_SYSTEM_LIBS})
    target_include_directories(lumora_all INTERFACE "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}")
    # objects of an object library are linked only into targets that name them directly
    target_sources(lumora_all INTERFACE $<TARGET_OBJECTS:lumora_resources>)
endfunction()

# add_lumora_test(<name> SOURCES <files> [LIBS <extra libs>]): a Qt Test executable linked
# against the libraries (never their sources), run offscreen with its own HOME and XDG folders.
function(add_lumora_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE lumora_testsupport lumora_all Qt5::Test ${T_LIBS})
    target_precompile_headers(${name} REUSE_FROM lumora_pch)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    add_test(NAME ${name} COMMAND ${name})
    # tests/support/testmain.h gives every run its own temporary HOME and XDG folders
    set(env QT_QPA_PLATFORM=offscreen LUMORA_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR} ${T_ENV})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT})
endfunction()

# add_lumora_bench(<name> SOURCES <files>): a benchmark program under bench/.
function(add_lumora_bench name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE lumora_all ${B_LIBS})
    target_precompile_headers(${name} REUSE_FROM lumora_pch)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
endfunction()

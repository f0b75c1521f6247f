# Build helpers shared by every library, the executable, the tests and the benchmarks.

if(LUMORA_SHARED_LAYERS)
    set(LUMORA_LIBRARY_TYPE SHARED)
else()
    set(LUMORA_LIBRARY_TYPE STATIC)
endif()

# The library folders, bottom to top. Folders in one entry (joined by ",") stand side by side:
# neither may include the other. scripts/check-layers knows the same order.
set(LUMORA_LAYERS core capture camera "snapshots,recording" engine view "ui,options" app)

# lumora_write_if_different(<file> <content> [<out var>]): writes the file unless it holds the
# content already, so that the build steps that read it do not run again; the variable tells
# whether it wrote.
function(lumora_write_if_different path content)
    set(old "")
    if(EXISTS "${path}")
        file(READ "${path}" old)
    endif()
    set(written OFF)
    if(NOT old STREQUAL content)
        file(WRITE "${path}" "${content}")
        set(written ON)
    endif()
    if(ARGC GREATER 2)
        set(${ARGV2} ${written} PARENT_SCOPE)
    endif()
endfunction()

# lumora_layer_include_dir(<folder> <out var>): a folder under the build tree that holds links
# to the source folders at or below <folder>, and nothing else. Libraries and tests look for
# headers only there, so an include of a higher (or sideways) folder fails to compile.
function(lumora_layer_include_dir folder out)
    set(dir "${CMAKE_BINARY_DIR}/layers/${folder}")
    set(visible "")
    set(found OFF)
    foreach(entry IN LISTS LUMORA_LAYERS)
        string(REPLACE "," ";" row "${entry}")
        if(folder IN_LIST row)
            list(APPEND visible ${folder})
            set(found ON)
            break()
        endif()
        list(APPEND visible ${row})
    endforeach()
    if(NOT found)
        message(FATAL_ERROR "${folder} is not a library folder")
    endif()
    file(MAKE_DIRECTORY "${dir}")
    foreach(lower IN LISTS visible)
        if(NOT EXISTS "${dir}/${lower}")
            file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${lower}" "${dir}/${lower}" SYMBOLIC)
        endif()
    endforeach()
    set(${out} "${dir}" PARENT_SCOPE)
endfunction()

# lumora_library(<folder> LINKS <libraries>): the library lumora_<folder> (static, or shared with
# LUMORA_SHARED_LAYERS), made of every source, header and form in the folder. LINKS names the
# lower libraries and the Qt and system libraries it uses.
function(lumora_library folder)
    cmake_parse_arguments(L "" "" "LINKS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h" "${CMAKE_CURRENT_SOURCE_DIR}/*.ui")
    list(FILTER sources EXCLUDE REGEX "/app/main\\.cpp$")
    set(target lumora_${folder})
    add_library(${target} ${LUMORA_LIBRARY_TYPE} ${sources})
    lumora_layer_include_dir(${folder} include_dir)
    target_include_directories(${target} PRIVATE "${include_dir}")
    target_link_libraries(${target} PUBLIC ${L_LINKS})
    # no <target>_EXPORTS define: nothing reads it, and the objects stay those of the static build
    set_target_properties(${target} PROPERTIES AUTOUIC_SEARCH_PATHS "${CMAKE_CURRENT_SOURCE_DIR}" DEFINE_SYMBOL "")
    # Under Ninja the moc step runs again only when a file it read last time changed, so a header
    # new to the folder would go without its moc: when the folder's files change, its stamp goes.
    string(REPLACE ";" "\n" listed "${sources}")
    lumora_write_if_different("${CMAKE_CURRENT_BINARY_DIR}/${target}_files.txt" "${listed}\n" files_changed)
    if(files_changed)
        file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
    endif()
    if(LUMORA_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 30)
    endif()
    lumora_header_check(${target} "${include_dir}" ${sources})
endfunction()

# Every header must compile on its own: one tiny source per header, compiled (never linked) by
# the lumora_headers target, which scripts/test builds.
if(NOT TARGET lumora_headers)
    add_custom_target(lumora_headers)
endif()
function(lumora_header_check target include_dir)
    set(checks "")
    foreach(source IN LISTS ARGN)
        if(NOT source MATCHES "\\.h$")
            continue()
        endif()
        file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}" "${source}")
        string(MAKE_C_IDENTIFIER "${relative}" name)
        set(check "${CMAKE_BINARY_DIR}/header-check/${name}.cpp")
        lumora_write_if_different("${check}" "#include \"${relative}\"\n")
        list(APPEND checks "${check}")
    endforeach()
    if(NOT checks)
        return()
    endif()
    add_library(${target}_headers OBJECT EXCLUDE_FROM_ALL ${checks})
    target_include_directories(${target}_headers PRIVATE "${include_dir}")
    # the forms' generated headers of the library itself
    target_include_directories(${target}_headers PRIVATE "$<TARGET_PROPERTY:${target},BINARY_DIR>/${target}_autogen/include")
    target_link_libraries(${target}_headers PRIVATE ${target})
    set_target_properties(${target}_headers PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    # only whether the header compiles matters: no debug information for these objects
    target_compile_options(${target}_headers PRIVATE -g0)
    add_dependencies(${target}_headers ${target})
    add_dependencies(lumora_headers ${target}_headers)
endfunction()

# Every test sees the same Qt modules, so that all of them share one precompiled header of the
# Qt parts each test includes: the application, QTest and the signal spy. A test then reads
# those headers in a fraction of the time it takes to parse them.
set(LUMORA_TEST_QT_LIBS Qt5::Widgets Qt5::Svg Qt5::PrintSupport Qt5::Network Qt5::Concurrent Qt5::X11Extras Qt5::Test)
# The tests' own sources leave out UndefinedBehaviorSanitizer's dynamic type check of every
# member access, which doubles their compile time; the layers and the fixtures keep it.
function(lumora_test_compile_options target)
    if(LUMORA_SANITIZE)
        target_compile_options(${target} PRIVATE -fno-sanitize=vptr)
    endif()
endfunction()

function(lumora_test_precompiled_header)
    set(source "${CMAKE_BINARY_DIR}/test-pch/empty.cpp")
    if(NOT EXISTS "${source}")
        file(WRITE "${source}" "")
    endif()
    add_library(lumora_test_pch OBJECT "${source}")
    target_link_libraries(lumora_test_pch PRIVATE ${LUMORA_TEST_QT_LIBS})
    lumora_test_compile_options(lumora_test_pch)
    target_precompile_headers(lumora_test_pch PRIVATE <QApplication> <QTest> <QSignalSpy>)
    set_target_properties(lumora_test_pch PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
endfunction()

# add_lumora_test(<name> FOLDER <library folder> SOURCES <files> [LIBS <extra libs>]): a Qt Test
# executable that sees the headers of its folder and those below, linked against the libraries
# (never their sources), run offscreen with its own HOME and XDG folders.
function(add_lumora_test name)
    cmake_parse_arguments(T "" "TIMEOUT;FOLDER" "SOURCES;LIBS;ENV" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    lumora_layer_include_dir(${T_FOLDER} include_dir)
    target_include_directories(${name} PRIVATE "${include_dir}" "${CMAKE_SOURCE_DIR}/tests")
    target_link_libraries(${name} PRIVATE ${T_LIBS} ${LUMORA_TEST_QT_LIBS})
    target_precompile_headers(${name} REUSE_FROM lumora_test_pch)
    lumora_test_compile_options(${name})
    # A test declares its classes in its own source and includes their moc output at its end
    # ("tst_<area>.moc"). moc needs no include paths for that: given none, it reads only the
    # source, where with them it parsed every Qt and project header the test includes.
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF)
    set(moc_dir "${CMAKE_CURRENT_BINARY_DIR}/${name}_moc")
    file(MAKE_DIRECTORY "${moc_dir}")
    foreach(source IN LISTS T_SOURCES)
        if(NOT source MATCHES "/tst_[a-z0-9_]+\\.cpp$")
            continue()
        endif()
        get_filename_component(base "${source}" NAME_WE)
        add_custom_command(OUTPUT "${moc_dir}/${base}.moc"
            COMMAND Qt5::moc "${source}" -o "${moc_dir}/${base}.moc"
            DEPENDS "${source}" Qt5::moc
            COMMENT "moc ${base}.cpp" VERBATIM)
        target_sources(${name} PRIVATE "${moc_dir}/${base}.moc")
    endforeach()
    target_include_directories(${name} PRIVATE "${moc_dir}")
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    add_test(NAME ${name} COMMAND ${name})
    # tests/support/testmain.h gives every run its own temporary HOME and XDG folders
    set(env QT_QPA_PLATFORM=offscreen LUMORA_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR} ${T_ENV})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT})
endfunction()

# add_lumora_bench(<name> SOURCES <files> LIBS <libs>): a benchmark program under bench/.
function(add_lumora_bench name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${B_SOURCES})
    lumora_layer_include_dir(app include_dir)
    target_include_directories(${name} PRIVATE "${include_dir}" "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${name} PRIVATE ${B_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
endfunction()

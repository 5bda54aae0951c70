# Shared helpers of the build: warnings and the per-folder library and test executables.

function(cv_set_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter
        # Partial aggregate initialisation of requests leans on default member initialisers.
        -Wno-missing-field-initializers)
    # A unity batch includes its sources, so GCC takes each one for a header and warns about every
    # test fixture it finds in an anonymous namespace there; on their own the units are fine.
    if(CV_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()

# cv_add_library(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# Declares the static library of one src/ folder as cv_<name>; its headers are included as
# "<name>/Header.h" from src/.
function(cv_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    add_library(cv_${name} STATIC ${ARG_SOURCES})
    target_include_directories(cv_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(cv_${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    cv_set_warnings(cv_${name})
endfunction()

# cv_add_test(<folder> SOURCES ... LIBS ... [GUI])
# One GoogleTest executable per src/ folder, labelled with the folder's name so that
# `ctest -L <folder>` runs just that folder's tests.
function(cv_add_test folder)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
    set(target test_${folder})
    add_executable(${target} ${ARG_SOURCES})
    if(ARG_GUI)
        target_link_libraries(${target} PRIVATE cv_testsupport_gui)
    else()
        target_link_libraries(${target} PRIVATE cv_testsupport_core)
    endif()
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    target_compile_definitions(${target} PRIVATE
        CV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
    cv_set_warnings(${target})
    cv_set_test_code_optimization(${target})
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${folder} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

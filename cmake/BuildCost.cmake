# What keeps a cold build affordable on a small machine. Every unit parses the same heavy Qt, standard
# and project headers again; a unity build compiles a target's sources in batches so that each batch
# parses them once. Each scheme can be turned off (sanitizer builds, a developer who wants one unit
# a step).

option(CV_UNITY "Compile each target's sources in batches (unity build)" ON)
set(CV_UNITY_BATCH_SIZE 16 CACHE STRING "Sources compiled together in one batch of a unity build")

if(CV_UNITY)
    set(CMAKE_UNITY_BUILD ON)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE ${CV_UNITY_BATCH_SIZE})
endif()

# The default linker needs several times the CPU of lld for the large test executables.
option(CV_LLD "Link with lld when the compiler can use it" ON)
if(CV_LLD)
    include(CheckLinkerFlag)
    check_linker_flag(CXX "-fuse-ld=lld" CV_HAVE_LLD)
    if(CV_HAVE_LLD)
        add_link_options("-fuse-ld=lld")
    endif()
endif()

# The test executables' own code is thin glue around the libraries under test; optimising it
# costs a good share of the build and gains nothing at run time. Even -O1 spends a third of a large
# test batch's time inlining and scheduling GoogleTest's and Qt's templates (a batch of the
# application's window tests: 34 s at -O1, 22 s unoptimised), so it is not optimised at all. The
# libraries, the program, the test servers and the benchmarks keep the build type's optimisation.
set(CV_TEST_CODE_OPTIMIZATION "-O0" CACHE STRING
    "Optimisation flag of the test executables' own code in optimised builds (empty: the build type's)")

# cv_set_test_code_optimization(<target>)
function(cv_set_test_code_optimization target)
    if(CV_TEST_CODE_OPTIMIZATION)
        target_compile_options(${target} PRIVATE
            "$<$<NOT:$<CONFIG:Debug>>:${CV_TEST_CODE_OPTIMIZATION}>")
    endif()
endfunction()

# cv_unity_skip(<target> <source> ...)
# Compiles the named sources of <target> (paths from the project's root) on their own in a unity
# build: their file-local helpers share a name with another unit's of the same target.
function(cv_unity_skip target)
    if(NOT CV_UNITY OR NOT TARGET ${target})
        return()
    endif()
    list(TRANSFORM ARGN PREPEND "${PROJECT_SOURCE_DIR}/")
    set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target}
        PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# Every build-system target declared in <dir> and the folders below it.
function(_cv_targets_below dir out)
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        _cv_targets_below("${sub}" below)
        list(APPEND targets ${below})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The tests' and benchmarks' helpers (fixtures, allocation counter, editor images...),
# compiled once per deliverable's shared code and linked into every program that uses
# them. An object library, so that helpers nothing names (the sanitizers' settings, the
# allocator interposition) are linked all the same.
file(GLOB VANDREL_TEST_SUPPORT_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/support/*.cpp")
list(FILTER VANDREL_TEST_SUPPORT_SOURCES EXCLUDE REGEX "/TestMain\\.cpp$")

# Sets <out_var> to the helpers' target built against <shared_code>.
function(vandrel_test_support out_var shared_code)
    set(target vandrel_test_support_${shared_code})

    if(NOT TARGET ${target})
        find_package(GTest REQUIRED)
        find_package(Threads REQUIRED)
        add_library(${target} OBJECT ${VANDREL_TEST_SUPPORT_SOURCES})
        target_include_directories(${target} PUBLIC
            "${CMAKE_SOURCE_DIR}"
            "${CMAKE_SOURCE_DIR}/tests"
            $<TARGET_PROPERTY:${shared_code},INCLUDE_DIRECTORIES>)
        target_compile_definitions(${target} PUBLIC
            $<TARGET_PROPERTY:${shared_code},COMPILE_DEFINITIONS>
            VANDREL_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}")
        target_link_libraries(${target} PUBLIC ${shared_code} GTest::gtest Threads::Threads)
    endif()

    set(${out_var} ${target} PARENT_SCOPE)
endfunction()

# Compiler set-up shared by every target.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

# The engine's output is defined to the last rounding: no fused multiply-adds,
# no fast-math, no host-specific instruction sets.
add_compile_options(-ffp-contract=off -fno-fast-math)

option(TESSALINE_FUZZ "Build fuzz targets with libFuzzer (clang only)" OFF)
if(TESSALINE_FUZZ)
    # Coverage instrumentation everywhere; only the fuzz executables link libFuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(TESSALINE_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(TESSALINE_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

# Warning flags for our own sources only; JUCE's sources keep theirs.
add_library(tessaline_warnings INTERFACE)
target_link_libraries(tessaline_warnings INTERFACE juce::juce_recommended_warning_flags)

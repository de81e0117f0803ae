# Sanitizer and fuzzing builds, each in a build folder of its own (see the Makefile's
# test-sanitize and fuzz targets). Both want clang; warnings stay errors.
#
#   ROLVANE_SANITIZE=ON  every target built with AddressSanitizer and UndefinedBehaviorSanitizer
#   ROLVANE_FUZZ=ON      the same, with coverage for libFuzzer, plus the rolvane_fuzz_scene target
option(ROLVANE_SANITIZE "Build everything with ASan and UBSan" OFF)
option(ROLVANE_FUZZ "Build the libFuzzer target of the scene loader" OFF)

if(ROLVANE_SANITIZE OR ROLVANE_FUZZ)
    set(ROLVANE_SANITIZERS address,undefined)
    if(ROLVANE_FUZZ)
        add_compile_options(-fsanitize=fuzzer-no-link,${ROLVANE_SANITIZERS})
    else()
        add_compile_options(-fsanitize=${ROLVANE_SANITIZERS})
    endif()
    # Any undefined behaviour fails the run instead of printing and going on.
    add_compile_options(-fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${ROLVANE_SANITIZERS})
endif()

# Called once the libraries exist.
function(rolvane_add_fuzz_targets)
    if(NOT ROLVANE_FUZZ)
        return()
    endif()
    add_executable(rolvane_fuzz_scene fuzz/SceneLoaderFuzz.cpp)
    target_link_libraries(rolvane_fuzz_scene PRIVATE rolvane_game)
    target_link_options(rolvane_fuzz_scene PRIVATE -fsanitize=fuzzer)
    target_compile_definitions(rolvane_fuzz_scene PRIVATE
        ROLVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    set_target_properties(rolvane_fuzz_scene PROPERTIES RUNTIME_OUTPUT_DIRECTORY
        ${CMAKE_BINARY_DIR})
endfunction()

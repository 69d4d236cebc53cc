# Command-line tools built on the shared code.

# Draws the panel art into assets/ (scripts/make-art.sh) and renders review sheets.
# Built with everything else so it keeps compiling; the build never runs it, since
# the generated art is committed.
add_executable(tessaline-artgen
    tools/artgen/Main.cpp
    tools/artgen/Art.cpp
    tools/artgen/PngWriter.cpp)
target_link_libraries(tessaline-artgen PRIVATE tessaline_shared_code tessaline_warnings)

# tessaline-render: offline renders of audio files through the processor.
# Its options, input and output checks are a library, so the unit tests reach them too.
add_library(tessaline_render_options STATIC
    tools/render/RenderOptions.cpp
    tools/render/RenderInput.cpp
    tools/render/RenderOutput.cpp)
target_include_directories(tessaline_render_options PUBLIC
    ${CMAKE_CURRENT_SOURCE_DIR}
    $<TARGET_PROPERTY:Tessaline,INCLUDE_DIRECTORIES>)
target_compile_definitions(tessaline_render_options PUBLIC $<TARGET_PROPERTY:Tessaline,COMPILE_DEFINITIONS>)
target_link_libraries(tessaline_render_options PUBLIC tessaline_shared_code PRIVATE tessaline_warnings juce::juce_recommended_config_flags)

add_executable(tessaline-render tools/render/RenderMain.cpp)
target_link_libraries(tessaline-render PRIVATE tessaline_render_options tessaline_shared_code tessaline_warnings)

# Factory preset bank: its table and writer (shared by the generator and the
# tests, which check the committed presets/Factory/ against it) and the generator.
add_library(tessaline_factory_bank STATIC tools/presetgen/FactoryBank.cpp)
target_include_directories(tessaline_factory_bank PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/tools)
target_link_libraries(tessaline_factory_bank PUBLIC tessaline_shared_code PRIVATE tessaline_warnings)

add_executable(tessaline_presetgen tools/presetgen/Main.cpp)
target_link_libraries(tessaline_presetgen PRIVATE tessaline_factory_bank tessaline_warnings)

# tessaline-snapshot <folder>: renders the editor to PNG at 466 × 400, 700 × 600 and
# 1050 × 900, the preset menu open and the settings window (the README's pictures).
# Needs a display (run it under xvfb-run -a on a headless machine); it prepares a bare
# one with the GUI tests' X11 set-up.
find_package(X11 REQUIRED)
add_executable(tessaline-snapshot tools/snapshot/Snapshot.cpp tests/support/X11Atoms.cpp)
target_link_libraries(tessaline-snapshot PRIVATE tessaline_shared_code tessaline_warnings X11::X11)
target_compile_definitions(tessaline-snapshot PRIVATE TESSALINE_FACTORY_PRESETS="${CMAKE_CURRENT_SOURCE_DIR}/presets/Factory")

add_custom_target(tessaline_pictures
    COMMAND xvfb-run -a $<TARGET_FILE:tessaline-snapshot> ${CMAKE_CURRENT_SOURCE_DIR}/docs
    DEPENDS tessaline-snapshot
    COMMENT "Rendering the editor pictures into docs/"
    VERBATIM)

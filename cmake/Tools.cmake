# Command-line tools built on the shared code.

# Draws the panel art into assets/ (scripts/make-art.sh) and renders review sheets.
# Built with everything else so it keeps compiling; the build never runs it, since
# the generated art is committed.
add_executable(tessaline-artgen
    tools/artgen/Main.cpp
    tools/artgen/Art.cpp
    tools/artgen/PngWriter.cpp)
target_link_libraries(tessaline-artgen PRIVATE Tessaline tessaline_engine tessaline_warnings)

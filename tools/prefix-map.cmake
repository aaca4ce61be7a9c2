# prefix-map.cmake - read by CMake after project() (CMAKE_PROJECT_INCLUDE) in a release's build:
# the source folder's path is mapped to "." in whatever the compiler writes down, so that the
# programs are the same wherever they were built. An option of its own keeps a path with spaces
# whole, as a flags string would not.
add_compile_options("-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.")

# install.cmake - `cmake --install` in the layout Debian gives games: the programs in games/, their
# data in share/games/valdorin/, with a desktop entry, the icon in the hicolor theme, AppStream
# metadata, manual pages in section 6 and the documents (Debian's copyright and changelog among
# them, from debian/). The programs find VALDORIN.EXE relative to themselves (machine/resource_search.cpp),
# so no prefix is compiled in and the tree can be moved.

# Where the project is published, if it is: the metadata's home page, and its screenshot under it
# (the picture README.md opens with, docs/title.png). Empty, the metadata names neither.
set(VALDORIN_HOMEPAGE "" CACHE STRING
  "The project's home page, ending in /, if it has one; the AppStream screenshot is title.png there")
set(VALDORIN_HOMEPAGE_XML "")
if(VALDORIN_HOMEPAGE)
  string(CONCAT VALDORIN_HOMEPAGE_XML
    "  <url type=\"homepage\">${VALDORIN_HOMEPAGE}</url>\n"
    "  <screenshots>\n"
    "    <screenshot type=\"default\">\n"
    "      <caption>The title with its stars</caption>\n"
    "      <image>${VALDORIN_HOMEPAGE}title.png</image>\n"
    "    </screenshot>\n"
    "  </screenshots>\n")
endif()

set(data ${PROJECT_SOURCE_DIR}/data)
set(out ${CMAKE_BINARY_DIR}/data)
set(DESKTOP_ID org.valdorin.valdorin)

# The metadata and the manual pages name the build's version, made again when it changes. They are
# installed as they are: Debian's dh_compress compresses what a package compresses.
# The home page goes in as CMake configures, the version (kept as it is until then) as it builds.
set(VALDORIN_FULL_VERSION "@VALDORIN_FULL_VERSION@")
configure_file(${data}/${DESKTOP_ID}.metainfo.xml.in ${out}/${DESKTOP_ID}.metainfo.xml.in @ONLY)
set(versioned ${out}/${DESKTOP_ID}.metainfo.xml)
valdorin_versioned(${out}/${DESKTOP_ID}.metainfo.xml.in ${out}/${DESKTOP_ID}.metainfo.xml)
foreach(page valdorin valdorin-capture)
  valdorin_versioned(${data}/${page}.6.in ${out}/${page}.6)
  list(APPEND versioned ${out}/${page}.6)
endforeach()
add_custom_target(valdorin_docs ALL DEPENDS ${versioned})
add_dependencies(valdorin_docs valdorin_version_files)

install(TARGETS valdorin valdorin-capture RUNTIME DESTINATION games)
if(VALDORIN_DOS)
  install(FILES ${CMAKE_BINARY_DIR}/VALDORIN.EXE DESTINATION share/games/valdorin)
endif()
install(FILES ${data}/${DESKTOP_ID}.desktop DESTINATION share/applications)
install(FILES ${out}/${DESKTOP_ID}.metainfo.xml DESTINATION share/metainfo)
foreach(size ${VALDORIN_ICON_SIZES})
  install(FILES ${VALDORIN_ICONS}/valdorin-${size}.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME valdorin.png)
endforeach()
install(FILES ${out}/valdorin.6 ${out}/valdorin-capture.6 DESTINATION share/man/man6)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
  ${PROJECT_SOURCE_DIR}/debian/copyright ${PROJECT_SOURCE_DIR}/debian/changelog
  DESTINATION share/doc/valdorin)

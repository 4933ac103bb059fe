# What `cmake --install` puts below the prefix:
#   lib/libmorva.a
#   include/morva/<folder>/<Header>.h   the engine's headers, in engine/'s layout
#   share/morva/shaders/, share/morva/Data/Font/font.tga
#                                       the files the engine opens at run time,
#                                       by these paths from the working directory
#   lib/pkgconfig/morva.pc              pkg-config: morva
#   lib/cmake/Morva/                    find_package(Morva): Morva::morva
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(MORVA_VERSION 0.02)
set(MORVA_INCLUDE_INSTALL_DIR ${CMAKE_INSTALL_INCLUDEDIR})
set(MORVA_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/morva)
set(MORVA_CMAKE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Morva)
set(MORVA_PKGCONFIG_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# Headers the engine's own sources share but a program has no use for: the
# JPEG reader's decoding stages (JpegReader.h is the reader) and the widgets'
# questions to the event manager.
set(MORVA_INTERNAL_HEADERS
  gui/WidgetInput.h
  render/image/JpegHuffman.h
  render/image/JpegIdct.h
  render/image/JpegPixels.h)

file(GLOB_RECURSE MORVA_HEADERS RELATIVE ${PROJECT_SOURCE_DIR}/engine CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/engine/*.h)
list(REMOVE_ITEM MORVA_HEADERS ${MORVA_INTERNAL_HEADERS})
foreach(header ${MORVA_HEADERS})
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES engine/${header} DESTINATION ${MORVA_INCLUDE_INSTALL_DIR}/morva/${folder})
endforeach()

install(TARGETS morva EXPORT MorvaTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${MORVA_INCLUDE_INSTALL_DIR})
install(EXPORT MorvaTargets NAMESPACE Morva:: DESTINATION ${MORVA_CMAKE_INSTALL_DIR})

install(DIRECTORY shaders DESTINATION ${MORVA_DATA_INSTALL_DIR})
install(FILES Data/Font/font.tga DESTINATION ${MORVA_DATA_INSTALL_DIR}/Data/Font)

configure_package_config_file(cmake/MorvaConfig.cmake.in ${PROJECT_BINARY_DIR}/MorvaConfig.cmake
  INSTALL_DESTINATION ${MORVA_CMAKE_INSTALL_DIR}
  PATH_VARS MORVA_DATA_INSTALL_DIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/MorvaConfigVersion.cmake
  VERSION ${MORVA_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/MorvaConfig.cmake ${PROJECT_BINARY_DIR}/MorvaConfigVersion.cmake
  DESTINATION ${MORVA_CMAKE_INSTALL_DIR})

# The .pc file names the prefix given to cmake --install, so it is written
# when installing; everything else in it is filled in here.
set(MORVA_PREFIX "@MORVA_PREFIX@")
configure_file(cmake/morva.pc.in ${PROJECT_BINARY_DIR}/morva.pc.in @ONLY)
install(CODE "
  set(MORVA_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  configure_file(\"${PROJECT_BINARY_DIR}/morva.pc.in\" \"${PROJECT_BINARY_DIR}/morva.pc\" @ONLY)")
install(FILES ${PROJECT_BINARY_DIR}/morva.pc DESTINATION ${MORVA_PKGCONFIG_INSTALL_DIR})

# What is installed, and the packages CPack makes of it: a .tar.gz and a .deb
# from a Linux build, a .zip from the Windows build. Every package holds both
# programs, the builders of both systems that `scenario-tool pack` appends a
# scenario to (builders/), the documentation with the guide's example, and on
# Linux a man page for scenario-tool made from its help.
#
# The build makes only its own system's builder; the other system's is named
# at configure time (scripts/release.sh does so):
#   -DSB_BUILDER_WINDOWS=out/windows/R47093.exe   (in a Linux build)
#   -DSB_BUILDER_LINUX=path/to/R47093             (in the Windows build)
# Without it the package holds this system's builder only.

include(GNUInstallDirs)

set(SB_BUILDER_WINDOWS "" CACHE FILEPATH "The Windows builder (R47093.exe) packed beside a Linux build's")
set(SB_BUILDER_LINUX "" CACHE FILEPATH "The Linux builder (R47093) packed beside the Windows build's")

if(WIN32)
  set(SB_DIR_BIN .)
  set(SB_DIR_DATI .)
  set(SB_DIR_DOC docs)
  set(SB_BUILDER_ALTRO "${SB_BUILDER_LINUX}")
else()
  set(SB_DIR_BIN ${CMAKE_INSTALL_BINDIR})
  set(SB_DIR_DATI ${CMAKE_INSTALL_DATADIR}/scenario-builder)
  set(SB_DIR_DOC ${CMAKE_INSTALL_DATADIR}/doc/scenario-builder)
  set(SB_BUILDER_ALTRO "${SB_BUILDER_WINDOWS}")
endif()

if(SB_EXECUTABLES)
  install(TARGETS scenario-tool R47093 RUNTIME DESTINATION ${SB_DIR_BIN})
  # This system's builder again, where pack finds it (builders/ beside the
  # tool on Windows, ../share/scenario-builder/builders/ from bin/ on Linux).
  install(TARGETS R47093 RUNTIME DESTINATION ${SB_DIR_DATI}/builders)
endif()
if(SB_BUILDER_ALTRO)
  if(NOT EXISTS "${SB_BUILDER_ALTRO}")
    message(FATAL_ERROR "the other system's builder is not there: ${SB_BUILDER_ALTRO}")
  endif()
  install(PROGRAMS ${SB_BUILDER_ALTRO} DESTINATION ${SB_DIR_DATI}/builders)
endif()

install(FILES README.md DESTINATION ${SB_DIR_DOC})
file(GLOB SB_DOCUMENTI ${PROJECT_SOURCE_DIR}/docs/*.md ${PROJECT_SOURCE_DIR}/docs/*.png)
install(FILES ${SB_DOCUMENTI} DESTINATION ${SB_DIR_DOC})
install(DIRECTORY docs/examples DESTINATION ${SB_DIR_DOC})

# The man page, from the help of scenario-tool and of each of its commands.
if(SB_EXECUTABLES AND NOT WIN32 AND NOT CMAKE_CROSSCOMPILING)
  set(SB_MAN ${CMAKE_BINARY_DIR}/man/scenario-tool.1)
  add_custom_command(OUTPUT ${SB_MAN}
    COMMAND ${CMAKE_COMMAND} -DSB_TOOL=$<TARGET_FILE:scenario-tool> -DSB_OUT=${SB_MAN}
            -DSB_VERSIONE=${PROJECT_VERSION} -P ${PROJECT_SOURCE_DIR}/cmake/manuale.cmake
    DEPENDS scenario-tool ${PROJECT_SOURCE_DIR}/cmake/manuale.cmake
    COMMENT "Writing the man page of scenario-tool from its help")
  add_custom_target(manuale ALL DEPENDS ${SB_MAN})
  install(FILES ${SB_MAN} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_PACKAGE_NAME scenario-builder)
set(CPACK_PACKAGE_VENDOR "scenario-builder")
set(CPACK_PACKAGE_CONTACT "scenario-builder <scenari@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "One-shot scenario package builder and authoring tool for a train-driving simulator")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
# The programs are installed without their debugging symbols.
set(CPACK_STRIP_FILES TRUE)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/pacchetti)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x86_64)
else()
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_SYSTEM_NAME linux-x86_64)
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack-generatori.cmake)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  # The C library alone: the C++ runtime and the geodata libraries are
  # linked in. 2.36, the newest symbol version the programs take from it
  # (arc4random, through the static C++ runtime).
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.36)")
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "R47093 carries one scenario and builds it into the simulator's files where it is run;\n scenario-tool compiles, checks, explains and packs authors' scenarios, and serves editors.")
  # The .tar.gz unpacks into one folder of its own, holding bin/ and share/.
  set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
endif()
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
include(CPack)

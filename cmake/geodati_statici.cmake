# The geodata libraries linked from their static archives (Debian's -dev
# packages ship a lib*.a beside each lib*.so): scenario-tool then needs no
# shared library a plain x86-64 Linux lacks (GeographicLib, pugixml, libtiff
# and the codecs it reads with, expat, bzip2, zlib), only the C library.
# Included by src/CMakeLists.txt after the libraries are found; it turns
# their imported targets to the archives beside the shared libraries found,
# so that a build folder configured earlier changes too.

# The archive beside a shared library (libX.so -> libX.a), or empty.
function(sb_archivio_accanto condiviso uscita)
  set(${uscita} "" PARENT_SCOPE)
  if(condiviso MATCHES "\\.so(\\.[0-9.]+)?$")
    string(REGEX REPLACE "\\.so(\\.[0-9.]+)?$" ".a" archivio "${condiviso}")
    if(EXISTS "${archivio}")
      set(${uscita} "${archivio}" PARENT_SCOPE)
    endif()
  endif()
endfunction()

# An imported target of a find module: every location it names, its archive.
function(sb_bersaglio_statico bersaglio)
  if(NOT TARGET ${bersaglio})
    return()
  endif()
  foreach(proprieta IMPORTED_LOCATION IMPORTED_LOCATION_RELEASE IMPORTED_LOCATION_DEBUG)
    get_target_property(posto ${bersaglio} ${proprieta})
    if(posto)
      sb_archivio_accanto("${posto}" archivio)
      if(NOT archivio)
        message(FATAL_ERROR "no static archive beside ${posto} (${bersaglio}); configure with -DSB_GEO_STATICO=OFF")
      endif()
      set_target_properties(${bersaglio} PROPERTIES ${proprieta} "${archivio}")
    endif()
  endforeach()
endfunction()

foreach(bersaglio ZLIB::ZLIB BZip2::BZip2 EXPAT::EXPAT TIFF::TIFF)
  sb_bersaglio_statico(${bersaglio})
endforeach()

# libtiff's archive needs the codecs Debian's libtiff is built with: the
# static libraries its pkg-config file lists (the C library's own, m and
# pthread, stay shared).
if(TARGET TIFF::TIFF)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SB_TIFF_PC REQUIRED QUIET libtiff-4)
  set(sb_codec_tiff "")
  foreach(nome IN LISTS SB_TIFF_PC_STATIC_LIBRARIES)
    if(nome STREQUAL "tiff" OR nome STREQUAL "z" OR nome STREQUAL "m" OR nome STREQUAL "pthread")
      continue()
    endif()
    find_library(SB_ARCHIVIO_${nome} NAMES lib${nome}.a HINTS ${SB_TIFF_PC_STATIC_LIBRARY_DIRS} REQUIRED)
    list(APPEND sb_codec_tiff ${SB_ARCHIVIO_${nome}})
  endforeach()
  list(REMOVE_DUPLICATES sb_codec_tiff)
  find_package(Threads REQUIRED)
  set_property(TARGET TIFF::TIFF APPEND PROPERTY INTERFACE_LINK_LIBRARIES ${sb_codec_tiff} ZLIB::ZLIB Threads::Threads m)
endif()

# pugixml's package names both forms: the static one.
if(TARGET pugixml::pugixml AND TARGET pugixml::static)
  set_target_properties(pugixml::pugixml PROPERTIES INTERFACE_LINK_LIBRARIES pugixml::static)
endif()

# GeographicLib is found as a file: its archive in its place.
if(SB_GEOGRAPHICLIB_LIB)
  sb_archivio_accanto("${SB_GEOGRAPHICLIB_LIB}" sb_geographiclib_archivio)
  if(NOT sb_geographiclib_archivio)
    message(FATAL_ERROR "no static archive beside ${SB_GEOGRAPHICLIB_LIB}; configure with -DSB_GEO_STATICO=OFF")
  endif()
  set(SB_GEOGRAPHICLIB_LIB "${sb_geographiclib_archivio}")
endif()

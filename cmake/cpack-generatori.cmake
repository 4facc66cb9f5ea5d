# Read by CPack for each generator (CPACK_PROJECT_CONFIG_FILE): the .deb
# installs under /usr; the .tar.gz holds bin/ and share/ in its one folder.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
else()
  set(CPACK_PACKAGING_INSTALL_PREFIX /)
endif()

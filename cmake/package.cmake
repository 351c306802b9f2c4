# What a Debian package holds beyond the two programs (their install rules sit with
# them): the manual pages, the README, the copyright and changelog files, and the
# package's own settings for `cpack -G DEB`.
set(tariff_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/tariff-viewer)
set(tariff_pkg_dir ${CMAKE_BINARY_DIR}/package-files)

# Manual pages, compressed as Debian wants them (no name or time stamp in the gzip
# header, so that the bytes depend on the text only).
find_program(GZIP_EXECUTABLE gzip)
if(UNIX AND GZIP_EXECUTABLE)
  set(tariff_man_gz)
  foreach(page tariff-report.1 tariff-viewer.1)
    set(gz ${tariff_pkg_dir}/${page}.gz)
    add_custom_command(
      OUTPUT ${gz}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${tariff_pkg_dir}
      COMMAND ${GZIP_EXECUTABLE} -9 -n -c ${CMAKE_SOURCE_DIR}/docs/man/${page} > ${gz}
      DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/${page}
      COMMENT "Compressing the manual page ${page}")
    list(APPEND tariff_man_gz ${gz})
  endforeach()
  add_custom_target(tariff_man_pages ALL DEPENDS ${tariff_man_gz})
  install(FILES ${tariff_man_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/packaging/copyright
        DESTINATION ${tariff_doc_dir})
# The examples of unattended runs: a systemd service and timer, the crontab lines, the
# script they run, and a rules sheet of the suspicious calls.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/examples/tariff-report-daily.service
              ${CMAKE_SOURCE_DIR}/packaging/examples/tariff-report-daily.timer
              ${CMAKE_SOURCE_DIR}/packaging/examples/tariff-report.crontab
              ${CMAKE_SOURCE_DIR}/packaging/examples/rules.csv
        DESTINATION ${tariff_doc_dir}/examples)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/packaging/examples/tariff-report-daily DESTINATION ${tariff_doc_dir}/examples)

set(CPACK_PACKAGE_NAME tariff-viewer)
set(CPACK_PACKAGE_VENDOR "tariff-viewer developers")
set(CPACK_PACKAGE_CONTACT "tariff-viewer developers <maintainers@users.noreply.c-seed-bf2fa24c.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer and reports for telephone-exchange call records")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_PACKAGE_NAME tariff-viewer)
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The synopsis line is CPACK_PACKAGE_DESCRIPTION_SUMMARY; this is the extended text.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Тарификация reads the call-detail records that a quasi-electronic telephone
exchange writes, one text file per calendar day, and shows the calls of a
period in a table, counts them by call type with their total talk time,
filters and groups them, and builds a text report that can be printed,
saved or copied (tariff-viewer, Russian user interface).
.
tariff-report writes the same report, or the table as CSV or as an Excel
workbook, from the command line for scripts and nightly runs.")
# The libraries' packages come from the programs; the fonts and Qt's own Russian
# texts are loaded at run time and so are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, qt6-translations-l10n")
# Directories as Debian wants them, whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# changelog.Debian.gz, which every Debian package carries.
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.Debian
               ${tariff_pkg_dir}/changelog.Debian @ONLY)
if(GZIP_EXECUTABLE)
  add_custom_command(
    OUTPUT ${tariff_pkg_dir}/changelog.Debian.gz
    COMMAND ${GZIP_EXECUTABLE} -9 -n -c ${tariff_pkg_dir}/changelog.Debian > ${tariff_pkg_dir}/changelog.Debian.gz
    DEPENDS ${tariff_pkg_dir}/changelog.Debian)
  add_custom_target(tariff_changelog ALL DEPENDS ${tariff_pkg_dir}/changelog.Debian.gz)
  install(FILES ${tariff_pkg_dir}/changelog.Debian.gz DESTINATION ${tariff_doc_dir})
endif()

include(CPack)

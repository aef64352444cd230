# Installation and the Debian package.
#
# The programs, the add-on and its companions keep the build tree's shape under one private
# folder, PREFIX/lib/kestu-antemortem: bin/ holds the programs with the merge component
# (PDFSplitMerge.DLL and pdfkit.dll, which the add-on copies to the shared component folder and
# registers on first use) and the registration program; lib/ holds the add-on
# (libkestu-antemortem.so), the database layer and the host database's SQLite extension. Every
# run path is relative ($ORIGIN), so the folder works wherever it is unpacked, and the user's
# programs are linked from PREFIX/bin.
include(GNUInstallDirs)

set(KESTU_INSTALL_DIR lib/kestu-antemortem)
set(kestu_programs kestu-host kestu-antemortem-cli kestu-forms kestu-contracts kestu-regsvr)

set_target_properties(${kestu_programs} PROPERTIES INSTALL_RPATH "$ORIGIN/../lib")
set_target_properties(kestu-antemortem kestu-db PROPERTIES INSTALL_RPATH "$ORIGIN")
set_target_properties(kestu-host-sqlite pdfkit PROPERTIES INSTALL_RPATH "")
# The build tree has the same shape, so these run paths serve there too; built with them, the files
# need no rewriting at install, for which the build's run path would be padded with an empty entry.
set_target_properties(${kestu_programs} kestu-antemortem kestu-db kestu-host-sqlite pdfkit
  PROPERTIES BUILD_WITH_INSTALL_RPATH ON)

install(TARGETS ${kestu_programs} RUNTIME DESTINATION ${KESTU_INSTALL_DIR}/bin)
install(TARGETS PDFSplitMerge pdfkit LIBRARY DESTINATION ${KESTU_INSTALL_DIR}/bin)
install(TARGETS kestu-antemortem kestu-db kestu-host-sqlite LIBRARY DESTINATION ${KESTU_INSTALL_DIR}/lib)

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install-links)
foreach(program kestu-host kestu-antemortem kestu-forms kestu-contracts kestu-regsvr)
  file(CREATE_LINK ../${KESTU_INSTALL_DIR}/bin/${program} ${CMAKE_BINARY_DIR}/install-links/${program} SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/install-links/${program} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The manual pages come from the programs' own option tables (`PROGRAM --man-page`, the source of
# --help too); the changelog and the users' and administrators' README are compressed as Debian
# keeps them.
set(kestu_generated ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${kestu_generated})
set(kestu_docs ${kestu_generated}/changelog.gz ${kestu_generated}/README.gz)
add_custom_command(OUTPUT ${kestu_generated}/changelog.gz
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${kestu_generated}/changelog.gz
  DEPENDS packaging/changelog VERBATIM)
add_custom_command(OUTPUT ${kestu_generated}/README.gz
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/README > ${kestu_generated}/README.gz
  DEPENDS packaging/README VERBATIM)
install(FILES ${kestu_generated}/README.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
foreach(target ${kestu_programs})
  get_target_property(program ${target} OUTPUT_NAME)
  if(NOT program)
    set(program ${target})
  endif()
  add_custom_command(OUTPUT ${kestu_generated}/${program}.1.gz
    COMMAND ${PROJECT_SOURCE_DIR}/packaging/man-page.sh $<TARGET_FILE:${target}> ${kestu_generated}/${program}.1.gz
    DEPENDS ${target} packaging/man-page.sh VERBATIM)
  list(APPEND kestu_docs ${kestu_generated}/${program}.1.gz)
  install(FILES ${kestu_generated}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_target(kestu_docs ALL DEPENDS ${kestu_docs})
install(FILES ${kestu_generated}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: the libraries' packages come from dpkg-shlibdeps; what the programs load by
# name at run time (the PostgreSQL client and the workbook writer, opened on first use; Qt's
# offscreen platform; the report fonts) is named here, and the package test checks that every
# library the programs name is declared.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestu-antemortem)
set(CPACK_PACKAGE_VENDOR kestu)
set(CPACK_PACKAGE_CONTACT "kestu-antemortem developers <kestu-antemortem@kestu.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ante-mortem report add-on of the kestu meat-packing suite")
set(CPACK_PACKAGE_DESCRIPTION "The add-on that the kestu host application loads to render the official
ante-mortem inspection form of one slaughter date to PDF, with the host
program kestu-host, the headless renderer kestu-antemortem and the developer
tools kestu-forms, kestu-contracts and kestu-regsvr.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib ${CMAKE_BINARY_DIR}/bin)
# libssl3 also for what the signature opens at run time rather than links: OpenSSL's legacy provider
# module (ossl-modules/legacy.so), for certificates exported with the older ciphers.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libpq5, libxlsxwriter4, libssl3, qt6-qpa-plugins, qt6-translations-l10n, fonts-liberation2, fonts-dejavu-core, colord-data")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
# Purging removes what the programs left in the system-wide component folder.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Stripped as Debian strips (the build is hardened with dpkg-buildflags, see KestuHardening.cmake).
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/strip.cmake)
set(CPACK_PACKAGE_FILE_NAME kestu-antemortem) # overridden by DEB-DEFAULT
# The package's bytes come from its contents alone: every time in it (its files', its archives')
# is the date of the changelog's newest entry, unless SOURCE_DATE_EPOCH names another. CPack reads
# the variable from its environment, which the project's CPack script sets when it runs.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog kestu_trailer REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX REPLACE "^ -- .*>  " "" kestu_release_time "${kestu_trailer}")
execute_process(COMMAND date -u -d "${kestu_release_time}" +%s OUTPUT_VARIABLE kestu_release_epoch
  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE kestu_date_failed ERROR_QUIET)
if(kestu_date_failed OR NOT kestu_release_epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "packaging/changelog: the newest entry's date is not understood: ${kestu_release_time}")
endif()
file(WRITE ${CMAKE_BINARY_DIR}/KestuCPackProject.cmake
  "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})\n  set(ENV{SOURCE_DATE_EPOCH} ${kestu_release_epoch})\nendif()\n")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/KestuCPackProject.cmake)
include(CPack)

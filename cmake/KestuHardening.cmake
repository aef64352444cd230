# Optimized builds are compiled and linked with the hardening flags Debian builds its packages
# with, as dpkg-buildflags gives them with every hardening feature on (stack protector, fortified
# functions, format checks, read-only relocations bound at start, position-independent programs).
# Debug information is left out: the package ships its files stripped. The sanitized builds keep
# their own flags.
option(KESTU_HARDENING "Compile optimized builds with Debian's hardening flags (dpkg-buildflags)" ON)

if(KESTU_HARDENING AND NOT KESTU_SANITIZE AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  find_program(KESTU_DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT KESTU_DPKG_BUILDFLAGS)
    message(FATAL_ERROR "dpkg-buildflags (package dpkg-dev) is needed for the hardened build; "
      "install it (scripts/install-deps.sh) or configure with -DKESTU_HARDENING=OFF")
  endif()
  foreach(kind CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
        ${KESTU_DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE kestu_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(kestu_${kind} UNIX_COMMAND "${kestu_${kind}}")
    list(FILTER kestu_${kind} EXCLUDE REGEX "^(-g|-O[0-9s]?)$")
  endforeach()
  add_compile_options(${kestu_CPPFLAGS}
    "$<$<COMPILE_LANGUAGE:C>:${kestu_CFLAGS}>" "$<$<COMPILE_LANGUAGE:CXX>:${kestu_CXXFLAGS}>")
  add_link_options(${kestu_LDFLAGS})
  # Programs are linked position-independent (-pie), as their objects are compiled.
  include(CheckPIESupported)
  check_pie_supported()
endif()

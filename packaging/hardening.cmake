# SPDX-License-Identifier: GPL-3.0-or-later
# The programs are built with the hardening Debian builds its own packages
# with: the flags of `dpkg-buildflags` with every hardening feature on
# (stack protector, fortified libc calls, read-only relocations, immediate
# binding), and where that dpkg predates them, the stack clash and control
# flow protection newer ones add on amd64. The optimisation and debug
# flags stay the build type's (-O2 -g for RelWithDebInfo): only the
# hardening ones are taken. Off for sanitizer and fuzzing builds, whose
# own checks the fortified libc calls would pass by.
include(CheckCXXCompilerFlag)

set(tammix_sanitizing OFF)
if(TAMMIX_FUZZ OR CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
  set(tammix_sanitizing ON)
endif()
find_program(DPKG_BUILDFLAGS_PROGRAM dpkg-buildflags)
set(tammix_hardening_default OFF)
if(DPKG_BUILDFLAGS_PROGRAM AND NOT tammix_sanitizing)
  set(tammix_hardening_default ON)
endif()
option(TAMMIX_HARDENING "Build with the hardening flags of dpkg-buildflags" ${tammix_hardening_default})

# The words of one dpkg-buildflags answer that harden: no -O, -g or
# -ffile-prefix-map (that one maps the folder cmake runs in, not the source).
function(tammix_hardening_flags kind out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                          ${DPKG_BUILDFLAGS_PROGRAM} --get ${kind}
                  OUTPUT_VARIABLE answer OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed (${status}); configure with -DTAMMIX_HARDENING=OFF")
  endif()
  separate_arguments(words UNIX_COMMAND "${answer}")
  list(FILTER words EXCLUDE REGEX "^-O|^-g|^-ffile-prefix-map=|^-fdebug-prefix-map=")
  set(${out} ${words} PARENT_SCOPE)
endfunction()

if(TAMMIX_HARDENING)
  if(NOT DPKG_BUILDFLAGS_PROGRAM)
    message(FATAL_ERROR "TAMMIX_HARDENING needs dpkg-buildflags (package dpkg-dev)")
  endif()
  tammix_hardening_flags(CPPFLAGS hardening_cppflags)
  tammix_hardening_flags(CXXFLAGS hardening_cxxflags)
  tammix_hardening_flags(LDFLAGS hardening_ldflags)
  foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "tammix_has${flag}" known)
    if(NOT flag IN_LIST hardening_cxxflags)
      check_cxx_compiler_flag(${flag} ${known})
      if(${known})
        list(APPEND hardening_cxxflags ${flag})
      endif()
    endif()
  endforeach()
  # _FORTIFY_SOURCE works only where the compiler optimises.
  string(REPLACE ";" " " shown "${hardening_cppflags} ${hardening_cxxflags} ${hardening_ldflags}")
  message(STATUS "Hardening: ${shown}")
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:${hardening_cppflags}>" ${hardening_cxxflags})
  add_link_options(${hardening_ldflags})
endif()

# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, made from the build's own install rules by CPack's DEB
# generator: `cpack -G DEB` in the build folder (scripts/package.sh) writes
# tammix_VERSION_ARCH.deb. The package holds what `cmake --install` puts
# under /usr, the Debian copyright file and changelog, with its library
# dependencies worked out by dpkg-shlibdeps from the programs themselves.
find_program(GZIP_PROGRAM gzip REQUIRED)

set(TAMMIX_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/tammix)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${TAMMIX_DOC_DIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.Debian.in ${CMAKE_BINARY_DIR}/packaging/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
                   COMMAND ${GZIP_PROGRAM} -9 -n -c ${CMAKE_BINARY_DIR}/packaging/changelog.Debian
                           > ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
                   DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.Debian
                   VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz DESTINATION ${TAMMIX_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tammix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The first Debian revision of this version: tammix_VERSION-1_ARCH.deb.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The project's authors as its commits name them; there is no list or
# host of the project's own to write to, and no home page to name, so the
# package has no Homepage field.
set(CPACK_PACKAGE_CONTACT "tammix developers <dev@tammix.invalid>")
# ffmpeg makes ordinary video of mixdecode's output, DOSBox runs TAMMIX.COM.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "ffmpeg, dosbox")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert PC-FX movies on CD-ROM images into MIX files")
# The synopsis is the summary above; CPack puts this text under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "tammix reads a movie that a PC-FX CD-ROM holds as a Tamsel stream (frame
records of DCT video and ADPCM audio chunks) and writes it as one MIX
file. It reads disc images as collections keep them (cue sheets with BIN
or WAVE files, CHD, CloneCD, cdrdao TOC, NRG, ISO) and CD-ROM drives,
finds the movies on a disc, and converts one or all of them.

The package also holds mixinfo, which checks a MIX file against every
rule of the format, mixdecode, which turns a MIX file into video, sound
and pictures that every player opens, mixencode, which encodes an edited
movie back into a MIX file within the original's bytes and pace, mixput,
which puts a changed MIX file back into a copy of the disc image,
tammix-mkdisc, which writes test disc images, and TAMMIX.COM, the same
converter for DOS with MSCDEX.")
# Directories the package shares with the system belong to it as Debian
# packages own them: root, mode 0755.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)

# The Debian package: `cpack -G DEB` in a configured tree packs what
# `cmake --install` installs, under /usr, with the libraries' packages found
# by dpkg-shlibdeps. scripts/package builds it from a Release tree.

set(ZELMORA_PACKAGE_MAINTAINER "The Zelmora developers <zelmora@example.org>"
  CACHE STRING "The Maintainer field of the Debian package")

# The changelog is Debian's format; its newest entry must be this version,
# or the package would say one version and its changelog another.
set(package_dir ${CMAKE_CURRENT_LIST_DIR})
file(STRINGS ${package_dir}/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^zelmora \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "res/package/changelog begins with \"${changelog_head}\", "
    "not with an entry for version ${PROJECT_VERSION}")
endif()

# The copyright file in the machine-readable format, its licence text taken
# from LICENSE so the two never differ.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license_text)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${license_text}")
set(copyright_holder "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^MIT License\n+Copyright [^\n]*\n+" "" license_body "${license_text}")
string(STRIP "${license_body}" license_body)
string(REGEX REPLACE "\n\n+" "\n.\n" license_body "${license_body}")
string(REPLACE "\n" "\n " license_body "${license_body}")
file(WRITE ${PROJECT_BINARY_DIR}/package/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Zelmora

Files: *
Copyright: ${copyright_holder}
License: Expat
 ${license_body}
")
install(FILES ${PROJECT_BINARY_DIR}/package/copyright ${package_dir}/changelog
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zelmora)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ZELMORA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reading aid with dictionary lookup")
set(CPACK_PACKAGE_DESCRIPTION
"Zelmora shows a text in one pane and, for a double-clicked word, every line
of your dictionaries that holds the word in the other. The dictionaries are
text files in CP932 (such as EDICT converted), searched through a word index
built beforehand with zelmora-idxgen; zelmora-lookup runs the same lookup on
the command line. English inflected forms are traced to their base forms
with WordNet's exception lists.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: the SVG plugin draws
# the icons, IPAGothic is the dialogs' face.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, fonts-ipafont-gothic")
# WordNet's exception lists for inflected forms; Qt's own dialogs in Japanese.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "wordnet-base, qt6-translations-l10n")
# The dictionary the demo is built from.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "edict")
# A static position-independent program has the ELF type of a shared library
# and needs none: lintian takes it for a library that lacks its own.
if("-static-pie" IN_LIST ZELMORA_LOOKUP_LINK_OPTIONS)
  file(WRITE ${PROJECT_BINARY_DIR}/package/lintian-overrides
    "zelmora: shared-library-lacks-prerequisites [usr/bin/zelmora-lookup]\n")
  install(FILES ${PROJECT_BINARY_DIR}/package/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME zelmora)
endif()
set(CPACK_STRIP_FILES ON)
# Debian compresses man pages and the changelog; plain `cmake --install`
# leaves them as they are.
set(CPACK_PRE_BUILD_SCRIPTS ${package_dir}/compress_docs.cmake)
include(CPack)

# The Debian packages: `cpack -G DEB` in a build folder makes the package of
# that build from what `cmake --install` installs, with the package's own
# copyright and changelog files. The libraries it needs are found by
# dpkg-shlibdeps; what the programs load at run time is listed.
#
# The desktop build gives revivaruvivodi_<version>_<arch>.deb: the window and
# the converter with its live mode. The converter-only build
# (REVIV_CONVERTER_ONLY) gives revivaruvivodi-convert_<version>_<arch>.deb:
# the converter alone, on libsndfile and soxr, for servers and batch
# clusters. Both hold /usr/bin/revivaruvivodi-convert, so the desktop package
# takes the converter's place: it provides, replaces and conflicts with it,
# and whatever depends on the converter is content with either.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Revivaruvivodi Converter developers <revivaruvivodi@users.noreply.github.com>")
# Lines of at most 80 columns, as Debian's descriptions are.
set(reviv_package_about "Revivaruvivodi Converter hears singing or an instrument, live from an audio
input or from audio files (WAV, FLAC, Ogg Vorbis, Opus, MP3), and turns it into
MIDI notes: it plays them on a synthesizer, records them and saves and plays
MIDI files.")
if(REVIV_CONVERTER_ONLY)
  set(CPACK_PACKAGE_NAME revivaruvivodi-convert)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn singing or playing in audio files into MIDI files")
  set(CPACK_PACKAGE_DESCRIPTION "${reviv_package_about}

This package holds the command-line converter alone, revivaruvivodi-convert,
for servers and batch clusters: it converts one file, a batch of files and
folders on every core, or a share of a batch on one of several machines, and
needs no window, sound server or synthesizer. It has no live mode; the package
revivaruvivodi has the window and the converter with it.")
  # The libraries come from dpkg-shlibdeps alone: libsndfile, soxr and the C++ runtime.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
else()
  set(CPACK_PACKAGE_NAME revivaruvivodi)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn singing or playing into MIDI notes")
  set(CPACK_PACKAGE_DESCRIPTION "${reviv_package_about}

The package holds the window, revivaruvivodi, and the command-line converter,
revivaruvivodi-convert, which converts one file, a batch of files and folders
on every core, or a share of a batch on one of several machines, and hears an
audio input live. The package revivaruvivodi-convert holds the converter
alone, for servers; this one takes its place.")
  # Loaded at run time, not linked: the General MIDI SoundFont of the built-in
  # synthesizer and Qt's platform plugins (X11, Wayland).
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fluid-soundfont-gm | timgm6mb-soundfont, qt6-qpa-plugins")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pipewire-pulse | pulseaudio, qt6-wayland")
  set(CPACK_DEBIAN_PACKAGE_PROVIDES "revivaruvivodi-convert (= ${PROJECT_VERSION})")
  set(CPACK_DEBIAN_PACKAGE_CONFLICTS "revivaruvivodi-convert")
  set(CPACK_DEBIAN_PACKAGE_REPLACES "revivaruvivodi-convert")
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(PROJECT_HOMEPAGE_URL)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)

# /usr/share/doc/PACKAGE: the copyright and a changelog, compressed.
# The changelog's date is the build's, or SOURCE_DATE_EPOCH's when it is set.
set(doc_dir ${CMAKE_CURRENT_BINARY_DIR}/package-doc)
string(TIMESTAMP REVIV_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${doc_dir}/changelog @ONLY)
add_custom_command(OUTPUT ${doc_dir}/changelog.gz
  COMMAND ${REVIV_GZIP} -9nkf ${doc_dir}/changelog
  DEPENDS ${doc_dir}/changelog VERBATIM)
add_custom_target(reviv_package_changelog ALL DEPENDS ${doc_dir}/changelog.gz)
install(FILES ${doc_dir}/changelog.gz ${CMAKE_CURRENT_LIST_DIR}/copyright
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})

include(CPack)

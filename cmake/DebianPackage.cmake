# The Debian package of both programs: `cpack -G DEB` in a build folder makes
# revivaruvivodi_<version>_<arch>.deb from what `cmake --install` installs, with
# the package's own copyright and changelog files. The libraries it needs are
# found by dpkg-shlibdeps; what the programs load at run time is listed.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME revivaruvivodi)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Revivaruvivodi Converter developers <revivaruvivodi@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn singing or playing into MIDI notes")
# Lines of at most 80 columns, as Debian's descriptions are.
set(CPACK_PACKAGE_DESCRIPTION "Revivaruvivodi Converter hears singing or an instrument, live from an audio
input or from audio files (WAV, FLAC, Ogg Vorbis, Opus, MP3), and turns it into
MIDI notes: it plays them on a synthesizer, records them and saves and plays
MIDI files.

The package holds the window, revivaruvivodi, and the command-line converter,
revivaruvivodi-convert, which converts one file, a batch of files and folders
on every core, or a share of a batch on one of several machines.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(PROJECT_HOMEPAGE_URL)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, not linked: the General MIDI SoundFont of the built-in
# synthesizer and Qt's platform plugins (X11, Wayland).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fluid-soundfont-gm | timgm6mb-soundfont, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pipewire-pulse | pulseaudio, qt6-wayland")
set(CPACK_STRIP_FILES ON)

# /usr/share/doc/revivaruvivodi: the copyright and a changelog, compressed.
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

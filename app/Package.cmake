# The Debian package: `cpack -G DEB` in the build folder makes
# lunohrai_<version>_<arch>.deb of what the install rules put in place. Its
# Depends are the shared libraries' packages (dpkg-shlibdeps) and what the
# program needs at run time besides: the X platform plugin of the toolkit,
# the GStreamer plugins that decode and play, the MIDI soundfont and the
# fonts the layouts name.
set(CPACK_PACKAGE_NAME lunohrai)
set(CPACK_PACKAGE_VENDOR "Лунограй")
set(CPACK_PACKAGE_CONTACT "Лунограй <lunohrai@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small audio and video player with a Ukrainian interface")
set(CPACK_PACKAGE_DESCRIPTION
    "Лунограй is a small media player in one narrow yellow window. Pick a file, click it in the file list to play it, and drive it with the Play, Pause and Stop bar. It plays MP3, WAV, MIDI, WMA, AVI, MP1, MP2, RealAudio and more; decoding runs in a separate media host process.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, gstreamer1.0-plugins-ugly, gstreamer1.0-libav, gstreamer1.0-pulseaudio, gstreamer1.0-x, timgm6mb-soundfont, fonts-dejavu-core, fonts-urw-base35")
include(CPack)

# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: `cpack -G DEB` in the build folder makes
# lunohrai_<version>_<arch>.deb of what the install rules put in place. Its
# Depends are the shared libraries' packages (dpkg-shlibdeps) and what the
# program needs at run time besides: the X platform plugin of the toolkit,
# the GStreamer plugins that decode and play (to the sound server, or to ALSA
# where there is none), the MIDI soundfont and the fonts the layouts name.
set(CPACK_PACKAGE_NAME lunohrai)
set(CPACK_PACKAGE_VENDOR "Лунограй")
set(CPACK_PACKAGE_CONTACT "Лунограй team <team@lunohrai.ua>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small audio and video player with a Ukrainian interface")
# The long description, one line per element (Debian's control file wants
# lines under 80 columns; an empty element is a paragraph break; no ";" in
# the text, which would split an element).
set(description_lines
    "Лунограй (Lunohrai) is a small media player with a Ukrainian interface in"
    "one narrow yellow window. Pick a file with the open button, click it in the"
    "file list to play it, and drive it with the Play, Pause and Stop bar."
    "It plays MP3, WAV, MIDI, WMA, AVI, MP1, MP2, RealAudio and more through"
    "GStreamer. Decoding runs in a separate media host process, so a damaged"
    "file cannot take the window down, and a video shows in a window of its own."
    "."
    "It is not a music library or a playlist manager: it plays one file at a"
    "time, takes no command line options, reads no settings and writes no"
    "files.")
list(JOIN description_lines "\n" CPACK_PACKAGE_DESCRIPTION)
string(REPLACE "\n.\n" "\n\n" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, gstreamer1.0-plugins-ugly, gstreamer1.0-libav, gstreamer1.0-pulseaudio, gstreamer1.0-alsa, gstreamer1.0-x, timgm6mb-soundfont, fonts-dejavu-core, fonts-urw-base35, libdecor-0-plugin-1-cairo")
# On a desktop with Wayland alone the program runs on Qt's Wayland plugin.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
# Stripped as dh_strip strips: besides the symbols (CPACK_STRIP_FILES), the
# compiler's .comment and the .note section, which nothing reads at run time.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(binary ${CMAKE_INSTALL_BINDIR}/lunohrai ${CMAKE_INSTALL_LIBEXECDIR}/lunohrai/lunohrai-media-host
                       ${CMAKE_INSTALL_LIBEXECDIR}/lunohrai/lunohrai-media-decoder)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${binary}\"
                            COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()")
include(CPack)

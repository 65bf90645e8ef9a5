# Installing Tinselpick: the program, its companions, the desktop entry, the icon at the theme's sizes and the
# AppStream description; and a Debian package of all of it.

include(GNUInstallDirs)

set(TINSELPICK_APP_ID com.quillmere.Tinselpick)
# The program looks for its companions beside the executable first and then here, relative to it.
set(TINSELPICK_DATA_DIR ${CMAKE_INSTALL_DATADIR}/tinselpick)

# Companions: the sample name list and the help file, found by the program in its data folder once installed.
install(FILES ${PROJECT_SOURCE_DIR}/src/assets/samplenames.txt ${PROJECT_SOURCE_DIR}/src/assets/qp.hlp
        DESTINATION ${TINSELPICK_DATA_DIR})

# The icon, drawn from its SVG at the bitmap sizes menus and docks ask for, plus the SVG itself.
set(TINSELPICK_ICON_SIZES 16 22 24 32 48 64 128 256)
add_executable(tinselpick_render_icon src/assets/render_icon.cpp)
target_link_libraries(tinselpick_render_icon PRIVATE Qt6::Gui Qt6::Svg)
set(icon_svg ${PROJECT_SOURCE_DIR}/src/assets/art/tinselpick.svg)
set(icon_dir ${CMAKE_CURRENT_BINARY_DIR}/icons)
set(icon_pngs)
foreach(size IN LISTS TINSELPICK_ICON_SIZES)
    list(APPEND icon_pngs ${icon_dir}/${size}x${size}/tinselpick.png)
endforeach()
add_custom_command(
    OUTPUT ${icon_pngs}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:tinselpick_render_icon> ${icon_svg} ${icon_dir} ${TINSELPICK_ICON_SIZES}
    DEPENDS tinselpick_render_icon ${icon_svg}
    COMMENT "Rendering the program icon"
    VERBATIM)
add_custom_target(tinselpick_icons ALL DEPENDS ${icon_pngs})
foreach(size IN LISTS TINSELPICK_ICON_SIZES)
    install(FILES ${icon_dir}/${size}x${size}/tinselpick.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

install(FILES packaging/${TINSELPICK_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/${TINSELPICK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
    add_test(NAME metainfo_valid
             COMMAND ${APPSTREAMCLI} validate --no-net ${PROJECT_SOURCE_DIR}/packaging/${TINSELPICK_APP_ID}.metainfo.xml)
endif()
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
    add_test(NAME desktop_entry_valid
             COMMAND ${DESKTOP_FILE_VALIDATE} ${PROJECT_SOURCE_DIR}/packaging/${TINSELPICK_APP_ID}.desktop)
endif()

# cpack -G DEB in the build folder makes tinselpick_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tinselpick)
set(CPACK_PACKAGE_VENDOR Quillmere)
set(CPACK_PACKAGE_CONTACT "Quillmere <support@quillmere.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Draw names from the hat for a group gift exchange")
set(CPACK_PACKAGE_DESCRIPTION
    "Tinselpick runs a group gift exchange: the organiser enters everybody's name, each giver picks a name from
the hat (never their own), or Auto Pick All draws for everybody left; the results are saved or printed.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The icons are SVG drawings inside the program: Qt needs its SVG icon engine plugin for them, which no
# library dependency pulls in.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
# The libraries linked in (libcsv for the spreadsheet files, libcurl for sending the slips) are found by
# dpkg-shlibdeps; named here as well, so that the package says so even where shlibdeps is switched off.
if(TINSELPICK_CSV_LIBRARY)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libcsv3")
endif()
if(CURL_FOUND)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libcurl4")
endif()
# Links to the web site and mail links are opened with xdg-open; without it the program still runs, but links
# open nothing.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)

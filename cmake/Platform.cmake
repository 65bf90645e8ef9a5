# What differs between the Windows program and the Linux one, chosen here so that no form or session file has to
# ask: the native side of the window hook, how links are opened, how the SVG pictures are drawn, and how the
# program is linked.
#
#   TINSELPICK_PLATFORM_SOURCES  sources of the platform's side of the seams, part of tinselpick_app
#   TINSELPICK_SVG               what draws the pictures: Qt6::Svg, or pictures drawn ahead of time
#   TINSELPICK_ASSETS_QRC        the resources: the pictures as SVG, or as PNG under the SVG files' names
#   TINSELPICK_BIN_DIR           where the program is installed: bin/, or the top of its own folder on Windows

if(WIN32)
    set(TINSELPICK_PLATFORM_SOURCES src/hook/NativeHookWin.cpp src/shell/SystemShellWin.cpp)
    # One file that starts anywhere: MinGW's C++ runtime, libgcc and winpthread go into the program, or it fails to
    # start, without a word, on a machine that lacks their DLLs.
    add_link_options(-static -static-libgcc -static-libstdc++)
    set(TINSELPICK_BIN_DIR .)
else()
    set(TINSELPICK_PLATFORM_SOURCES src/hook/NativeHookNone.cpp src/shell/SystemShellXdg.cpp)
    set(TINSELPICK_BIN_DIR bin)
endif()

if(TARGET Qt6::Svg)
    set(TINSELPICK_SVG Qt6::Svg)
    set(TINSELPICK_ASSETS_QRC src/assets/assets.qrc)
    # Draws the pictures for a build without Qt SVG: run by scripts/windows.sh from a Linux build.
    add_executable(tinselpick_prerender_art EXCLUDE_FROM_ALL src/assets/prerender_art.cpp)
    target_link_libraries(tinselpick_prerender_art PRIVATE Qt6::Gui Qt6::Svg)
else()
    set(TINSELPICK_PRERENDERED_ART "" CACHE PATH "Folder of the pictures drawn by tinselpick_prerender_art")
    if(NOT EXISTS "${TINSELPICK_PRERENDERED_ART}/frame01.png")
        message(FATAL_ERROR "No Qt SVG: set TINSELPICK_PRERENDERED_ART to the pictures tinselpick_prerender_art drew "
                            "(scripts/windows.sh does)")
    endif()
    add_library(tinselpick_prerendered_svg STATIC src/assets/prerendered/PrerenderedSvg.cpp)
    target_include_directories(tinselpick_prerendered_svg PUBLIC src/assets/prerendered)
    target_link_libraries(tinselpick_prerendered_svg PUBLIC Qt6::Gui)
    set(TINSELPICK_SVG tinselpick_prerendered_svg)

    # The same resources with every SVG picture replaced by its drawing, under the same name, so the program asks
    # for them exactly as it does elsewhere. Named like the original, so Q_INIT_RESOURCE(assets) still finds them.
    file(READ src/assets/assets.qrc qrc)
    string(REGEX REPLACE ">art/([A-Za-z0-9_]+)\\.svg<" ">${TINSELPICK_PRERENDERED_ART}/\\1.png<" qrc "${qrc}")
    string(REGEX REPLACE ">([^/<][^<]*)</file>" ">${PROJECT_SOURCE_DIR}/src/assets/\\1</file>" qrc "${qrc}")
    set(TINSELPICK_ASSETS_QRC ${PROJECT_BINARY_DIR}/prerendered/assets.qrc)
    file(CONFIGURE OUTPUT ${TINSELPICK_ASSETS_QRC} CONTENT "${qrc}" @ONLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS src/assets/assets.qrc)
endif()

# Installing Tinselpick on Windows: one folder, the program with its companions beside it, where it looks for them
# first. scripts/windows.sh turns an installed folder into the setup program (packaging/windows/tinselpick.nsi)
# and the portable zip.

set_target_properties(tinselpick PROPERTIES WIN32_EXECUTABLE ON)
# Direct3D, which the program never draws with, answered in the program itself (see the file): an object of the
# program's own, so that it comes before Qt's libraries and the system's import libraries on the link line.
target_sources(tinselpick PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/Direct3DWin.cpp)
install(FILES ${PROJECT_SOURCE_DIR}/src/assets/samplenames.txt ${PROJECT_SOURCE_DIR}/src/assets/qp.hlp DESTINATION .)

# The icon and the version information of tinselpick.exe. The icon file is drawn from the program's SVG on the
# building machine (scripts/windows.sh), as Qt SVG may not be there to draw it for Windows.
set(TINSELPICK_WINDOWS_ICON "" CACHE FILEPATH "The program's icon as a Windows .ico file")
enable_language(RC)
if(TINSELPICK_WINDOWS_ICON)
    set(TINSELPICK_RC_ICON "IDI_ICON1 ICON \"${TINSELPICK_WINDOWS_ICON}\"")
else()
    message(WARNING "No TINSELPICK_WINDOWS_ICON: tinselpick.exe gets version information but no icon")
    set(TINSELPICK_RC_ICON "")
endif()
configure_file(packaging/windows/tinselpick.rc.in ${PROJECT_BINARY_DIR}/tinselpick.rc @ONLY)
target_sources(tinselpick PRIVATE ${PROJECT_BINARY_DIR}/tinselpick.rc)

# Installing Tinselpick on Windows: one folder, the program with its companions beside it, where it looks for them
# first. scripts/windows.sh turns an installed folder into the setup program (packaging/windows/tinselpick.nsi)
# and the portable zip.

set_target_properties(tinselpick PROPERTIES WIN32_EXECUTABLE ON)
install(FILES ${PROJECT_SOURCE_DIR}/src/assets/samplenames.txt ${PROJECT_SOURCE_DIR}/src/assets/qp.hlp DESTINATION .)

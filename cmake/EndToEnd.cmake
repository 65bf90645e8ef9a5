# The end-to-end check (tests/e2e): the installed program on a virtual display, driven with real input events and
# read through the accessibility bus. It runs with the rest of the suite when its tools are there; scripts/setup.sh
# installs them.

find_program(TINSELPICK_XVFB_RUN xvfb-run)
find_program(TINSELPICK_DBUS_RUN_SESSION dbus-run-session)
find_program(TINSELPICK_XDOTOOL xdotool)
find_program(TINSELPICK_OPENBOX openbox)
execute_process(COMMAND /usr/bin/python3 -c "import pyatspi" RESULT_VARIABLE pyatspi_missing OUTPUT_QUIET ERROR_QUIET)

if(TINSELPICK_XVFB_RUN AND TINSELPICK_DBUS_RUN_SESSION AND TINSELPICK_XDOTOOL AND TINSELPICK_OPENBOX
   AND pyatspi_missing EQUAL 0)
    add_test(NAME e2e_exchange COMMAND ${PROJECT_SOURCE_DIR}/tests/e2e/run.sh ${PROJECT_BINARY_DIR})
    set_tests_properties(e2e_exchange PROPERTIES LABELS e2e TIMEOUT 300)
    # An exchange with the recipients hidden, heard through a screen reader's ears: no pair may show anywhere.
    add_test(NAME e2e_hidden COMMAND ${PROJECT_SOURCE_DIR}/tests/e2e/run.sh ${PROJECT_BINARY_DIR})
    set_tests_properties(e2e_hidden PROPERTIES LABELS e2e TIMEOUT 300 ENVIRONMENT TINSELPICK_E2E_SCRIPT=hidden.py)
else()
    message(WARNING "xvfb-run, dbus-run-session, xdotool, openbox or python3-pyatspi missing: the end-to-end check "
                    "is not run (scripts/setup.sh installs them)")
endif()

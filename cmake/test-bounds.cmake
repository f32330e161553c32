# Bounds of the tests that need more than the default minute (see
# dc_test_bound), set from measured durations: three times the time each took
# in a full run with 8 jobs, rounded up.
if(DC_WINDOWS)
  # The wrapper's bound, proved on a program that hangs on purpose; only
  # this check runs it.
  add_executable(hang_on_purpose "${CMAKE_SOURCE_DIR}/tests/win32/hang_on_purpose/hang_on_purpose.cpp")
  add_test(NAME wine_exec_bound_check
    COMMAND bash "${CMAKE_SOURCE_DIR}/tests/win32/hang_on_purpose/wine_exec_bound_check.sh"
            "${CMAKE_SOURCE_DIR}/scripts/wine-exec.sh" "$<TARGET_FILE:hang_on_purpose>")
  dc_test_bound(60 wine_exec_bound_check app_format_dialog_standin_win32_test)
  dc_test_bound(180 app_main_dialog_engine_end_win32_test)
endif()

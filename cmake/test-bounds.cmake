# Bounds of the tests that need more than the default two minutes (see
# dc_test_bound), from durations measured in a full Windows run with 8 jobs
# on a machine shared with other builds: three times each, rounded up.
if(DC_WINDOWS)
  # The wrapper's bound, proved on a program that hangs on purpose; only
  # this check runs it. Taking the backtraces is most of its time.
  add_executable(hang_on_purpose "${CMAKE_SOURCE_DIR}/tests/win32/hang_on_purpose/hang_on_purpose.cpp")
  add_test(NAME wine_exec_bound_check
    COMMAND bash "${CMAKE_SOURCE_DIR}/tests/win32/hang_on_purpose/wine_exec_bound_check.sh"
            "${CMAKE_SOURCE_DIR}/scripts/wine-exec.sh" "$<TARGET_FILE:hang_on_purpose>")
  dc_test_bound(60 wine_exec_bound_check)
  # The cards' layout makes the long card again when the card's tools
  # changed: 105 s on a machine loaded about fivefold; 17 s when it is there.
  dc_test_bound(240 app_program_cards_setup)
  dc_test_bound(450 app_config_dialog_win32_test)
  dc_test_bound(420 player_mt_win32_test)
  dc_test_bound(240 app_format_dialog_standin_win32_test app_format_dialog_win32_test
    app_quorvel_dialog_engine_end_win32_test)
  dc_test_bound(180 packet_queue_mt_win32_test app_quorvel_dialog_process_win32_test
    player_paths_mt_win32_test)
  # 65 s alone, 128 s with eight busy loops beside it.
  dc_test_bound(240 app_quorvel_dialog_play_win32_test)
  # The tests that start programs, from runs with eight busy loops beside
  # them on a machine already loaded: 152 s, 71 s, 66 s and 46 s at most.
  dc_test_bound(480 app_quorvel_win32_test)
  dc_test_bound(240 app_program_uidrive_win32_test uidrive_win32_test)
  # With the damaged clips (a dozen more, each played to its end in real
  # time, three at once): 81 s in a whole run on a loaded machine.
  dc_test_bound(240 playclip_win32_test)
  # 53 s alone, 72 s with eight busy loops beside it.
  dc_test_bound(240 app_program_card_faults_uidrive_win32_test)
  # 110 s alone with its clicks on the seek track (24 s of it).
  dc_test_bound(300 app_program_step_uidrive_win32_test)
  # One case alone took 242 s on the loaded machine.
  dc_test_bound(720 app_program_playback_uidrive_win32_test)
  dc_test_bound(120 app_player_ctrl_win32_test write_ring_mt_win32_test
    audio_renderer_mt_win32_test app_quorvel_dialog_win32_test)
  dc_test_bound(90 theme_draw_win32_test mkres_ole_win32_test os_contract_win32_test
    clock_win32_test text_decoder_win32_test display_layer_win32_test stream_win32_test
    classlib_str_win32_test display_geometry_win32_test strutil_win32_test
    classlib_cmdui_win32_test)
endif()
if(DC_NATIVE)
  # The legal forms against their plain twins: 22 s under ASan alone, 71 s
  # beside other builds' tests; its planted run (18 s) reads the clips only.
  dc_test_bound(240 player_legal_forms_mt_test)
  dc_test_bound(60 player_legal_forms_planted_mt_test)
  # Clips played to their ends and paused seeks into cut clips (78 of them,
  # 30 s): 98 s under ASan alone beside another build, 115 s under
  # ThreadSanitizer.
  dc_test_bound(300 player_ends_mt_test)
  # 1,000 damaged clips played three ways and judged: 76 s on 8 cores
  # loaded by other builds, 200 s pinned to two cores (200 clips under
  # ThreadSanitizer: 97 s). Each planted fault's 30 clips: 13 to 91 s on a
  # machine loaded about fourfold.
  dc_test_bound(600 player_mutations_mt_test)
  dc_test_bound(300 player_mutations_planted_refuse_mt_test player_mutations_planted_first_mt_test
    player_mutations_planted_drop_mt_test player_mutations_planted_shift_mt_test)
endif()

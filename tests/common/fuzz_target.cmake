# SPDX-License-Identifier: GPL-3.0-or-later
# tammix_fuzz_target(fuzz_NAME SOURCES file... LIBRARIES lib... RUNS n)
#
# A fuzz target whose first source defines fuzz_check (fuzz_check.h) and
# lies beside its seed corpus, the folder `corpus`. Always built: the
# replay of that corpus, NAME_corpus_replay, a test of every build. With
# TAMMIX_FUZZ (clang): the libFuzzer target fuzz_NAME and a short run of it
# from the seeds (n inputs), whose findings stay in the build tree. A file
# fuzz_NAME.options beside the source holds the target's own libFuzzer
# flags, which scripts/fuzz.sh passes too.
function(tammix_fuzz_target name)
  cmake_parse_arguments(FUZZ "" "RUNS" "SOURCES;LIBRARIES" ${ARGN})
  list(GET FUZZ_SOURCES 0 first)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR}/${first} DIRECTORY)
  string(REGEX REPLACE "^fuzz_" "" short ${name})

  add_executable(${short}_corpus_replay ${FUZZ_SOURCES})
  target_link_libraries(${short}_corpus_replay PRIVATE ${FUZZ_LIBRARIES} tammix_test_replay_entry)
  add_test(NAME ${short}_corpus_replay COMMAND ${short}_corpus_replay ${folder}/corpus)
  set_tests_properties(${short}_corpus_replay PROPERTIES LABELS fuzz)

  if(TAMMIX_FUZZ)
    add_executable(${name} ${FUZZ_SOURCES})
    target_link_libraries(${name} PRIVATE ${FUZZ_LIBRARIES} tammix_test_fuzz_entry)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    set(options "")
    set(options_file ${folder}/${name}.options)
    if(EXISTS ${options_file})
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${options_file})
      file(READ ${options_file} text)
      string(STRIP "${text}" text)
      separate_arguments(options UNIX_COMMAND "${text}")
    endif()
    set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}_work)
    add_test(NAME ${name}_work_folder COMMAND ${CMAKE_COMMAND} -E make_directory ${work}/corpus)
    set_tests_properties(${name}_work_folder PROPERTIES FIXTURES_SETUP ${name}_work LABELS fuzz)
    add_test(NAME ${name}_smoke
             COMMAND ${name} -runs=${FUZZ_RUNS} -seed=1 -max_len=16384 ${options} -artifact_prefix=${work}/
                     ${work}/corpus ${folder}/corpus)
    set_tests_properties(${name}_smoke PROPERTIES FIXTURES_REQUIRED ${name}_work LABELS fuzz)
  endif()
endfunction()

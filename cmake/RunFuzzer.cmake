# Runs one libFuzzer target for a bounded time on a fresh corpus copied from its seeds.
file(REMOVE_RECURSE ${CORPUS})
file(MAKE_DIRECTORY ${CORPUS})
if(IS_DIRECTORY ${SEEDS})
  file(GLOB seed_files ${SEEDS}/*)
  if(seed_files)
    file(COPY ${seed_files} DESTINATION ${CORPUS})
  endif()
endif()
# A fixed seed: each run explores the same inputs, so a failure in CI can be
# reproduced; longer runs by hand (without the seed) explore further.
set(max_len)
if(MAX_LEN)
  set(max_len -max_len=${MAX_LEN})
endif()
execute_process(COMMAND ${FUZZER} -seed=1 -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048
                        ${max_len} -print_final_stats=1 ${CORPUS}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fuzz target failed with ${rc}")
endif()
